/*
 * Builds SectionRendering values: a list of extra placeholders (empty for every factory but the
 * document-type ones) and a function that fills a SectionDocument for a section code from the run
 * state. Text factories read the stored content through run.Content, may pass it through a
 * ContentChange, and cut or place it whole. Chart factories carry a ChartRecipe plus an optional
 * maker that turns the stored value into chart XML, and decide when an HTML chart is left empty.
 * Shared sections (document types, title block, rankings) build their text from the run itself
 * rather than one stored value.
 */
#include "reportmodel/SharedSectionFills.h"

#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"

#include <array>
#include <utility>

namespace korim {

namespace {

// A null change returns the value untouched.
std::string Changed(ContentChange change, std::string value) {
    return change ? change(value) : value;
}

// Chart cells may leave fields null; the recipe then gets an empty string.
const char* OrEmpty(const char* text) {
    return text ? text : "";
}

} // namespace

// The marker is copied into the closure because the caller's string_view need not outlive the
// rendering.
SectionRendering WordText(std::string_view cutMarker, ContentChange change) {
    return {{},
            [marker = std::string(cutMarker),
             change](SectionDocument& doc, const TRptAnalyseGVar& run, const std::string& code) {
                doc.FillWordPlaceholder(code, Changed(change, run.Content(code)), marker);
            }};
}

SectionRendering WordWhole(ContentChange change) {
    return {{},
            [change](SectionDocument& doc, const TRptAnalyseGVar& run, const std::string& code) {
                doc.FillWordPlaceholderWhole(code, Changed(change, run.Content(code)));
            }};
}

// The fill call takes a cut flag, so whole is inverted: whole set means no cut.
SectionRendering HtmlText(ContentChange change, bool whole, std::string_view cutMarker) {
    return {{},
            [change, whole, marker = std::string(cutMarker)](
                SectionDocument& doc, const TRptAnalyseGVar& run, const std::string& code) {
                doc.FillHtmlBlock(code, Changed(change, run.Content(code)), !whole, marker);
            }};
}

// The edition is chosen when the document is filled, from doc.Format(), so one rendering serves
// both formats; make runs once per fill.
SectionRendering MadeText(RunText make, bool whole) {
    return {{},
            [make = std::move(make), whole](SectionDocument& doc, const TRptAnalyseGVar& run,
                                            const std::string& code) {
                if (IsWordFormat(doc.Format())) {
                    if (whole)
                        doc.FillWordPlaceholderWhole(code, make(run));
                    else
                        doc.FillWordPlaceholder(code, make(run), "<w:p>");
                } else {
                    doc.FillHtmlBlock(code, make(run), !whole);
                }
            }};
}

ChartRecipe Chart(std::string_view type, std::string_view ids, std::string_view caption,
                  bool escapeQueryChars) {
    ChartRecipe recipe;
    recipe.chartType = type;
    recipe.seriesIds = ids;
    recipe.seriesCaption = caption;
    recipe.escapeQueryChars = escapeQueryChars;
    return recipe;
}

// Only geometry "2" is narrow; PieCell, with geometry "2", therefore gives a narrow picture.
ChartRecipe PictureOf(const ChartCell& cell) {
    ChartRecipe recipe = Chart(OrEmpty(cell.type), OrEmpty(cell.series), OrEmpty(cell.caption));
    recipe.geometryType = OrEmpty(cell.geometry);
    recipe.narrow = recipe.geometryType == "2";
    return recipe;
}

// A plainFlash cell drops series and caption; both branches set escapeQueryChars.
ChartRecipe FlashOf(const ChartCell& cell) {
    if (cell.plainFlash)
        return Chart(OrEmpty(cell.type), {}, {}, true);
    return Chart(OrEmpty(cell.type), OrEmpty(cell.series), OrEmpty(cell.caption), true);
}

// Only HTML can take the empty path; a Word document always reaches FillChart. StoredEmpty tests
// the value before any XML is made, ChartEmpty tests the XML after, and Drawn never leaves a chart
// out.
SectionRendering ChartOf(ChartRecipe recipe, ChartXmlMaker makeXml, EmptyChart empty) {
    return {{},
            [recipe = std::move(recipe), makeXml = std::move(makeXml),
             empty](SectionDocument& doc, const TRptAnalyseGVar& run, const std::string& code) {
                const std::string stored = run.Content(code);
                const bool html = !IsWordFormat(doc.Format());
                const auto emptyBlock = [&] {
                    doc.FillHtmlChartBlock(code, "",
                                           TMyFunFlash::ChartCssClass("", recipe.chartType));
                };
                if (html && empty == EmptyChart::StoredEmpty && stored.empty())
                    return emptyBlock();
                // Without a maker the stored value is used as the chart XML.
                const std::string xml = makeXml ? makeXml(stored) : stored;
                if (html && empty == EmptyChart::ChartEmpty && xml.empty())
                    return emptyBlock();
                doc.FillChart(code, xml, recipe);
            }};
}

SectionRendering StoredChart(ChartRecipe recipe, EmptyChart empty) {
    return ChartOf(std::move(recipe), nullptr, empty);
}

SectionRendering StoredTermChart(ChartRecipe recipe, ContentChange change) {
    return ChartOf(
        std::move(recipe),
        [change](std::string_view stored) {
            return TMyFunFlash::TermChartXml(Changed(change, std::string(stored)));
        },
        EmptyChart::StoredEmpty);
}

// The type codes are replaced in the XML made from the reply, not in the reply itself.
SectionRendering PatentTypeChart(ChartRecipe recipe) {
    return ChartOf(
        std::move(recipe),
        [](std::string_view stored) {
            return PatentTypeCaptions(TMyFunFlash::TermChartXml(stored));
        },
        EmptyChart::StoredEmpty);
}

// Each caption ends in a space the code lacks; the true passed to ReplaceAll is what makes the
// header's case-blind match.
std::string PatentTypeCaptions(std::string_view chartXml) {
    struct Category {
        const char* code;
        const char* caption;
    };
    static constexpr Category categories[] = {
        {"myCategory=\"FMZL\"", "myCategory=\"发明专利\" "},
        {"myCategory=\"SYXX\"", "myCategory=\"实用新型专利\" "},
        {"myCategory=\"WGSJ\"", "myCategory=\"外观设计专利\" "},
    };
    std::string xml(chartXml);
    for (const Category& category : categories)
        xml = ReplaceAll(xml, category.code, category.caption, true);
    return xml;
}

namespace {

// The pie of the counts had so far; with none left it is a missing chart.
void FillDocTypeChart(SectionDocument& doc, std::string_view chart, const TRptAnalyseGVar& run,
                      std::string_view prefix, const ChartRecipe& recipe) {
    // An empty XML means no count is had yet, and the document gets its missing-chart form
    // instead.
    const std::string xml = TMyFunFlash::DocTypeChartXml(run, prefix);
    if (xml.empty())
        doc.FillMissingChart(chart, recipe);
    else
        doc.FillChart(chart, xml, recipe);
}

} // namespace

// With an empty chartCode the pie goes under the section's own code and no extra placeholder is
// listed; otherwise chartCode is both the target and the one extra placeholder.
SectionRendering DocTypeWord(std::string_view prefix, std::string_view chartCode) {
    SectionRendering rendering{
        {},
        [prefix = std::string(prefix), chart = std::string(chartCode)](
            SectionDocument& doc, const TRptAnalyseGVar& run, const std::string& code) {
            FillDocTypeChart(doc, chart.empty() ? code : chart, run, prefix, PictureOf(PieCell));
        }};
    if (!chartCode.empty())
        rendering.placeholders = {std::string(chartCode)};
    return rendering;
}

SectionRendering DocTypeHtml(std::string_view prefix, bool escapeQueryChars) {
    // Example: prefix "o" gives "o2.1.a" for the totals and "o2.1.b" for the pie; both are listed
    // as the section's placeholders.
    const std::string totals = std::string(prefix) + "2.1.a";
    const std::string chart = std::string(prefix) + "2.1.b";
    return {{totals, chart},
            [prefix = std::string(prefix), totals, chart, escapeQueryChars](
                SectionDocument& doc, const TRptAnalyseGVar& run, const std::string&) {
                // The section code argument is ignored; both fills use the derived codes.
                doc.FillHtmlBlock(totals, TMyFunFlash::SectionTotalTableHtml(run, prefix), true);
                FillDocTypeChart(doc, chart, run, prefix, Chart("2", {}, {}, escapeQueryChars));
            }};
}

SectionSources DocTypeSources(std::string_view prefix) {
    return {std::string(prefix) + "2.1.9", TMyFunFlash::DocTypeCountCodes(prefix)};
}

// Unlike MadeText, the edition is fixed when the rendering is built, from the format passed here.
SectionRendering TitleBlock(std::string_view format) {
    const auto block = IsWordFormat(format) ? &TMyFunRptMain3Common::TitleBlockWord
                                            : &TMyFunRptMain3Common::TitleBlockHtml;
    return MadeText([block](const TRptAnalyseGVar& run) {
        const TFiveElement& e = run.Elements();
        return block(e.OrgText, e.PersonText, e.TopicText, e.FundText, e.DisciplineText,
                     run.OrgNames());
    });
}

SectionRendering RankingText(RunRankings rankings, TopOutputTable table) {
    return MadeText([rankings, table](const TRptAnalyseGVar& run) {
        return table(rankings(run), run.Elements());
    });
}

// The same as the overload above, except that the table is also given the run returned by RunOf
// for the state.
SectionRendering RankingText(RunRankings rankings, RunTopOutputTable table) {
    return MadeText([rankings, table](const TRptAnalyseGVar& run) {
        return table(RunOf(run), rankings(run), run.Elements());
    });
}

std::string EscapeMediaLinks(std::string_view value) {
    return EscapeMarkedSegments(value, "w:dest=\"", "\">");
}

namespace {

// The ranking databases the run could not have; none for a run state of its own.
std::array<bool, RankingDatabases.size()> RankingsMissingOf(const TRptAnalyseGVar& state) {
    // A state without an owning run reports every database present (all false).
    const ReportRun* const run = OwningRun(state);
    return run ? run->RankingsMissing() : std::array<bool, RankingDatabases.size()>{};
}

} // namespace

// The missing flags are read before WithLock; only the name and count lists are taken under the
// run's lock.
TopOutputLists OrgRankings(const TRptAnalyseGVar& run) {
    const auto missing = RankingsMissingOf(run);
    return run.WithLock([&](const TRptAnalyseGVar::Lists& lists) {
        return TopOutputColumns(lists.OrgRankNames, lists.OrgRankCounts, missing);
    });
}

TopOutputLists PersonRankings(const TRptAnalyseGVar& run) {
    const auto missing = RankingsMissingOf(run);
    return run.WithLock([&](const TRptAnalyseGVar::Lists& lists) {
        return TopOutputColumns(lists.PersonRankNames, lists.PersonRankCounts, missing);
    });
}

} // namespace korim
