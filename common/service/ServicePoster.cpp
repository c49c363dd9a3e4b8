#include "common/service/ServicePoster.h"
#include "common/service/ServiceWatch.h"

#include "common/service/DbCodes.h"
#include "common/service/ProxySettings.h"
#include "common/service/RequestFailures.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/HandleObject.h"
#include "platform/Http.h"
#include "platform/StatusSink.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace korim {

namespace {

constexpr ServiceEndpoint ServiceTable[] = {
    {1, "DataFactory", "/es/DataFactory.ashx", false, 300000},
    {2, "GuidanceFactory", "/es/GuidanceFactory.ashx", false, 300000},
    {3, "UserFactory", "/es/UserFactory.ashx", false, 30000},
    {4, "RMSClusterFactory", "/es/RMSClusterFactory.ashx", false, 480000},
    {5, "XmlFactoryOrg", "/zz/XmlFactoryOrg.ashx", true, 300000},
    {6, "MetaLiveFactory", "/es/MetaLiveFactory.ashx", false, 300000},
};

constexpr int ChartReadTimeoutMs = 30000;
constexpr uint32_t ChartMutexWaitMs = 60000;
// Decodings of one value at most: enough for any layering a caller produces.
constexpr int MaxValueDecodings = 5;
// How often a retry pause looks at the stop flag, in clock ms.
constexpr int64_t RetryPauseSliceMs = 10;

bool NeedsFormEscape(unsigned char c) {
    static constexpr std::string_view escaped = " #%*<>[]&=+";
    return c < 33 || c >= 0x80 || escaped.find(static_cast<char>(c)) != std::string_view::npos;
}

// Normalises a field when its trimmed value is not empty; true when it was.
bool NormalizeField(TStringList& lines, std::string_view name) {
    const std::string value = Trim(lines.Values(name));
    if (value.empty())
        return false;
    lines.SetValue(name, NormalizeRequestValue(value));
    return true;
}

enum class Verdict { Success, Failed, FailedTwice, Unreadable };

// Service 4 counts an answer when it is a cluster reply whose "%"-separated
// result values are all non-negative and the last is at least 1. A negative
// value costs two attempts; a reply without "<RMSCluster>", or one that is
// not well-formed XML, is cleared: nothing of it can be read, so it never
// stands for a reply that found nothing.
Verdict JudgeClusterAnswer(std::string& answer) {
    if (answer.empty())
        return Verdict::Failed;
    if (Pos("<RMSCluster>", answer) == 0) {
        answer.clear();
        return Verdict::Failed;
    }
    XmlDocument doc;
    if (!doc.LoadXml(answer)) {
        answer.clear();
        return Verdict::Unreadable;
    }
    // The result texts joined as GetXmlTagValues joins them.
    std::string joined;
    for (const XmlNode& element : doc.ElementsByTagName("result")) {
        std::string value = Trim(element.FirstChild().Text());
        joined = joined.empty() ? value : joined + "%" + value;
    }
    const std::string values = Trim(joined);
    int last = 0;
    if (!values.empty()) {
        for (const std::string& piece : Split(values, "%")) {
            last = StrToIntDef(piece, -1);
            if (last < 0)
                return Verdict::FailedTwice;
        }
    }
    return last >= 1 ? Verdict::Success : Verdict::Failed;
}

Verdict JudgeAnswer(int serviceNo, std::string& answer) {
    switch (serviceNo) {
    case 4:
        return JudgeClusterAnswer(answer);
    case 6:
        return answer.empty() ? Verdict::Failed : Verdict::Success;
    default:
        return Verdict::Success; // an empty answer included
    }
}

struct ChartRequest {
    const std::string& url;
    const std::string& fvType;
    const std::string& fvCategory;
    const std::string& fvTitle;
    const std::string& fvTitleCaption;
    const std::string& fvXmlStr;
    const std::string& fvChartWidth;
    const std::string& fvChartHight;
    const std::string& fvPlotRight;
    const std::string& fvPlotLeft;
    const std::string& fvFileName;
};

// The two chart requests differ in their lines, their mutex and their answer
// to a failed POST; `utf8` chooses RequestFlashChartUtf8's ways.
std::string PostChart(const ChartRequest& r, bool utf8) {
    TStringList lines;
    lines.Add("fvType=" + Utf8Encode(r.fvType));
    lines.Add("fvCategory=" + Utf8Encode(r.fvCategory));
    lines.Add("fvTitle=" + Utf8Encode(r.fvTitle));
    lines.Add("fvTitleCaption=" + Utf8Encode(r.fvTitleCaption));
    lines.Add("fvChartWidth=" + Utf8Encode(r.fvChartWidth));
    lines.Add("fvChartHight=" + Utf8Encode(r.fvChartHight));
    lines.Add("fvPlotRight=" + Utf8Encode(r.fvPlotRight));
    lines.Add("fvPlotLeft=" + Utf8Encode(r.fvPlotLeft));
    lines.Add("fvFileName=" + Utf8Encode(r.fvFileName));
    lines.Add("fvXmlStr=" + (utf8 ? Utf8Encode(r.fvXmlStr) : r.fvXmlStr));
    lines.Add("fvKorimID=" + IntToStr(SysUserInfoRec.Get().uid));
    if (!utf8) {
        lines.Add("fvLabelLen=15");
        if (r.fvType == "3")
            lines.Add("fvShowLegend=0");
    }
    const std::string body = FormBody(lines);

    const RequestBudget budget = ServiceRequestBudget();
    RetryPause pause(budget);
    auto postOnce = [&]() -> std::string {
        HttpClient client;
        PrepareServiceClient(client, ChartReadTimeoutMs, budget);
        return utf8 ? PostRepeatingOnce(client, r.url, body, pause)
                    : client.Post(r.url, body, FormContentType);
    };

    std::optional<TMutex> sharedMutex;
    std::optional<MutexHold> sharedHold;
    if (utf8) {
        sharedMutex.emplace(nullptr, false, "");
        if (sharedMutex->WaitFor(ChartMutexWaitMs) != TWaitResult::wrSignaled)
            return std::string();
        sharedHold.emplace(*sharedMutex);
    }

    // The tries end once MaxErrCount of them came back empty, and never
    // before the first: a setting below 1 still makes one try.
    const int maxErrCount = MaxErrCount;
    std::string answer;
    int emptyTries = 0;
    do {
        answer.clear();
        try {
            if (utf8) {
                answer = Utf8Decode(postOnce());
            } else {
                TMutex mutex(nullptr, false, "");
                if (mutex.WaitFor(ChartMutexWaitMs) == TWaitResult::wrSignaled) {
                    MutexHold hold(mutex);
                    answer = Utf8Decode(postOnce());
                }
            }
        } catch (const std::exception& e) {
            answer.clear();
            if (emptyTries + 1 < maxErrCount)
                pause.After(e);
        }
        if (!answer.empty())
            break;
        ++emptyTries;
    } while (emptyTries < maxErrCount && !budget.Spent());
    budget.TellOutcome(answer.empty());
    return answer;
}

// Trim without a copy of a text that may be large.
void TrimInPlace(std::string& text) {
    size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    text.erase(end);
    size_t begin = 0;
    while (begin < text.size() && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    text.erase(0, begin);
}

// The answer of an attempt as program text, or why it is no answer. The
// reply's bytes go as soon as they are decoded, so a large reply is held
// twice at most for a moment.
bool DecodeAnswer(std::string reply, std::string& answer, std::string& failure) {
    if (!IsValidUtf8(reply)) {
        failure = "reply is not valid UTF-8";
        return false;
    }
    std::string text = Utf8Decode(reply);
    reply = std::string();
    TrimInPlace(text);
    answer = PosI("<FONT COLOR=RED>", text) != 0 || PosI("</FONT>", text) != 0
                 ? RemoveRedFontMarks(text)
                 : std::move(text);
    return true;
}

} // namespace

bool RetryPause::IsConnectionFailure(const std::exception& e) {
    const auto* http = dynamic_cast<const HttpError*>(&e);
    return http != nullptr && http->StatusCode() == 0;
}

bool RetryPause::After(const std::exception& e) {
    if (budget_.Spent())
        return false;
    return !IsConnectionFailure(e) || Wait();
}

bool RetryPause::Wait() {
    int64_t pause = next_;
    next_ = std::min(next_ * 2, MaxRetryPauseMs);
    const int64_t left = budget_.RemainingMs();
    if (left >= 0)
        pause = std::min(pause, left);
    // Short slices, so the stop flag ends the pause at once.
    const uint64_t end = GetTickCount() + static_cast<uint64_t>(pause);
    while (!budget_.Spent()) {
        const uint64_t now = GetTickCount();
        if (now >= end)
            break;
        Sleep(std::min<int64_t>(static_cast<int64_t>(end - now), RetryPauseSliceMs));
    }
    return !budget_.Spent();
}

std::string RetryingRequest(const RequestBudget& budget,
                            const std::function<std::string()>& attempt) {
    const long long attempts = std::max(1LL, MaxErrCount.load() + 1LL);
    RetryPause pause(budget);
    for (long long made = 1;; ++made) {
        try {
            std::string answer = attempt();
            budget.TellOutcome(false);
            return answer;
        } catch (const std::exception& e) {
            const bool final = dynamic_cast<const FinalRequestFailure*>(&e) != nullptr;
            if (final || made >= attempts || !pause.After(e)) {
                budget.TellOutcome(true);
                throw;
            }
        }
    }
}

std::string PostRepeatingOnce(HttpClient& client, const std::string& url, const std::string& body) {
    try {
        return client.Post(url, body, FormContentType);
    } catch (const std::exception&) {
        return client.Post(url, body, FormContentType);
    }
}

std::string PostRepeatingOnce(HttpClient& client, const std::string& url, const std::string& body,
                              RetryPause& pause) {
    try {
        return client.Post(url, body, FormContentType);
    } catch (const std::exception& e) {
        pause.After(e);
        return client.Post(url, body, FormContentType);
    }
}

RequestBudget ServiceRequestBudget(StopPredicate stop) {
    return RequestBudget(RequestDeadline.load(), std::move(stop));
}

void PrepareServiceClient(HttpClient& client, int readTimeoutMs, const RequestBudget& budget) {
    client.SetReadTimeout(readTimeoutMs);
    client.SetConnectTimeout(ConnectTimeout.load());
    client.SetMaxReplySize(MaxReplySize.load());
    client.SetBudget(budget);
    ApplyProxySettings(client);
}

const ServiceEndpoint* FindServiceEndpoint(int serviceNo) {
    for (const ServiceEndpoint& endpoint : ServiceTable) {
        if (endpoint.ServiceNo == serviceNo)
            return &endpoint;
    }
    return nullptr;
}

std::string EncodeFormValue(std::string_view value) {
    return PercentEncode(value, [](unsigned char c) { return !NeedsFormEscape(c); });
}

std::string FormBody(const TStringList& lines) {
    // Trimmed as one text, but item by item: a line break inside a value is
    // encoded with it and cannot start a field of its own.
    std::vector<std::string> items = lines.Lines();
    while (!items.empty() && Trim(items.front()).empty())
        items.erase(items.begin());
    while (!items.empty() && Trim(items.back()).empty())
        items.pop_back();
    if (!items.empty()) {
        items.front() = TrimLeft(items.front());
        items.back() = TrimRight(items.back());
    }
    std::string body;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& line = items[i];
        if (i > 0)
            body += '&';
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            body += EncodeFormValue(line);
        else
            body += line.substr(0, eq + 1) + EncodeFormValue(std::string_view(line).substr(eq + 1));
    }
    return body;
}

// Decodes while the value reads as UTF-8 that survives the program's code page
// (or holds "%"), at most five times, then encodes once. A value that does not
// read as UTF-8 is program text already and stays as it is, so a "%" in a
// Chinese query cannot empty the value.
std::string NormalizeRequestValue(std::string_view value) {
    std::string v(value);
    for (int decodings = 0; decodings < MaxValueDecodings; ++decodings) {
        if (!IsValidUtf8(v))
            break;
        std::string decoded = Utf8Decode(v);
        const bool survives = Utf8Encode(decoded) == v;
        if (!survives && v.find('%') == std::string::npos)
            break;
        if (decoded.empty() && !v.empty())
            break;
        v = std::move(decoded);
    }
    return Utf8Encode(v);
}

std::string RemoveRedFontMarks(std::string_view answer) {
    return ReplaceAll(ReplaceAll(answer, "<FONT COLOR=RED>", "", true), "</FONT>", "", true);
}

PostOutcome PostToServiceOutcome(int ServiceNo, TStringList& lines, const RequestBudget& budget) {
    PostOutcome outcome;
    const ServiceEndpoint* endpoint = FindServiceEndpoint(ServiceNo);
    if (endpoint == nullptr) {
        outcome.Failure = "服务" + IntToStr(ServiceNo) + "不存在";
        return outcome;
    }
    const std::string host = endpoint->SecondHost ? SecondServiceHost.Get() : ServiceHost.Get();
    const std::string url = "http://" + host + endpoint->Path;

    if (!NormalizeField(lines, "schStr"))
        NormalizeField(lines, "qstr");
    NormalizeField(lines, "cName");
    NormalizeField(lines, "sconf");

    const std::string dbType = lines.Values("dbType");
    const std::string schStr = lines.Values("schStr");
    const std::string query = Utf8Decode(schStr.empty() ? lines.Values("qstr") : schStr);
    const std::string requestText = lines.Text();
    const std::string serviceName = DbTypeCaption(dbType) + endpoint->Name;

    // Counters are compared with "at least", so a MaxErrCount below 1 still
    // makes exactly one attempt; the budget ends the attempts early.
    const int maxErrCount = MaxErrCount;
    std::string& answer = outcome.Answer;
    std::string reason;
    int failures = 0;
    RetryPause pause(budget);
    do {
        Verdict verdict = Verdict::Failed;
        // A connection failure is paused after once the attempt is counted.
        bool connectionFailure = false;
        try {
            HttpClient client;
            PrepareServiceClient(client, endpoint->ReadTimeoutMs, budget);
            const std::string body = FormBody(lines);
            TMutex mutex(nullptr, false, "");
            if (mutex.WaitFor(WaitInfinite) == TWaitResult::wrSignaled) {
                MutexHold hold(mutex);
                // An undecodable reply received nothing: the answer keeps
                // what an earlier attempt received.
                std::string decoded;
                if (DecodeAnswer(PostRepeatingOnce(client, url, body, pause), decoded, reason)) {
                    answer = std::move(decoded);
                    verdict = JudgeAnswer(ServiceNo, answer);
                    reason = verdict == Verdict::Unreadable ? "answer is not well-formed XML"
                                                            : "answer not accepted";
                }
            }
        } catch (const std::exception& e) {
            reason = e.what(); // the answer keeps what an earlier attempt received
            connectionFailure = RetryPause::IsConnectionFailure(e);
        }
        outcome.Succeeded = verdict == Verdict::Success;
        outcome.ConnectionFailed = connectionFailure;
        if (!outcome.Succeeded) {
            failures += verdict == Verdict::FailedTwice ? 2 : 1;
            TraceLine(serviceName + "服务失败，第" + IntToStr(failures) +
                      "次取数据异常...\r\n检索条件为:" + query +
                      "\r\n全部提交Text为:" + requestText);
            if (connectionFailure && failures <= maxErrCount)
                pause.Wait();
        }
    } while (!outcome.Succeeded && failures <= maxErrCount && !budget.Spent());

    budget.TellOutcome(!outcome.Succeeded);
    if (!outcome.Succeeded) {
        outcome.Stopped = budget.Stopped();
        if (budget.Spent())
            reason = budget.SpentReason();
        outcome.Failure = serviceName + "服务失败，" + IntToStr(failures) + "次取数据异常后放弃：" +
                          reason + "\r\n检索条件为:" + query;
    }
    return outcome;
}

bool IsEmptyClusterAnswer(std::string_view answer) {
    std::string judged(answer);
    // Not counted, yet not cleared as no cluster reply (or no readable one).
    return JudgeClusterAnswer(judged) == Verdict::Failed && !judged.empty();
}

std::string ReportedAnswer(const PostOutcome& outcome) {
    if (!outcome.Succeeded && !outcome.Stopped) {
        NoteRequestGaveUp();
        ReportFailure(outcome.Failure);
    } else if (!outcome.Succeeded && ThreadRequestsGivenUp()) {
        // Ended at once because the run gave up on the service: a failure
        // all the same, told once by whoever ends the run.
        NoteRequestGaveUp();
    }
    return outcome.Answer;
}

std::string PostToService(int ServiceNo, TStringList& lines, StopPredicate stop) {
    return ReportedAnswer(
        PostToServiceOutcome(ServiceNo, lines, ServiceRequestBudget(std::move(stop))));
}

std::string RequestFlashChart(const std::string& chartUrl, const std::string& fvType,
                              const std::string& fvCategory, const std::string& fvTitle,
                              const std::string& fvTitleCaption, const std::string& fvXmlStr,
                              const std::string& fvChartWidth, const std::string& fvChartHight,
                              const std::string& fvPlotRight, const std::string& fvPlotLeft,
                              const std::string& fvFileName) {
    return PostChart({chartUrl, fvType, fvCategory, fvTitle, fvTitleCaption, fvXmlStr, fvChartWidth,
                      fvChartHight, fvPlotRight, fvPlotLeft, fvFileName},
                     false);
}

std::string RequestFlashChartUtf8(const std::string& chartUrl, const std::string& fvType,
                                  const std::string& fvCategory, const std::string& fvTitle,
                                  const std::string& fvTitleCaption, const std::string& fvXmlStr,
                                  const std::string& fvChartWidth, const std::string& fvChartHight,
                                  const std::string& fvPlotRight, const std::string& fvPlotLeft,
                                  const std::string& fvFileName) {
    return PostChart({chartUrl, fvType, fvCategory, fvTitle, fvTitleCaption, fvXmlStr, fvChartWidth,
                      fvChartHight, fvPlotRight, fvPlotLeft, fvFileName},
                     true);
}

} // namespace korim
