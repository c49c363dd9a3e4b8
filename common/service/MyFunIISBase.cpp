#include "common/service/MyFunIISBase.h"

#include "common/mainwindow/MainWindow.h"
#include "common/service/DbCodes.h"
#include "common/service/ProxySettings.h"
#include "common/service/Replies.h"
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

namespace korim {

namespace {

constexpr int DataService = 1;
constexpr int ClusterService = 4;
constexpr uint32_t SearchMutexWaitMs = 6000;
constexpr int CountSummaryReadTimeoutMs = 300000;
constexpr const char* CountSummaryDefault = "0,0,0,0,0,0";

void InfoLine(const std::string& text) {
    const std::shared_ptr<MainWindow> window = CurrentMainWindow();
    window->AddInfoLine(window->InfoMemo, text);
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
std::string PostUnderMutex(TStringList& lines) {
    TMutex mutex(nullptr, false, "");
    if (mutex.WaitFor(SearchMutexWaitMs) != TWaitResult::wrSignaled)
        return std::string();
    MutexHold hold(mutex);
    return PostToService(DataService, lines);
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
    // first: a setting below 1 still makes one try.
    const int maxErrCount = MaxErrCount;
    std::string answer;
    int failures = 0;
    try {
        do {
            answer = PostToService(DataService, lines);
            if (IsAcceptedSearchAnswer(answer))
                break;
            answer.clear();
            ++failures;
            if (failures >= maxErrCount) {
                // Asks the service once more past its cache; the answer of
                // that request is not used.
                TStringList uncached = lines;
                uncached.Put(cacheLine, "CacheState=0");
                PostToService(DataService, uncached);
            }
            InfoLine(caption + "数据检索失败，第" + IntToStr(failures) + "次重试连接...");
        } while (failures < maxErrCount);
    } catch (const std::exception& e) {
        TraceLine(std::string("异常出错：") + e.what());
        TraceLine("异常出错：" + lines.Text());
        return answer;
    }

    if (!Trim(answer).empty())
        InfoLine(caption + "数据检索完成");
    else
        InfoLine(caption + "数据检索失败，" + IntToStr(failures) + "次重试后放弃连接");
    return answer;
}

std::string TMyFunIISBase::ClusterData(const std::string& rmsName, const std::string& cName,
                                       const std::string& schStr, const std::string& sortBool,
                                       const std::string& resultNum, const std::string& cType) {
    const std::string caption = GetDbTypeCaption(rmsName);
    InfoLine("正在进行" + caption + "数据聚类整理...");
    TStringList lines;
    std::string answer;
    try {
        // The values arrive as program text or as UTF-8 (maybe encoded more
        // than once); the poster encodes them once again at the end.
        lines = LinesOf({"rmsName=" + rmsName, "cName=" + Utf8Decode(NormalizeRequestValue(cName)),
                         "schStr=" + Utf8Decode(NormalizeRequestValue(schStr)),
                         "sortBool=" + sortBool, "resultNum=" + resultNum, "cType=" + cType});
        ProtectPlus(lines);
        answer = PostToService(ClusterService, lines);
    } catch (const std::exception& e) {
        TraceLine(std::string("异常出错：") + e.what());
        TraceLine("异常出错：" + lines.Text());
        return answer;
    }
    if (!answer.empty())
        InfoLine(caption + "数据聚类整理完成");
    else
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
    std::string failure;
    try {
        HttpClient client;
        client.SetReadTimeout(CountSummaryReadTimeoutMs);
        ApplyProxySettings(client);
        const std::string url =
            "http://" + ServiceHost.Get() + FindServiceEndpoint(DataService)->Path;
        const std::string body = FormBody(lines);
        const std::string answer = Utf8Decode(PostRepeatingOnce(client, url, body));
        if (!Trim(answer).empty())
            return answer;
        failure = "空回复";
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Without this line a failed count would read as six zeros.
    ReportFailure("统计数请求失败（" + failure + "）：" + query);
    return std::nullopt;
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
        return PostUnderMutex(lines);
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
        TStringList lines = SearchLines(type, dbType, query, pageno, pagerecno, fmtType, showup);
        ProtectPlus(lines);
        return PostUnderMutex(lines);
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
    std::string type = "2";
    if (kind != "PageRecXml" && (kind == "2" || kind == "11" || flag == 1))
        type = "1";
    return RawSearchWithRecord(type, dbName, query, pageno, pagesize, formatMarker, showup);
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
