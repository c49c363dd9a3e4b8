#include "wordreports/WordReportTables.h"

#include "common/expr/QueryLanguage.h"
#include "common/expr/RptFunction.h"
#include "platform/Text.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"

namespace korim {

namespace {

using Q = PlanQuery;
constexpr const char* Ranking = "CltOrgPerson";
constexpr const char* TenYears = "十年";

// Started in this order, in batches; s1.1 runs the class query
// (SubjectWordQuery), s2.1.5 and s2.1.7 start only with a query.
constexpr SectionPlanRow SubjectWordRows[] = {
    SearchRow("s1.1", "14", "11", Q::OrgProfile),
    CountRow("s2.1.1", "204", Q::Journal),
    CountRow("s2.1.2", "102", Q::Thesis),
    CountRow("s2.1.3", "103", Q::Conference),
    CountRow("s2.1.4", "104", Q::Achievement),
    CountRow("s2.1.5", "313", Q::Patent),
    CountRow("s2.1.6", "106", Q::Standard),
    CountRow("s2.1.7", "107", Q::Law),
    CountRow("s2.1.8", "110", Q::ForeignJournal),
    CountRow("s2.1.9", "111", Q::ForeignConference),
    ClusterRow("s3.1.1", TenYears, "301", "", "200", "3", Q::Journal),
    ClusterRow("s3.2.1", TenYears, "302", "", "200", "3", Q::Thesis),
    ClusterRow("s3.3.1", TenYears, "303", "", "200", "3", Q::Conference),
    ClusterRow("s4.1", TenYears, "304", "", "200", "3", Q::Achievement, true),
    ClusterRow("s5.1", TenYears, "306", "", "200", "3", Q::Standard, true),
    ClusterRow("s11.1", "五年", "312", "", "200", "3", Q::Media, true),
    ClusterRow("s3.1.3", Ranking, "301", "DESC", "200", "2", Q::Journal),
    ClusterRow("s3.2.4", Ranking, "302", "DESC", "200", "2", Q::Thesis),
    ClusterRow("s3.3.4", Ranking, "303", "DESC", "200", "2", Q::Conference),
    ClusterRow("s4.5", Ranking, "304", "DESC", "200", "2", Q::Achievement),
    ClusterRow("s3.2.3", "700", "302", "", "20", "2", Q::Thesis),
    ClusterRow("s3.3.3", "530", "303", "", "20", "2", Q::Conference),
    ClusterRow("s4.2", "171", "304", "", "20", "2", Q::Achievement),
    ClusterRow("s4.3", "983", "304", "", "20", "2", Q::Achievement),
    ClusterRow("s4.4", "410", "304", "", "20", "2", Q::Achievement),
    ClusterRow("s5.2", "406", "306", "", "20", "2", Q::Standard),
    ClusterRow("s5.3", "616", "306", "", "20", "2", Q::Standard),
    ClusterRow("s5.5", "303", "306", "", "20", "2", Q::Standard),
    ClusterRow("s6.1", "400", "301", "", "20", "2", Q::Journal),
    SearchRow("s4.7", "104", "11", Q::Achievement),
    SearchRow("s5.6", "106", "11", Q::Standard),
    ClusterRow("s6.2", "400", "301", "", "20", "2", Q::FundJournal),
};

// Counts stored after row 10; the watch request goes out before row 30.
constexpr SectionPlan SubjectWordPlan{SubjectWordRows, 0, 10, 29};

const RefillPlan SubjectWordRefill{
    {{"s2.1.2", SectionMeasure::Count}, {"s3.2.1", SectionMeasure::TenYear}},
    {{"s2.1.1", SectionMeasure::Count}, {"s3.1.1", SectionMeasure::TenYear}},
    {
        {{"s2.1.3", SectionMeasure::Count}, {"s3.3.1", SectionMeasure::TenYear}},
        {{"s2.1.4", SectionMeasure::Count}, {"s4.1", SectionMeasure::ChartData}},
    },
};

// The discipline report asks the laws and the fund journals as built.
std::string SubjectWordQuery(TRptFunction& function, std::string_view code, PlanQuery,
                             std::string built, const TFiveElement& inputs) {
    if (code == "s1.1")
        return SubjectClassQuery(function, inputs.DisciplineText);
    return built;
}

ChartRecipe SubjectChart(const char* geometry, const char* type, const char* caption,
                         const char* ids) {
    return WordChart(geometry, type, caption, ids, true);
}

std::vector<WordKeyRow> SubjectKeys() {
    const ChartRecipe growth = SubjectChart("1", "1", "年发文量##累积发文量", "1##2");
    const ChartRecipe pie = SubjectChart("2", "2", "1", "1");
    const KeyProgress always{0, OverallStep::Always};

    // No section stores s5.4: always the empty marker.
    std::vector<WordKeyRow> keys = {
        MadeKey("s5.4", [](const TRptAnalyseGVar&) { return std::string(); })};
    const std::vector<WordKeyRow> head = WordHeadKeys("s");
    keys.insert(keys.end(), head.begin(), head.end());
    const std::vector<WordKeyRow> rest = {
        TextKey("s1.1"),
        CountCellsKey(),
        MadeChartKey(
            "s2.1.b",
            [](const TRptAnalyseGVar& state) { return TMyFunFlash::DocTypeChartXml(state, "s"); },
            pie, always),
        TextKey("s3.1.1"),
        StoredChartKey("s3.1.2", growth),
        TextKey("s3.1.3"),
        TextKey("s3.1.4", always),
        TextKey("s3.2.1"),
        StoredChartKey("s3.2.2", growth),
        TermChartKey("s3.2.3", pie),
        TextKey("s3.2.4"),
        TextKey("s3.2.5", always),
        TextKey("s3.3.1"),
        StoredChartKey("s3.3.2", growth),
        TermChartKey("s3.3.3", SubjectChart("3", "3", "论文主办单位分布", "1")),
        TextKey("s3.3.4"),
        TextKey("s3.3.5", always),
        StoredChartKey("s4.1", SubjectChart("1", "1", "年获得量", "1")),
        TermChartKey("s4.2", SubjectChart("3", "3", "成果地区分布", "1")),
        TermChartKey("s4.3", pie),
        TermChartKey("s4.4", pie),
        TextKey("s4.5"),
        TextKey("s4.6"),
        TextKey("s4.7", always),
        StoredChartKey("s5.1", SubjectChart("1", "1", "年发布量", "1")),
        TermChartKey("s5.2", SubjectChart("3", "3", "标准国家分布", "1")),
        TermChartKey("s5.3", SubjectChart("3", "3", "标准分类", "1")),
        TermChartKey("s5.5", SubjectChart("3", "3", "标准起草单位", "1")),
        TextKey("s5.6"),
        TermChartKey("s6.1", SubjectChart("3", "3", "期刊分布及发文量", "1")),
        TermChartKey("s6.2", SubjectChart("3", "3", "基金论文分布期刊", "1"), always),
        MadeKey(
            "s10.1",
            [](const TRptAnalyseGVar& state) {
                return TopOutputTableWord(RunOf(state), OrgRankings(state), ReportElements(state));
            },
            always),
        MadeKey(
            "s10.2",
            [](const TRptAnalyseGVar& state) {
                return TopAuthorTableWord(RunOf(state), PersonRankings(state),
                                          ReportElements(state));
            },
            always),
    };
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
}

} // namespace

std::string SubjectClassQuery(TRptFunction& function, std::string_view discipline) {
    return function.ExpandCidTerms("(" + Trim(QualifyTerms(discipline, "CID")) + ")");
}

const WordReportKind& SubjectWordReport() {
    static const WordReportKind kind = [] {
        WordReportKind k{
            ReportKind::Discipline,
            "s",
            SubjectWordTemplate,
            "Subject",
            SubjectWordPlan,
            SubjectWordRefill,
            SubjectWordQuery,
            2,
            PlanQuery::Journal,
            true,
            false,
            SubjectKeys(),
        };
        // Without a query these count sections start no thread.
        k.startOnlyWithQuery = {"s2.1.5", "s2.1.7"};
        // The overall bar and the top-list query stay as the keys left them.
        k.fullProgressAtEnd = false;
        return k;
    }();
    return kind;
}

} // namespace korim
