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

// The discipline kind's part for the drivers (installed as kind 5): its
// builders write the document of a code as fileName in WinTmpPath; a code
// without content row writes nothing.
SectionKindDocuments DisciplineSectionDocuments();
// The discipline kind's builders of the Word ("5") and HTML ("3") documents.
void BuildSubjectSectionWord(const TRptAnalyseGVar& run, const std::string& code,
                             const std::string& fileName);
void BuildSubjectSectionHtml(const TRptAnalyseGVar& run, const std::string& code,
                             const std::string& fileName);

} // namespace korim
