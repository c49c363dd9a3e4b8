#include "common/service/MyFunIISBase.h"
#include "common/service/ServiceWatch.h"

#include "common/service/DbCodes.h"
#include "common/service/ProxySettings.h"
#include "common/service/Replies.h"
#include "common/service/RequestFailures.h"
#include "common/service/ServicePoster.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "common/text/TextHelpers.h"
#include "platform/HandleObject.h"
#include "platform/Http.h"
#include "platform/StatusSink.h"
#include "platform/StringList.h"
#include "platform/Text.h"

#include <exception>
#include <initializer_list>
#include <memory>
#include <stdexcept>

namespace korim {

namespace {

constexpr int DataService = 1;
constexpr int ClusterService = 4;
constexpr uint32_t SearchMutexWaitMs = 6000;
constexpr int CountSummaryReadTimeoutMs = 300000;
constexpr const char* CountSummaryDefault = "0,0,0,0,0,0";
constexpr int CountSummaryAttempts = 2;
constexpr size_t CountSummaryItems = 6;

void InfoLine(const std::string& text) {
    ReportStatus(StatusKind::Info, text);
}

// The request was ended by its caller's stop or its work's (not by a give-up
// on the service): it asks nothing more and tells nothing.
bool StoppedQuietly(const RequestBudget& budget) {
    return budget.Stopped() && !ThreadRequestsGivenUp();
}

std::string BoolText(bool value) {
    return value ? "true" : "false";
}

std::string UserIdLine() {
    return "uid=" + IntToStr(SysUserInfoRec.Get().uid);
}

// The service reads "~^~" as "+"; the requests that may carry query operators
// protect them this way.
void ProtectPlus(TStringList& lines) {
    for (int i = 0; i < lines.Count(); ++i)
        lines.Put(i, ReplaceAll(lines[i], "+", "~^~"));
}

TStringList LinesOf(std::initializer_list<std::string> items) {
    TStringList lines;
    for (const std::string& item : items)
        lines.Add(item);
    return lines;
}

// The lines of the plain search requests, in their order.
TStringList SearchLines(const std::string& type, const std::string& dbType, const std::string& qstr,
                        int pageno, int pagerecno, const std::string& fmtType, bool showup) {
    return LinesOf({"type=" + type, "dbType=" + dbType, "qstr=" + qstr,
                    "pagerecno=" + IntToStr(pagerecno), "pageno=" + IntToStr(pageno),
                    "fmtType=" + fmtType, "showup=" + BoolText(showup), UserIdLine()});
}

// Posts under a fresh unnamed mutex; nothing is posted when the wait fails.
PostOutcome PostUnderMutex(TStringList& lines, const RequestBudget& budget) {
    TMutex mutex(nullptr, false, "");
    if (mutex.WaitFor(SearchMutexWaitMs) != TWaitResult::wrSignaled) {
        PostOutcome outcome;
        outcome.Failure = "检索请求未能发出";
        return outcome;
    }
    MutexHold hold(mutex);
    return PostToServiceOutcome(DataService, lines, budget);
}

PostOutcome SendRawSearchOutcome(const std::string& type, const std::string& dbType,
                                 const std::string& query, int pageno, int pagerecno,
                                 const std::string& fmtType, bool showup,
                                 const RequestBudget& budget) {
    TStringList lines = SearchLines(type, dbType, query, pageno, pagerecno, fmtType, showup);
    ProtectPlus(lines);
    return PostUnderMutex(lines, budget);
}

std::string SearchKindType(const std::string& kind, int flag) {
    if (kind != "PageRecXml" && (kind == "2" || kind == "11" || flag == 1))
        return "1";
    return "2";
}

// A search answer the report code can use: it carries the hit count and
// names the databases with their counts. An answer without the DbnameCount
// meta does not count.
bool IsAcceptedSearchAnswer(const std::string& answer) {
    return Pos("name=\"TotalHitRec\"", answer) != 0 && !Trim(DbnameCountContent(answer)).empty();
}

} // namespace

std::string TMyFunIISBase::GetDbTypeCaption(std::string_view code) {
    return DbTypeCaption(code);
}

std::string TMyFunIISBase::SearchData(const std::string& type, const std::string& dbType,
                                      const std::string& fmtType, const std::string& qstr,
                                      int pageno, int pagerecno, bool showup) {
    const std::string caption = GetDbTypeCaption(dbType);
    InfoLine("正在进行" + caption + "数据检索...");

    TStringList lines = LinesOf({"type=" + type, "dbType=" + dbType, "fmtType=" + fmtType,
                                 "qstr=" + Utf8Encode(qstr), "pageno=" + IntToStr(pageno),
                                 "pagerecno=" + IntToStr(pagerecno), "CacheState=1",
                                 "showup=" + BoolText(showup), UserIdLine()});
    ProtectPlus(lines);
    const int cacheLine = lines.IndexOf("CacheState=1");

    // The tries end once MaxErrCount of them failed, and never before the
    // first: a setting below 1 still makes one try. All of them share one
    // budget, which the run's stop flag ends at once.
    const RequestBudget budget = ServiceRequestBudget(stop_);
    RetryPause pause(budget);
    const int maxErrCount = MaxErrCount;
    std::string answer;
    std::string reason;
    int failures = 0;
    try {
        do {
            const PostOutcome outcome = PostToServiceOutcome(DataService, lines, budget);
            answer = outcome.Answer;
            if (IsAcceptedSearchAnswer(answer))
                break;
            reason = outcome.Succeeded ? "检索结果缺少命中记录数" : outcome.Failure;
            answer.clear();
            ++failures;
            if (StoppedQuietly(budget))
                break;
            if (failures >= maxErrCount && !budget.Spent()) {
                // Asks the service once more past its cache; the answer of
                // that request is not used.
                TStringList uncached = lines;
                uncached.Put(cacheLine, "CacheState=0");
                PostToServiceOutcome(DataService, uncached, budget);
            }
            InfoLine(caption + "数据检索失败，第" + IntToStr(failures) + "次重试连接...");
            if (outcome.ConnectionFailed && failures < maxErrCount)
                pause.Wait();
        } while (failures < maxErrCount && !budget.Spent());
    } catch (const std::exception& e) {
        TraceLine(std::string("异常出错：") + e.what());
        TraceLine("异常出错：" + lines.Text());
        if (Trim(answer).empty() && !StoppedQuietly(budget))
            NoteRequestGaveUp();
        return answer;
    }

    budget.TellOutcome(Trim(answer).empty());
    if (!Trim(answer).empty()) {
        InfoLine(caption + "数据检索完成");
    } else if (!StoppedQuietly(budget)) {
        InfoLine(caption + "数据检索失败，" + IntToStr(failures) + "次重试后放弃连接");
        if (ThreadRequestsGivenUp()) {
            // Ended at once because the run gave up on the service: a failure
            // all the same, told once by whoever ends the run.
            NoteRequestGaveUp();
        } else {
            NoteRequestGaveUp();
            ReportFailure(caption + "数据检索失败，" + IntToStr(failures) + "次重试后放弃连接：" +
                          (budget.Spent() ? budget.SpentReason() : reason));
        }
    }
    return answer;
}

std::string TMyFunIISBase::ClusterData(const std::string& rmsName, const std::string& cName,
                                       const std::string& schStr, const std::string& sortBool,
                                       const std::string& resultNum, const std::string& cType) {
    const std::string caption = GetDbTypeCaption(rmsName);
    InfoLine("正在进行" + caption + "数据聚类整理...");
    TStringList lines;
    std::string answer;
    bool stopped = false;
    try {
        // The values arrive as program text or as UTF-8 (maybe encoded more
        // than once); the poster encodes them once again at the end.
        lines = LinesOf({"rmsName=" + rmsName, "cName=" + Utf8Decode(NormalizeRequestValue(cName)),
                         "schStr=" + Utf8Decode(NormalizeRequestValue(schStr)),
                         "sortBool=" + sortBool, "resultNum=" + resultNum, "cType=" + cType});
        ProtectPlus(lines);
        const RequestBudget budget = ServiceRequestBudget(stop_);
        const PostOutcome outcome = PostToServiceOutcome(ClusterService, lines, budget);
        answer = outcome.Answer;
        stopped = !outcome.Succeeded && StoppedQuietly(budget);
        if (!outcome.Succeeded && !outcome.Stopped && !IsEmptyClusterAnswer(answer)) {
            NoteRequestGaveUp();
            ReportFailure(caption + "数据聚类失败：" + outcome.Failure);
        } else if (!outcome.Succeeded && ThreadRequestsGivenUp()) {
            NoteRequestGaveUp();
        }
    } catch (const std::exception& e) {
        TraceLine(std::string("异常出错：") + e.what());
        TraceLine("异常出错：" + lines.Text());
        NoteRequestGaveUp();
        return answer;
    }
    if (!answer.empty())
        InfoLine(caption + "数据聚类整理完成");
    else if (!stopped)
        InfoLine(caption + "数据聚类失败，重试后放弃连接");
    return answer;
}

std::string TMyFunIISBase::GetDbnameCount(const std::string& code, const std::string& query) {
    std::string type = "2", dbType = code, fmtType = "2";
    if (code == "313") {
        dbType = "105";
    } else if (code == "107") {
        type = "1";
        fmtType = "0";
    }
    const std::string answer = Trim(SearchData(type, dbType, fmtType, query, 0, 1, false));
    if (answer.empty())
        return std::string();
    return DbnameCountTotal(answer);
}

std::optional<std::string> RequestCountSummary(const std::string& query) {
    const TStringList lines =
        LinesOf({"type=4", "dbType=315", "fmtType=0", "qstr=" + Utf8Encode(query), "pageno=0",
                 "pagerecno=0", "CacheState=0", "showup=true", UserIdLine()});
    const RequestBudget budget = ServiceRequestBudget();
    RetryPause pause(budget);
    std::string failure;
    // Two attempts: a POST that raises or a reply that is not six counts is
    // asked once more (after the pause of a connection failure).
    for (int attempt = 0; attempt < CountSummaryAttempts && !budget.Spent(); ++attempt) {
        try {
            HttpClient client;
            PrepareServiceClient(client, CountSummaryReadTimeoutMs, budget);
            const std::string url =
                "http://" + ServiceHost.Get() + FindServiceEndpoint(DataService)->Path;
            const std::string reply = client.Post(url, FormBody(lines), FormContentType);
            if (!IsValidUtf8(reply)) {
                failure = "回复不是UTF-8文本";
                continue;
            }
            std::string answer = Utf8Decode(reply);
            if (IsCountSummary(answer)) {
                budget.TellOutcome(false);
                return answer;
            }
            failure = Trim(answer).empty() ? "空回复" : "回复不是六个统计数";
        } catch (const std::exception& e) {
            failure = e.what();
            if (attempt + 1 < CountSummaryAttempts)
                pause.After(e);
        }
    }
    budget.TellOutcome(true);
    if (budget.Spent())
        failure = budget.SpentReason();
    // Without this line a failed count would read as six zeros.
    NoteRequestGaveUp();
    ReportFailure("统计数请求失败（" + failure + "）：" + query);
    return std::nullopt;
}

bool IsCountSummary(std::string_view answer) {
    const std::vector<std::string> items = Split(std::string(answer), ",");
    if (items.size() < CountSummaryItems)
        return false;
    for (size_t i = 0; i < CountSummaryItems; ++i) {
        const std::string item = Trim(items[i]);
        const size_t digits = !item.empty() && (item[0] == '-' || item[0] == '+') ? 1 : 0;
        if (item.size() == digits ||
            item.find_first_not_of("0123456789", digits) != std::string::npos)
            return false;
    }
    return true;
}

std::string QueryCountSummary(const std::string& query) {
    return RequestCountSummary(query).value_or(CountSummaryDefault);
}

std::string PostSearch(const std::string& type, const std::string& dbType, const std::string& query,
                       const std::string&, int pageno, int pagerecno, const std::string& fmtType,
                       bool showup, bool) {
    try {
        TStringList lines =
            SearchLines(type, dbType, Utf8Encode(query), pageno, pagerecno, fmtType, showup);
        return PostToService(DataService, lines);
    } catch (const std::exception&) {
        return std::string();
    }
}

std::string SendSearchRequest(const std::string& type, const std::string& dbType,
                              const std::string& query, int pageno, int pagerecno,
                              const std::string& fmtType, bool showup) {
    auto post = [&] {
        TStringList lines =
            SearchLines(type, dbType, Utf8Encode(query), pageno, pagerecno, fmtType, showup);
        return ReportedAnswer(PostUnderMutex(lines, ServiceRequestBudget()));
    };
    try {
        return post();
    } catch (const std::exception&) {
        try {
            return post();
        } catch (const std::exception&) {
            return std::string();
        }
    }
}

std::string SendRawSearchRequest(const std::string& type, const std::string& dbType,
                                 const std::string& query, int pageno, int pagerecno,
                                 const std::string& fmtType, bool showup) {
    try {
        return ReportedAnswer(SendRawSearchOutcome(type, dbType, query, pageno, pagerecno, fmtType,
                                                   showup, ServiceRequestBudget()));
    } catch (const std::exception&) {
        return std::string();
    }
}

std::string SearchWithRecord(const std::string& type, const std::string& dbCode,
                             const std::string& query, int pageno, int pagesize,
                             const std::string& formatMarker, bool showup) {
    return SendSearchRequest(type, dbCode, query, pageno, pagesize,
                             FormatMarkerToFmtType(formatMarker), showup);
}

std::string RawSearchWithRecord(const std::string& type, const std::string& dbName,
                                const std::string& query, int pageno, int pagesize,
                                const std::string& formatMarker, bool showup) {
    return SendRawSearchRequest(type, DbNameToCodeEx(dbName), query, pageno, pagesize,
                                FormatMarkerToFmtType(formatMarker), showup);
}

std::string SearchByKind(const std::string& kind, const std::string& dbName,
                         const std::string& query, int pageno, int pagesize,
                         const std::string& formatMarker, bool showup, int flag) {
    return RawSearchWithRecord(SearchKindType(kind, flag), dbName, query, pageno, pagesize,
                               formatMarker, showup);
}

PostOutcome SearchByKindOutcome(const std::string& kind, const std::string& dbName,
                                const std::string& query, int pageno, int pagesize,
                                const std::string& formatMarker, bool showup,
                                const RequestBudget& budget, int flag) {
    return SendRawSearchOutcome(SearchKindType(kind, flag), DbNameToCodeEx(dbName), query, pageno,
                                pagesize, FormatMarkerToFmtType(formatMarker), showup, budget);
}

std::string SearchType1(const std::string& dbCode, const std::string& query, int pageno,
                        int pagesize, const std::string& formatMarker, bool showup) {
    return SearchWithRecord("1", dbCode, query, pageno, pagesize, formatMarker, showup);
}

std::string SearchType3(const std::string& query) {
    return RawSearchWithRecord("3", "", query, 0, 1, "", false);
}

std::string SearchType3Short(const std::string& query) {
    return SearchType3(query);
}

} // namespace korim
