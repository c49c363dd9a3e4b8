#pragma once
// Process-wide settings and run-wide state, shared by the report threads and the
// user-interface thread. Settings are written at start-up and when a settings
// dialog saves, while report threads may be reading them: integers and flags are
// atomic, texts are Guarded (readers get a copy).
#include "platform/SettingsRegistry.h"
#include "platform/StringList.h"

#include <string>

namespace korim {

// --- settings, filled from system.ini (a missing key keeps the default) ---
extern GuardedSetting<std::string> AppPath;       // program folder with a trailing "/"
extern GuardedSetting<std::string> UpdateTempDir; // AppPath + "updatetemp/"
extern AtomicSetting<int> MaxErrCount;            // [IsShow] maxErrCount, 10

// [proxy], filled by the proxy loader.
extern AtomicSetting<bool> ProxyEnabled;
extern GuardedSetting<std::string> ProxyServer;
extern AtomicSetting<int> ProxyPort;
extern AtomicSetting<bool> ProxyBasicAuth;
extern GuardedSetting<std::string> ProxyUser;
extern GuardedSetting<std::string> ProxyPassword;

extern AtomicSetting<int> DisplayNum;              // [DisplayPara] DisplayNum, 20
extern AtomicSetting<int> LoadTrace;               // [IsShow] loadTrace, 0
extern GuardedSetting<std::string> StopWordFilter; // [DisplayPara] filter, "+"-separated
extern AtomicSetting<int> AutoKeyExt;              // [IsShow] autoKeyExt, 1
extern AtomicSetting<int> AutoEnPersonExtInt;      // [IsShow] autoEnPersonExtInt, 1
extern AtomicSetting<int> BestTop;                 // [IsShow] bestTop, 2
extern GuardedSetting<std::string> ZtSearchFld;    // [IsShow] ztSearchFld, ""
extern GuardedSetting<std::string> SearchLinkBase; // "http://" site "/s/R.aspx?src=" id "&c="

// [IsShow] keys that only the application shell reads.
extern AtomicSetting<int> AutoOrgExt;    // autoOrgExt, 2
extern AtomicSetting<int> AutoEnDictExt; // autoEnDictExt, 1
extern AtomicSetting<int> AutoEnOrgExt;  // autoEnOrgExt, 1
extern AtomicSetting<int> AutoRwOrgExt;  // autoRwOrgExt, 1
extern AtomicSetting<int> ReportType;    // ReportType, 2

// The stop list used when [DisplayPara] filter is empty.
extern const char* const DefaultStopWordFilter;

// --- hosts of the outside services: system.ini [Service], each "host:port" ---
// Keys: ServiceHost, SecondServiceHost, ChartHost, PictureHost, NetworkHost,
// SiteHost, NewsHost, ConfigServer, UpdateServer, MailServer. A missing or empty key means
// the local stand-in service (testservice/), so a fresh install works here until
// a real host is configured: "127.0.0.1:8731" for all of them, except the mail
// server "127.0.0.1:8725".
inline constexpr const char* StandInAddress = "127.0.0.1";
inline constexpr int StandInServicePort = 8731; // HTTP: service, charts, site, news, config, update
inline constexpr int StandInMailPort = 8725;    // SMTP
std::string StandInServiceHost();               // "127.0.0.1:8731"
std::string StandInMailServer();                // "127.0.0.1:8725"

extern GuardedSetting<std::string> ServiceHost;       // ServiceHost: the report web service
extern GuardedSetting<std::string> SecondServiceHost; // SecondServiceHost: service 5
extern GuardedSetting<std::string> ChartHost;         // ChartHost: draws chart pictures
extern GuardedSetting<std::string> PictureHost;       // PictureHost: serves them to HTML reports
extern GuardedSetting<std::string> NetworkHost;       // NetworkHost: co-operation network pages
extern GuardedSetting<std::string> SiteHost;          // SiteHost: the service web site
extern GuardedSetting<std::string> NewsHost;          // NewsHost: news list and mini portal pages
extern GuardedSetting<std::string> ConfigServer;      // ConfigServer: holds "/ini3.0/"
extern GuardedSetting<std::string> UpdateServer;      // UpdateServer: update configuration, package
extern GuardedSetting<std::string> MailServer; // MailServer: SMTP for feedback and self-check
// AcademicHost: the academic-search server. Empty (the key missing or empty)
// means the service web site's host on port 804, where the service keeps it.
extern GuardedSetting<std::string> AcademicHost;

// --- what the main window sets for the report the user starts ---
// A report run keeps its own state (counters, scratch tables, preview list,
// the Word report's journal expression) in its ReportRun; these are the
// window's values that the runs and their builders read.
extern AtomicSetting<int> SearchMode;              // -1, then report kind 0..5, 6 novelty search
extern GuardedSetting<std::string> CurOrgQuery;    // "(" organisation ")"
extern GuardedSetting<std::string> CurPersonQuery; // "(" person ")"
extern GuardedSetting<std::string> CurTopicQuery;  // "(" subject words ")"
extern GuardedSetting<std::string> CurFundQuery;   // "(" fund ")"
extern GuardedSetting<std::string> CurDisciplineText;
extern GuardedSetting<std::string> CurOrgNames;           // joined by "+"
extern GuardedSetting<std::string> DataSourceNoteHtml;    // "czlym.htm"
extern GuardedSetting<std::string> DataSourceNoteWordXml; // "czlymWORDXML.htm"
extern GuardedSetting<std::string> WatchType; // "2" org, "1" person, "5" subject, "3" discipline
extern GuardedSetting<std::string> WatchKeywords;
extern AtomicSetting<bool> AddWatchAfterReport; // false
extern AtomicSetting<int> ThreadBatchSize;      // Word builders wait after this many workers: 10

// Lines of "filter.cab".
extern GuardedSetting<TStringList> FilterWordList;

// The pixel density the forms were laid out at.
inline constexpr int DesignPixelsPerInch = 96;

// What ScaleToFormDpi needs to know of a form.
struct FormDpi {
    bool scaled = false;
    int pixelsPerInch = DesignPixelsPerInch;
};
// The size scaled from the design density to the form's when the form is given,
// is scaled and is denser than the design; otherwise the size unchanged.
int ScaleToFormDpi(int size, const FormDpi* form);

// Reads system.ini into the settings globals above: [IsShow], [DisplayPara]
// and [Service]. Missing or non-numeric values take the defaults. The proxy
// globals have their own loader.
void LoadSystemSettings(const std::string& systemIniFile);

// --- bounds of every request to the outside services: system.ini [IsShow] ---
// A missing, non-numeric, zero or negative value takes the default: the
// bounds cannot be switched off.
inline constexpr int DefaultConnectTimeoutMs = 30000;
// Longer than the longest read time-out (clustering's 8 minutes), so one
// slow but live answer still arrives; a stalled server costs no more.
inline constexpr int DefaultRequestDeadlineMs = 600000;
inline constexpr int DefaultMaxReplySize = 64 * 1024 * 1024;
extern AtomicSetting<int> ConnectTimeout;  // connectTimeout: wait for a connection, ms
extern AtomicSetting<int> RequestDeadline; // requestDeadline: one request, all attempts, ms
extern AtomicSetting<int> MaxReplySize;    // maxReplySize: largest reply taken, bytes

} // namespace korim
