#pragma once
// A report kind's section contents as data: each row names the section codes
// it serves and, per edition, the placeholders of the document and how they
// are filled from the run state. One builder frame serves every such table:
// it finds the code's row, makes the document, fills and saves it.
#include "common/settings/SharedRecords.h"
#include "reportmodel/SectionDocuments.h"
#include "reportmodel/TopOutputTables.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class TRptAnalyseGVar;

// Fills the placeholders of one document; code is the row's matched code.
using SectionFill =
    std::function<void(SectionDocument& doc, const TRptAnalyseGVar& run, const std::string& code)>;

// What one edition's document of a row holds.
struct SectionRendering {
    std::vector<std::string> placeholders; // empty: the code's own
    SectionFill fill;                      // empty: the edition makes no document
};

struct SectionContentRow {
    std::vector<std::string> codes;
    SectionRendering word; // edition "5"
    SectionRendering html; // edition "3"
};

// A change of the stored value before it is shown; nullptr keeps it.
using ContentChange = std::string (*)(std::string_view value);

// --- the terms the content tables are written in ---
// Word text: the stored value (changed) replaces the placeholder from the
// cut marker on ("<w:p>" or "<li>").
SectionRendering WordText(std::string_view cutMarker, ContentChange change = nullptr);
// HTML text: the stored value (changed) fills the block, cut behind the reply
// header at "<li>" unless whole is set.
SectionRendering HtmlText(ContentChange change = nullptr, bool whole = false);
// The stored value is chart XML: a picture chart (Word) or Flash chart (HTML).
SectionRendering StoredChart(ChartRecipe recipe);
// The stored value (changed) is a term-count reply, drawn as chart.
SectionRendering StoredTermChart(ChartRecipe recipe, ContentChange change = nullptr);
// Text (Word, cut at "<w:p>") or block (HTML) of a text made from the run.
SectionRendering MadeText(std::function<std::string(const TRptAnalyseGVar& run)> make);

// The recipe of a chart with its type, series ids and caption.
ChartRecipe Chart(std::string_view type, std::string_view ids = {}, std::string_view caption = {},
                  bool escapeQueryChars = false);

// --- what the run holds for the top-output tables ---
// The six column databases' organisation or person rankings, copied under the
// run's lock.
TopOutputLists OrgRankings(const TRptAnalyseGVar& run);
TopOutputLists PersonRankings(const TRptAnalyseGVar& run);
// The run's five report elements.
TFiveElement ReportElements(const TRptAnalyseGVar& run);

// The row serving a code, or nullptr.
const SectionContentRow* FindContentRow(std::span<const SectionContentRow> table,
                                        std::string_view code);

// The builder frame: records the code as the section tables' current section;
// when the table has a rendering for the code in the edition, makes the
// document of its placeholders, fills it and saves it as fileName in the
// main window's WinTmpPath (one line, CR LF pairs removed). Otherwise it
// writes nothing. Errors of filling or saving propagate.
void BuildSectionFromTable(std::span<const SectionContentRow> table, std::string_view edition,
                           const TRptAnalyseGVar& run, const std::string& code,
                           const std::string& fileName);

} // namespace korim
