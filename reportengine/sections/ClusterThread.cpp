/*
 * Sends one clustering request per section and turns the reply into stored section content
 * according to the cluster kind. The constructor derives the clustered field from the kind and,
 * for the ranking kinds, notes the section with the run. Work sends the request, returns early
 * when stopped, and then takes one branch: the ten-year step, a chart conversion, a ranking step,
 * or storing the reply unchanged. It then renders the section's documents. The ten-year step uses
 * the run's shared scratch year table under ClusterTrendLock, and two of the steps also store
 * content under the code that follows this one.
 */
#include "reportengine/sections/ClusterThread.h"

#include "common/mainwindow/MainWindow.h"
#include "common/mainwindow/ResultTables.h"
#include "common/service/MyFunIISBase.h"
#include "common/service/RequestFailures.h"
#include "common/settings/ReportCodes.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "reportengine/sections/TrendTables.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/RankingTables.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"

namespace korim {

namespace {

constexpr const char* ClusterDataError = "生成聚类数据出错,请重试！";

// The first four characters of the reply's first CDATA value: a ten-year
// answer's first year; "" when it has none.
std::string FirstYearOf(std::string_view reply) {
    return Copy(TextBetweenNth("CDATA[", "]]>", reply, 1, 1), 1, 4);
}

} // namespace

// The ranking kinds are replaced by field names that depend on the database; any other kind is
// sent as the field itself.
std::string ClusterFieldOf(std::string_view kind, std::string_view rmsName) {
    if (kind == ClusterOrgPerson)
        return TMyFunRptMain3Common::OrgPersonRankFields(rmsName);
    if (kind == ClusterPerson)
        return TMyFunRptMain3Common::PersonRankField(rmsName);
    return std::string(kind);
}

// Members initialise in declaration order, so cName_ is computed after kind_ and rmsName_, which
// it reads.
TThdRptCluster::TThdRptCluster(std::shared_ptr<ReportRun> run, const SectionPlanRow& row,
                               std::string schStr, std::string requestId)
    : TSectionThread(std::move(run), row.code, std::move(requestId), "UntMyThdRptCluster"),
      rmsName_(row.rmsName), schStr_(std::move(schStr)), sortBool_(row.sortBool),
      resultNum_(row.resultNum), cType_(row.cType), kind_(row.clusterKind), chart_(row.chart),
      cName_(ClusterFieldOf(kind_, rmsName_)) {
    // The top-output tables show this database's column only when this
    // section could be had.
    if (kind_ == ClusterOrgPerson || kind_ == ClusterPerson)
        Run().NoteRankingSection(RankingDatabaseIndex(rmsName_), Code());
}

// The same six parameters Work sends, so the stored request line describes the request actually
// made.
std::string TThdRptCluster::RequestLine(std::string_view code, std::string_view key) const {
    return SectionRequestLine(code, key,
                              {rmsName_, cName_, schStr_, sortBool_, resultNum_, cType_});
}

void TThdRptCluster::Work() {
    const std::string reply =
        TMyFunIISBase().ClusterData(rmsName_, cName_, schStr_, sortBool_, resultNum_, cType_);
    // A stopped thread stores and renders nothing.
    if (Stopped())
        return;
    const bool trend = kind_ == ClusterTenYears || kind_ == ClusterFiveYears;
    // A ten-year kind without the chart flag builds a table; a ten-year kind with the flag, and
    // any five-year kind, take the chart branch below.
    if (kind_ == ClusterTenYears && !chart_) {
        TenYearStep(reply);
    } else if (trend) {
        Store(Code(), RequestLine(Code(), Code()), TMyFunFlash::TermChartXml(reply));
    } else if (kind_ == ClusterOrgPerson) {
        RankingStep(reply, true);
    } else if (kind_ == ClusterPerson) {
        RankingStep(reply, false);
    } else {
        Store(Code(), RequestLine(Code(), Code()), reply);
    }
    // Renders only this section's code, even when a step also stored content under the next code.
    RenderDocuments(Code());
}

void TThdRptCluster::TenYearStep(const std::string& reply) {
    ReportRun& run = Run();
    // The ten-year steps of the run's threads share the scratch year table.
    CriticalSectionGuard guard(run.ClusterTrendLock);
    // One table member of the run serves every cluster thread, which is why the lock is held for
    // the whole step.
    TMemTable& table = run.MemT_MID_Date;
    // Empty before it is filled, so no other section's rows can be left in it.
    table.EmptyTable();

    // The current year minus 10, used when the reply has no first year or a year string does not
    // parse.
    const int fallbackYear = Now().Year - 10;
    const std::string replyYear = FirstYearOf(reply);
    const std::string firstYear = replyYear.empty() ? IntToStr(fallbackYear) : replyYear;
    // The HTML table is built from the year this call returns; the Word table uses this reply's
    // own first year.
    const std::string baseYear = run.State().SetBaseYearOnce(firstYear);

    std::vector<TrendRow> rows;
    // A read failure does not end the step; the table and the chart are still built from whatever
    // rows ReadTrendRows left.
    if (!ReadTrendRows(reply, rows)) {
        run.Window().AddInfoLine(run.Window().InfoMemo, ClusterDataError);
        // Years that cannot be read are no answer of "no papers".
        if (!Trim(reply).empty())
            NoteUnreadableAnswer("年代聚类结果不是格式正确的XML");
    }
    // The columns are defined after the emptying and before the rows are appended.
    DefineMidDateTable(table);
    for (const TrendRow& row : rows)
        AppendMidDateRow(table, row.Count, row.Cumulative);

    const std::string trendTable = Format() == FormatWord
                                       ? TrendTableWord(StrToIntDef(firstYear, fallbackYear), rows)
                                       : TrendTableHtml(StrToIntDef(baseYear, fallbackYear), rows);
    Store(Code(), RequestLine(Code(), Code()), trendTable);
    const std::string next = TMyFunRptMain3Common::NextSectionCode(Code());
    // The chart is stored under the next code and is read from the filled table, so the table may
    // be emptied only after this call.
    Store(next, RequestLine(next, Code()), TMyFunFlash::TrendChartXml(firstYear, table));
    // Emptied again while the lock is still held, so the next thread finds no rows from this
    // section.
    table.EmptyTable();
}

// When the database has no ranking entry, every table is an empty string, and Store still runs
// with it.
void TThdRptCluster::RankingStep(const std::string& reply, bool organisations) {
    const ClusterRankingDb* db = FindClusterRankingDb(rmsName_);
    const int index = RankingDatabaseIndex(rmsName_);
    auto table = [&](std::string_view kind, RankingPair pair) -> std::string {
        if (!db)
            return {};
        if (organisations)
            return TopTermsTable(reply, db->dbKey, kind, Run(), pair, index, db->searchName,
                                 schStr_);
        return TopPersonsTable(reply, db->dbKey, kind, Run(), pair, index, db->searchName, schStr_);
    };
    if (!organisations) {
        Store(Code(), RequestLine(Code(), Code()), table("person", RankingPair::Persons));
        return;
    }
    // The organisation kind stores two tables: organisations under this code, persons under the
    // next. The next code's request line names itself as the key.
    Store(Code(), RequestLine(Code(), Code()), table("Org", RankingPair::Organisations));
    const std::string next = TMyFunRptMain3Common::NextSectionCode(Code());
    Store(next, RequestLine(next, next), table("person", RankingPair::Persons));
}

} // namespace korim
