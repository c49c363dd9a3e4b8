#pragma once
// The updater's window and its run: proxy, update configuration, release
// notes, version check, download, package run, client restart and the close
// countdown.
#include "common/service/ProxySync.h"
#include "updater/CloseCountdown.h"
#include "updater/PortableRun.h"
#include "updater/UpdateFiles.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QProgressBar;

namespace korim {
class TTimer;
class WebBrowser;
} // namespace korim

namespace korim::liveup {

class TThdIndy;

// The client's single-instance name: a running client listens beside it.
inline constexpr const char* ClientInstanceName = "korim5.0";
// The updater's own name for its single instance, title and window.
inline constexpr const char* LiveUpTitle = "Velmora系统在线升级";

class TMainForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int64_t StubPollMs = 2000;
    // How long the package may run before the updater stops waiting for it.
    static constexpr int64_t StubWaitLimitMs = 30LL * 60 * 1000;
    // Tries to delete the package after it ended, StubPollMs apart.
    static constexpr int StubDeleteTries = 10;
    // The version check does not wait longer than this for the release notes.
    static constexpr int64_t NotesWaitMs = 30000;

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The window was shown: folders, settings, proxy and configuration, then
    // the release notes start loading on TimerShow.
    void FormShow();
    // A later start, or ALT+F8 while the window has the focus: the window
    // comes back and to the front.
    void BringToFront();

    void SyncProxyWithIE();
    void FetchUpdateConfig();
    void CheckVersionAndDownload();
    void StartDownload(const std::string& url, const std::string& target);

    // Called with the package's path after its check, before it runs; tests
    // put another file in its place there.
    std::function<void(const std::string& package)> AfterPackageCheck;
    // Saves the proxy dialog; the program sets the real dialog, tests their own.
    ProxyDialogFn ProxyDialog;
    // Where the client's single-instance socket is looked for; "" is the
    // user's instance folder.
    std::string ClientInstanceFolder;
    // Tells the drive of the program folder when the window is shown; the
    // program asks the machine (DriveOf), tests answer themselves.
    DriveTestFn DriveTest = DriveOf;

    std::string Status() const;
    std::string VersionLine() const;
    bool PackageStarted() const { return packageStarted_; }
    bool CountdownRunning() const;
    int RestartedClientPid() const { return restartedClientPid_; }
    // The program folder lies on a removable drive.
    bool Portable() const { return drive_.removable; }

    QLabel* InfoRzLabel;
    QLabel* verRzLabel;
    WebBrowser* WebBrowser1;
    QProgressBar* ProgressBar;
    TTimer* Timer;      // the close countdown
    TTimer* TimerShow;  // starts the release notes
    TTimer* StubTimer;  // polls the running package
    TTimer* NotesLimit; // ends the wait for the release notes

private:
    void SetStatus(const std::string& text);
    void StartCountdown();
    void CountdownTick();
    void ReleaseNotesTick();
    void CheckOnce();
    void DownloadFinished(TThdIndy& thread);
    void Fail(const std::string& status, const std::string& reason);
    void StubTick();
    void FinishUpdate();
    bool ClientRunning() const;
    void RestartClient();
    void EndProgram();

    std::string programFolder_;
    std::string workFolder_;
    ProgramDrive drive_;
    bool configFetched_ = false;
    bool checked_ = false;
    bool ended_ = false;
    std::string installedVersion_;
    PackageFacts facts_;
    CloseCountdown countdown_;
    bool packageStarted_ = false;
    std::string packageTarget_;
    std::string packageFolder_; // the package's private folder while it exists
    std::shared_ptr<TThdIndy> download_;
    std::shared_ptr<bool> alive_;
    int stubPid_ = -1;
    bool stubSucceeded_ = false;
    int stubExitCode_ = -1;
    uint64_t stubDeadline_ = 0;
    int deleteTries_ = 0;
    int restartedClientPid_ = -1;
};

} // namespace korim::liveup
