/*
 * Turns the service's home and watch replies into grid rows and watch-page lists, and posts the
 * requests that fetch them. The Kinds table joins the views of one watch kind: its leading digit
 * in replies, its grid caption, its watch-page words and its attention page. The lookups return
 * pointers into that table, so a kind's index is its pointer minus Kinds.data(). Replies are read
 * as "%"-separated lists under XML tags, and the same index in each tag's list belongs to one row.
 */
#include "client/HomeLists.h"

#include "common/mainwindow/ReportInputs.h"
#include "common/service/ProxySettings.h"
#include "common/service/ServicePoster.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Http.h"
#include "platform/StringList.h"
#include "platform/Text.h"

#include <cstdio>

namespace korim {

namespace {

// Order matters here: WatchPageEntriesOf files entries by their kind's position in this table.
// Kinds '4' and '6' have an empty AttentionPage, so AttentionAddress gives "" for them.
constexpr std::array<WatchKind, WatchKindCount> Kinds{{
    {'1', "人物分析", "人物", "   人物分析", "/admin/Attention/PersonAttention.aspx"},
    {'2', "机构分析", "机构", "   机构分析", "/admin/Attention/OrganAttention.aspx"},
    {'3', "学科分析", "学科", "   学科分析", "/admin/Attention/SubjectAttention.aspx"},
    {'4', "基金分析", "基金", "   基金分析", ""},
    {'5', "科研主题", "科研", "   科研主题", "/admin/Attention/Theme.aspx"},
    {'6', "综合检索", "综合", "   综合检索", ""},
}};

constexpr const char* UpdatesPath = "/es//UserFactory.ashx";
constexpr const char* WatchPath = "/es//AttentionFactory.ashx";
constexpr int HomeReadTimeoutMs = 30000;

bool StartsWithDigit(std::string_view text) {
    return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

// Each home request gets a 30-second read timeout and the proxy settings, goes over plain http to
// ServiceHost through PostRepeatingOnce, and its reply is decoded from UTF-8.
std::string PostHomeForm(const char* path, const std::string& body) {
    HttpClient client;
    client.SetReadTimeout(HomeReadTimeoutMs);
    ApplyProxySettings(client);
    return Utf8Decode(PostRepeatingOnce(client, "http://" + ServiceHost.Get() + path, body));
}

// A value inside a query: every byte but the unreserved ones is encoded, so
// no character of it ("?", "&", "=", "#", "/" ...) can end or split the value.
std::string QueryValue(std::string_view bytes) {
    return PercentEncode(bytes, [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.' || c == '~';
    });
}

// Digits of a fixed-width part; -1 when it is not all digits.
int ReadNumber(std::string_view text) {
    // Empty parts and parts over four characters give -1, which fails the range checks in
    // WatchAddedDate. The four-character cap keeps the value at most 9999, so value * 10 cannot
    // overflow.
    if (text.empty() || text.size() > 4)
        return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

const std::array<WatchKind, WatchKindCount>& WatchKinds() {
    return Kinds;
}

const WatchKind* WatchKindOfDigit(char digit) {
    for (const WatchKind& kind : Kinds)
        if (kind.Digit == digit)
            return &kind;
    return nullptr;
}

const WatchKind* WatchKindOfCaption(std::string_view caption) {
    for (const WatchKind& kind : Kinds)
        if (caption == kind.Caption)
            return &kind;
    return nullptr;
}

// Splits the whole text on each call. An index of -1, or one past the last field, gives "".
std::string PercentFieldAt(std::string_view text, int index) {
    const TStringList fields = SplitToList(text, "%");
    return index >= 0 && index < fields.Count() ? Trim(fields[index]) : std::string();
}

bool IsIntegerText(std::string_view text) {
    // A lone sign leaves start equal to the size and returns false, as does empty text. "+7" and
    // "-12" pass, while "1.5" and "1 " do not.
    size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (start >= text.size())
        return false;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

std::string WatchAddedDate(std::string_view text, const DateTime& today) {
    // Slashes become dashes, and everything from the first blank is cut before the split on "-",
    // so a time after the date is dropped.
    const std::string value = ReplaceAll(Trim(text), "/", "-");
    const std::vector<std::string> parts = Split(value.substr(0, value.find(' ')), "-");
    if (parts.size() == 3) {
        DateTime date;
        date.Year = ReadNumber(parts[0]);
        date.Month = ReadNumber(parts[1]);
        date.Day = ReadNumber(parts[2]);
        // The table allows February 29, and the check below then refuses the 29th unless the year
        // is leap by the Gregorian rule. A part that is not digits reads as -1, fails the checks
        // and falls back to today.
        static constexpr int MonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = date.Year % 4 == 0 && (date.Year % 100 != 0 || date.Year % 400 == 0);
        if (date.Year >= 1 && date.Month >= 1 && date.Month <= 12 && date.Day >= 1 &&
            date.Day <= MonthDays[date.Month - 1] && (date.Month != 2 || date.Day <= 28 || leap))
            return DateToStr(date);
    }
    return DateToStr(today);
}

std::vector<DatabaseUpdateRow> DatabaseUpdateRows(std::string_view reply, bool showAll) {
    // The loop runs while i <= limit, so it keeps limit + 1 rows at most: 4 without showAll, 101
    // with it. The row count follows the names; a missing count, date or total reads as "".
    const int limit = showAll ? 100 : 3;
    const std::string names = GetXmlTagValues(reply, "资源库名称");
    const std::string counts = GetXmlTagValues(reply, "更新数量");
    const std::string dates = GetXmlTagValues(reply, "更新日期");
    const std::string totals = GetXmlTagValues(reply, "当期数量");
    const TStringList nameList = SplitToList(names, "%");
    std::vector<DatabaseUpdateRow> rows;
    for (int i = 0; i < nameList.Count() && i <= limit; ++i) {
        DatabaseUpdateRow row;
        row.Number = std::to_string(i + 1);
        row.Name = Trim(nameList[i]);
        // A negative count keeps its sign: it is what the service reported.
        row.Updated = PercentFieldAt(counts, i);
        row.Date = PercentFieldAt(dates, i);
        row.Total = PercentFieldAt(totals, i);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string WatchedText(std::string_view entry) {
    const size_t underscore = entry.find('_');
    return std::string(underscore == std::string_view::npos ? entry : entry.substr(underscore + 1));
}

std::vector<WatchKeywordRow> WatchKeywordRows(std::string_view reply, const DateTime& today) {
    const TStringList entries = SplitToList(GetXmlTagValues(reply, "关键词"), "%");
    const std::string times = GetXmlTagValues(reply, "添加时间");
    std::vector<WatchKeywordRow> rows;
    int filled = 0;
    // Only the first three entries are read. A blank or non-digit entry gets an empty row but does
    // not advance filled, so entries "x", "1_a", "2_b" give rows empty, 1 and 2.
    for (int i = 0; i < entries.Count() && i < 3; ++i) {
        const std::string entry = Trim(entries[i]);
        WatchKeywordRow row;
        // The entry keeps its row, empty, so the later ones stay in theirs.
        if (!StartsWithDigit(entry)) {
            rows.push_back(std::move(row));
            continue;
        }
        // A digit with no kind, such as '7', still gets a numbered row with Type "".
        const WatchKind* kind = WatchKindOfDigit(entry[0]);
        row.Number = std::to_string(++filled);
        row.Keyword = WatchedText(entry);
        row.Type = kind ? kind->Caption : "";
        // The time is read at the entry's own index i, so it stays aligned with its entry even
        // after an empty row.
        row.Added = WatchAddedDate(PercentFieldAt(times, i), today);
        rows.push_back(std::move(row));
    }
    return rows;
}

WatchPageEntries WatchPageEntriesOf(std::string_view reply) {
    WatchPageEntries page;
    const TStringList entries = SplitToList(GetXmlTagValues(reply, "关键词"), "%");
    for (int i = 0; i < entries.Count(); ++i) {
        const std::string entry = Trim(entries[i]);
        if (!StartsWithDigit(entry))
            continue;
        const WatchKind* kind = WatchKindOfDigit(entry[0]);
        // kind - Kinds.data() is the kind's table position, so '3' gives index 2. Digits '0', '7',
        // '8' and '9' have no kind and are skipped.
        if (kind)
            page[static_cast<size_t>(kind - Kinds.data())].push_back(WatchedText(entry));
    }
    return page;
}

std::string AttentionAddress(char digit, std::string_view watchedText, int uid) {
    const WatchKind* kind = WatchKindOfDigit(digit);
    // *kind->AttentionPage is false for the empty page text, which kinds '4' and '6' have.
    if (!kind || !*kind->AttentionPage)
        return std::string();
    // The address uses SiteHost, while the requests use ServiceHost. The watched text is turned
    // into UTF-8 before it is percent-encoded.
    return "http://" + SiteHost.Get() + kind->AttentionPage +
           "?Str=" + QueryValue(Utf8Encode(watchedText)) +
           "&uid=" + QueryValue(std::to_string(uid));
}

WatchSubject WatchSubjectForTab(int kindTab, std::string_view fieldText, std::string_view prompt) {
    static constexpr struct {
        int Tab;
        const char* Type;
    } TabTypes[] = {{KindTabOrganisation, "2"},
                    {KindTabPerson, "1"},
                    {KindTabTopic, "5"},
                    {KindTabDiscipline, "3"}};
    WatchSubject subject;
    // A negative tab counts as the organisation tab. A tab missing from TabTypes leaves both
    // WatchType and Refusal empty, so nothing is recorded and nothing is said.
    const int tab = kindTab < 0 ? KindTabOrganisation : kindTab;
    for (const auto& row : TabTypes)
        if (row.Tab == tab)
            subject.WatchType = row.Type;
    if (subject.WatchType.empty())
        return subject;
    const std::string text = Trim(fieldText);
    // Text equal to the trimmed prompt is what an empty field shows, so it is refused like empty
    // text. The type is cleared so that only the refusal remains.
    if (text.empty() || text == Trim(prompt)) {
        subject.WatchType.clear();
        subject.Refusal = "请先输入要关注的内容！";
    }
    return subject;
}

std::string RequestDatabaseUpdates() {
    return PostHomeForm(UpdatesPath, "type=udinfo");
}

std::string RequestWatchKeywords(int uid) {
    return PostHomeForm(WatchPath, "type=attkbi&uid=" + EncodeFormValue(std::to_string(uid)));
}

std::string DeleteWatchEntry(char digit, std::string_view watchedText, int uid) {
    const std::string kind(1, digit);
    // The keyword is rebuilt as digit, "_" and trimmed text, the form WatchedText takes apart. The
    // reply is trimmed so surrounding blanks do not stop it from reading as "1".
    const std::string body = "type=attdel&uid=" + EncodeFormValue(std::to_string(uid)) +
                             "&AType=" + EncodeFormValue(kind) + "&AKeywords=" +
                             EncodeFormValue(Utf8Encode(kind + "_" + Trim(watchedText)));
    return Trim(PostHomeForm(WatchPath, body));
}

} // namespace korim
