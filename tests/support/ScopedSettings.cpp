/*
 * Captures each listed setting's current value in a restore closure at construction and runs every
 * closure at destruction. The closures hold references to the settings, so each setting must
 * outlive the object. A test may change any of these settings freely in between, and each one
 * returns to its value at construction.
 */
#include "tests/support/ScopedSettings.h"

#include "common/files/Downloads.h"
#include "common/files/FileVersion.h"
#include "common/service/MailSender.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"

#include <atomic>

namespace korim::test {

namespace {

// The value is loaded once, here; later stores to the setting do not change the copy the closure
// puts back.
template <typename T> std::function<void()> Saved(std::atomic<T>& setting) {
    return [&setting, value = setting.load()] { setting.store(value); };
}

// Guarded settings are copied through Get and restored through Set, in the same way as the atomic
// ones.
template <typename T> std::function<void()> Saved(Guarded<T>& setting) {
    return [&setting, value = setting.Get()] { setting.Set(value); };
}

} // namespace

ScopedSettings::ScopedSettings()
    : restore_{
          Saved(AppPath),         Saved(UpdateTempDir),       Saved(MaxErrCount),
          Saved(ProxyEnabled),    Saved(ProxyServer),         Saved(ProxyPort),
          Saved(ProxyBasicAuth),  Saved(ProxyUser),           Saved(ProxyPassword),
          Saved(DisplayNum),      Saved(LoadTrace),           Saved(StopWordFilter),
          Saved(AutoKeyExt),      Saved(AutoEnPersonExtInt),  Saved(BestTop),
          Saved(ZtSearchFld),     Saved(SearchLinkBase),      Saved(AutoOrgExt),
          Saved(AutoEnDictExt),   Saved(AutoEnOrgExt),        Saved(AutoRwOrgExt),
          Saved(ReportType),      Saved(ServiceHost),         Saved(SecondServiceHost),
          Saved(ChartHost),       Saved(PictureHost),         Saved(NetworkHost),
          Saved(SiteHost),        Saved(ConfigServer),        Saved(UpdateServer),
          Saved(MailServer),      Saved(FilterWordList),      Saved(SysUserInfoRec),
          Saved(SearchMode),      Saved(DownloadReadTimeout), Saved(ConnectTimeout),
          Saved(RequestDeadline), Saved(MaxReplySize),        Saved(MailTimeoutMs),
          Saved(NewsHost),        Saved(AcademicHost),
      } {
    // What the start-up's downloads and version check leave behind.
    for (auto saved :
         {Saved(DataSourceNoteHtml), Saved(DataSourceNoteWordXml), Saved(FileVersionText)})
        restore_.push_back(std::move(saved));
}

// Closures run in capture order. Each one puts back its own copy, so a setting changed several
// times still ends at its first value.
ScopedSettings::~ScopedSettings() {
    for (const std::function<void()>& put : restore_)
        put();
}

} // namespace korim::test
