#include "reportmodel/SectionContentTable.h"

#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/RptModelGVar.h"

#include <utility>

namespace korim {

namespace {

std::string Changed(ContentChange change, std::string value) {
    return change ? change(value) : value;
}

} // namespace

SectionRendering WordText(std::string_view cutMarker, ContentChange change) {
    return {{},
            [marker = std::string(cutMarker),
             change](SectionDocument& doc, const TRptAnalyseGVar& run, const std::string& code) {
                doc.FillWordPlaceholder(code, Changed(change, run.Content(code)), marker);
            }};
}

SectionRendering HtmlText(ContentChange change, bool whole) {
    return {
        {},
        [change, whole](SectionDocument& doc, const TRptAnalyseGVar& run, const std::string& code) {
            doc.FillHtmlBlock(code, Changed(change, run.Content(code)), !whole);
        }};
}

SectionRendering StoredChart(ChartRecipe recipe) {
    return {{},
            [recipe = std::move(recipe)](SectionDocument& doc, const TRptAnalyseGVar& run,
                                         const std::string& code) {
                doc.FillChart(code, run.Content(code), recipe);
            }};
}

SectionRendering StoredTermChart(ChartRecipe recipe, ContentChange change) {
    return {{},
            [recipe = std::move(recipe), change](SectionDocument& doc, const TRptAnalyseGVar& run,
                                                 const std::string& code) {
                doc.FillTermChart(code, Changed(change, run.Content(code)), recipe);
            }};
}

SectionRendering MadeText(std::function<std::string(const TRptAnalyseGVar& run)> make) {
    return {{},
            [make = std::move(make)](SectionDocument& doc, const TRptAnalyseGVar& run,
                                     const std::string& code) {
                if (IsWordEdition(doc.Edition()))
                    doc.FillWordPlaceholder(code, make(run), "<w:p>");
                else
                    doc.FillHtmlBlock(code, make(run), true);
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

TopOutputLists OrgRankings(const TRptAnalyseGVar& run) {
    return run.WithLock([](const TRptAnalyseGVar::Lists& lists) {
        return TopOutputColumns(lists.OrgRankNames, lists.OrgRankCounts);
    });
}

TopOutputLists PersonRankings(const TRptAnalyseGVar& run) {
    return run.WithLock([](const TRptAnalyseGVar::Lists& lists) {
        return TopOutputColumns(lists.PersonRankNames, lists.PersonRankCounts);
    });
}

TFiveElement ReportElements(const TRptAnalyseGVar& run) {
    return {run.OrgText, run.PersonText, run.TopicText, run.FundText, run.DisciplineText};
}

const SectionContentRow* FindContentRow(std::span<const SectionContentRow> table,
                                        std::string_view code) {
    for (const SectionContentRow& row : table)
        for (const std::string& rowCode : row.codes)
            if (rowCode == code)
                return &row;
    return nullptr;
}

void BuildSectionFromTable(std::span<const SectionContentRow> table, std::string_view edition,
                           const TRptAnalyseGVar& run, const std::string& code,
                           const std::string& fileName) {
    RptModelGVar().SetCurrentSection(code);
    const SectionContentRow* row = FindContentRow(table, code);
    if (!row || (edition != WordDocEdition && edition != HtmlDocEdition))
        return;
    const SectionRendering& rendering = edition == WordDocEdition ? row->word : row->html;
    if (!rendering.fill)
        return;
    SectionDocument doc(edition, rendering.placeholders.empty() ? std::vector<std::string>{code}
                                                                : rendering.placeholders);
    rendering.fill(doc, run, code);
    doc.Save(run, fileName);
}

} // namespace korim
