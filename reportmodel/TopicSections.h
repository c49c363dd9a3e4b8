#pragma once
// What each section document of the topic report (codes "k...") holds, in
// the Word edition ("5") and the HTML edition ("3"), as a table of section
// code to renderer.
#include "reportmodel/SectionContentTable.h"

#include <span>
#include <string>
#include <string_view>

namespace korim {

class TRptAnalyseGVar;

std::span<const SectionContentRow> TopicSectionContents();

// The builders of the topic kind's section documents: write the document of
// a code as fileName in WinTmpPath; a code without content row writes nothing.
void BuildKeySectionWord(const TRptAnalyseGVar& run, const std::string& code,
                         const std::string& fileName);
void BuildKeySectionHtml(const TRptAnalyseGVar& run, const std::string& code,
                         const std::string& fileName);

// Hands the topic trigger table and the two builders to the section-document
// drivers (report kind 3). Call once before a topic report runs; calling again
// changes nothing.
void InstallTopicSectionDocuments();

// The patent-type chart's category codes as captions ("myCategory="FMZL"" gives
// "myCategory="发明专利" "), ignoring case.
std::string PatentTypeCaptions(std::string_view chartXml);

} // namespace korim
