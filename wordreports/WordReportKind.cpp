/*
 * Builds the rows of a Word report's key list and the recipes of its Word charts. Each maker
 * starts a WordKeyRow from its key, and for some a fill kind, then sets only the fields that fill
 * reads and leaves the rest at their defaults. The chart makers build on StoredChartKey, and the
 * ranking and plain makers build on MadeKey. WordHeadKeys gives the three head keys for a report's
 * prefix.
 */
#include "wordreports/WordReportKind.h"

#include "common/settings/Settings.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "wordreports/WordReportTemplate.h"

#include <utility>

namespace korim {

WordKeyRow TextKey(std::string key, KeyProgress progress, ContentChange change) {
    WordKeyRow row{std::move(key)};
    row.change = change;
    row.progress = progress;
    return row;
}

WordKeyRow MadeKey(std::string key, RunText value, KeyProgress progress) {
    WordKeyRow row{std::move(key)};
    row.value = std::move(value);
    row.progress = progress;
    return row;
}

WordKeyRow RankingKey(std::string key, RunRankings rankings, RunTopOutputTable table,
                      KeyProgress progress) {
    // The value is computed only when the key is filled: the table gets the run, the rankings of
    // that moment and the run's five elements. The rankings are also kept on the row so the filler
    // can find a database without a ranking.
    WordKeyRow row = MadeKey(
        std::move(key),
        [rankings, table](const TRptAnalyseGVar& state) {
            return table(RunOf(state), rankings(state), state.Elements());
        },
        progress);
    row.rankings = rankings;
    return row;
}

WordKeyRow StoredChartKey(std::string key, ChartRecipe chart, KeyProgress progress) {
    WordKeyRow row{std::move(key), WordFill::Chart};
    row.chart = std::move(chart);
    row.progress = progress;
    return row;
}

WordKeyRow TermChartKey(std::string key, ChartRecipe chart, KeyProgress progress,
                        ContentChange change, ContentChange chartChange) {
    WordKeyRow row = StoredChartKey(std::move(key), std::move(chart), progress);
    row.termChart = true;
    row.change = change;
    row.chartChange = chartChange;
    return row;
}

WordKeyRow MadeChartKey(std::string key, RunText xml, ChartRecipe chart, KeyProgress progress,
                        RunCheck partsMissing) {
    WordKeyRow row = StoredChartKey(std::move(key), std::move(chart), progress);
    row.value = std::move(xml);
    row.partsMissing = std::move(partsMissing);
    // Empty chart XML counts as missing only when no partsMissing check was given, so a given
    // check always decides alone.
    row.missingWhenEmpty = !row.partsMissing;
    return row;
}

// A fixed key, "t.1", with no value of its own.
WordKeyRow CountCellsKey() {
    return {"t.1", WordFill::Cells};
}

WordKeyRow PlainKey(std::string key, RunText value, KeyProgress progress) {
    WordKeyRow row = MadeKey(std::move(key), std::move(value), progress);
    // Built as a made key, then switched to Plain so the value replaces the paragraph uncut.
    row.fill = WordFill::Plain;
    return row;
}

WordKeyRow OwnKey(std::string key,
                  std::function<void(TWordReportTemplate&, const TRptAnalyseGVar&)> fill,
                  KeyProgress progress) {
    WordKeyRow row{std::move(key), WordFill::Own};
    row.own = std::move(fill);
    row.progress = progress;
    return row;
}

ChartRecipe WordChart(std::string_view geometry, std::string_view type, std::string_view caption,
                      std::string_view ids, bool narrow) {
    ChartRecipe recipe = Chart(type, ids, caption);
    recipe.geometryType = geometry;
    recipe.narrow = narrow;
    return recipe;
}

ChartRecipe NarrowWordChart(std::string_view geometry, std::string_view type,
                            std::string_view caption, std::string_view ids) {
    return WordChart(geometry, type, caption, ids, true);
}

std::vector<WordKeyRow> WordHeadKeys(std::string_view prefix, int firstStatus) {
    const std::string x(prefix);
    // With firstStatus 0 every head key leaves the write-progress bar unchanged; with firstStatus
    // 10 the keys x0.1, x0.2 and x0.3 set it to 10, 11 and 12.
    const auto status = [firstStatus](int n) {
        return KeyProgress{firstStatus ? firstStatus + n : 0};
    };
    return {
        MadeKey(
            x + "0.1", [](const TRptAnalyseGVar&) { return WordDateLine(); }, status(0)),
        MadeKey(
            x + "0.2", [](const TRptAnalyseGVar&) { return DataSourceNoteWordXml.Get(); },
            status(1)),
        MadeKey(
            x + "0.3",
            [](const TRptAnalyseGVar& state) {
                const TFiveElement& e = state.Elements();
                return TMyFunRptMain3Common::TitleBlockWord(e.OrgText, e.PersonText, e.TopicText,
                                                            e.FundText, e.DisciplineText,
                                                            state.OrgNames());
            },
            status(2)),
    };
}

} // namespace korim
