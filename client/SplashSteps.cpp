#include "client/SplashSteps.h"

#include "client/Chrome.h"
#include "client/StartupState.h"
#include "client/StartupSteps.h"
#include "common/files/Downloads.h"
#include "common/files/FileVersion.h"
#include "common/service/ProxySync.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/VersionStamp.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

namespace korim {

namespace {

constexpr const char* UpdateConfigName = "korimlu.ini";
// Fetched into AppPath after the update configuration, in this order.
constexpr const char* ProgramConfigFiles[] = {"korim.ini", "filter.cab", "czlys.htm", "czlym.htm",
                                              "czlymWORDXML.htm"};

// The fallback order: each variant with its extension.
struct Variant {
    const char* code;
    const char* extension;
};
constexpr Variant FallbackOrder[] = {{"0", ".htm"}, {"1", ".cab"}, {"2", ".ini"}};

std::string SystemIni() {
    return AppPath.Get() + "system.ini";
}

void RememberLoadType(const std::string& variant) {
    // Only the next start's first choice: the start goes on without it.
    WriteIniSetting(SystemIni(), "IsShow", "loadType", variant);
}

PromptAnswer Ask(const char* title, const char* text) {
    MessagePrompt prompt;
    prompt.Icon = PromptIcon::Question;
    prompt.Buttons = PromptButtons::OkCancel;
    prompt.Title = title;
    prompt.Text = text;
    return ShowMessage(prompt);
}

// The name without its dot and three-letter extension.
std::string BaseName(const std::string& fileName) {
    return fileName.substr(0, fileName.size() < 4 ? 0 : fileName.size() - 4);
}

std::string WithSiteAddress(const char* text) {
    return text + SiteAddress("");
}

int EstablishAccount(SplashWindow& window) {
    window.ShowStep("获取注册信息...");
    return LookupAccount(ConfiguredAccountId(SystemIni()));
}

// The home page's help and news, for an established account only.
void LoadHelpAndNews(SplashWindow& window, int accountLookup) {
    if (accountLookup < 1)
        return;
    window.ShowStep("获取系统帮助信息...");
    window.ShowHelpPage();
    window.ShowStep("获取最新科技动态信息...");
    window.ShowNewsPage();
    HelpNewsLoaded = true;
}

SplashResult FullPath(SplashWindow& window, bool batch, StartTrouble& trouble) {
    SplashResult result;
    try {
        window.ShowStep("连接服务器...");
        window.ShowStep("检测新版本...");
        if (DownloadConfigFiles(window, batch, &trouble) == SplashGoOn::EndProgram) {
            result.endProgram = true;
            return result;
        }
        result.accountLookup = EstablishAccount(window);
        LoadHelpAndNews(window, result.accountLookup);
    } catch (const std::exception& error) {
        // The splash closes and the start goes on; the account check after
        // it decides.
        TraceLine(std::string("系统启动：") + error.what());
    }
    return result;
}

SplashResult QuickPath(SplashWindow& window) {
    SplashResult result;
    CompareClientVersion(AppPath.Get() + ClientFileName, UpdateTempDir.Get(), "");
    try {
        result.accountLookup = EstablishAccount(window);
        LoadHelpAndNews(window, result.accountLookup);
    } catch (const std::exception& error) {
        TraceLine(std::string("系统启动：") + error.what());
        ShowInfoBox(ConnectionFailedMessage());
        result.endProgram = true;
    }
    return result;
}

} // namespace

std::string ConnectionFailedMessage(const std::string& reason) {
    return "连接服务器出错！\r" + (reason.empty() ? std::string() : reason + "\r") +
           WithSiteAddress("可能是网络连接问题，请与客服人员联系！\r官方网站：");
}

ServiceWatchLimits StartupWatchLimits() {
    // The start judges the service as a report run does: a hung or
    // unreachable service ends it a minute after its last byte, a slow one
    // is waited for however long the start takes in all.
    return ServiceWatchLimits{};
}

std::string ConfigFailedMessage() {
    return WithSiteAddress(
        "获取配置文件失败！\r可能是网络连接问题，请与客服人员联系！\r官方网站：");
}

SplashResult RunSplashSteps(SplashWindow& window, bool batch) {
    SplashResult result;
    try {
        // Shown when the client's own file carries no version.
        FileVersionText.Set(VersionText(ProgramVersion()));
        window.ShowStep("检测网络...");
        SyncProxyWithDesktop(window);
        LoadSystemSettings(SystemIni());
        // The splash shows what keeps the start waiting. The first failure to
        // reach the service is also a notice (which batch mode prints), as a
        // run tells it, not only the give-up a minute on, once the start is
        // known to ask again (StartTrouble); a slow service is told once, by
        // the run that waits for it.
        StartTrouble trouble(window);
        ServiceWatch::Events events;
        events.Unreachable = [&trouble](const std::string& text) { trouble.Unreachable(text); };
        events.Slow = [&window](const std::string& text) { window.ShowStep(text); };
        const auto watch = std::make_shared<ServiceWatch>(StartupWatchLimits(), std::move(events));
        const ScopedRequestWatch scope(watch);
        const int autoUpdate = StrToIntDef(ReadIniValue(SystemIni(), "IsShow", "autoUpdate"), 1);
        result = autoUpdate == 1 ? FullPath(window, batch, trouble) : QuickPath(window);
        if (std::string reason = watch->GivenUp(); !reason.empty()) {
            ShowInfoBox(ConnectionFailedMessage(reason));
            result.endProgram = true;
            result.accountLookup = 0;
            result.gaveUp = std::move(reason);
        }
    } catch (const std::exception& error) {
        TraceLine(std::string("系统启动：") + error.what());
    }
    return result;
}

void StartTrouble::Unreachable(const std::string& trouble) {
    {
        std::lock_guard lock(mutex_);
        if (holding_) {
            held_ = trouble;
            return;
        }
    }
    Tell(trouble);
}

void StartTrouble::Hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void StartTrouble::GoOn() {
    std::string held;
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
        held = std::exchange(held_, {});
    }
    if (!held.empty())
        Tell(held);
}

std::string StartTrouble::End() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    return std::exchange(held_, {});
}

void StartTrouble::Tell(const std::string& trouble) {
    const std::string text = RetryingNotice(trouble);
    ReportStatus(StatusKind::Notice, text);
    window_.ShowStep(text);
}

void SyncProxyWithDesktop(SplashWindow& window) {
    SyncProxyWithDesktop(
        [&window](const std::string& host, int port) { return window.EditProxy(host, port); });
}

std::string ConfigFileAddress(const std::string& fileName, const std::string& variant) {
    for (const Variant& v : FallbackOrder) {
        if (variant == v.code) {
            return "http://" + ConfigServer.Get() + "/ini3.0/" + BaseName(fileName) + v.extension;
        }
    }
    return std::string();
}

ConfigFetch FetchConfigFile(const std::string& fileName, const std::string& variant,
                            const std::string& folder) {
    if (!ConfigFileAddress(fileName, variant).empty() &&
        DownloadToFile(ConfigFileAddress(fileName, variant), folder + fileName)) {
        RememberLoadType(variant);
        return ConfigFetch::Fetched;
    }
    return FetchConfigFallback(fileName, folder);
}

ConfigFetch FetchConfigFallback(const std::string& fileName, const std::string& folder) {
    for (const Variant& v : FallbackOrder) {
        if (DownloadToFile(ConfigFileAddress(fileName, v.code), folder + fileName)) {
            RememberLoadType(v.code);
            return ConfigFetch::Fetched;
        }
    }
    RememberLoadType("0");
    return FileExists(folder + fileName) ? ConfigFetch::KeptLastGood : ConfigFetch::Missing;
}

SplashGoOn DownloadConfigFiles(SplashWindow& window, bool batch, StartTrouble* trouble) {
    window.ShowStep("获取配置文件...");
    const std::string appPath = AppPath.Get();
    bool keptCopies = false;
    // Fetches one file; counts the copies that stand in for a download; false
    // ends the start. A failure to reach the service waits for the file's
    // outcome: a file that cannot be had ends the start at once, and its box
    // says the failure; no retry that would not come is told.
    auto usable = [&](const auto& fetch) {
        if (trouble)
            trouble->Hold();
        const ConfigFetch fetched = fetch();
        const bool gaveUp = ThreadRequestsGivenUp();
        if (gaveUp || fetched == ConfigFetch::Missing) {
            const std::string failure = trouble ? trouble->End() : std::string();
            // A start-up that gave up on the service says why once, at its end.
            if (!gaveUp)
                ShowInfoBox(ConnectionFailedMessage(failure));
            return false;
        }
        if (trouble)
            trouble->GoOn();
        keptCopies = keptCopies || fetched == ConfigFetch::KeptLastGood;
        return true;
    };
    if (!FileExists(appPath + "system.ini") &&
        !usable([&] { return FetchConfigFallback("system.ini", appPath); }))
        return SplashGoOn::EndProgram;
    std::string variant = ReadIniValue(appPath + "system.ini", "IsShow", "loadType");
    if (variant.empty())
        variant = "0";
    const std::string updateFolder = UpdateTempDir.Get();
    if (!usable([&] { return FetchConfigFile(UpdateConfigName, variant, updateFolder); }))
        return SplashGoOn::EndProgram;
    if (CheckNewVersion(window, updateFolder + UpdateConfigName, batch) == SplashGoOn::EndProgram)
        return SplashGoOn::EndProgram;
    for (const char* name : ProgramConfigFiles) {
        if (!usable([&] { return FetchConfigFile(name, variant, appPath); }))
            return SplashGoOn::EndProgram;
    }
    if (keptCopies)
        ShowInfoBox(WithSiteAddress("连接服务器出错，继续使用上次下载的配置文件。\r"
                                    "可能是网络连接问题，请与客服人员联系！\r官方网站："));
    return SplashGoOn::Yes;
}

SplashGoOn CheckNewVersion(SplashWindow& window, const std::string& path, bool batch) {
    if (const auto text = ReadFileBytes(path)) {
        const size_t end = text->find("</html>");
        if (end != std::string::npos && !WriteFileBytes(path, text->substr(end + 7)))
            ReportFailure("无法写入" + path);
    }
    if (!SameText(path, UpdateTempDir.Get() + UpdateConfigName))
        return SplashGoOn::Yes;
    const std::string version = ReadIniValue(path, "Ver", "Ver");
    if (version.empty())
        RememberLoadType("0");
    const int bUpdate = StrToIntDef(ReadIniValue(path, "Ver", "bUpdate"), -1);
    if (bUpdate == -1) {
        ShowInfoBox(ConfigFailedMessage());
        return SplashGoOn::EndProgram;
    }
    if (CompareClientVersion(AppPath.Get() + ClientFileName, UpdateTempDir.Get(), version) != 1 ||
        batch)
        return SplashGoOn::Yes;
    window.ShowStep("发现已有新版本...");
    if (Ask("系统升级", "检测到新版本，现在升级？") == PromptAnswer::Ok) {
        if (window.StartUpdater())
            return SplashGoOn::EndProgram;
        ShowInfoBox("无法启动升级程序：" + AppPath.Get() + UpdaterFileName);
    }
    return bUpdate == 1 ? SplashGoOn::EndProgram : SplashGoOn::Yes;
}

} // namespace korim
