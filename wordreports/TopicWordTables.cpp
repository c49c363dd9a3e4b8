#include "wordreports/WordReportTables.h"

#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportengine/HtmlReportTables.h"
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
constexpr const char* Ranking = "CltOrgPerson";
constexpr const char* TenYears = "十年";

// Started in this order, in batches. The ranking rows also store the person
// ranking under the next code, the ten-year rows without chart flag their
// chart under it.
constexpr SectionPlanRow TopicWordRows[] = {
    CountRow("k2.1.1", "204", Q::Journal),
    CountRow("k2.1.2", "102", Q::Thesis),
    CountRow("k2.1.3", "103", Q::Conference),
    CountRow("k2.1.4", "104", Q::Achievement),
    CountRow("k2.1.5", "313", Q::Patent),
    CountRow("k2.1.6", "106", Q::Standard),
    CountRow("k2.1.7", "107", Q::Law),
    CountRow("k2.1.8", "110", Q::ForeignJournal),
    CountRow("k2.1.9", "111", Q::ForeignConference),
    ClusterRow("k3.1.4", Ranking, "301", "DESC", "200", "2", Q::Journal),
    ClusterRow("k3.2.4", Ranking, "302", "DESC", "200", "2", Q::Thesis),
    ClusterRow("k3.3.4", Ranking, "303", "DESC", "200", "2", Q::Conference),
    ClusterRow("k3.4.4", Ranking, "310", "DESC", "200", "2", Q::ForeignJournal),
    ClusterRow("k3.5.3", Ranking, "311", "DESC", "200", "2", Q::ForeignConference),
    ClusterRow("k4.1.3", Ranking, "305", "DESC", "200", "2", Q::Patent),
    ClusterRow("k4.2.3", Ranking, "304", "DESC", "200", "2", Q::Achievement),
    // Only fills the standards' ranking lists for the top-output tables.
    ClusterRow("k5.3", Ranking, "306", "DESC", "200", "2", Q::Standard),
    ClusterRow("k3.1.1", TenYears, "301", "", "200", "3", Q::Journal),
    ClusterRow("k3.2.1", TenYears, "302", "", "200", "3", Q::Thesis),
    ClusterRow("k3.3.1", TenYears, "303", "", "200", "3", Q::Conference),
    ClusterRow("k3.4.1", TenYears, "310", "", "200", "3", Q::ForeignJournal),
    ClusterRow("k3.5.1", TenYears, "311", "", "200", "3", Q::ForeignConference),
    ClusterRow("k4.1.1", TenYears, "305", "", "200", "3", Q::Patent, true),
    ClusterRow("k4.2.1", TenYears, "304", "", "200", "3", Q::Achievement, true),
    ClusterRow("k10.1", TenYears, "312", "", "200", "3", Q::Media, true),
    ClusterRow("k3.2.3", "学位级别", "302", "", "200", "3", Q::Thesis),
    ClusterRow("k3.3.3", "530", "303", "", "20", "2", Q::Conference),
    ClusterRow("k3.4.3", "400", "310", "DESC", "20", "2", Q::ForeignJournal),
    ClusterRow("k4.1.2", "专利类型", "305", "", "20", "3", Q::Patent),
    ClusterRow("k4.2.2", "171", "304", "", "200", "2", Q::Achievement),
    SearchRow("k3.1.6", "204", "11", Q::Journal),
    SearchRow("k3.2.6", "102", "11", Q::Thesis),
    SearchRow("k3.3.6", "103", "11", Q::Conference),
    SearchRow("k3.4.6", "110", "11", Q::ForeignJournal),
    SearchRow("k3.5.5", "111", "11", Q::ForeignConference),
    SearchRow("k4.1.5", "105", "11", Q::Patent),
    SearchRow("k4.2.5", "104", "11", Q::Achievement),
    SearchRow("k5.1", "107", "11", Q::Law),
    SearchRow("k5.2", "106", "11", Q::Standard),
    SearchRow("k6.1", "113", "13", Q::EnterpriseProduct),
    SearchRow("k10.2", "112", "11", Q::Media),
    FullSearchRow("k1.1", PlanThread::Thesaurus, "1", "18", "0", 0, PlanDisplayNum, true,
                  Q::ThesaurusTerm),
    ClusterRow("k3.1.3", "400", "301", "DESC", "20", "2", Q::Journal),
    SearchRow("k4.1.6", "105", "11", Q::InvalidPatent),
    ClusterRow("k7.1", "学科", "301", "", "0", "3", Q::JournalTopic),
    SearchRow("k9.1", "12", "12", Q::TopicExpert),
    FullSearchRow("k2.2", PlanThread::Thesaurus, "1", "16", "0", 0, 10, false, Q::TopicTrend),
};

// Counts stored after row 9; the watch request goes out before row 31.
constexpr SectionPlan TopicWordPlan{TopicWordRows, 0, 9, 30};

// Every chart of the topic report is measured narrow.
ChartRecipe TopicChart(const char* geometry, const char* type, const char* caption,
                       const char* ids) {
    return WordChart(geometry, type, caption, ids, true);
}

std::vector<WordKeyRow> TopicKeys() {
    const ChartRecipe growth = TopicChart("1", "1", "年发文量##累积发文量", "1##2");
    const ChartRecipe yearly = TopicChart("1", "1", "年获得量", "1");
    const ChartRecipe pie = TopicChart("2", "2", "1", "1");
    const KeyProgress always{0, OverallStep::Always};
    const KeyProgress below98{0, OverallStep::Below98};

    std::vector<WordKeyRow> keys = WordHeadKeys("k");
    WordKeyRow topAuthors = MadeKey(
        "k9.3",
        [](const TRptAnalyseGVar& state) {
            return TopAuthorTableWord(RunOf(state), PersonRankings(state), ReportElements(state));
        },
        below98);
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
        TermChartKey("k3.1.3", TopicChart("3", "3", "期刊分布及发文量", "1")),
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
        TermChartKey("k3.3.3", TopicChart("3", "3", "主办单位分布及发文量", "1")),
        TextKey("k3.3.4"),
        TextKey("k3.3.5", below98),
        TextKey("k3.4.1"),
        StoredChartKey("k3.4.2", growth),
        TermChartKey("k3.4.3", TopicChart("3", "3", "期刊分布及发文量", "1")),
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
        TermChartKey("k4.2.2", TopicChart("3", "3", "成果地区分布", "1")),
        TextKey("k4.2.3"),
        TextKey("k4.2.4"),
        TextKey("k4.2.5", below98),
        TextKey("k5.1"),
        TextKey("k5.2"),
        TextKey("k6.1"),
        TermChartKey("k7.1", TopicChart("3", "3", "学科分布", "1"), {},
                     TMyFunRptMain3Common::ClcCodesToCaptions),
        // The thesaurus thread of k2.2 stores the table of words that occur
        // with the topic under this code.
        TextKey("k8.1", below98),
        TextKey("k9.1", {}, StripDbnameCountMeta),
        MadeKey(
            "k9.2",
            [](const TRptAnalyseGVar& state) {
                return TopOutputTableWord(RunOf(state), OrgRankings(state), ReportElements(state));
            },
            below98),
        topAuthors,
        StoredChartKey("k10.1", TopicChart("1", "1", "年发文量", "1")),
        TextKey("k10.2", below98, EscapeMediaLinks),
        MadeChartKey(
            "k2.2",
            [](const TRptAnalyseGVar& state) { return FirstSeriesChart(state.Content("k3.1.2")); },
            growth),
    };
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
}

} // namespace

std::string FirstSeriesChart(std::string_view twoSeriesChart) {
    const size_t end = Pos("</items>", twoSeriesChart);
    // Without a series there is nothing to draw.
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
        TopicWordPlan,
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
