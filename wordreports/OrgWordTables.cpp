#include "wordreports/WordReportTables.h"

#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportengine/html/HtmlReportTables.h"
#include "reportengine/sections/ReportPlans.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/OrgSections.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SectionProgress.h"
#include "reportmodel/TermItems.h"
#include "wordreports/WordQueries.h"

namespace korim {

namespace {

using Q = PlanQuery;
constexpr const char* TenYears = "十年";

// Started in batches. Beyond the shared rows it asks for the co-operating
// organisations and for the record lists of the paper databases, and for
// the media trend over ten years. o1.1 and o6.1 run queries of their own
// (OrgWordQuery).
constexpr PlanEdit OrgWordEdits[] = {
    AddAfter("o1.1",
             FullSearchRow("o6.1", PlanThread::Search, "1", "10", "0", 0, 1, true, Q::OrgProfile)),
    AddAfter("o3.2.5", SearchRow("o3.2.6", "102", WordListFormat, Q::Thesis)),
    AddAfter("o3.3.4", SearchRow("o3.3.6", "103", WordListFormat, Q::Conference)),
    AddAfter("o3.4.3", SearchRow("o3.4.5", "110", WordListFormat, Q::ForeignJournal)),
    AddAfter("o3.5.3", SearchRow("o3.5.4", "111", WordListFormat, Q::ForeignConference)),
    ReplaceRow(ClusterRow("o11.1", TenYears, "312", "", "200", "3", Q::Media, true)),
    AddAfter("o3.1.6", SearchRow("o3.1.7", "204", WordListFormat, Q::Journal)),
};

// The watch request goes out between the fund journals' and the journals'
// record lists.
const SectionPlan& OrgWordPlan() {
    static const EditionPlan plan(OrgPlanRows(WordListFormat), OrgWordEdits,
                                  {0, "o2.1.9", "o3.1.6"});
    return plan.Plan();
}

// The organisation list's names joined as alternatives of a field: each
// trimmed name (those that pass) as " OR " + field part, the leading " OR"
// cut off.
template <typename Part, typename Keep>
std::string JoinedNames(std::string_view orgList, Part part, Keep keep) {
    std::string joined;
    for (const std::string& raw : Split(orgList, "+")) {
        const std::string name = Trim(raw);
        if (!name.empty() && keep(name))
            joined += " OR " + part(name);
    }
    return joined.size() > 3 ? joined.substr(3) : std::string();
}

bool HasDoubleByteCharacter(std::string_view text) {
    for (unsigned char c : text)
        if (IsGbkLeadByte(c))
            return true;
    return false;
}

std::string OrgWordQuery(TRptFunction& function, std::string_view code, PlanQuery query,
                         std::string built, const TFiveElement& inputs) {
    if (code == "o1.1")
        return OrgNameQuery(inputs.OrgText);
    if (code == "o6.1")
        return OrgCooperationQuery(inputs.OrgText);
    return WordPlanQuery(function, code, query, std::move(built), inputs);
}

// The subject-output table of the six subject sections, and its preview
// document in the process grid.
std::string SubjectOutputTable(const TRptAnalyseGVar& state) {
    TRecXKData rows;
    for (const char* code : {"o3.1.3", "o3.2.4", "o3.3.3", "AA1.1", "AA1.2", "AA1.3"})
        TMyFunRptMain3Common::AddSubjectOutputRow(state.Content(code), rows);
    return TMyFunRptMain3Common::SubjectOutputTableWord(rows);
}

// The title the organisation's documents give the subject table.
std::string SubjectTableTitle() {
    for (const SectionTriggerRow& row : OrgSectionDocuments().triggers)
        if (std::string_view(row.code) == "o2.2")
            return row.title;
    return "o2.2";
}

void SaveSubjectTableDoc(ReportRun& run) {
    // Unique per run like every section document, so runs in two tabs never
    // share the file; the grid row keeps the name for its preview.
    const std::string fileName =
        SectionFileName(SubjectTableTitle(), SectionFileSuffix(), FormatWord);
    OrgSectionDocuments().buildWord(run.State(), "o2.2", fileName);
    ShowSectionReady(run, "o2.2", fileName);
}

// Charts measured as type "2" are measured narrow.
ChartRecipe OrgChart(const char* geometry, const char* type, const char* caption, const char* ids) {
    return WordChart(geometry, type, caption, ids, std::string_view(geometry) == "2");
}

std::vector<WordKeyRow> OrgKeys() {
    const ChartRecipe growth = OrgChart("1", "1", "年发文量##累积发文量", "1##2");
    const ChartRecipe yearly = OrgChart("1", "1", "年获得量", "1");
    const ChartRecipe pie = OrgChart("2", "2", "1", "1");
    const ChartRecipe subjects = OrgChart("2", "3", "学科分布及发文量", "1");
    const ChartRecipe journals = OrgChart("2", "3", "期刊分布及发文量", "1");
    const ContentChange captions = TMyFunRptMain3Common::ClcCodesToCaptions;
    const auto status = [](int value, OverallStep overall = OverallStep::None) {
        return KeyProgress{value, overall};
    };
    const KeyProgress always{0, OverallStep::Always};
    const KeyProgress below98{0, OverallStep::Below98};

    std::vector<WordKeyRow> keys = WordHeadKeys("o", 2);
    WordKeyRow subjectTable = MadeKey("o2.2", SubjectOutputTable, status(7, OverallStep::Always));
    subjectTable.after = SaveSubjectTableDoc;
    const std::vector<WordKeyRow> rest = {
        TextKey("o1.1", status(5)),
        CountCellsKey(),
        MadeChartKey(
            "o2.1.b",
            [](const TRptAnalyseGVar& state) { return TMyFunFlash::DocTypeChartXml(state, "o"); },
            pie, status(6)),
        subjectTable,
        TextKey("o3.1.1", status(8)),
        StoredChartKey("o3.1.2", growth, status(9)),
        TermChartKey("o3.1.3", subjects, status(10), captions),
        TextKey("o3.1.4", status(11)),
        TermChartKey("o3.1.5", journals, status(12)),
        TextKey("o3.1.6", status(13, OverallStep::Always)),
        TextKey("o3.1.7", always),
        TextKey("o3.2.6", always),
        TextKey("o3.3.6"),
        TextKey("o3.4.5"),
        TextKey("o3.5.4", below98),
        TextKey("o3.2.1", status(18)),
        StoredChartKey("o3.2.2", growth, status(20)),
        TermChartKey("o3.2.3", pie, status(22)),
        TermChartKey("o3.2.4", subjects, status(23), captions),
        TextKey("o3.2.5", below98),
        TextKey("o3.3.1"),
        StoredChartKey("o3.3.2", growth, status(26)),
        TermChartKey("o3.3.3", subjects, status(30), captions),
        TextKey("o3.3.4"),
        TextKey("o3.3.5", below98),
        TextKey("o3.4.1"),
        StoredChartKey("o3.4.2", growth, status(32)),
        TextKey("o3.4.3"),
        TermChartKey("o3.4.4", journals, below98),
        TextKey("o3.5.1"),
        StoredChartKey("o3.5.2", growth, status(35)),
        TextKey("o3.5.3", below98),
        StoredChartKey("o4.1.1", yearly, status(40)),
        TermChartKey("o4.1.2", pie, {}, nullptr, PatentTypeCaptions),
        TermChartKey("o4.1.3", OrgChart("2", "3", "专利领域分布及发文量", "1"), status(42),
                     TMyFunRptMain3Common::ProductClassCodesToNames),
        TextKey("o4.1.4"),
        TextKey("o4.1.5", status(44)),
        TextKey("o4.1.6", below98),
        StoredChartKey("o4.2.1", yearly, status(46)),
        TermChartKey("o4.2.2", OrgChart("2", "3", "成果行业分布", "1"), status(48)),
        TextKey("o4.2.3"),
        TermChartKey("o4.2.4", pie, status(50)),
        TextKey("o4.2.5", below98),
        TextKey("o5.1"),
        TermChartKey("o5.2", OrgChart("2", "3", "项目学科分布", "1"), status(52)),
        MadeKey(
            "o6.1",
            [](const TRptAnalyseGVar& state) {
                const std::string reply = state.Content("o6.1");
                // No answer at all leaves the empty marker.
                return reply.empty() ? std::string()
                                     : BuildOrgCluster(reply, state.Elements().OrgText);
            },
            status(56)),
        TextKey("o7.1", status(60)),
        TextKey("o8.1", status(70, OverallStep::Cap99)),
        // No section of the plan stores it: always the empty marker.
        TextKey("o9.1", status(75)),
        RankingKey("o10.1", PersonRankings, TopAuthorTableWord, status(80)),
        StoredChartKey("o11.1", OrgChart("1", "1", "年发文量", "1"), status(85)),
        TextKey("o11.2", status(100), EscapeMediaLinks),
    };
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
}

} // namespace

std::string OrgNameQuery(std::string_view orgList) {
    return JoinedNames(
        orgList, [](const std::string& name) { return "ACNAME:" + name; }, HasDoubleByteCharacter);
}

std::string OrgCooperationQuery(std::string_view orgList) {
    return JoinedNames(
        orgList, [](const std::string& name) { return "(NAME:" + name + ")"; },
        [](const std::string&) { return true; });
}

const WordReportKind& OrgWordReport() {
    static const WordReportKind kind{
        ReportKind::Organisation,
        "o",
        OrgWordTemplate,
        "Org",
        OrgWordPlan(),
        // The same gap filling as the HTML edition's.
        OrgHtmlReport().refill,
        OrgWordQuery,
        3,
        PlanQuery::Journal,
        false,
        true,
        OrgKeys(),
    };
    return kind;
}

} // namespace korim
