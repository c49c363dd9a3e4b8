/*
 * Supplies the search and writing helpers both classic generators build on. ClassicSearch sends
 * one search within a budget that carries the run's stop check, and ReplyTotalHits reads a reply's
 * hit count. FiveYearListing runs five year-restricted searches per database and stores their
 * counts and queries in the run's five-year tables. ClassicListWriter writes into a given list and
 * ClassicPage into the page, and neither writes once the run is stopped. The cluster helpers map a
 * database name to its row and post a cluster request, and the recommended sections write a
 * numbered section only when their search returns hits.
 */
#include "reportengine/classic/ClassicHelpers.h"

#include "common/expr/QueryLanguage.h"
#include "common/expr/RptFunction.h"
#include "common/mainwindow/MainWindow.h"
#include "common/service/DbCodes.h"
#include "common/service/MyFunIISBase.h"
#include "common/service/RequestFailures.h"
#include "common/service/ServicePoster.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "reportmodel/FiveYearData.h"
#include "reportmodel/ReportFragments.h"
#include "reportmodel/ReportRun.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace korim {

namespace {

constexpr int FiveYears = 5;
constexpr int ClusterService = 4;

// The five-year search name of each database number; the two foreign
// databases are searched by other names than their count searches.
constexpr std::array<const char*, 9> FiveYearNames = {
    "MDS_qikan",    "MDS_XueWei", "MDS_HuiYi",      "MDS_Vorel",      "MDS_ZhuanLi",
    "MDS_BiaoZhun", "MDS_Pesh",   "MDS_enps_qikan", "MDS_enps_huiyi",
};

struct ClusterDatabase {
    const char* namePart; // of the lower-cased database name
    const char* number;
    const char* fields; // cName
};
constexpr ClusterDatabase ClusterDatabases[] = {
    {"mds_qikan", "301", "393,390"},   {"mds_xuewei", "302", "303,380"},
    {"mds_huiyi", "303", "303,300"},   {"mds_vorel", "304", "303,300"},
    {"mds_zhuanli", "305", "403,300"}, {"mds_biaozhun", "306", "303,300"},
};

const ClusterDatabase* FindClusterDatabase(std::string_view dbName) {
    const std::string name = LowerCase(dbName);
    // Case is ignored and rows are tried in table order, the first containing row winning;
    // "MDS_enps_qikan" matches no row, because "mds_qikan" is not a substring of "mds_enps_qikan".
    for (const ClusterDatabase& db : ClusterDatabases)
        if (name.find(db.namePart) != std::string::npos)
            return &db;
    return nullptr;
}

std::string FiveYearFormatMarker(std::string_view dbName) {
    // The name comparisons are exact but case-insensitive, because the name is upper-cased first.
    const std::string name = UpperCase(dbName);
    if (name == "MDS_PESH")
        return "0";
    for (const char* foreign : {"MDS_EN_HUIYI", "MDS_EN_QIKAN", "MDS_ENPS_HUIYI", "MDS_ENPS_QIKAN"})
        if (name == foreign)
            return "@-zzjg";
    return "@-kypj";
}

// Link codes by the database code, so the two whole foreign names find theirs.
std::string LinkCodeOf(std::string_view dbName) {
    // When the code lookup yields an empty link code, the link code is looked up by name instead.
    const std::string code = DbCodeToLinkCode(DbNameToCodeEx(dbName));
    return code.empty() ? DbNameToLinkCode(dbName) : code;
}

struct RecommendedRow {
    const char* code;
    const char* caption;
    const char* formatMarker;
};
constexpr RecommendedRow RecommendedRows[] = {
    {"10", "媒体相关报道", "@-kypj"},
    {"13", "主题相关产品及服务企业", "@-kypj2"},
};

void WriteRecommended(const ClassicPage& page, const std::string& format, const std::string& code,
                      const TFiveElement& e, const char* mediaDatabases,
                      const std::function<int()>& nextNumber) {
    // Only codes 10 and 13 have rows; any other code, or a stopped run, writes nothing.
    const auto row = std::find_if(std::begin(RecommendedRows), std::end(RecommendedRows),
                                  [&](const RecommendedRow& r) { return code == r.code; });
    if (row == std::end(RecommendedRows) || page.Stopped())
        return;
    TRptFunction& function = page.Run().Function();
    // Code 10 searches the caller's media databases with an expression over all five elements;
    // code 13 searches proc_mibra with the topic alone.
    const bool media = code == "10";
    const std::string databases = media ? mediaDatabases : "proc_mibra";
    const std::string expression = media ? function.MediaExpr(e.OrgText, e.PersonText, e.TopicText,
                                                              e.FundText, e.DisciplineText)
                                         : function.EnterpriseProductExpr(e.TopicText);
    const std::string reply = ClassicSearch(page.Run(), format, databases, expression, DisplayNum,
                                            row->formatMarker, false, 1);
    // A zero or unreadable hit count leaves the section out, and nextNumber is not called, so no
    // number is used up.
    if (ReplyTotalHits(reply) <= 0)
        return;
    const std::string title = IntToStr(nextNumber()) + "." + row->caption;
    const std::string link = SearchPageLink(LinkCodeOf(databases), expression);
    // The heading note links to the search page for the same databases and expression.
    page.Write(format, title, "", "h2", "<a HREF=" + link + " TARGET=_BLANK>更多...</a>");
    page.Write(format, "", reply, "contentshow");
}

} // namespace

int ReplyTotalHits(std::string_view reply) {
    // Takes the first content value after the TotalHitRec name.
    std::string value = TextAfterNth("name=\"TotalHitRec\" content=\"", "\"", reply, 1);
    value = Trim(value);
    // 9 is the length of "<![CDATA[" and 12 that of both wrappers together, so "<![CDATA[ 42 ]]>"
    // gives 42; text that is not a number gives 0.
    if (value.starts_with("<![CDATA[") && value.ends_with("]]>"))
        value = Trim(value.substr(9, value.size() - 12));
    return StrToIntDef(value, 0);
}

bool ElementGiven(std::string_view text) {
    std::string inner = Trim(text);
    // Only one outer pair of brackets is removed: "" and "( )" are not given, while "(( ))" is
    // given, because "( )" remains after stripping.
    if (inner.size() >= 2 && inner.front() == '(' && inner.back() == ')')
        inner = Trim(std::string_view(inner).substr(1, inner.size() - 2));
    return !inner.empty();
}

ClassicListWriter::ClassicListWriter(std::shared_ptr<ReportRun> run, std::string reportFile,
                                     std::string tabTag)
    : run_(std::move(run)), reportFile_(std::move(reportFile)), tabTag_(std::move(tabTag)) {}

bool ClassicListWriter::Stopped() const {
    return run_->StopRequested();
}

void ClassicListWriter::WriteToList(const std::string& title, const std::string& content,
                                    const std::string& kind, TStringList& target,
                                    bool progress) const {
    if (Stopped())
        return;
    // With progress set, the target is passed both as the progress list and as the target; without
    // it, only as the target.
    run_->Window().WriteSectionToList(run_->Request.Format, title, content, kind,
                                      progress ? &target : nullptr, reportFile_, tabTag_, target);
}

ClassicPage::ClassicPage(std::shared_ptr<ReportRun> run, TStringList* pageList,
                         std::string reportFile, std::string tabTag)
    : ClassicListWriter(std::move(run), std::move(reportFile), std::move(tabTag)),
      pageList_(pageList) {}

void ClassicPage::Write(const std::string& format, const std::string& title,
                        const std::string& content, const std::string& kind,
                        const std::string& headingNote) const {
    if (Stopped())
        return;
    Run().Window().WriteSection(Run(), format, title, content, kind, pageList_, ReportFile(),
                                TabTag(), headingNote);
}

std::string ClassicSearch(const ReportRun& run, const std::string& kind, const std::string& dbName,
                          const std::string& query, int pageSize, const std::string& formatMarker,
                          bool showUp, int flag) {
    // A stopped run gets an empty reply without a request; the budget is given the same stop
    // check.
    if (run.StopRequested())
        return {};
    const RequestBudget budget = ServiceRequestBudget([&run] { return run.StopRequested(); });
    return ReportedAnswer(
        SearchByKindOutcome(kind, dbName, query, 0, pageSize, formatMarker, showUp, budget, flag));
}

std::string FiveYearListing(ReportRun& run, const std::string& dbName,
                            const std::string& expression) {
    // Years count back from the current year Y: index 0 is Y and index 4 is Y-4.
    const int year = Now().Year;
    const std::string marker = FiveYearFormatMarker(dbName);
    const std::string linkCode = LinkCodeOf(dbName);
    const int shown = DisplayNum;
    std::array<std::int32_t, FiveYears> counts{};
    std::array<std::string, FiveYears> queries;
    std::string listing;
    const RequestFailureTally failedRequests;
    for (int i = 0; i < FiveYears; ++i) {
        const std::string y = IntToStr(year - i);
        // Each query brackets the expression and adds a YEAR restriction, so every count covers a
        // single year.
        const std::string query =
            Parenthesize(expression) + " AND (" + run.Function().QualifyTerms(y, "YEAR") + ")";
        const std::string reply =
            ClassicSearch(run, run.Request.Format, dbName, query, shown, marker, false, 0);
        const int count = ReplyTotalHits(reply);
        counts[static_cast<size_t>(i)] = count;
        queries[static_cast<size_t>(i)] = query;
        // The shown number is the lesser of count and DisplayNum; for example, 120 hits with
        // DisplayNum 10 read as 10 shown.
        listing +=
            y + "年(共计 <span class=\"number\"> <a HREF=" + SearchPageLink(linkCode, query) +
            " TARGET=_BLANK> " + IntToStr(count) + "</a> </span>项，以下是前" +
            IntToStr(std::min(count, shown)) + "项)" + (i == 0 ? "  " : " ") + reply + "<br><br>";
    }
    FiveYearTables& tables = run.FiveYears;
    // A failure in any of the five searches marks the whole database's counts missing, yet the
    // counts, zeros included, are still stored.
    if (failedRequests.Count() > 0)
        MarkFiveYearCountsMissing(tables, dbName);
    SetFiveYearCounts(tables, dbName, counts[0], counts[1], counts[2], counts[3], counts[4]);
    SetFiveYearQueries(tables, dbName, queries[0], queries[1], queries[2], queries[3], queries[4]);
    return listing;
}

std::string FiveYearListingFor(ReportRun& run, const std::string& dbNumber,
                               const std::string& expression) {
    // Numbers 1 to 9 map to FiveYearNames in order; anything else, including text that reads as 0,
    // gives an empty listing with no search.
    const int number = StrToIntDef(dbNumber, 0);
    if (number < 1 || number > static_cast<int>(FiveYearNames.size()))
        return {};
    return FiveYearListing(run, FiveYearNames[static_cast<size_t>(number - 1)], expression);
}

void AddWebSection(const ClassicListWriter& writer, const std::string& title,
                   const std::string& note, const std::string& content, const std::string& kind,
                   TStringList& target) {
    // Title and note are each optional; the content is always written, as kind "content".
    if (!title.empty())
        writer.WriteToList(title, "", kind, target, true);
    if (!note.empty())
        writer.WriteToList(note, "", "search", target, true);
    writer.WriteToList("", content, "content", target, true);
}

std::string ClusterNumberOf(std::string_view dbName) {
    const ClusterDatabase* db = FindClusterDatabase(dbName);
    return db ? db->number : "0";
}

std::string ClusterRequest(const std::string& dbName, const std::string& fieldPair,
                           const std::string& expression, const std::string& sort,
                           const std::string& resultCount, const std::string& clusterType,
                           StopPredicate stop) {
    const ClusterDatabase* db = FindClusterDatabase(dbName);
    TStringList lines;
    lines.Add("rmsName=" + std::string(db ? db->number : "0"));
    // A known database's own fields replace fieldPair; only an unknown database sends fieldPair,
    // together with rmsName 0.
    lines.Add("cName=" + Utf8Encode(db ? db->fields : fieldPair));
    lines.Add("schStr=" + Utf8Encode(expression));
    lines.Add("sortBool=" + sort);
    lines.Add("resultNum=" + resultCount);
    lines.Add("cType=" + clusterType);
    // Any exception while posting gives an empty reply, the same as no answer.
    try {
        return PostToService(ClusterService, lines, std::move(stop));
    } catch (...) {
        return {};
    }
}

void RecommendedSection(const ClassicPage& page, const std::string& format, const std::string& code,
                        const TFiveElement& elements) {
    ReportRun& run = page.Run();
    // Each written section takes the next run section number; the organisation variant lists the
    // media databases in the other order and uses the caller's numbering.
    WriteRecommended(page, format, code, elements, "MDS_Rss,MDS_Kjxx",
                     [&run] { return ++run.ClassicSectionNo; });
}

void RecommendedSectionOrg(const ClassicPage& page, const std::string& format,
                           const std::string& code, const TFiveElement& elements,
                           const std::function<int()>& nextNumber) {
    WriteRecommended(page, format, code, elements, "MDS_Kjxx,MDS_Rss", nextNumber);
}

std::string JoinElements(const std::string& organisation, const std::string& person,
                         const std::string& topic, const std::string& fund,
                         const std::string& discipline) {
    std::string joined;
    // Given elements are joined with "*" in this fixed order, and blank or empty-bracket ones are
    // skipped: "A", "", "C", "", "" gives "A*C".
    for (const std::string* element : {&organisation, &person, &topic, &fund, &discipline}) {
        if (!ElementGiven(*element))
            continue;
        if (!joined.empty())
            joined += "*";
        joined += *element;
    }
    return joined;
}

std::string KindCaption(int kind) {
    // Kinds outside 1 to 5 give an empty caption without calling ReportKindName.
    return kind >= 1 && kind <= 5 ? ReportKindName(kind) : std::string();
}

} // namespace korim
