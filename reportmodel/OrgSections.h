#pragma once
// What each section document of the organisation report holds, in both
// editions: the trigger table (which stored code renders which documents under
// which file title) and the content table (code to content and fill), on top
// of the section-document frame. Also the chart cells and fills that the
// person report's documents share.
#include "reportmodel/SectionDocuments.h"

#include <span>
#include <string>
#include <string_view>

namespace korim {

class TRptAnalyseGVar;

std::span<const SectionTriggerRow> OrgSectionTriggers();

// Build and save one document (file name without folder) of an organisation
// code; a code without a content rule saves nothing. Errors throw (see
// SectionDocuments.h).
void BuildOrgSectionWord(const TRptAnalyseGVar& run, const std::string& code,
                         const std::string& fileName);
void BuildOrgSectionHtml(const TRptAnalyseGVar& run, const std::string& code,
                         const std::string& fileName);

// The organisation kind's part for the drivers, and its installation as kind 1.
SectionKindDocuments OrgSectionDocuments();
void InstallOrgSectionDocuments();

// --- shared with the person report ---

// A chart cell: Word draws the picture with chart type `type`, sized by the
// type `geometry` (narrow only for "2"); HTML plays the Flash chart of the
// same type. Caption and series may be empty ("none").
struct ChartCell {
    const char* geometry;
    const char* type;
    const char* caption;
    const char* series;
};
// The recipe of a chart cell for an edition; the HTML data also goes through
// EscapeQueryChars, as the organisation and person kinds do.
ChartRecipe ChartCellRecipe(const ChartCell& cell, std::string_view edition);
// A chart made from a stored term reply: in edition "3" an empty stored value
// gives the empty chart block instead of a chart.
void FillStoredTermChart(SectionDocument& doc, std::string_view code, std::string_view stored,
                         std::string_view chartXml, const ChartCell& cell);
// A reply's content cut behind its header: Word at "<w:p>", HTML at htmlCut.
void FillReplyContent(SectionDocument& doc, std::string_view code, std::string_view content,
                      std::string_view htmlCut = "<li>");
// The report's five elements as the title block of the edition.
void FillTitleBlock(SectionDocument& doc, std::string_view code, const TRptAnalyseGVar& run);
// The document-type section of a kind (prefix "o" or "p"): Word holds the
// chart alone under the placeholder prefix + "2.1.b"; HTML holds the totals
// table (prefix + "2.1.a") and then the chart.
SectionDocument DocTypeSectionDocument(const TRptAnalyseGVar& run, std::string_view prefix,
                                       std::string_view edition);

} // namespace korim
