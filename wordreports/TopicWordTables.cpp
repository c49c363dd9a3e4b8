#include "wordreports/WordReportTables.h"

#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportengine/html/HtmlReportTables.h"
#include "reportengine/sections/ReportPlans.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "wordreports/WordBatchAddresses.h"
#include "wordreports/WordQueries.h"
#include "wordreports/WordReportTemplate.h"

namespace korim {

namespace {

using Q = PlanQuery;
constexpr const char* TenYears = "十年";

// Started in batches. Beyond the shared rows it asks for the record lists
// of each paper database, the products and experts in their WordML formats,
// and the media trend over ten years.
constexpr PlanEdit TopicWordEdits[] = {
    ReplaceRow(ClusterRow("k10.1", TenYears, "312", "", "200", "3", Q::Media, true)),
    AddAfter("k4.2.2", SearchRow("k3.1.6", "204", WordListFormat, Q::Journal)),
    AddAfter("k4.2.2", SearchRow("k3.2.6", "102", WordListFormat, Q::Thesis)),
    AddAfter("k4.2.2", SearchRow("k3.3.6", "103", WordListFormat, Q::Conference)),
    AddAfter("k4.2.2", SearchRow("k3.4.6", "110", WordListFormat, Q::ForeignJournal)),
    AddAfter("k4.2.2", SearchRow("k3.5.5", "111", WordListFormat, Q::ForeignConference)),
    ReplaceRow(SearchRow("k6.1", "113", "13", Q::EnterpriseProduct)),
    ReplaceRow(SearchRow("k9.1", "12", "12", Q::TopicExpert)),
    // The card asks the thesaurus for the topic as typed, without brackets.
    ReplaceRow(FullSearchRow("k1.1", PlanThread::Thesaurus, "1", "18", "0", 0, PlanDisplayNum, true,
                             Q::ThesaurusCardTerm)),
};

// The watch request goes out before those record lists.
const SectionPlan& TopicWordPlan() {
    static const EditionPlan plan(TopicPlanRows(WordListFormat), TopicWordEdits,
                                  {0, "k2.1.9", "k4.2.2"});
    return plan.Plan();
}

std::vector<WordKeyRow> TopicKeys() {
    const ChartRecipe growth = NarrowWordChart("1", "1", "年发文量##累积发文量", "1##2");
    const ChartRecipe yearly = NarrowWordChart("1", "1", "年获得量", "1");
    const ChartRecipe pie = NarrowWordChart("2", "2", "1", "1");
    const KeyProgress always{0, OverallStep::Always};
    const KeyProgress below98{0, OverallStep::Below98};

    std::vector<WordKeyRow> keys = WordHeadKeys("k");
    WordKeyRow topAuthors = RankingKey("k9.3", PersonRankings, TopAuthorTableWord, below98);
    // The top-list tables are made; their base query is not kept beyond them.
    topAuthors.after = [](ReportRun& run) { run.CurJournalQuery.Set(std::string()); };
    const std::vector<WordKeyRow> rest = {
        TextKey("k1.1"),
        CountCellsKey(),
        MadeChartKey(
            "k2.1.b",
            [](const TRptAnalyseGVar& state) { return TMyFunFlash::DocTypeChartXml(state, "k"); },
            pie, always),
        TextKey("k3.1.1"),
        StoredChartKey("k3.1.2", growth),
        TermChartKey("k3.1.3", NarrowWordChart("3", "3", "期刊分布及发文量", "1")),
        TextKey("k3.1.4"),
        TextKey("k3.1.5", always),
        TextKey("k3.1.6", always),
        TextKey("k3.2.6", always),
        TextKey("k3.3.6", always),
        TextKey("k3.4.6", always),
        TextKey("k3.5.5", always),
        TextKey("k3.2.1"),
        StoredChartKey("k3.2.2", growth),
        TermChartKey("k3.2.3", pie),
        TextKey("k3.2.4"),
        TextKey("k3.2.5", always),
        TextKey("k3.3.1"),
        StoredChartKey("k3.3.2", growth),
        TermChartKey("k3.3.3", NarrowWordChart("3", "3", "主办单位分布及发文量", "1")),
        TextKey("k3.3.4"),
        TextKey("k3.3.5", below98),
        TextKey("k3.4.1"),
        StoredChartKey("k3.4.2", growth),
        TermChartKey("k3.4.3", NarrowWordChart("3", "3", "期刊分布及发文量", "1")),
        TextKey("k3.4.4"),
        TextKey("k3.4.5", below98),
        TextKey("k3.5.1"),
        StoredChartKey("k3.5.2", growth),
        TextKey("k3.5.3"),
        TextKey("k3.5.4", below98),
        StoredChartKey("k4.1.1", yearly),
        TermChartKey("k4.1.2", pie, {}, nullptr, PatentTypeCaptions),
        TextKey("k4.1.3"),
        TextKey("k4.1.4"),
        TextKey("k4.1.5"),
        TextKey("k4.1.6", below98),
        StoredChartKey("k4.2.1", yearly),
        TermChartKey("k4.2.2", NarrowWordChart("3", "3", "成果地区分布", "1")),
        TextKey("k4.2.3"),
        TextKey("k4.2.4"),
        TextKey("k4.2.5", below98),
        TextKey("k5.1"),
        TextKey("k5.2"),
        TextKey("k6.1"),
        TermChartKey("k7.1", NarrowWordChart("3", "3", "学科分布", "1"), {},
                     TMyFunRptMain3Common::ClcCodesToCaptions),
        // The thesaurus thread of k2.2 stores the table of words that occur
        // with the topic under this code.
        TextKey("k8.1", below98),
        TextKey("k9.1", {}, StripDbnameCountMeta),
        RankingKey("k9.2", OrgRankings, TopOutputTableWord, below98),
        topAuthors,
        StoredChartKey("k10.1", NarrowWordChart("1", "1", "年发文量", "1")),
        TextKey("k10.2", below98, EscapeMediaLinks),
        // The yearly counts of the journal trend: missing when the trend
        // could not be had, "空" when it was answered without years.
        MadeChartKey(
            "k2.2",
            [](const TRptAnalyseGVar& state) { return FirstSeriesChart(state.Content("k3.1.2")); },
            growth, {},
            [](const TRptAnalyseGVar& state) {
                const ReportRun* const run = OwningRun(state);
                return run && (run->SectionMissing("k3.1.1") || run->SectionMissing("k3.1.2"));
            }),
    };
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
}

} // namespace

std::string FirstSeriesChart(std::string_view twoSeriesChart) {
    const size_t end = Pos("</items>", twoSeriesChart);
    // Without a series there is no chart; a series without a year is one
    // with nothing to draw, which the chart's picture request sees.
    if (end <= 1)
        return {};
    return std::string(twoSeriesChart.substr(0, end - 1)) + "</items></itemxm>";
}

const WordReportKind& TopicWordReport() {
    static const WordReportKind kind{
        ReportKind::Topic,
        "k",
        TopicWordTemplate,
        "Key",
        TopicWordPlan(),
        // The same gap filling as the HTML edition's.
        TopicHtmlReport().refill,
        WordPlanQuery,
        // The top-list tables of this report count within the achievements.
        15,
        PlanQuery::Achievement,
        true,
        false,
        TopicKeys(),
        ReplaceBatchAddresses,
    };
    return kind;
}

} // namespace korim
