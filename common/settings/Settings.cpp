#include "common/settings/Settings.h"

#include "common/settings/IniValues.h"
#include "platform/Text.h"

#include <cmath>

namespace korim {

const char* const DefaultStopWordFilter = ",+.+/+(+)+\"+（+）+?+？+：+\\+~+>+<+’+‘+“+”";

std::string StandInServiceHost() {
    return std::string(StandInAddress) + ":" + IntToStr(StandInServicePort);
}
std::string StandInMailServer() {
    return std::string(StandInAddress) + ":" + IntToStr(StandInMailPort);
}

Guarded<std::string> AppPath;
Guarded<std::string> UpdateTempDir;
std::atomic<int> MaxErrCount{10};

std::atomic<bool> ProxyEnabled{false};
Guarded<std::string> ProxyServer;
std::atomic<int> ProxyPort{0};
std::atomic<bool> ProxyBasicAuth{false};
Guarded<std::string> ProxyUser;
Guarded<std::string> ProxyPassword;

std::atomic<int> DisplayNum{20};
std::atomic<int> LoadTrace{0};
Guarded<std::string> StopWordFilter{DefaultStopWordFilter};
std::atomic<int> AutoKeyExt{1};
std::atomic<int> AutoEnPersonExtInt{1};
std::atomic<int> BestTop{2};
Guarded<std::string> ZtSearchFld;
Guarded<std::string> SearchLinkBase;

std::atomic<int> AutoOrgExt{2};
std::atomic<int> AutoEnDictExt{1};
std::atomic<int> AutoEnOrgExt{1};
std::atomic<int> AutoRwOrgExt{1};
std::atomic<int> ReportType{2};

Guarded<std::string> ServiceHost{StandInServiceHost()};
Guarded<std::string> SecondServiceHost{StandInServiceHost()};
Guarded<std::string> ChartHost{StandInServiceHost()};
Guarded<std::string> PictureHost{StandInServiceHost()};
Guarded<std::string> NetworkHost{StandInServiceHost()};
Guarded<std::string> SiteHost{StandInServiceHost()};
Guarded<std::string> NewsHost{StandInServiceHost()};
Guarded<std::string> ConfigServer{StandInServiceHost()};
Guarded<std::string> UpdateServer{StandInServiceHost()};
Guarded<std::string> MailServer{StandInMailServer()};
Guarded<std::string> AcademicHost;

std::atomic<int> SearchMode{-1};
Guarded<std::string> CurOrgQuery;
Guarded<std::string> CurPersonQuery;
Guarded<std::string> CurTopicQuery;
Guarded<std::string> CurFundQuery;
Guarded<std::string> CurDisciplineText;
Guarded<std::string> CurOrgNames;
Guarded<std::string> DataSourceNoteHtml;
Guarded<std::string> DataSourceNoteWordXml;
Guarded<std::string> WatchType;
Guarded<std::string> WatchKeywords;
std::atomic<bool> AddWatchAfterReport{false};
std::atomic<int> ThreadBatchSize{10};

Guarded<TStringList> FilterWordList;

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

const IntSetting kRequestBoundSettings[] = {
    {"IsShow", "connectTimeout", &ConnectTimeout, DefaultConnectTimeoutMs},
    {"IsShow", "requestDeadline", &RequestDeadline, DefaultRequestDeadlineMs},
    {"IsShow", "maxReplySize", &MaxReplySize, DefaultMaxReplySize},
};

struct HostSetting {
    const char* key;
    Guarded<std::string>* global;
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
    for (const IntSetting& s : kIntSettings)
        s.global->store(StrToIntDef(ReadIniValue(systemIniFile, s.section, s.key), s.defaultValue));
    for (const IntSetting& s : kRequestBoundSettings) {
        const int value =
            StrToIntDef(ReadIniValue(systemIniFile, s.section, s.key), s.defaultValue);
        s.global->store(value > 0 ? value : s.defaultValue);
    }

    std::string filter = ReadIniValue(systemIniFile, "DisplayPara", "filter");
    StopWordFilter.Set(filter.empty() ? std::string(DefaultStopWordFilter) : filter);
    ZtSearchFld.Set(ReadIniValue(systemIniFile, "IsShow", "ztSearchFld"));

    for (const HostSetting& h : kHostSettings) {
        std::string host = ReadIniValue(systemIniFile, "Service", h.key);
        if (host.empty())
            host = h.mail ? StandInMailServer() : StandInServiceHost();
        h.global->Set(host);
    }
    AcademicHost.Set(ReadIniValue(systemIniFile, "Service", "AcademicHost"));
}

std::atomic<int> ConnectTimeout{DefaultConnectTimeoutMs};
std::atomic<int> RequestDeadline{DefaultRequestDeadlineMs};
std::atomic<int> MaxReplySize{DefaultMaxReplySize};

} // namespace korim
