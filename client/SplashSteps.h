#pragma once
// The work of the start-up splash, without its window: the proxy brought in
// line with the desktop's, the configuration files from the configuration
// server, the version check with the updater offer, the account, and the home
// page's help and news pages.
#include "common/service/ServiceWatch.h"

#include <mutex>
#include <string>

namespace korim {

// What the steps need of the splash's window.
class SplashWindow {
public:
    virtual ~SplashWindow() = default;
    // Shows the step's text and lets pending messages run.
    virtual void ShowStep(const std::string& text) = 0;
    // The proxy dialog with the desktop's host and port in its fields and its
    // use-proxy box ticked; true when the person saved it.
    virtual bool EditProxy(const std::string& host, int port) = 0;
    // Starts the updater beside the client with the arguments "0 0"; false
    // when it could not be started.
    virtual bool StartUpdater() = 0;
    // Start loading the home page's help page and its news list.
    virtual void ShowHelpPage() = 0;
    virtual void ShowNewsPage() = 0;
};

// How the splash's work ended.
struct SplashResult {
    // The client ends now (exit code 0): an update accepted or a mandatory one
    // declined, configuration that could not be had, or the account service
    // failing on the quick path.
    bool endProgram = false;
    // The user id (1 or more) of the established account, else below 1.
    int accountLookup = 0;
    // The start-up gave up on the service (StartupWatchLimits): why. It was
    // said in a box, and the client ends.
    std::string gaveUp;
};

// The bounds of the start-up's requests: the start-up gives up once its
// requests waited a minute without a byte from the service and the light
// request of that silence went unanswered; it then says why. A service that
// answers slowly, however long the start takes in all, is waited for.
ServiceWatchLimits StartupWatchLimits();

// Everything the splash does, in order, under the start-up's bounds. Once the
// account is established the help and news pages start loading and
// HelpNewsLoaded is set. Never throws.
SplashResult RunSplashSteps(SplashWindow& window, bool batch);

// The proxy step (common/service/ProxySync.h) with the splash's proxy dialog.
void SyncProxyWithDesktop(SplashWindow& window);

// The outcome of fetching one configuration file.
enum class ConfigFetch {
    Fetched,      // a fresh copy replaced the file
    KeptLastGood, // no variant arrived; the copy from an earlier start stays
    Missing,      // no variant arrived and there is no copy
};

// The configuration server's address of a file by a variant: "0" ".htm",
// "1" ".cab", "2" ".ini" in place of the file's own extension; "" for any
// other variant.
std::string ConfigFileAddress(const std::string& fileName, const std::string& variant);

// One file by the variant, then by the fallback order. A download replaces the
// file only when it arrived whole, so a failure keeps the last good copy.
// [IsShow] loadType remembers the variant that worked ("0" when none did).
ConfigFetch FetchConfigFile(const std::string& fileName, const std::string& variant,
                            const std::string& folder);
// ".htm", ".cab", ".ini" in that order, until one arrives.
ConfigFetch FetchConfigFallback(const std::string& fileName, const std::string& folder);

// Whether the start goes on after a step.
enum class SplashGoOn { Yes, EndProgram };

// The start's first failure to reach the service (ServiceWatch::Events::
// Unreachable), told as a notice (which batch mode prints) and on the splash.
// While held, it waits for the step under way: a step that goes on asking
// tells it with its retry, one that ends the start says it in its own box.
// A failure outside a hold is told at once, with the retry of the request
// that failed.
class StartTrouble {
public:
    explicit StartTrouble(SplashWindow& window) : window_(window) {}
    StartTrouble(const StartTrouble&) = delete;
    StartTrouble& operator=(const StartTrouble&) = delete;

    void Unreachable(const std::string& trouble);
    void Hold();
    // The start goes on asking: a held failure is told now.
    void GoOn();
    // The start ends here: the held failure, "" when none, is the end's to
    // say, without a retry that does not come.
    std::string End();

private:
    void Tell(const std::string& trouble);

    SplashWindow& window_;
    std::mutex mutex_;
    bool holding_ = false;
    std::string held_;
};

// system.ini when missing, korimlu.ini and its version check, then the other
// configuration files. A file that no variant delivers and that has no copy
// ends the start with the connection message (with the failure `trouble`
// held while the file was asked for); copies that stood in for missing
// downloads are told once.
SplashGoOn DownloadConfigFiles(SplashWindow& window, bool batch, StartTrouble* trouble = nullptr);

// Cuts a page wrapper off the update configuration (everything up to the first
// "</html>"), then compares [Ver] Ver with the client's version and offers the
// updater (not in batch mode). A missing or non-numeric [Ver] bUpdate, or -1,
// ends the start with the configuration message.
SplashGoOn CheckNewVersion(SplashWindow& window, const std::string& path, bool batch);

// The messages of a failed connection and of an unusable update configuration,
// each ending with the service web site's address; the first with the reason
// when one is given.
std::string ConnectionFailedMessage(const std::string& reason = {});
std::string ConfigFailedMessage();

// The client's program file in AppPath, whose version the check compares.
inline constexpr const char* ClientFileName = "korim";

} // namespace korim
