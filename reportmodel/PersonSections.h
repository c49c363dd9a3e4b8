#pragma once
// The person report's section documents (codes "p..."): the trigger and
// content tables of both editions, the introduction with its document-type
// count links (Word), and the citation step that the stored paper list
// completes in the Word format: the indicator document and the three
// citation ranking documents.
#include "platform/Guarded.h"
#include "reportmodel/SectionContentTable.h"

#include <span>
#include <string>
#include <string_view>

namespace korim {

class TRptAnalyseGVar;

std::span<const SectionTriggerRow> PersonSectionTriggers();
std::span<const SectionContentRow> PersonSectionContents();

// The person kind's part for the drivers (installed as kind 2): its builders
// save one document (file name without folder) of a person code; a code
// without a content row (p11.1 to p11.3 among them) only becomes the current
// section. Building "t5.1_J" in Word is the citation step.
SectionKindDocuments PersonSectionDocuments();
// The person kind's builders of the Word ("5") and HTML ("3") documents.
void BuildPersonSectionWord(const TRptAnalyseGVar& run, const std::string& code,
                            const std::string& fileName);
void BuildPersonSectionHtml(const TRptAnalyseGVar& run, const std::string& code,
                            const std::string& fileName);

// The introduction: the stored "p1.1", or "p1.1AA" when the reply's expert
// count header reads exactly 0.
std::string PersonIntroduction(const TRptAnalyseGVar& run);

// The report-kind marker "<!--RptType-->" becomes "<!--RptType" kind "-->",
// and the cells "{#t.1}" to "{#t.9}" become the counts stored under prefix
// "2.1.1" to "2.1.9", linked to the search of the run's query of each
// document-type database.
std::string FillDocTypeLinksWord(std::string_view text, const TRptAnalyseGVar& run,
                                 std::string_view prefix, int reportKind);
// Every cell "<w:r><w:t>{#" cellName "}</w:t></w:r>" of the text becomes the
// count: plain "0" (also for a blank count), or a link to the search page of
// the query in the database (the count untrimmed, as link text).
std::string CountLinkCellWord(std::string_view text, std::string_view cellName,
                              std::string_view query, std::string_view dbCode,
                              std::string_view count);

// The citation step: writes the t5.1_J document (a table of the eight
// indicators) under fileName, and the three ranking documents under the names
// it gives the run's citation document files, made from fileName's suffix.
void BuildCitationSections(const TRptAnalyseGVar& run, const std::string& fileName);

} // namespace korim
