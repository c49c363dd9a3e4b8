#pragma once
// What each section document of the discipline report (codes "s...") holds,
// in the Word edition ("5") and the HTML edition ("3"), as a table of section
// code to renderer.
#include "reportmodel/SectionContentTable.h"

#include <span>
#include <string>

namespace korim {

class TRptAnalyseGVar;

std::span<const SectionContentRow> DisciplineSectionContents();

// The builders of the discipline kind's section documents: write the document
// of a code as fileName in WinTmpPath; a code without content row writes
// nothing.
void BuildSubjectSectionWord(const TRptAnalyseGVar& run, const std::string& code,
                             const std::string& fileName);
void BuildSubjectSectionHtml(const TRptAnalyseGVar& run, const std::string& code,
                             const std::string& fileName);

// Hands the discipline trigger table and the two builders to the
// section-document drivers (report kind 5). Calling again changes nothing.
void InstallDisciplineSectionDocuments();

} // namespace korim
