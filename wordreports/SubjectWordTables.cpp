#include "wordreports/WordReportTables.h"

#include "common/expr/RptFunction.h"
#include "platform/Text.h"
#include "reportengine/html/DisciplineReports.h"
#include "reportengine/sections/ReportPlans.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"

namespace korim {

namespace {

// Started in batches, as the HTML edition's rows; s1.1 runs the class query
// (SubjectWordQuery), s2.1.5 and s2.1.7 start only with a query.
const SectionPlan& SubjectWordPlan() {
    static const EditionPlan plan(DisciplinePlanRows(WordListFormat), {}, {0, "s2.1.9", "s6.1"});
    return plan.Plan();
}

// The discipline report asks the laws and the fund journals as built.
std::string SubjectWordQuery(TRptFunction& function, std::string_view code, PlanQuery,
                             std::string built, const TFiveElement&) {
    if (code == "s1.1")
        return SubjectClassQuery(function, built);
    return built;
}

std::vector<WordKeyRow> SubjectKeys() {
    const ChartRecipe growth = NarrowWordChart("1", "1", "年发文量##累积发文量", "1##2");
    const ChartRecipe pie = NarrowWordChart("2", "2", "1", "1");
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
        TermChartKey("s3.3.3", NarrowWordChart("3", "3", "论文主办单位分布", "1")),
        TextKey("s3.3.4"),
        TextKey("s3.3.5", always),
        StoredChartKey("s4.1", NarrowWordChart("1", "1", "年获得量", "1")),
        TermChartKey("s4.2", NarrowWordChart("3", "3", "成果地区分布", "1")),
        TermChartKey("s4.3", pie),
        TermChartKey("s4.4", pie),
        TextKey("s4.5"),
        TextKey("s4.6"),
        TextKey("s4.7", always),
        StoredChartKey("s5.1", NarrowWordChart("1", "1", "年发布量", "1")),
        TermChartKey("s5.2", NarrowWordChart("3", "3", "标准国家分布", "1")),
        TermChartKey("s5.3", NarrowWordChart("3", "3", "标准分类", "1")),
        TermChartKey("s5.5", NarrowWordChart("3", "3", "标准起草单位", "1")),
        TextKey("s5.6"),
        TermChartKey("s6.1", NarrowWordChart("3", "3", "期刊分布及发文量", "1")),
        TermChartKey("s6.2", NarrowWordChart("3", "3", "基金论文分布期刊", "1"), always),
        RankingKey("s10.1", OrgRankings, TopOutputTableWord, always),
        RankingKey("s10.2", PersonRankings, TopAuthorTableWord, always),
    };
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
}

} // namespace

std::string SubjectClassQuery(TRptFunction& function, std::string_view classQuery) {
    return function.ExpandCidTerms("(" + Trim(classQuery) + ")");
}

const WordReportKind& SubjectWordReport() {
    static const WordReportKind kind = [] {
        WordReportKind k{
            ReportKind::Discipline,
            "s",
            SubjectWordTemplate,
            "Subject",
            SubjectWordPlan(),
            // The same gap filling as the HTML edition's.
            DisciplineHtmlReport().refill,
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
