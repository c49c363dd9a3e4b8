// The updater as a whole against the stand-in update server: the window runs
// offscreen, the installed client is a real program (tests/updater/fakeclient),
// the package is the stand-in's installer script, and the clock runs fast.
#include "updater/LiveUp.h"
#include "UpdaterTestSupport.h"
#include "common/files/FileVersion.h"
#include "common/service/ProxySettings.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "dialogs/ProxyDialog.h"
#include "platform/Files.h"
#include "platform/SecretStore.h"
#include "platform/StatusSink.h"
#include "platform/UserPrompts.h"
#include "platform/VersionStamp.h"
#include "platform/gui/Browser.h"
#include "platform/gui/QtDispatcher.h"
#include "platform/gui/QtText.h"
#include "platform/gui/SingleInstance.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/QtTestSupport.h"
#include "tests/support/gui/WhenShown.h"
#include "testservice/EndpointRegistry.h"
#include "testservice/TestProxy.h"
#include "testservice/UpdateServer.h"
#include "updater/MainForm.h"
#include "updater/PackageCheck.h"
#include "updater/PortableRun.h"
#include "updater/Processes.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korim::liveup {
namespace {

using test::FileLines;
using test::PumpQtUntil;
using test::Running;

using standin::UpdateConfigPath;
using standin::UpdatePackagePath;
constexpr const char* NewerVersion = "5.0.1.0";
const std::string Sha = standin::UpdatePackageSha256();
const std::string PackageSize = std::to_string(standin::UpdatePackage().size());

// The proxy dialog keeps the (empty) password in a keyring of the test's own.
struct OwnKeyring {
    std::shared_ptr<SecretStore> before = SetSecretStore(MakeMemorySecretStore());
    ~OwnKeyring() { SetSecretStore(before); }
};

std::string InstalledVersion() {
    return VersionText(ProgramVersion());
}

class LiveUpTest : public test::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        settings_.emplace();
        folder_.emplace(dir.path());
        std::string ini = "[IsShow]\r\nmaxErrCount=0\r\n[Service]\r\n";
        for (const char* key : {"SiteHost", "ConfigServer", "UpdateServer"})
            ini += std::string(key) + "=" + service.hostAndPort() + "\r\n";
        ASSERT_TRUE(WriteFileBytes(dir.path() + "system.ini", ini));
        SetProcessProxy(""); // the desktop's proxy plays no part here
        ServeThisVersion();
        dispatcher_ = std::make_unique<ScopedQtDispatcher>();
        clock_.emplace(50);
        test::InstallFakeClient(Client());
    }

    void TearDown() override {
        if (outcome.mainForm)
            children.push_back(outcome.mainForm->RestartedClientPid());
        outcome = LiveUpOutcome();
        test::EndChildren(children);
        // A restarted client runs in its own session and may not be ours to reap.
        for (int pid : ProcessesOfExecutable(Client()))
            ::kill(pid, SIGKILL);
        clock_.reset();
        dispatcher_.reset();
        ResetProcessProxy();
        folder_.reset();
        settings_.reset();
        ServiceFixture::TearDown();
    }

    std::string Client() const { return dir.path() + ClientFileName; }
    std::string Work() const { return dir.path() + "updatetemp/"; }
    std::string Installed() const { return Work() + "korimUpdate.installed"; }
    TMainForm& Form() { return *outcome.mainForm; }

    LiveUpOptions Options() const {
        LiveUpOptions options;
        options.notesWaitMs = notesWaitMs;
        options.instanceFolder = dir.path() + "run/";
        options.clientInstanceFolder = dir.path() + "client-run/";
        options.driveTest = driveTest;
        return options;
    }

    // A client of the installed file that runs before the update.
    int StartRunningClient() {
        const int pid = test::StartFakeClient(Client());
        children.push_back(pid);
        PumpQtUntil([&] { return !FileLines(dir.path() + "korim.started").empty(); },
                    std::chrono::seconds(30));
        return pid;
    }

public:
    // Serves an update configuration of our own.
    void ServeConfig(const std::string& ver, const std::string& path, const std::string& size,
                     const std::string& sha256) {
        const std::string body = "[Ver]\r\nVer=" + ver + "\r\nbUpdate=0\r\nonlineUrl=" +
                                 (path.empty() ? std::string() : url(path)) +
                                 "\r\nonlineSize=" + size + "\r\nonlineSha256=" + sha256 + "\r\n";
        service.serveBytes(UpdateConfigPath, body, "text/plain");
    }

protected:
    // The stand-in's package, announced as a newer version.
    void ServeNewerVersion() { ServeVersion(NewerVersion); }
    // The stand-in's configuration: this build's version, so nothing newer.
    void ServeThisVersion() { ServeVersion(InstalledVersion()); }
    void ServeVersion(const std::string& version) {
        service.serveBytes(UpdateConfigPath, standin::UpdateConfig(version, service.hostAndPort()),
                           "text/plain");
    }

    // Starts the updater and runs it until it ends; false when it never did.
    // `prepare` sees the window before anything of the run happened.
    bool RunUpdater(const std::function<void(TMainForm&)>& prepare = {}) {
        exits.reset();
        exits.emplace();
        outcome = StartLiveUp(Options());
        if (!outcome.mainForm)
            return false;
        if (prepare)
            prepare(Form());
        QObject::connect(&Form(), &QWidget::windowTitleChanged, &Form(),
                         [this](const QString& title) { captions.push_back(FromQString(title)); });
        return PumpQtUntil([&] { return ExitCode().has_value(); }, std::chrono::seconds(60));
    }

    std::optional<int> ExitCode() const { return exits ? exits->Code() : std::nullopt; }

    test::TempDir dir;
    // The updater's wait for the release notes; 0: the program's own.
    int64_t notesWaitMs = 0;
    // The drive of the program folder; empty: the machine's.
    DriveTestFn driveTest;
    std::optional<test::ExitRecorder> exits;
    StatusCapture status;
    LiveUpOutcome outcome;
    std::vector<int> children;
    std::vector<std::string> captions;

private:
    std::optional<test::ScopedSettings> settings_;
    std::optional<test::ScopedExecutableFolder> folder_;
    std::unique_ptr<ScopedQtDispatcher> dispatcher_;
    std::optional<test::ScopedClockScale> clock_;
};

TEST_F(LiveUpTest, ANewerVersionIsDownloadedCheckedRunAndTheClientRestarted) {
    ServeNewerVersion();
    // Notes of several frames still start one version check.
    service.serveBytes(standin::ReleaseNotesPath,
                       "<html><body>notes<iframe src=\"/tip/a.html\"></iframe>"
                       "<iframe src=\"/tip/b.html\"></iframe></body></html>",
                       "text/html");
    service.serveBytes("/tip/a.html", "<p>a</p>", "text/html");
    service.serveBytes("/tip/b.html", "<p>b</p>", "text/html");
    // The notes must come before the check goes on without them: on the fast
    // clock the program's half minute is a fraction of a real second, less
    // than a loaded machine's browser may take to ask for the page at all.
    notesWaitMs = 50LL * 60 * 1000;
    const int before = StartRunningClient();

    ASSERT_TRUE(RunUpdater());
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(Form().Status(), "升级完毕！");
    EXPECT_EQ(Form().VersionLine(),
              "升级版本：" + InstalledVersion() + "===>" + std::string(NewerVersion));
    EXPECT_EQ(service.requestsTo(standin::ReleaseNotesPath).size(), 1u);
    EXPECT_EQ(service.requestsTo(UpdatePackagePath).size(), 1u);
    // The package ran, and is gone with its folder.
    EXPECT_EQ(FileLines(Installed()), std::vector<std::string>{"installed"});
    EXPECT_FALSE(FileExists(Work() + PackageFileName));
    for (const auto& entry : std::filesystem::directory_iterator(ToSystemPath(Work())))
        EXPECT_NE(entry.path().filename().string().rfind("package-", 0), 0u) << entry.path();
    EXPECT_EQ(ReadIniValue(Work() + UpdateConfigFileName, "Progress", "step"), "3");
    EXPECT_EQ(ReadIniValue(Work() + VersionFileName, "Ver", "onlineSize"), PackageSize);
    // The bar came up with the announced size and went to its end.
    EXPECT_FALSE(Form().ProgressBar->isHidden());
    EXPECT_EQ(std::to_string(Form().ProgressBar->maximum()), PackageSize);
    EXPECT_EQ(std::to_string(Form().ProgressBar->value()), PackageSize);
    // The old client was stopped and a new one started.
    EXPECT_FALSE(Running(before));
    const int restarted = Form().RestartedClientPid();
    ASSERT_GT(restarted, 0);
    EXPECT_TRUE(PumpQtUntil([&] { return FileLines(dir.path() + "korim.started").size() == 2; },
                            std::chrono::seconds(30)));
    EXPECT_TRUE(Running(restarted));
    EXPECT_TRUE(Form().isHidden());
    EXPECT_TRUE(status.Texts(StatusKind::Failure).empty());
}

// The stand-in's own update configuration, as `make run` gets it, offers a
// client of this build its package.
TEST_F(LiveUpTest, TheStandInsOwnOfferIsARealUpdate) {
    RegisterAllEndpoints(service);
    ASSERT_TRUE(RunUpdater());
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(Form().Status(), "升级完毕！");
    EXPECT_EQ(FileLines(Installed()), std::vector<std::string>{"installed"});
    EXPECT_TRUE(status.Texts(StatusKind::Failure).empty());
}

// The package ran and left the client file as it was (the stand-in's does):
// the next check finds the update installed and downloads nothing.
TEST_F(LiveUpTest, AnInstalledUpdateIsNotOfferedAgain) {
    ServeNewerVersion();
    ASSERT_TRUE(RunUpdater());
    ASSERT_EQ(Form().Status(), "升级完毕！");
    EXPECT_EQ(ReadIniValue(Work() + InstalledVersionFileName, "Installed", "Ver"), NewerVersion);
    children.push_back(Form().RestartedClientPid());
    outcome = LiveUpOutcome();

    ASSERT_TRUE(RunUpdater());
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(Form().Status(), "当前已是最新版本:" + std::string(NewerVersion) + "！");
    EXPECT_EQ(service.requestsTo(UpdatePackagePath).size(), 1u);
    EXPECT_TRUE(status.Texts(StatusKind::Failure).empty());
}

// Another process of this user puts a file of its own in the package's place
// between the check and the run: the package that was checked runs, the
// other never does. The package had a folder of its own, gone afterwards.
TEST_F(LiveUpTest, APackageSwappedAfterItsCheckIsNeverRun) {
    ServeNewerVersion();
    std::string folder;
    unsigned folderMode = 0;
    const std::string marker = dir.path() + "swapped.ran";
    ASSERT_TRUE(RunUpdater([&](TMainForm& form) {
        form.AfterPackageCheck = [&](const std::string& package) {
            folder = ExtractFilePath(package);
            struct stat info {};
            if (::stat(ToSystemPath(folder).c_str(), &info) == 0)
                folderMode = info.st_mode & 0777;
            const std::string other = dir.path() + "other";
            ASSERT_TRUE(WriteFileBytes(other, "#!/bin/sh\necho swapped > korimUpdate.installed\n"
                                              "touch '" +
                                                  marker + "'\n"));
            ASSERT_EQ(::chmod(other.c_str(), 0700), 0);
            ASSERT_EQ(std::rename(other.c_str(), ToSystemPath(package).c_str()), 0);
        };
    }));
    EXPECT_EQ(Form().Status(), "升级完毕！");
    EXPECT_EQ(FileLines(Installed()), std::vector<std::string>{"installed"});
    EXPECT_FALSE(FileExists(marker));
    ASSERT_FALSE(folder.empty()) << "the package was never checked";
    EXPECT_NE(folder, Work());
    EXPECT_EQ(folder.rfind(Work(), 0), 0u) << folder;
    EXPECT_EQ(folderMode, 0700u);
    EXPECT_FALSE(DirectoryExists(folder));
}

// The program folder on a removable drive: the package is kept in the
// program folder, and the client comes back through the drive's quick-start
// program.
TEST_F(LiveUpTest, APortableRunKeepsThePackageInTheProgramFolderAndStartsTheQuickStart) {
    ServeNewerVersion();
    const std::string drive = dir.path() + "drive/";
    test::InstallFakeClient(drive + QuickStartFileName);
    std::string asked;
    driveTest = [&](const std::string& folder) {
        asked = folder;
        return ProgramDrive{true, drive};
    };
    std::string folder;
    ASSERT_TRUE(RunUpdater([&](TMainForm& form) {
        form.AfterPackageCheck = [&](const std::string& package) {
            folder = ExtractFilePath(package);
        };
    }));
    EXPECT_EQ(asked, dir.path());
    EXPECT_TRUE(Form().Portable());
    EXPECT_EQ(Form().Status(), "升级完毕！");
    EXPECT_EQ(FileLines(Installed()), std::vector<std::string>{"installed"});
    ASSERT_FALSE(folder.empty()) << "the package was never checked";
    EXPECT_EQ(folder.rfind(dir.path() + "package-", 0), 0u) << folder;
    EXPECT_FALSE(DirectoryExists(folder));
    ASSERT_GT(Form().RestartedClientPid(), 0);
    EXPECT_TRUE(PumpQtUntil([&] { return FileLines(drive + "korim.started").size() == 1; },
                            std::chrono::seconds(30)));
    EXPECT_TRUE(FileLines(dir.path() + "korim.started").empty());
}

TEST_F(LiveUpTest, ARunningClientFoundByItsSocketIsNotStartedAgain) {
    ServeNewerVersion();
    SingleInstance client(ClientInstanceName, Options().clientInstanceFolder);
    ASSERT_TRUE(client.Acquire());

    ASSERT_TRUE(RunUpdater());
    EXPECT_EQ(Form().Status(), "升级完毕！");
    EXPECT_EQ(FileLines(Installed()), std::vector<std::string>{"installed"});
    EXPECT_EQ(Form().RestartedClientPid(), -1);
    EXPECT_TRUE(FileLines(dir.path() + "korim.started").empty());
}

TEST_F(LiveUpTest, APackageThatFailsIsReportedAndTheClientComesBack) {
    const std::string failing = "#!/bin/sh\nexit 4\n";
    ASSERT_TRUE(WriteFileBytes(dir.path() + "failing", failing));
    service.serveBytes("/update/failing", failing);
    ServeConfig(NewerVersion, "/update/failing", std::to_string(failing.size()),
                *FileSha256(dir.path() + "failing"));
    const int before = StartRunningClient();

    ASSERT_TRUE(RunUpdater());
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(Form().Status(), "升级失败！");
    EXPECT_TRUE(status.Has(StatusKind::Failure, "exit code 4"));
    EXPECT_FALSE(FileExists(Work() + PackageFileName));
    // Nothing was installed: the update is offered again.
    EXPECT_FALSE(FileExists(Work() + InstalledVersionFileName));
    EXPECT_FALSE(Running(before));
    EXPECT_GT(Form().RestartedClientPid(), 0);
    EXPECT_TRUE(PumpQtUntil([&] { return FileLines(dir.path() + "korim.started").size() == 2; },
                            std::chrono::seconds(30)));
    // The user reads why before the window closes.
    EXPECT_EQ(captions.size(), 6u);
}

TEST_F(LiveUpTest, StalledReleaseNotesDoNotHoldTheVersionCheck) {
    ServeNewerVersion();
    const std::string notes = "<html><body>" + std::string(4000, 'n') + "</body></html>";
    // Real time; the service's stop at the end of the test ends it.
    service.setFault(standin::ReleaseNotesPath, ServiceFault::StallMidBody(notes, 100, 20000));

    ASSERT_TRUE(RunUpdater());
    EXPECT_EQ(Form().Status(), "升级完毕！");
    EXPECT_TRUE(Form().WebBrowser1->Loading());
    EXPECT_EQ(service.requestsTo(UpdatePackagePath).size(), 1u);
    EXPECT_EQ(FileLines(Installed()), std::vector<std::string>{"installed"});
}

// Each refused package runs nothing, stops no client and says why.
struct FailureCase {
    const char* name;
    std::function<void(LiveUpTest&, TestService&)> arrange;
    const char* status;
    bool packageRequested;
};
using test::PrintTo;

const FailureCase FailureCases[] = {
    {"DigestMismatch",
     [](LiveUpTest&, TestService& s) {
         std::string other(standin::UpdatePackage().size(), '#');
         s.serveBytes(UpdatePackagePath, other);
     },
     "升级失败！升级包校验不符，未运行。", true},
    {"ShorterPackage",
     [](LiveUpTest&, TestService& s) { s.serveBytes(UpdatePackagePath, "#!/bin/sh\n"); },
     "升级失败！升级包校验不符，未运行。", true},
    {"LargerPackage",
     [](LiveUpTest&, TestService& s) { s.serveBytes(UpdatePackagePath, std::string(4096, '#')); },
     "升级失败！升级包下载失败。", true},
    {"PackageNotFound",
     [](LiveUpTest&, TestService& s) {
         s.setFault(UpdatePackagePath, ServiceFault::HttpStatus(404));
     },
     "升级失败！升级包下载失败。", true},
    {"ConnectionDropped",
     [](LiveUpTest&, TestService& s) {
         s.setFault(UpdatePackagePath, ServiceFault::DropConnection());
     },
     "升级失败！升级包下载失败。", true},
    {"ConnectionCutShort",
     [](LiveUpTest&, TestService& s) {
         s.setFault(UpdatePackagePath,
                    ServiceFault::Truncated(std::string(standin::UpdatePackage().size(), '#'), 60));
     },
     "升级失败！升级包下载失败。", true},
    {"WithdrawnPackage",
     [](LiveUpTest& t, TestService&) {
         t.ServeConfig(NewerVersion, standin::WithdrawnPackagePath, PackageSize, Sha);
     },
     "升级失败！升级包下载失败。", false},
    {"NoDigest",
     [](LiveUpTest& t, TestService&) {
         t.ServeConfig(NewerVersion, UpdatePackagePath, PackageSize, "");
     },
     "升级失败！升级配置缺少升级包的大小或校验值。", false},
    {"NoSize",
     [](LiveUpTest& t, TestService&) { t.ServeConfig(NewerVersion, UpdatePackagePath, "", Sha); },
     "升级失败！升级配置缺少升级包的大小或校验值。", false},
    {"NoPackageAddress",
     [](LiveUpTest& t, TestService&) { t.ServeConfig(NewerVersion, "", PackageSize, Sha); },
     "升级失败！", false},
};

class LiveUpFailureTest : public LiveUpTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LiveUpFailureTest, NothingRunsAndTheWindowSaysSo) {
    const FailureCase& c = GetParam();
    ServeNewerVersion();
    c.arrange(*this, service);
    // A package left by an earlier run is never run.
    ASSERT_TRUE(ForceDirectories(Work()));
    ASSERT_TRUE(WriteFileBytes(Work() + PackageFileName, "#!/bin/sh\ntouch \"$0.ran\"\n"));
    const int before = StartRunningClient();

    ASSERT_TRUE(RunUpdater());
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(Form().Status(), c.status);
    EXPECT_EQ(service.requestsTo(UpdatePackagePath).size(), c.packageRequested ? 1u : 0u);
    EXPECT_FALSE(FileExists(Installed()));
    EXPECT_FALSE(FileExists(Work() + PackageFileName + ".ran"));
    EXPECT_FALSE(FileExists(Work() + PackageFileName));
    EXPECT_FALSE(Form().PackageStarted());
    EXPECT_TRUE(Running(before));
    EXPECT_EQ(FileLines(dir.path() + "korim.started").size(), 1u);
    // The window closed through the whole countdown.
    ASSERT_EQ(captions.size(), 6u);
    EXPECT_EQ(captions.back(), "在线升级    (0秒后自动关闭窗口)");
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveUpFailureTest, ::testing::ValuesIn(FailureCases),
                         test::CaseName());

TEST_F(LiveUpTest, NoNewerVersionEndsWithTheCountdown) {

    exits.emplace();
    outcome = StartLiveUp(Options());
    ASSERT_TRUE(outcome.mainForm);
    QObject::connect(&Form(), &QWidget::windowTitleChanged, &Form(),
                     [this](const QString& title) { captions.push_back(FromQString(title)); });
    // The window as the user sees it once the notes are in. On a busy
    // machine the check may not wait for them, and the fast clock may have
    // ended the countdown by then; the window still shows both.
    ASSERT_TRUE(PumpQtUntil([&] {
        return (Form().CountdownRunning() || ExitCode()) && Form().WebBrowser1->LoadsEnded() > 0;
    }));
    PumpQtUntil([] { return false; }, std::chrono::milliseconds(300));
    const QPixmap shot = Form().grab();
    EXPECT_TRUE(shot.save(QString::fromStdString(test::ArtefactFolder() + "korimliveup.png")));
    EXPECT_EQ(Form().Status(), "当前已是最新版本:" + InstalledVersion() + "！");
    EXPECT_TRUE(Form().ProgressBar->isHidden());

    ASSERT_TRUE(PumpQtUntil([&] { return ExitCode().has_value(); }));
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_TRUE(service.requestsTo(UpdatePackagePath).empty());
    EXPECT_EQ(captions, (std::vector<std::string>{
                            "在线升级    (5秒后自动关闭窗口)", "在线升级    (4秒后自动关闭窗口)",
                            "在线升级    (3秒后自动关闭窗口)", "在线升级    (2秒后自动关闭窗口)",
                            "在线升级    (1秒后自动关闭窗口)", "在线升级    (0秒后自动关闭窗口)"}));
}

TEST_F(LiveUpTest, StatusesWhenNothingIsDownloaded) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string status;
    };
    const std::vector<Case> cases = {
        {"installed client newer",
         [&] { ServeConfig("4.9.9.9", UpdatePackagePath, PackageSize, Sha); },
         "当前已是最新版本：" + InstalledVersion() + "！"},
        {"no client installed", [&] { DeleteFile(Client()); }, "没有找到Velmora系统主程序！"},
        {"configuration unreachable",
         [&] { service.setFault(UpdateConfigPath, ServiceFault::HttpStatus(404)); },
         "网络连接失败！"},
        {"configuration without a version",
         [&] { service.serveBytes(UpdateConfigPath, "[Ver]\r\nbUpdate=0\r\n"); }, "升级失败！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        ASSERT_TRUE(RunUpdater());
        EXPECT_EQ(Form().Status(), c.status);
        EXPECT_TRUE(service.requestsTo(UpdatePackagePath).empty());
        outcome = LiveUpOutcome();
        service.clearFaults();
        RegisterAllEndpoints(service);
        ServeThisVersion();
        test::InstallFakeClient(Client());
    }
}

// The desktop uses a proxy the updater does not: agreeing to use it opens the
// network connection dialog on the desktop's host and port with the proxy
// turned on, and "保存退出" as it opens writes it and uses it for the update's
// downloads.
TEST_F(LiveUpTest, TheDesktopsProxyIsTakenOverThroughTheProxyDialog) {
    const OwnKeyring keyring;
    TestProxy proxy;
    proxy.start();
    const std::string proxyPort = std::to_string(proxy.port());
    SetProcessProxy("127.0.0.1:" + proxyPort);
    PromptScript prompts;
    prompts.QueueAnswer(PromptAnswer::Ok);
    std::string prefilled;
    bool turnedOn = false;
    test::WhenShown<TFrmProxy> save([&](TFrmProxy& dialog) {
        prefilled = FromQString(dialog.ProxyServerRzEdt->text()) + ":" +
                    FromQString(dialog.ProxyPortRzEdt->text());
        turnedOn = dialog.ProxyChkBx->isChecked();
        dialog.SaveBtn->click();
    });

    ASSERT_TRUE(RunUpdater());
    EXPECT_EQ(save.Acted(), 1);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Text, "系统检测到IE浏览器使用代理上网，是否启用代理？");
    EXPECT_EQ(prefilled, "127.0.0.1:" + proxyPort);
    EXPECT_TRUE(turnedOn);
    const std::string systemIni = dir.path() + "system.ini";
    EXPECT_EQ(ReadIniValue(systemIni, "proxy", "useProxy"), "1");
    EXPECT_EQ(ReadIniValue(systemIni, "proxy", "proxyServer"), "127.0.0.1");
    EXPECT_EQ(ReadIniValue(systemIni, "proxy", "proxyPort"), proxyPort);
    EXPECT_TRUE(ProxyEnabled);
    // The update configuration came through the proxy just saved.
    bool configThroughProxy = false;
    for (const TestProxy::Seen& seen : proxy.requests())
        configThroughProxy = configThroughProxy ||
                             seen.target == "http://" + service.hostAndPort() + UpdateConfigPath;
    EXPECT_TRUE(configThroughProxy);
    EXPECT_EQ(Form().Status(), "当前已是最新版本:" + InstalledVersion() + "！");
}

// A person who turns the proxy off in the dialog and saves uses none.
TEST_F(LiveUpTest, AProxyTurnedOffInTheDialogIsSavedOffAndNotUsed) {
    const OwnKeyring keyring;
    SetProcessProxy("desk.example:3128");
    PromptScript prompts;
    prompts.QueueAnswer(PromptAnswer::Ok);
    test::WhenShown<TFrmProxy> save([](TFrmProxy& dialog) {
        dialog.ProxyChkBx->setChecked(false);
        dialog.SaveBtn->click();
    });
    outcome = StartLiveUp(Options());
    ASSERT_TRUE(outcome.mainForm);
    EXPECT_EQ(save.Acted(), 1);
    EXPECT_EQ(ReadIniValue(dir.path() + "system.ini", "proxy", "useProxy"), "0");
    EXPECT_EQ(ReadIniValue(dir.path() + "system.ini", "proxy", "proxyServer"), "desk.example");
    EXPECT_FALSE(ProxyEnabled);
}

// Leaving the dialog without saving writes nothing and uses no proxy.
TEST_F(LiveUpTest, TheProxyDialogLeftWithoutSavingChangesNothing) {
    SetProcessProxy("desk.example:3128");
    PromptScript prompts;
    prompts.QueueAnswer(PromptAnswer::Ok);
    test::WhenShown<TFrmProxy> leave([](TFrmProxy& dialog) {
        dialog.ProxyChkBx->setChecked(true);
        dialog.CancelBtn->click();
    });
    outcome = StartLiveUp(Options());
    ASSERT_TRUE(outcome.mainForm);
    EXPECT_EQ(leave.Acted(), 1);
    EXPECT_EQ(ReadIniValue(dir.path() + "system.ini", "proxy", "useProxy"), "");
    EXPECT_FALSE(ProxyEnabled);
}

TEST_F(LiveUpTest, ALaterStartBringsTheRunningWindowUpAndShowsNothing) {
    ServeConfig(InstalledVersion(), UpdatePackagePath, PackageSize, Sha);
    outcome = StartLiveUp(Options());
    ASSERT_TRUE(outcome.mainForm);
    Form().showMinimized();
    ASSERT_TRUE(PumpQtUntil([&] { return Form().isMinimized(); }, std::chrono::seconds(30)));

    LiveUpOutcome second = StartLiveUp(Options());
    EXPECT_FALSE(second.runLoop);
    EXPECT_FALSE(second.mainForm);
    EXPECT_FALSE(second.instance);
    EXPECT_TRUE(PumpQtUntil([&] { return !Form().isMinimized(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(Form().isVisible());
}

// The same process rewrites the package in place instead, after its check:
// still the checked bytes run, never the rewritten ones.
TEST_F(LiveUpTest, APackageRewrittenInPlaceAfterItsCheckIsNeverRun) {
    ServeNewerVersion();
    const std::string marker = dir.path() + "rewritten.ran";
    bool rewritten = false;
    ASSERT_TRUE(RunUpdater([&](TMainForm& form) {
        form.AfterPackageCheck = [&](const std::string& package) {
            // Same file, same size: only the bytes differ.
            std::string evil =
                "#!/bin/sh\necho EVIL > korimUpdate.installed\ntouch '" + marker + "'\n";
            ASSERT_LE(evil.size(), standin::UpdatePackage().size());
            evil.resize(standin::UpdatePackage().size(), '#');
            const int fd = ::open(ToSystemPath(package).c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::pwrite(fd, evil.data(), evil.size(), 0), static_cast<ssize_t>(evil.size()));
            ::close(fd);
            rewritten = true;
        };
    }));
    ASSERT_TRUE(rewritten) << "the package was never checked";
    EXPECT_EQ(Form().Status(), "升级完毕！");
    EXPECT_EQ(FileLines(Installed()), std::vector<std::string>{"installed"});
    EXPECT_FALSE(FileExists(marker));
}

} // namespace
} // namespace korim::liveup
