/*
 * Runs the updater window's update pass on the UI thread. FormShow loads settings and the proxy,
 * fetches the update configuration synchronously, and arms TimerShow, whose tick loads the release
 * notes. The end of that load, or the NotesLimit timer, calls CheckOnce, which runs the version
 * check once. A newer package is downloaded by a TThdIndy thread into a private folder. It is then
 * copied to a sealed descriptor, checked against the announced size and digest, and spawned from
 * that descriptor, while StubTimer polls the child. Every failure goes through Fail to the close
 * countdown, and alive_ stops late thread callbacks from touching a destroyed form.
 */
#include "updater/MainForm.h"

#include "common/files/Downloads.h"
#include "common/files/FileVersion.h"
#include "common/settings/AppFolders.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/ExceptionSafe.h"
#include "platform/gui/ExitHook.h"
#include "platform/gui/QtText.h"
#include "platform/gui/SingleInstance.h"
#include "updater/DownloadThread.h"
#include "updater/PackageCheck.h"
#include "updater/Processes.h"
#include "updater/VersionCheck.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLocalSocket>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace korim::liveup {

namespace {

constexpr const char* UpdateFailed = "升级失败！";
constexpr const char* NetworkFailed = "网络连接失败！";

// Lets queued paint and input events run, so status text set just before a blocking step is drawn.
void ProcessPendingMessages() {
    QCoreApplication::processEvents();
}

// One GET of the address into the file; no second try.
bool DownloadToFileOnce(const std::string& url, const std::string& fileName) {
    try {
        HttpClient client;
        PrepareDownloadClient(client);
        client.GetToFile(url, fileName);
        return true;
    } catch (const std::exception& e) {
        // The error is logged and false is returned. The caller then treats this as a network
        // failure.
        ReportFailure("下载失败：" + url + "：" + e.what());
        return false;
    }
}

// The window a late call of the download thread is meant for still lives.
bool Living(const std::weak_ptr<bool>& alive) {
    // The flag is empty once the form's shared flag is gone, and false once the destructor has
    // cleared it.
    const std::shared_ptr<bool> flag = alive.lock();
    return flag && *flag;
}

// Only the owner may run the package, and only once it was checked.
// A folder of the updater's own below the work folder (mode 0700, made by
// mkdtemp); "" when it cannot be made.
std::string MakePackageFolder(const std::string& workFolder) {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable buffer. The
    // folder it creates has mode 0700.
    std::string pattern = ToSystemPath(workFolder + "package-XXXXXX");
    if (!::mkdtemp(pattern.data()))
        return {};
    // The trailing delimiter lets callers append the package file name directly.
    return IncludeTrailingPathDelimiter(FromSystemPath(pattern));
}

void RemovePackageFolder(const std::string& folder) {
    // An empty name means no folder was made, and removing "" is never attempted.
    if (folder.empty())
        return;
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of a destructor or callback.
    std::filesystem::remove_all(ToSystemPath(folder), ignored);
}

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      alive_(std::make_shared<bool>(true)) {
    setWindowTitle(ToQString("在线升级"));
    setFixedSize(492, 266);

    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(40, 40));
    auto* title = new QLabel(ToQString("自动升级程序"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    title->setFont(bold);
    InfoRzLabel = new QLabel(this);
    verRzLabel = new QLabel(this);
    WebBrowser1 = new WebBrowser(this);
    WebBrowser1->setFixedSize(457, 137);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setTextVisible(false);
    ProgressBar->setFixedHeight(14);
    ProgressBar->hide();

    auto* head = new QHBoxLayout;
    head->addWidget(picture);
    auto* lines = new QVBoxLayout;
    lines->addWidget(title);
    lines->addWidget(InfoRzLabel);
    lines->addWidget(verRzLabel);
    head->addLayout(lines, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(17, 10, 17, 10);
    layout->addLayout(head);
    layout->addWidget(WebBrowser1, 0, Qt::AlignHCenter);
    layout->addWidget(ProgressBar);
    layout->addStretch(1);

    // Timer drives the close countdown, TimerShow starts the release notes once, and StubTimer
    // polls the running package.
    Timer = new TTimer("Timer", CloseCountdown::IntervalMs, this);
    Timer->OnTimer = [this](TTimer&) { CountdownTick(); };
    TimerShow = new TTimer("TimerShow", 1000, this);
    TimerShow->OnTimer = [this](TTimer&) { ReleaseNotesTick(); };
    StubTimer = new TTimer("StubTimer", StubPollMs, this);
    StubTimer->OnTimer = [this](TTimer&) { StubTick(); };

    // A global hot key has no portable form under Wayland; the shortcut works
    // while the window has the focus.
    auto* hotKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F8), this);
    connect(hotKey, &QShortcut::activated, this, SafeSlot("hot key", [this] { BringToFront(); }));
    // NotesLimit bounds the wait for the release notes. StartLiveUp may change its interval.
    NotesLimit = new TTimer("NotesLimit", NotesWaitMs, this);
    NotesLimit->OnTimer = [this](TTimer&) { CheckOnce(); };
    // Every load of the notes ends here once (not once per frame); the first
    // one, or the wait's limit, goes on to the version check.
    connect(WebBrowser1, &WebBrowser::LoadEnded, this,
            SafeSlot("release notes", [this] { CheckOnce(); }));

    // Without a primary screen, the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm() {
    *alive_ = false;
    if (download_)
        download_->Terminate();
    // Once the package has started, its folder is left for StubTick to remove.
    if (!packageStarted_)
        RemovePackageFolder(packageFolder_);
}

void TMainForm::FormShow() {
    // AppPath is set before anything reads paths from it, and the work folder is published in
    // UpdateTempDir before the settings and the fetch use it.
    AppPath.Set(GetAppDir());
    programFolder_ = AppPath.Get();
    drive_ = DriveTest ? DriveTest(programFolder_) : ProgramDrive();
    workFolder_ = GetUpdateTempDir();
    UpdateTempDir.Set(workFolder_);
    LoadSystemSettings(programFolder_ + "system.ini");
    SyncProxyWithIE();
    ProcessPendingMessages();
    FetchUpdateConfig();
    ProcessPendingMessages();
    // The release notes are loaded only after the configuration fetch has ended, one timer
    // interval later.
    TimerShow->SetEnabled(true);
}

void TMainForm::BringToFront() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TMainForm::SyncProxyWithIE() {
    SetStatus("检测网络...");
    ProcessPendingMessages();
    SyncProxyWithDesktop(ProxyDialog);
}

void TMainForm::FetchUpdateConfig() {
    SetStatus("检查网络连接...");
    ProcessPendingMessages();
    const std::string config = workFolder_ + UpdateConfigFileName;
    const std::string versionIni = workFolder_ + VersionFileName;
    DeleteFile(config);
    // The version file is made from this fetch alone, never left from an earlier one.
    DeleteFile(versionIni);
    // configFetched_ becomes true only when the download succeeds and the version file can be
    // written from it. Any other outcome shows the network failure status.
    configFetched_ = false;
    if (DownloadToFileOnce("http://" + UpdateServer.Get() + "/ini3.0/korimlu.htm", config)) {
        ProgressBar->setValue(0);
        // The step is recorded in the fetched configuration file itself.
        WriteProgressStep(config, StepConfigFetched);
        configFetched_ = WriteVersionIni(config, versionIni);
    }
    if (!configFetched_)
        SetStatus(NetworkFailed);
}

void TMainForm::ReleaseNotesTick() {
    SetStatus("正在连接网络...");
    WebBrowser1->Navigate("http://" + SiteHost.Get() + "/tip/ver.html");
    // TimerShow is made one-shot by disabling it here. NotesLimit is armed so the check still runs
    // if the notes never finish loading.
    TimerShow->SetEnabled(false);
    NotesLimit->SetEnabled(true);
}

void TMainForm::CheckOnce() {
    // CheckOnce is reached from both the load end and the limit. checked_ lets only the first call
    // through, and ended_ blocks it after EndProgram.
    NotesLimit->SetEnabled(false);
    if (checked_ || ended_)
        return;
    checked_ = true;
    CheckVersionAndDownload();
}

void TMainForm::CheckVersionAndDownload() {
    // A package left by an earlier run is never run, whatever comes now.
    DeleteFile(workFolder_ + PackageFileName);
    facts_ = ReadPackageFacts(workFolder_ + VersionFileName);
    // A result of 1 means a newer version is offered. Any other result ends in a status and the
    // countdown.
    const int r = CompareWithInstalledVersion(programFolder_ + ClientFileName, workFolder_,
                                              facts_.Ver, installedVersion_);
    if (r != 1) {
        // Without a fetched configuration nothing is known of a newer version:
        // the client is not called up to date then.
        std::string status = NothingToDoStatus(r, installedVersion_);
        // For example, r = 0 with no fetched configuration shows the network failure status
        // instead of the up-to-date status. r = 0 with a fetched configuration but no Ver shows
        // the update failure status.
        if (r >= 0 && !configFetched_)
            status = NetworkFailed;
        else if (r >= 0 && facts_.Ver.empty())
            status = UpdateFailed;
        SetStatus(status);
        ProgressBar->setValue(0);
        StartCountdown();
        return;
    }
    // A newer version without a package address cannot be downloaded.
    if (facts_.onlineUrl.empty()) {
        SetStatus(UpdateFailed);
        StartCountdown();
        return;
    }
    if (!facts_.Checkable()) {
        Fail("升级失败！升级配置缺少升级包的大小或校验值。",
             "the update configuration gives no size or SHA-256 digest of the package");
        return;
    }
    // The package lands in a folder nobody else may enter and is run from
    // the descriptor it was checked through. A portable run keeps it in the
    // program folder, on its own drive.
    RemovePackageFolder(packageFolder_);
    // drive_.removable selects the program folder as the parent.
    const std::string packageParent = drive_.removable ? programFolder_ : workFolder_;
    packageFolder_ = MakePackageFolder(packageParent);
    if (packageFolder_.empty()) {
        Fail(UpdateFailed, "no private folder for the package below " + packageParent);
        return;
    }
    SetStatus("正在下载升级组件...");
    verRzLabel->setText(ToQString("升级版本：" + installedVersion_ + "===>" + facts_.Ver));
    WriteProgressStep(workFolder_ + UpdateConfigFileName, StepDownloadStarted);
    StartDownload(facts_.onlineUrl, packageFolder_ + PackageFileName);
}

void TMainForm::StartDownload(const std::string& url, const std::string& target) {
    ProgressBar->setValue(0);
    packageTarget_ = target;
    // The thread is created suspended so that every handler is set before Start. The proxy
    // settings are read at this moment.
    download_ = TThread::CreateSuspended<TThdIndy>(
        url, target, ProxyEnabled.load(), ProxyServer.Get(), ProxyPort.load(), ProxyUser.Get(),
        ProxyPassword.Get(), ProxyBasicAuth.load(), facts_.onlineSize);
    std::weak_ptr<bool> alive = alive_;
    // The size may not fit the bar's int: it then counts kilobytes.
    auto divisor = std::make_shared<int64_t>(1);
    download_->OnWorkBegin = [this, alive, divisor](int64_t expected) {
        if (!Living(alive))
            return;
        *divisor = expected > INT_MAX ? 1024 : 1;
        ProgressBar->setMinimum(0);
        ProgressBar->setMaximum(static_cast<int>(expected / *divisor));
        ProgressBar->show();
    };
    download_->OnWork = [this, alive, divisor](int64_t bytes) {
        if (!Living(alive))
            return;
        ProgressBar->setValue(static_cast<int>(bytes / *divisor));
    };
    download_->OnTerminate = [this, alive](TThread& thread) {
        if (!Living(alive))
            return;
        // The cast holds because download_ is always a TThdIndy.
        RunGuarded("download finished", [&] { DownloadFinished(static_cast<TThdIndy&>(thread)); });
    };
    download_->Start();
}

void TMainForm::DownloadFinished(TThdIndy& thread) {
    // The path is copied because the thread object may be replaced later.
    const std::string package = thread.Target();
    auto dropPackage = [this] {
        RemovePackageFolder(packageFolder_);
        packageFolder_.clear();
    };
    // A download reported as successful but with no file on disk is also treated as a failure.
    if (!thread.Succeeded() || !FileExists(package)) {
        dropPackage();
        Fail("升级失败！升级包下载失败。", "the package download failed: " + thread.Error());
        return;
    }
    // Copied into a sealed memory file, checked there and run from there:
    // neither a file put in its place nor one rewritten in place later is
    // ever what runs.
    std::string why;
    // The copy is limited to the announced size. A negative descriptor comes with the reason in
    // why.
    const int fd = SealedCopy(package, facts_.onlineSize, why);
    const PackageCheck check =
        fd < 0 ? PackageCheck{false, why} : CheckPackageDescriptor(fd, facts_);
    if (!check.ok) {
        // The descriptor is closed on the failure path, since nothing will run from it.
        if (fd >= 0)
            ::close(fd);
        dropPackage();
        Fail("升级失败！升级包校验不符，未运行。", check.reason);
        return;
    }
    WriteProgressStep(workFolder_ + UpdateConfigFileName, StepPackageDownloaded);
    // The hook receives the path on disk, but what runs is the checked descriptor.
    if (AfterPackageCheck)
        AfterPackageCheck(package);
    // The client is stopped so the package can replace its files.
    TerminateProcessesByExeName(programFolder_ + ClientFileName);
    SetStatus("升级包下载完毕！");
    ProcessPendingMessages();
    // packageStarted_ is set before the spawn. While it stays set, the countdown ends at its first
    // tick and the destructor keeps the folder. Each failure below clears it again.
    packageStarted_ = true;
    stubPid_ = SpawnDescriptor(fd, package, workFolder_, {}, false);
    ::close(fd);
    if (stubPid_ < 0) {
        packageStarted_ = false;
        dropPackage();
        RestartClient();
        Fail(UpdateFailed, "the package could not be started");
        return;
    }
    SetStatus("正在更新文件...");
    // The deadline is measured in tick time. deleteTries_ counts the attempts to delete the
    // package after the child ends.
    stubDeadline_ = GetTickCount() + StubWaitLimitMs;
    deleteTries_ = 0;
    StubTimer->SetEnabled(true);
}

void TMainForm::StubTick() {
    if (ended_)
        return;
    // While the child is running and before the deadline, each tick only refreshes the status.
    // Past the deadline the update fails while the child is still running.
    if (stubPid_ >= 0) {
        const ChildStatus status = PollChild(stubPid_);
        if (status.running) {
            if (GetTickCount() < stubDeadline_) {
                SetStatus("正在更新文件...");
                return;
            }
            StubTimer->SetEnabled(false);
            packageStarted_ = false;
            Fail(UpdateFailed, "the update package did not end in time");
            return;
        }
        // Setting stubPid_ to -1 makes later ticks skip the poll and only retry the deletion.
        stubPid_ = -1;
        stubSucceeded_ = status.succeeded;
        stubExitCode_ = status.exitCode;
    }
    // A failed delete of a file that no longer exists counts as deleted. Otherwise the deletion is
    // retried on each tick up to StubDeleteTries times, after which the failure is logged and the
    // update goes on.
    if (!DeleteFile(packageTarget_) && FileExists(packageTarget_)) {
        if (++deleteTries_ < StubDeleteTries)
            return;
        ReportFailure("cannot delete the update package " + packageTarget_);
    }
    StubTimer->SetEnabled(false);
    RemovePackageFolder(packageFolder_);
    packageFolder_.clear();
    FinishUpdate();
}

void TMainForm::FinishUpdate() {
    if (!stubSucceeded_) {
        // The client was stopped for the update: it comes back either way.
        packageStarted_ = false;
        // The client is restarted only if it is not already running.
        if (!ClientRunning())
            RestartClient();
        Fail(UpdateFailed, "the update package ended with exit code " + IntToStr(stubExitCode_));
        return;
    }
    // The same update is never offered again, also when the package left the
    // client file as it was.
    if (!RecordInstalledVersion(programFolder_ + ClientFileName, workFolder_, facts_.Ver))
        ReportFailure("korimliveup: cannot record the installed version in " + workFolder_);
    SetStatus("升级完毕！");
    ProcessPendingMessages();
    // If the package has already started the client, no second one is launched. Otherwise the
    // window is hidden before the restart.
    if (!ClientRunning()) {
        showMinimized();
        hide();
        ProcessPendingMessages();
        RestartClient();
    }
    EndProgram();
}

bool TMainForm::ClientRunning() const {
    // A client counts as running when its single-instance socket accepts a connection within one
    // second.
    const SingleInstance client(ClientInstanceName, ClientInstanceFolder);
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(client.SocketPath()));
    const bool running = socket.waitForConnected(1000);
    socket.abort();
    return running;
}

void TMainForm::RestartClient() {
    // An empty program name means no restart is made.
    const std::string program = RestartProgram(drive_, programFolder_ + ClientFileName);
    if (!program.empty())
        restartedClientPid_ = SpawnProgram(program, {}, true);
}

// The reason goes to the failure log, while the window shows only the status text and then closes
// after the countdown.
void TMainForm::Fail(const std::string& status, const std::string& reason) {
    ReportFailure("korimliveup: " + reason);
    SetStatus(status);
    ProgressBar->setValue(0);
    StartCountdown();
}

void TMainForm::StartCountdown() {
    Timer->SetEnabled(true);
}

bool TMainForm::CountdownRunning() const {
    return Timer->Enabled();
}

void TMainForm::CountdownTick() {
    // Passing packageStarted_ lets a tick that comes after the package has started end the program
    // at once.
    const CloseCountdown::Tick tick = countdown_.Next(packageStarted_);
    setWindowTitle(ToQString(tick.caption));
    ProcessPendingMessages();
    if (tick.end)
        EndProgram();
}

void TMainForm::EndProgram() {
    // ended_ is set first, so a CheckOnce or StubTick call that is still pending returns without
    // doing anything.
    ended_ = true;
    Timer->SetEnabled(false);
    TimerShow->SetEnabled(false);
    StubTimer->SetEnabled(false);
    NotesLimit->SetEnabled(false);
    // The process ends here with code 0, without returning to the event loop.
    ExitProcess(0);
}

void TMainForm::SetStatus(const std::string& text) {
    InfoRzLabel->setText(ToQString(text));
}

std::string TMainForm::Status() const {
    return FromQString(InfoRzLabel->text());
}

std::string TMainForm::VersionLine() const {
    return FromQString(verRzLabel->text());
}

} // namespace korim::liveup
