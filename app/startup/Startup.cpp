#include "app/startup/Startup.h"

#include "app/batch/BatchRunner.h"
#include "app/startup/LoginDialog.h"
#include "app/startup/Splash.h"
#include "client/Account.h"
#include "client/BatchJobs.h"
#include "client/Chrome.h"
#include "client/LoginSteps.h"
#include "client/StartupState.h"
#include "client/StartupSteps.h"
#include "common/files/FileVersion.h"
#include "common/settings/AppFolders.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "common/text/TextHelpers.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/QtText.h"
#include "platform/gui/SingleInstance.h"

#include <QApplication>
#include <QLineEdit>

namespace korim {

namespace {

constexpr const char* SignInFailed = "对不起，登录失败，可能是网络连接错误或用户信息不正确！";

// The login: automatic login with the remembered password when it still
// matches, otherwise the dialog. A batch has nobody to ask and signs in as
// configured.
void SignIn() {
    AutoLoginValue = AutoLoginSetting(AppPath.Get() + "system.ini", BatchMode);
    if (BatchMode) {
        SignedIn = true;
        return;
    }
    std::string notice;
    if (AutoLoginValue == AutoLoginAutomatic) {
        if (AutomaticLoginMatches(SysUserInfoRec.Get())) {
            SignedIn = true;
            return;
        }
        notice = "自动登录失败：记住的密码已不正确，请重新输入。";
    }
    TLoginForm login(AutoLoginValue, notice);
    // A remembered password that failed is no use to type over.
    if (!notice.empty())
        login.UserPassEdt->clear();
    login.exec();
}

} // namespace

StartupOutcome::StartupOutcome() = default;
StartupOutcome::~StartupOutcome() = default;
StartupOutcome::StartupOutcome(StartupOutcome&&) noexcept = default;
StartupOutcome& StartupOutcome::operator=(StartupOutcome&&) noexcept = default;

bool IsBatchCommandLine(const std::vector<std::string>& args) {
    return args.size() == 2 && UpperCase(Trim(args[0])) == "QR";
}

namespace {

enum class InstanceTaken { Yes, AnotherRuns, Unguarded };

// The single instance: a second start says so and ends, sending the running
// one nothing (it may be in its own start-up). A start that cannot tell
// whether another runs does not go on.
InstanceTaken TakeInstance(StartupOutcome& outcome, const StartupOptions& options) {
    outcome.instance = std::make_unique<SingleInstance>(InstanceLockName, options.instanceFolder);
    if (outcome.instance->Acquire())
        return InstanceTaken::Yes;
    if (const std::string& problem = outcome.instance->Problem(); !problem.empty()) {
        ShowMessage({PromptIcon::Error, PromptButtons::Ok, "提示", problem});
        return InstanceTaken::Unguarded;
    }
    MessagePrompt running;
    running.Title = "提示";
    running.Text = "KORIM已经运行！";
    ShowMessage(running);
    return InstanceTaken::AnotherRuns;
}

// Batch mode from the command line; false when a batch command names no
// readable job file.
bool ReadBatchCommand(const StartupOptions& options, bool batchCommand) {
    BatchMode = false;
    const BatchCommand batch = RecogniseBatchMode(options.args, AppPath.Get());
    if (options.args.size() == 2) {
        BatchCommandText.Set(batch.command);
        BatchJobPath.Set(batch.jobPath);
    }
    TStringList job;
    if (batchCommand && (!batch.batch || !job.LoadFromFile(batch.jobPath))) {
        // A batch run without its jobs has nothing to do, and no window to
        // fall back to that anybody would see.
        ShowMessage({PromptIcon::Error, PromptButtons::Ok, "批量执行",
                     "任务文件不存在或无法读取：" + Trim(options.args[1])});
        return false;
    }
    if (batch.batch) {
        BatchMode = true;
        BatchJobText.Set(job);
        TraceLine("启动批量执行模式");
    }
    return true;
}

void ResetAccount() {
    SignedIn = false;
    HelpNewsLoaded = false;
    ClearUserInfo();
    SysUserInfoRec.Update([](TSysUserInfoRec& record) { record.regip = MachineIpAddress(); });
    QCoreApplication::processEvents();
    if (BatchMode) {
        LoadBatchSettings();
        TraceLine("批量执行初始化");
    }
}

// The splash's checks; false when the program ends there. `home`: the home
// page whose help and news the splash loads, when there is one.
bool RunSplash(HomePanels* home) {
    SplashResult splash;
    {
        TLoadForm splashForm(BatchMode, home);
        splash = splashForm.Run();
    }
    if (splash.endProgram)
        return false;
    AccountLookupResult = splash.accountLookup;
    return true;
}

// The sign-in after the splash's account look-up.
bool SignInChecked() {
    if (AccountLookupResult < 1)
        ShowInfoBox(SignInFailed);
    else
        SignIn();
    return SignedIn;
}

void OpenMainWindow(StartupWindow& form) {
    if (!HelpNewsLoaded)
        form.ShowHelpAndNews();
    form.SwitchMainPage(PageHome);
    form.ShowAccountLabels();
    SearchLinkBase.Set(MakeSearchLinkBase(SiteHost.Get(), SysUserInfoRec.Get().uid));
    if (BatchMode) {
        form.StartBatch();
        TraceLine("开始批量执行");
    } else {
        form.StartInteractive();
    }
}

} // namespace

StartupOutcome StartKorim(const StartupOptions& options) {
    auto step = [&](const char* name) {
        if (options.onStep)
            options.onStep(name);
    };
    StartupOutcome outcome;
    // Nobody is there to answer a box of an unattended run.
    const bool batchCommand = IsBatchCommandLine(options.args);
    if (batchCommand)
        outcome.consolePrompts = std::make_unique<ScopedConsolePrompts>();
    // Nor to see the splash: until its batch run prints them, the start
    // prints its notices (the service cannot be reached) itself; a slow
    // service is the splash's to show alone.
    StatusSinkToken startNotices;
    if (batchCommand)
        startNotices = AddStatusSink([](const StatusLine& line) {
            if (line.kind == StatusKind::Notice)
                PrintBatchStatusLine(line);
        });
    // An early end of a batch run says why in its exit status.
    auto endEarly = [&](int batchStatus) {
        outcome.mainForm.reset();
        outcome.instance.reset();
        outcome.exitCode = batchCommand ? batchStatus : 0;
        return std::move(outcome);
    };

    step("single instance");
    if (const InstanceTaken taken = TakeInstance(outcome, options); taken != InstanceTaken::Yes)
        return endEarly(taken == InstanceTaken::AnotherRuns ? ExitAlreadyRunning : ExitStartFailed);

    step("folders");
    AppPath.Set(GetAppDir());
    UpdateTempDir.Set(GetUpdateTempDir());

    step("updater");
    ReplaceUpdaterIfNewer();

    step("batch mode");
    if (!ReadBatchCommand(options, batchCommand))
        return endEarly(ExitJobFileMissing);

    step("application title");
    QApplication::setApplicationDisplayName(ToQString(ProductName));

    // A batch run makes its hidden window, and with it the browser engine,
    // only once the service and the account are there: a start that cannot
    // go on ends without starting the engine.
    const auto makeMainForm = [&] {
        step("main form");
        outcome.mainForm = CreateMainForm();
    };
    if (!BatchMode)
        makeMainForm();

    step("account reset");
    ResetAccount();

    step("splash");
    if (!RunSplash(BatchMode ? nullptr : StartupSide(*outcome.mainForm).HomePage()))
        return endEarly(ExitStartFailed);

    step("sign-in");
    if (!SignInChecked())
        return endEarly(ExitStartFailed);

    if (BatchMode)
        makeMainForm();
    step("main window");
    OpenMainWindow(StartupSide(*outcome.mainForm));
    outcome.runLoop = true;
    return outcome;
}

} // namespace korim
