#pragma once
// The discipline report's section documents (codes "s..."): which stored code
// renders which documents (the trigger table) and what each document holds in
// the Word format ("5") and the HTML format ("3") (the content table).
#include "reportmodel/SectionContentTable.h"

#include <span>
#include <string>

namespace korim {

class TRptAnalyseGVar;

std::span<const SectionTriggerRow> SubjectSectionTriggers();
std::span<const SectionContentRow> DisciplineSectionContents();

// The builders of the discipline kind's section documents: write the document
// of a code as fileName in WinTmpPath; a code without content row writes
// nothing.
void BuildSubjectSectionWord(const TRptAnalyseGVar& run, const std::string& code,
                             const std::string& fileName);
void BuildSubjectSectionHtml(const TRptAnalyseGVar& run, const std::string& code,
                             const std::string& fileName);

// The discipline kind's part for the drivers, and its installation as kind 5.
// Installing again changes nothing.
SectionKindDocuments DisciplineSectionDocuments();
void InstallDisciplineSectionDocuments();

} // namespace korim
