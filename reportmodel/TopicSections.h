#pragma once
// The topic report's section documents (codes "k..."): which stored code
// renders which documents (the trigger table) and what each document holds in
// the Word format ("5") and the HTML format ("3") (the content table).
#include "reportmodel/SectionContentTable.h"

#include <span>
#include <string>

namespace korim {

class TRptAnalyseGVar;

std::span<const SectionTriggerRow> TopicSectionTriggers();
std::span<const SectionContentRow> TopicSectionContents();

// The topic kind's part for the drivers (installed as kind 3): its builders
// write the document of a code as fileName in WinTmpPath; a code without
// content row writes nothing.
SectionKindDocuments TopicSectionDocuments();
// The topic kind's builders of the Word ("5") and HTML ("3") documents.
void BuildKeySectionWord(const TRptAnalyseGVar& run, const std::string& code,
                         const std::string& fileName);
void BuildKeySectionHtml(const TRptAnalyseGVar& run, const std::string& code,
                         const std::string& fileName);

} // namespace korim
