/*
 * Defines the program-wide settings with the values they hold before the settings file is read,
 * and LoadSystemSettings, which fills them from system.ini. It reads through three tables: plain
 * integers, request bounds that must be positive, and service hosts that fall back to a built-in
 * host and port. The stop-word filter, ZtSearchFld and AcademicHost are read one by one after the
 * tables.
 */
#include "common/settings/Settings.h"

#include "common/settings/IniValues.h"
#include "platform/Text.h"

#include <cmath>

namespace korim {

// Both the starting value of StopWordFilter and what LoadSystemSettings restores when
// DisplayPara/filter is empty.
const char* const DefaultStopWordFilter = ",+.+/+(+)+\"+（+）+?+？+：+\\+~+>+<+’+‘+“+”";

// Gives "address:port". Every host setting but MailServer starts with it, and gets it again from
// LoadSystemSettings when its key in [Service] is empty; MailServer uses StandInMailServer the
// same way.
std::string StandInServiceHost() {
    return std::string(StandInAddress) + ":" + IntToStr(StandInServicePort);
}
std::string StandInMailServer() {
    return std::string(StandInAddress) + ":" + IntToStr(StandInMailPort);
}

// Each starting value of the integer settings below equals its default in kIntSettings
// (MaxErrCount 10, DisplayNum 20, BestTop 2 and so on). Change both together, or a key missing
// from system.ini would give another value than a setting not yet loaded.
GuardedSetting<std::string> AppPath;
GuardedSetting<std::string> UpdateTempDir;
AtomicSetting<int> MaxErrCount{10};

AtomicSetting<bool> ProxyEnabled{false};
GuardedSetting<std::string> ProxyServer;
AtomicSetting<int> ProxyPort{0};
AtomicSetting<bool> ProxyBasicAuth{false};
GuardedSetting<std::string> ProxyUser;
GuardedSetting<std::string> ProxyPassword;

AtomicSetting<int> DisplayNum{20};
AtomicSetting<int> LoadTrace{0};
GuardedSetting<std::string> StopWordFilter{DefaultStopWordFilter};
AtomicSetting<int> AutoKeyExt{1};
AtomicSetting<int> AutoEnPersonExtInt{1};
AtomicSetting<int> BestTop{2};
GuardedSetting<std::string> ZtSearchFld;
GuardedSetting<std::string> SearchLinkBase;

AtomicSetting<int> AutoOrgExt{2};
AtomicSetting<int> AutoEnDictExt{1};
AtomicSetting<int> AutoEnOrgExt{1};
AtomicSetting<int> AutoRwOrgExt{1};
AtomicSetting<int> ReportType{2};

GuardedSetting<std::string> ServiceHost{StandInServiceHost()};
GuardedSetting<std::string> SecondServiceHost{StandInServiceHost()};
GuardedSetting<std::string> ChartHost{StandInServiceHost()};
GuardedSetting<std::string> PictureHost{StandInServiceHost()};
GuardedSetting<std::string> NetworkHost{StandInServiceHost()};
GuardedSetting<std::string> SiteHost{StandInServiceHost()};
GuardedSetting<std::string> NewsHost{StandInServiceHost()};
GuardedSetting<std::string> ConfigServer{StandInServiceHost()};
GuardedSetting<std::string> UpdateServer{StandInServiceHost()};
GuardedSetting<std::string> MailServer{StandInMailServer()};
// AcademicHost alone has no default host: it stays "" until system.ini names one.
GuardedSetting<std::string> AcademicHost;

AtomicSetting<int> SearchMode{-1};
GuardedSetting<std::string> CurOrgQuery;
GuardedSetting<std::string> CurPersonQuery;
GuardedSetting<std::string> CurTopicQuery;
GuardedSetting<std::string> CurFundQuery;
GuardedSetting<std::string> CurDisciplineText;
GuardedSetting<std::string> CurOrgNames;
GuardedSetting<std::string> DataSourceNoteHtml;
GuardedSetting<std::string> DataSourceNoteWordXml;
GuardedSetting<std::string> WatchType;
GuardedSetting<std::string> WatchKeywords;
AtomicSetting<bool> AddWatchAfterReport{false};
AtomicSetting<int> ThreadBatchSize{10};

GuardedSetting<TStringList> FilterWordList;

// Only enlarges: a null or unscaled form, or one at or below DesignPixelsPerInch, keeps the size.
// A form at 1.5 times the design density turns 10 into 15, with llround taking halves away from
// zero.
int ScaleToFormDpi(int size, const FormDpi* form) {
    if (form == nullptr || !form->scaled || form->pixelsPerInch <= DesignPixelsPerInch)
        return size;
    return static_cast<int>(
        std::llround(static_cast<double>(size) * form->pixelsPerInch / DesignPixelsPerInch));
}

namespace {

struct IntSetting {
    const char* section;
    const char* key;
    std::atomic<int>* global;
    int defaultValue;
};

const IntSetting kIntSettings[] = {
    {"IsShow", "maxErrCount", &MaxErrCount, 10},
    {"DisplayPara", "DisplayNum", &DisplayNum, 20},
    {"IsShow", "loadTrace", &LoadTrace, 0},
    {"IsShow", "autoKeyExt", &AutoKeyExt, 1},
    {"IsShow", "autoEnPersonExtInt", &AutoEnPersonExtInt, 1},
    {"IsShow", "bestTop", &BestTop, 2},
    {"IsShow", "autoOrgExt", &AutoOrgExt, 2},
    {"IsShow", "autoEnDictExt", &AutoEnDictExt, 1},
    {"IsShow", "autoEnOrgExt", &AutoEnOrgExt, 1},
    {"IsShow", "autoRwOrgExt", &AutoRwOrgExt, 1},
    {"IsShow", "ReportType", &ReportType, 2},
};

// Bounds of every request: a value of 0 or less, or text StrToIntDef cannot read, gives the
// default. For example, connectTimeout=0 is stored as DefaultConnectTimeoutMs.
const IntSetting kRequestBoundSettings[] = {
    {"IsShow", "connectTimeout", &ConnectTimeout, DefaultConnectTimeoutMs},
    {"IsShow", "requestDeadline", &RequestDeadline, DefaultRequestDeadlineMs},
    {"IsShow", "maxReplySize", &MaxReplySize, DefaultMaxReplySize},
};

struct HostSetting {
    const char* key;
    Guarded<std::string>* global;
    // Chooses StandInMailServer instead of StandInServiceHost as the fallback for an empty key.
    bool mail;
};

const HostSetting kHostSettings[] = {
    {"ServiceHost", &ServiceHost, false},   {"SecondServiceHost", &SecondServiceHost, false},
    {"ChartHost", &ChartHost, false},       {"PictureHost", &PictureHost, false},
    {"NetworkHost", &NetworkHost, false},   {"SiteHost", &SiteHost, false},
    {"NewsHost", &NewsHost, false},         {"ConfigServer", &ConfigServer, false},
    {"UpdateServer", &UpdateServer, false}, {"MailServer", &MailServer, true},
};

} // namespace

void LoadSystemSettings(const std::string& systemIniFile) {
    // Unlike the request bounds, these take 0 and negative numbers as written; only missing or
    // unreadable text falls back to the default.
    for (const IntSetting& s : kIntSettings)
        s.global->store(StrToIntDef(ReadIniValue(systemIniFile, s.section, s.key), s.defaultValue));
    for (const IntSetting& s : kRequestBoundSettings) {
        const int value =
            StrToIntDef(ReadIniValue(systemIniFile, s.section, s.key), s.defaultValue);
        s.global->store(value > 0 ? value : s.defaultValue);
    }

    std::string filter = ReadIniValue(systemIniFile, "DisplayPara", "filter");
    StopWordFilter.Set(filter.empty() ? std::string(DefaultStopWordFilter) : filter);
    // ZtSearchFld has no default and may stay empty.
    ZtSearchFld.Set(ReadIniValue(systemIniFile, "IsShow", "ztSearchFld"));

    for (const HostSetting& h : kHostSettings) {
        std::string host = ReadIniValue(systemIniFile, "Service", h.key);
        if (host.empty())
            host = h.mail ? StandInMailServer() : StandInServiceHost();
        h.global->Set(host);
    }
    AcademicHost.Set(ReadIniValue(systemIniFile, "Service", "AcademicHost"));
}

AtomicSetting<int> ConnectTimeout{DefaultConnectTimeoutMs};
AtomicSetting<int> RequestDeadline{DefaultRequestDeadlineMs};
AtomicSetting<int> MaxReplySize{DefaultMaxReplySize};

} // namespace korim
