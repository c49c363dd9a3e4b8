/*
 * Builds the top-20 organisation and person tables. TopOutputColumns picks the six column rankings
 * out of a run's lists; MergeColumns merges them with weights through AccumulateWeighted, and
 * RankMerged orders and cuts the result. Each shown name gets a search link from
 * TopOutputLinkQuery. TopTableHtml fills the six cells from the rankings' own counts. TopTableWord
 * sends one count-summary request per name, reads it with CountSummaryValues and moves the
 * window's panes through ChangeProgress as it goes; its WordML comes from CellStart,
 * RunProperties, WordTableHead and WordDataRow, which share DataCellWidths as the grid.
 */
#include "reportmodel/TopOutputTables.h"

#include "common/mainwindow/MainWindow.h"
#include "common/service/MyFunIISBase.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportmodel/ReportFragments.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SectionDocuments.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace korim {

namespace {

// Heading titles in the order of TopOutputDatabases; both table builders put their own name column
// before them.
constexpr std::array<const char*, 6> ColumnTitles = {"科技成果", "标准",     "专利",
                                                     "学位论文", "期刊论文", "会议论文"};

// The Word tables' progress pane never shows more than this.
constexpr int FullPercent = 100;
// The status-bar progress is stepped only below this; the report's own end
// raises it further.
constexpr int StatusStepLimit = 90;

// The link queries group elements with parentheses, so the name's own parentheses become spaces:
// "Foo(Bar)" gives "Foo Bar" after trimming.
std::string CleanedName(std::string_view name) {
    return Trim(ReplaceAll(ReplaceAll(name, "(", " "), ")", " "));
}

bool HoldsPlus(std::string_view text) {
    return Pos("+", text) > 0;
}

std::string Grouped(std::string_view text) {
    return "(" + std::string(text) + ")";
}

std::string GroupedIfPlus(std::string_view text) {
    return HoldsPlus(text) ? Grouped(text) : std::string(text);
}

// The HTML rules: each element enters grouped when it holds "+".
std::string HtmlElementsQuery(const std::vector<const std::string*>& elements) {
    std::string query;
    for (const std::string* element : elements) {
        // Empty elements are skipped, so no stray "*" appears; "A" and "B+C" give "A*(B+C)".
        if (element->empty())
            continue;
        if (!query.empty())
            query += "*";
        query += GroupedIfPlus(*element);
    }
    return query;
}

// The Word rules: the query so far is grouped when it holds "+"; an added
// element that holds "+" is grouped, and so is the query before it, so "A"
// and "B+C" join as "(A)*(B+C)".
std::string WordElementsQuery(const std::vector<const std::string*>& elements,
                              std::string_view joiner) {
    std::string query;
    for (const std::string* element : elements) {
        if (element->empty())
            continue;
        // Trace for "A", "B+C", "D": first "A", then "(A)*(B+C)", then "((A)*(B+C))*D", because
        // the query so far holds "+".
        if (query.empty()) {
            query = *element;
        } else if (HoldsPlus(*element)) {
            query = Grouped(query) + std::string(joiner) + Grouped(*element);
        } else {
            query = GroupedIfPlus(query) + std::string(joiner) + *element;
        }
    }
    return query;
}

// --- WordML of the Word tables ---

constexpr const char* CellMargins =
    "<w:tcMar>\r\n<w:top w:w=\"0\" w:type=\"dxa\"/>\r\n<w:left w:w=\"150\" w:type=\"dxa\"/>\r\n"
    "<w:bottom w:w=\"0\" w:type=\"dxa\"/>\r\n<w:right w:w=\"150\" w:type=\"dxa\"/>\r\n"
    "</w:tcMar>\r\n";

// w:sz and w:sz-cs are in half-points, so 21 sets 10.5 pt for Latin and complex script alike;
// boldComplex adds bold for complex script only.
std::string RunProperties(std::string_view font, bool boldComplex) {
    std::string r = "<w:rPr>\r\n<w:rFonts w:ascii=\"Times New Roman\" w:h-ansi=\"Times New "
                    "Roman\"/>\r\n<wx:font wx:val=\"";
    r += font;
    r += "\"/>\r\n";
    if (boldComplex)
        r += "<w:b-cs/>\r\n";
    return r + "<w:sz w:val=\"21\"/>\r\n<w:sz-cs w:val=\"21\"/>\r\n</w:rPr>\r\n";
}

// Leaves w:pPr open after the indent; each caller adds its alignment and run properties, then
// closes the paragraph and the cell.
std::string CellStart(int width, bool shaded) {
    std::string cell =
        "<w:tc>\r\n<w:tcPr>\r\n<w:tcW w:w=\"" + IntToStr(width) + "\" w:type=\"pct\"/>\r\n";
    if (shaded)
        cell += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"D3DFEE\"/>\r\n";
    return cell + CellMargins +
           "<w:vAlign w:val=\"center\"/>\r\n</w:tcPr>\r\n<w:p>\r\n<w:pPr>\r\n"
           "<w:ind w:first-line-chars=\"1\"/>\r\n";
}

// Cell widths of the data rows: the name, then the six values. The title row's
// differ a little; the grid follows the data rows, whose widths fill the table.
constexpr std::array<int, 7> DataCellWidths = {1240, 731, 470, 471, 696, 696, 696};

std::string WordTableHead(std::string_view firstTitle) {
    // Widths for the heading cells only.
    static constexpr std::array<int, 7> widths = {1265, 698, 470, 470, 698, 698, 698};
    std::string head =
        WordTableBorderedStart("\r\n") +
        "\r\n<w:tblLayout w:type=\"Fixed\"/>\r\n<w:tblCellMar>\r\n"
        "<w:left w:w=\"0\" w:type=\"dxa\"/>\r\n<w:right w:w=\"0\" w:type=\"dxa\"/>\r\n"
        "</w:tblCellMar>\r\n</w:tblPr>\r\n" +
        WordTableGrid({DataCellWidths.begin(), DataCellWidths.end()}, "\r\n") +
        "\r\n<w:tr>\r\n<w:trPr>\r\n<w:jc w:val=\"center\"/>\r\n</w:trPr>\r\n";
    for (size_t column = 0; column < widths.size(); ++column) {
        // Column 0 takes the kind's first title; the other columns shift by one into ColumnTitles.
        const std::string title(column == 0 ? firstTitle : ColumnTitles[column - 1]);
        head += CellStart(widths[column], true) + "<w:jc w:val=\"center\"/>\r\n" +
                RunProperties("Times New Roman", true) + "</w:pPr>\r\n<w:r>\r\n" +
                RunProperties("宋体", true) + "<w:t>" + title +
                "</w:t>\r\n</w:r>\r\n</w:p>\r\n"
                "</w:tc>\r\n";
    }
    return head + "</w:tr>\r\n";
}

std::string WordHyperlink(std::string_view name, std::string_view encodedQuery) {
    // w:dest is an XML attribute, so the link base goes through NormalizeXmlEntities and the query
    // separator is written as &amp;; the query arrives already form-encoded.
    return "<w:hlink w:dest=\"" + NormalizeXmlEntities(SearchLinkBase.Get()) +
           "100&amp;q=" + std::string(encodedQuery) +
           "\">\r\n<w:r>\r\n"
           "<w:rPr><w:rStyle w:val=\"HyperlinkNew\"/></w:rPr>\r\n<w:t>" +
           CDataSection(name) + "</w:t>\r\n</w:r>\r\n</w:hlink>";
}

// The name cell holds the hyperlink as given; the six value cells are right-aligned, with each
// value in a CDATA section.
std::string WordDataRow(std::string_view hyperlink, const std::array<std::string, 6>& values) {
    const std::string r = RunProperties("Times New Roman", false);
    std::string row = "<w:tr>\r\n<w:trPr>\r\n<w:jc w:val=\"center\"/>\r\n</w:trPr>\r\n" +
                      CellStart(DataCellWidths[0], false) + r + "</w:pPr>\r\n" +
                      std::string(hyperlink) + "\r\n</w:p>\r\n</w:tc>\r\n";
    for (size_t column = 0; column < values.size(); ++column) {
        row += CellStart(DataCellWidths[column + 1], false) + "<w:jc w:val=\"right\"/>\r\n" + r +
               "</w:pPr>\r\n<w:r>\r\n" + r + "<w:t>" + CDataSection(values[column]) +
               "</w:t>\r\n</w:r>\r\n</w:p>\r\n</w:tc>\r\n";
    }
    return row + "</w:tr>\r\n";
}

void SetPaneBelowFull(TProgressPane& pane, int percent) {
    // Only the upper bound is clamped.
    pane.SetPercent(std::min(percent, FullPercent));
}

struct WordTableKind {
    const char* FirstTitle;
    const char* CountField; // the count request's field before the quoted name
    TopLinkRule Rule;
    // The pane percentages set after each of the six columns is merged, in column order.
    std::array<int, 6> AccumulatePercents;
    // Only the organisation table steps the status bar once after ranking, before the per-row
    // steps.
    bool StepsStatusAfterRanking;
};

constexpr WordTableKind OrganisationTable = {
    "机构名称", "(ORG:\"", TopLinkRule::WordOrganisations, {3, 5, 7, 10, 11, 13}, true};
constexpr WordTableKind PersonTable = {
    "人物名称", "(AUTHOR:\"", TopLinkRule::WordPersons, {5, 10, 15, 20, 25, 30}, false};

// The merged lists of the six columns, each accumulation reported to `step`.
template <typename Step>
std::pair<TStringList, TStringList> MergeColumns(const TopOutputLists& lists, Step step) {
    std::pair<TStringList, TStringList> merged;
    for (size_t column = 0; column < lists.size(); ++column) {
        AccumulateWeighted(lists[column].Names, lists[column].Counts, merged.first, merged.second,
                           TopOutputWeights[column]);
        step(column);
    }
    return merged;
}

std::vector<RankedName> RankMerged(const TStringList& names, const TStringList& totals) {
    std::vector<RankedName> ranked;
    // A total that does not parse counts as 0.
    for (int i = 0; i < names.Count(); ++i)
        ranked.push_back({names[i], StrToInt64Def(totals.Get(i), 0)});
    // An exchange sort: position i swaps with every later entry that is larger, so it ends holding
    // the largest of the remaining entries.
    for (size_t i = 0; i < ranked.size(); ++i) {
        for (size_t h = i + 1; h < ranked.size(); ++h) {
            if (ranked[i].Total < ranked[h].Total)
                std::swap(ranked[i], ranked[h]);
        }
    }
    // The cut comes after sorting, so the 20 largest totals are kept.
    constexpr size_t shown = 20;
    if (ranked.size() > shown)
        ranked.resize(shown);
    return ranked;
}

std::string TopTableWord(ReportRun& run, const WordTableKind& kind, const TopOutputLists& lists,
                         const TFiveElement& elements) {
    // The panes move on the UI thread, after what the report queued there
    // before the table: a step that depends on where a pane stands reads it
    // there.
    const std::shared_ptr<MainWindow>& window = run.WindowPtr();
    const auto setPane = [&window](int percent) {
        ChangeProgress(window, [percent](MainWindow& w) { SetPaneBelowFull(w.rzStatus, percent); });
    };
    const auto stepStatus = [&window] {
        ChangeProgress(window,
                       [](MainWindow& w) { w.RzProgressStatus.StepIfBelow(StatusStepLimit); });
    };
    // The pane is shown before merging, so the accumulation steps are visible; the closing block
    // hides it again.
    ChangeProgress(window, [](MainWindow& w) {
        if (!w.rzStatus.Visible())
            w.rzStatus.SetVisible(true);
    });
    const auto [names, totals] =
        MergeColumns(lists, [&](size_t column) { setPane(kind.AccumulatePercents[column]); });
    std::string table = WordTableHead(kind.FirstTitle);
    // Fixed checkpoints: 40 after the heading and 60 after ranking, whatever the accumulation
    // values reached.
    setPane(40);
    const std::vector<RankedName> ranked = RankMerged(names, totals);
    setPane(60);
    if (kind.StepsStatusAfterRanking)
        stepStatus();

    // Read once. Each name's request is the kind's field with the quoted name, ANDed with this
    // query, as in (ORG:"X") AND followed by the query.
    const std::string baseQuery = run.CurJournalQuery.Get();
    // A stop request ends the loop between rows; the table is still closed and returned with the
    // rows made so far.
    for (size_t i = 0; i < ranked.size() && !run.StopRequested(); ++i) {
        const std::string& name = ranked[i].Name;
        if (name.empty())
            continue;
        // Counts that could not be had are not shown as zeros.
        const std::optional<std::string> summary =
            RequestCountSummary(kind.CountField + name + "\") AND " + baseQuery);
        std::array<std::string, 6> values;
        if (summary)
            values = CountSummaryValues(*summary);
        else
            values.fill(NoDataText);
        // Adds the row index to where the pane stands when this runs, so from the 60 checkpoint
        // rows 0, 1, 2 and 3 reach 60, 61, 63 and 66, capped at 100.
        ChangeProgress(window, [i](MainWindow& w) {
            SetPaneBelowFull(w.rzStatus, w.rzStatus.Percent() + static_cast<int>(i));
        });
        // UTF-8 encoding, then form encoding; the result goes into w:dest unchanged.
        const std::string query =
            FormEncode(Utf8Encode(TopOutputLinkQuery(kind.Rule, elements, name)));
        table += WordDataRow(WordHyperlink(name, query), values);
        // One status step per row; StepIfBelow keeps the bar under StatusStepLimit.
        stepStatus();
    }
    table += "</w:tbl>";
    // Runs after a stop as well as after the last row: the pane is set to 100 and hidden.
    ChangeProgress(window, [](MainWindow& w) {
        SetPaneBelowFull(w.rzStatus, FullPercent);
        w.rzStatus.SetVisible(false);
    });
    return table;
}

std::string TopTableHtml(TopLinkRule rule, const TopOutputLists& lists,
                         const TFiveElement& elements) {
    std::string table = "<table width=\"100%\" cellspacing=\"1\" cellpadding=\"5\"><tr>"
                        "<th>机构（人物）名称</th>";
    for (const char* title : ColumnTitles)
        table += std::string("<th>") + title + "</th>";
    table += "</tr>";
    const std::string linkBase = SearchLinkBase.Get();
    // The ranking comes from the rankings' own counts; HTML tables send no requests.
    for (const RankedName& entry : RankTopOutput(lists)) {
        // The same UTF-8 and form encoding as the Word link, followed by EscapeQueryChars.
        const std::string query = EscapeQueryChars(
            FormEncode(Utf8Encode(TopOutputLinkQuery(rule, elements, entry.Name))));
        table += "<tr><td><a HREF=" + linkBase + "100&q=" + query + " TARGET=_BLANK>" +
                 EscapeMarkup(entry.Name) + "</a>";
        for (const RankingLists& column : lists) {
            // A name absent from a ranking that was had has no papers there;
            // a ranking that could not be had tells nothing of any name.
            std::string cell = NoDataText;
            if (!column.Missing) {
                const int k = column.Names.IndexOf(entry.Name);
                // A name found in the column's own list shows that list's count text, escaped.
                cell = k >= 0 ? EscapeMarkup(column.Counts.Get(k)) : std::string("0");
            }
            table += "</td><td>" + cell;
        }
        table += "</td></tr>";
    }
    return table + "</table>";
}

} // namespace

TopOutputLists TopOutputColumns(const std::array<TStringList, 8>& names,
                                const std::array<TStringList, 8>& counts,
                                const std::array<bool, 8>& missing) {
    TopOutputLists lists;
    for (size_t column = 0; column < TopOutputDatabases.size(); ++column) {
        // Each column reads the run's lists at the index RankingDatabaseIndex gives for its
        // database code, so `names`, `counts` and `missing` must share that indexing.
        const auto index = static_cast<size_t>(RankingDatabaseIndex(TopOutputDatabases[column]));
        lists[column].Names = names[index];
        lists[column].Counts = counts[index];
        lists[column].Missing = missing[index];
    }
    return lists;
}

bool HasMissingColumn(const TopOutputLists& lists) {
    return std::any_of(lists.begin(), lists.end(),
                       [](const RankingLists& column) { return column.Missing; });
}

void AccumulateWeighted(const TStringList& names, const TStringList& counts,
                        TStringList& mergedNames, TStringList& mergedTotals, int weight) {
    for (int i = 0; i < names.Count(); ++i) {
        const std::string& name = names[i];
        if (name.empty())
            continue;
        // The weighted product is kept in long long: weight 12 and count "5" add 60, and a prior
        // total of "40" becomes "100".
        const long long added = static_cast<long long>(weight) * StrToIntDef(counts.Get(i), 0);
        const int j = mergedNames.IndexOf(name);
        if (j < 0) {
            mergedNames.Add(name);
            mergedTotals.Add(IntToStr(added));
        } else {
            mergedTotals.Put(j, IntToStr(added + StrToInt64Def(mergedTotals.Get(j), 0)));
        }
    }
}

std::vector<RankedName> RankTopOutput(const TopOutputLists& lists) {
    // The same merge as the Word tables, without progress steps.
    const auto [names, totals] = MergeColumns(lists, [](size_t) {});
    return RankMerged(names, totals);
}

std::string TopOutputLinkQuery(TopLinkRule rule, const TFiveElement& e, std::string_view name) {
    // Every rule strips the parentheses from the name.
    const std::string cleaned = CleanedName(name);
    switch (rule) {
    case TopLinkRule::HtmlOrganisations:
        // The whole element part is grouped again when it holds "+": "A" and "B+C" give
        // "(A*(B+C))*name".
        return GroupedIfPlus(HtmlElementsQuery({&e.TopicText, &e.DisciplineText, &e.FundText})) +
               "*" + cleaned;
    case TopLinkRule::HtmlPersons: {
        std::string query = HtmlElementsQuery({&e.OrgText, &e.TopicText, &e.DisciplineText});
        // The fund joins with " AND " instead of "*" and is grouped when it holds "+": query "A"
        // and fund "F+G" give "(A AND (F+G))*name".
        if (!e.FundText.empty()) {
            if (query.empty())
                query = GroupedIfPlus(e.FundText);
            else if (HoldsPlus(e.FundText))
                query += " AND " + Grouped(e.FundText);
            else
                query += " AND " + e.FundText;
        }
        return GroupedIfPlus(query) + "*" + cleaned;
    }
    case TopLinkRule::WordOrganisations:
        return GroupedIfPlus(
                   WordElementsQuery({&e.TopicText, &e.DisciplineText, &e.FundText}, "*")) +
               "*" + cleaned;
    case TopLinkRule::WordPersons: {
        const std::string query = GroupedIfPlus(
            WordElementsQuery({&e.OrgText, &e.TopicText, &e.DisciplineText, &e.FundText}, " AND "));
        // The replacement runs after grouping, so organisation "X" and topic "B+C" give "((X) AND
        // (B OR C)) AND name".
        return ReplaceAll(query, "+", " OR ") + " AND " + cleaned;
    }
    }
    // Reached only for a rule value outside the four cases, and gives the cleaned name alone.
    return cleaned;
}

std::string TopOutputTableHtml(const TopOutputLists& lists, const TFiveElement& elements) {
    return TopTableHtml(TopLinkRule::HtmlOrganisations, lists, elements);
}

std::string TopOutputTableHtmlAnd(const TopOutputLists& lists, const TFiveElement& elements) {
    return TopTableHtml(TopLinkRule::HtmlPersons, lists, elements);
}

std::string TopOutputTableWord(ReportRun& run, const TopOutputLists& lists,
                               const TFiveElement& elements) {
    return TopTableWord(run, OrganisationTable, lists, elements);
}

std::string TopAuthorTableWord(ReportRun& run, const TopOutputLists& lists,
                               const TFiveElement& elements) {
    return TopTableWord(run, PersonTable, lists, elements);
}

std::array<std::string, 6> CountSummaryValues(std::string_view reply) {
    std::array<std::string, 6> values;
    values.fill("0");
    // Values are never taken from part of a reply: with fewer than six items, all six stay "0".
    const TStringList items = MainWindow::SplitToList(reply, ",");
    if (items.Count() < static_cast<int>(values.size()))
        return values;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = Trim(items[static_cast<int>(i)]);
    return values;
}

} // namespace korim
