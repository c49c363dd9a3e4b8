/*
 * Sends the signed-in account's requests to the account service as form lines and reads its XML or
 * integer replies. Account reads and saves go through the service poster on the caller's thread.
 * Each usage event runs on its own TPostLog thread. Background events are ordered by the single
 * UsageLine from Line(): PostUsageLog first takes a turn number through HandOver and only then
 * resumes the thread, whose Execute waits for that turn in TakeTurn. A post whose thread cannot
 * start hands its turn on through TurnOver.
 */
#include "client/Account.h"

#include "client/UsageLine.h"
#include "common/service/ProxySettings.h"
#include "common/service/ServicePoster.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Http.h"
#include "platform/StatusSink.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <exception>
#include <memory>
#include <vector>

namespace korim {

namespace {

constexpr int AccountService = 3;

// Only the value is UTF-8 encoded; the name goes out as given.
std::string Field(const std::string& name, std::string_view programText) {
    return name + "=" + Utf8Encode(programText);
}

// The trimmed text of the first element of that name; "" when there is none.
std::string ElementText(const XmlDocument& doc, std::string_view name) {
    const std::vector<XmlNode> nodes = doc.ElementsByTagName(name);
    return nodes.empty() ? std::string() : Trim(nodes.front().Text());
}

// A missing element or text that is not a number gives 0, e.g. "<uid>abc</uid>" reads as 0.
int ElementInt(const XmlDocument& doc, std::string_view name) {
    return StrToIntDef(ElementText(doc, name), 0);
}

// Every field is overwritten, so an element the reply lacks clears the old value to "" or 0.
void FillRecord(TSysUserInfoRec& record, std::string_view reply) {
    XmlDocument doc;
    doc.LoadXml(reply);
    record.uid = ElementInt(doc, "uid");
    record.regid = ElementInt(doc, "regid");
    record.unitname = ElementText(doc, "unitname");
    record.unitadd = ElementText(doc, "unitadd");
    record.unitcode = ElementText(doc, "unitcode");
    record.userName = ElementText(doc, "userName");
    record.userPass = ElementText(doc, "userPass");
    record.displayName = ElementText(doc, "displayName");
    record.linkmail = ElementText(doc, "linkmail");
    record.sex = ElementText(doc, "sex");
    record.regdate = ElementText(doc, "regdate");
    record.regip = ElementText(doc, "regip");
    record.adminid = ElementInt(doc, "adminid");
    record.state = ElementInt(doc, "state");
}

std::string Post(TStringList& lines) {
    return PostToService(AccountService, lines);
}

// One attempt, over within the quick time-out however the far end behaves
// (silent, or trickling a byte now and then): what is not through by then is
// dropped and traced.
std::string PostQuickly(TStringList& lines) {
    const ServiceEndpoint* endpoint = FindServiceEndpoint(AccountService);
    try {
        const int timeoutMs = QuickPostTimeoutMs;
        HttpClient client;
        client.SetConnectTimeout(timeoutMs);
        client.SetReadTimeout(timeoutMs);
        client.SetBudget(RequestBudget(timeoutMs, {}));
        ApplyProxySettings(client);
        const std::string reply = client.Post("http://" + ServiceHost.Get() + endpoint->Path,
                                              FormBody(lines), FormContentType);
        // The raw reply is decoded from UTF-8, trimmed and stripped of red-font marks. On any
        // exception the caller gets "", which reads as result 0.
        return RemoveRedFontMarks(Trim(Utf8Decode(reply)));
    } catch (const std::exception& e) {
        ReportStatus(StatusKind::Trace, "usage log " + lines[0] + " dropped: " + e.what());
        return std::string();
    }
}

// Sign-in and online check differ only in their type line. Any other kind gives an empty list,
// which Execute does not post.
TStringList UsageLines(int kind, const TSysUserInfoRec& record) {
    TStringList lines;
    switch (kind) {
    case UsageSignIn:
    case UsageOnlineCheck:
        lines.Add(kind == UsageSignIn ? "type=llc" : "type=odcheck");
        lines.Add("regid=" + IntToStr(record.regid));
        lines.Add("uid=" + IntToStr(record.uid));
        lines.Add(Field("ip", record.regip));
        break;
    case UsageSignOff:
        lines.Add("type=od");
        lines.Add("uid=" + IntToStr(record.uid));
        break;
    default:
        break;
    }
    return lines;
}

int PostUsage(int kind, const TSysUserInfoRec& record) {
    TStringList lines = UsageLines(kind, record);
    // An empty or non-numeric reply gives 0.
    return StrToIntDef(Post(lines), 0);
}

// Made at its first use, after the program's settings: at the program's end
// it stops its posts while what they use is still there.
UsageLine& Line() {
    static UsageLine line;
    return line;
}

} // namespace

// Counts live TPostLog instances: the constructor adds one and the destructor takes one away.
std::atomic<int> TPostLog::alive_{0};
AtomicSetting<int> QuickPostTimeoutMs{3000};

void ClearUserInfo() {
    TSysUserInfoRec cleared;
    cleared.state = 1;
    SysUserInfoRec.Set(cleared);
}

// A blank reply gives 0 without being read as XML.
int ParseResultCode(std::string_view reply) {
    if (Trim(reply).empty())
        return 0;
    return StrToIntDef(Trim(GetXmlTagValues(reply, "Result")), 0);
}

int GetUserInfo(TSysUserInfoRec& record, int uid, int* resultCode) {
    TStringList lines;
    lines.Add("type=sg");
    lines.Add("uid=" + IntToStr(uid));
    const std::string reply = Trim(Post(lines));
    // For example, a Result of 2 returns 2 and leaves the record untouched; only 1 goes on to fill
    // it.
    const int code = reply.empty() ? 0 : ParseResultCode(reply);
    if (resultCode)
        *resultCode = code;
    if (code != 1)
        return code;
    FillRecord(record, reply);
    return record.uid;
}

int SaveUserInfo(const TSysUserInfoRec& record) {
    TStringList lines;
    lines.Add("type=su");
    // The ids pass through Field too, so every value is UTF-8 encoded.
    lines.Add(Field("uid", IntToStr(record.uid)));
    lines.Add(Field("regid", IntToStr(record.regid)));
    lines.Add(Field("unitname", record.unitname));
    lines.Add(Field("unitadd", record.unitadd));
    lines.Add(Field("unitcode", record.unitcode));
    lines.Add(Field("displayName", record.displayName));
    lines.Add(Field("userName", record.userName));
    lines.Add(Field("userPass", record.userPass));
    lines.Add(Field("sex", record.sex));
    lines.Add(Field("regip", record.regip));
    lines.Add(Field("linkmail", record.linkmail));
    return StrToIntDef(Post(lines), 0);
}

int PostLoginLog(const TSysUserInfoRec& record) {
    return PostUsage(UsageSignIn, record);
}

int PostOnlineCheck(const TSysUserInfoRec& record) {
    return PostUsage(UsageOnlineCheck, record);
}

int PostOffline(const TSysUserInfoRec& record) {
    return PostUsage(UsageSignOff, record);
}

TPostLog::TPostLog(int kind, TSysUserInfoRec account, UsageDelivery delivery, uint64_t turn)
    : Kind(kind), Account(std::move(account)), Delivery(delivery), Turn(turn) {
    ++alive_;
}

TPostLog::~TPostLog() {
    --alive_;
}

int TPostLog::Alive() {
    return alive_.load();
}

void TPostLog::Execute() {
    // The lines come from the thread's own copy of the account, not from the caller's record.
    TStringList lines = UsageLines(Kind, Account);
    switch (Delivery) {
    case UsageDelivery::Poster:
        if (lines.Count() > 0)
            Post(lines);
        break;
    case UsageDelivery::Quick:
        if (lines.Count() > 0)
            PostQuickly(lines);
        break;
    case UsageDelivery::Background:
        // The post runs only in its turn. The poster's stop check is Terminated(), so once the
        // thread is terminated no further attempt starts.
        Line().TakeTurn(Turn, *this, [&] {
            if (lines.Count() > 0)
                PostToService(AccountService, lines, [this] { return Terminated(); });
        });
        break;
    }
}

void PostUsageLog(int kind, const TSysUserInfoRec& record, UsageDelivery delivery) {
    std::shared_ptr<TPostLog> post;
    // Poster and Quick posts run on their own thread, but the caller waits for it, so the post
    // ends before the shared pointer goes out of scope.
    if (delivery != UsageDelivery::Background) {
        post = TThread::CreateSuspended<TPostLog>(kind, record, delivery);
        post->Resume();
        post->WaitFor();
        return;
    }
    // HandOver calls the lambda with the post's turn and keeps the post it returns. The lambda
    // sets post through its reference capture, so post is set once HandOver returns. Resume comes
    // afterwards, so the thread never runs before its turn is registered.
    Line().HandOver([&](uint64_t turn) {
        post = TThread::CreateSuspended<TPostLog>(kind, record, delivery, turn);
        return post;
    });
    try {
        post->Resume();
    } catch (const std::exception& e) {
        // No thread: the events after it must not wait for it.
        Line().TurnOver(post->Turn);
        ReportStatus(StatusKind::Trace,
                     "usage log of kind " + IntToStr(kind) + " not posted: " + e.what());
    }
}

// True when every background event handed over so far is done; 0 ms only checks.
bool WaitForUsageLog(int64_t ms) {
    return Line().Wait(ms);
}

void StopUsageLog() {
    Line().Stop();
}

} // namespace korim
