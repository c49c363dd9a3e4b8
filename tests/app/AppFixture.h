#pragma once
// Tests of the korim program: a program folder of their own whose system.ini
// points every host at a fresh stand-in service, the Qt dispatcher, a fresh
// main window core, and the process-wide state they change put back.
#include "app/home/HomePanels.h"
#include "app/reports/ReportInputPanel.h"
#include "app/reports/ReportLaunch.h"
#include "app/reports/ReportTabs.h"
#include "app/startup/Startup.h"
#include "app/window/MainForm.h"
#include "client/Account.h"
#include "client/LoginSteps.h"
#include "client/StartupState.h"
#include "common/mainwindow/MainWindow.h"
#include "common/mainwindow/ReportInputs.h"
#include "common/service/ProxySettings.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "platform/Files.h"
#include "platform/SecretStore.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtDispatcher.h"
#include "platform/gui/QtText.h"
#include "reportengine/run/CreatRpt.h"
#include "reportengine/run/HtmlReportBuilders.h"
#include "reportengine/sections/SectionPlan.h"
#include "reportmodel/ReportModelSetup.h"
#include "reportmodel/ReportRun.h"
#include "tests/client/ClientFixture.h"
#include "tests/reportengine/LastSectionsWait.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/QtTestSupport.h"
#include "testservice/AccountEndpoints.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korim::test {

class AppFixture : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        // Pages load at the browser's own pace while tests speed the clock up:
        // the bound of a page without progress lies beyond any test's, but for
        // the tests that set their own.
        PageStallLimitMs = std::chrono::milliseconds(std::chrono::days(7)).count();
        dispatcher_ = std::make_unique<ScopedQtDispatcher>();
        SetCurrentMainWindow(std::make_shared<MainWindow>());
    }

    void TearDown() override {
        // The window core ends with the test: what it still runs (a run's
        // last threads, a wait for the service to come back) would otherwise
        // go on into the next test, or past the end of the process.
        std::weak_ptr<MainWindow> window = CurrentMainWindow();
        // So do the usage events still on their way, as at the program's end.
        StopUsageLog();
        SetCurrentReportRun(nullptr);
        SetCurrentMainWindow(nullptr);
        if (!PumpQtUntil([&] { return window.expired(); }, std::chrono::seconds(60)))
            ADD_FAILURE() << "the window core outlived its test by a minute";
        dispatcher_.reset();
        ClientFixture::TearDown();
    }

    // A close that ends the program asks the message loop to end: recorded
    // here, so that the loops of the tests that follow still run.
    ExitRecorder programEnds;

private:
    std::unique_ptr<ScopedQtDispatcher> dispatcher_;
};

// The window's first display after sign-in has run, the home grids it asked
// for have their answers, and its usage events were posted.
inline bool FirstDisplayDone(const TMainForm& form) {
    const TTimer* shown = Control<TTimer>(form, "tmrFromShow");
    return shown->Ticks() > 0 && !shown->Enabled() &&
           !Control<HomePanels>(form, "HomePanels")->ListsLoading() && WaitForUsageLog(0);
}

// Tests of the window korim's start-up makes in the test's instance folder;
// they start after its first display, with the service's request log empty.
class WindowFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        StartupOptions options;
        options.instanceFolder = InstanceFolder();
        outcome = StartKorim(options);
        ASSERT_TRUE(outcome.runLoop)
            << "korim's start-up ended with exit status " << outcome.exitCode;
        form = outcome.mainForm.get();
        ASSERT_TRUE(PumpQtUntil([&] { return FirstDisplayDone(*form); }));
        service.clearRequests();
    }

    void TearDown() override {
        outcome = StartupOutcome();
        AppFixture::TearDown();
    }

    PromptScript prompts;
    StartupOutcome outcome;
    TMainForm* form = nullptr;
};

// A report as the user asks for it on the reports page: the kind's page
// chosen, the input typed into one of its fields, the make button's menu
// entry chosen.
struct AskedReport {
    int tab = KindTabTopic;
    // The field the input goes to; the kind's main field when none.
    std::optional<ReportElement> element{};
    // None: the fields as they stand.
    std::optional<std::string> input{};
    // The input typed key by key into the emptied field, as a person would,
    // rather than set.
    bool typed = false;
    const char* entry = "NbtnAnalyse";
    // The name its save dialog is answered with, when the report opens one:
    // a Word report's file at its start, a classic report's page at its end.
    std::optional<std::string> file{};
};

// Tests that make reports in the real window: the subject-class tree in the
// test's program folder, the report model with the HTML builders, and korim
// started with the program's report templates and a section folder of the
// test's own. Every run is stopped and the window closed before the state
// the tests change is put back.
class ReportWindowFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        const auto tree = ReadFileBytes(std::string(KORIM_PROGRAM_DIR) + "CategoryResource.xml");
        ASSERT_TRUE(tree.has_value());
        ASSERT_TRUE(WriteFileBytes(dir.path() + "CategoryResource.xml", *tree));
        InstallReportModel();
        RegisterHtmlReportBuilders();
        // The reports run on a fast clock while the service and the threads
        // take real time: the wait for a report's last sections gives up
        // only on one that hangs for real seconds. On a clock at real speed
        // (or one the test moves) it gives up no sooner than the program's.
        const int64_t programs = LastSectionsWaitMs;
        GiveUpOnLastSectionsAfter(std::chrono::seconds(30));
        LastSectionsWaitMs = std::max<int64_t>(LastSectionsWaitMs, programs);
    }

    void TearDown() override {
        CloseWindow();
        core.reset();
        AppFixture::TearDown();
    }

    // Stops the window's runs and lets go of the window and its single
    // instance, so that a later start in the test makes a new one.
    void CloseWindow() {
        if (outcome_.mainForm) {
            CurrentMainWindow()->StopAllRuns();
            PumpQtUntil([] { return CurrentMainWindow()->RunningReports() == 0; });
        }
        outcome_ = StartupOutcome();
        form = nullptr;
    }

    // Runs korim's start-up in the test's instance folder; the window it
    // made, or nullptr when the start-up ended the program.
    TMainForm* StartWindow(StartupOptions options) {
        options.instanceFolder = InstanceFolder();
        options.onStep = [this](const std::string& step) { lastStartStep_ = step; };
        outcome_ = StartKorim(options);
        if (!outcome_.runLoop)
            return nullptr;
        const auto window = CurrentMainWindow();
        window->ModelPath.Set(std::string(KORIM_PROGRAM_DIR) + "projmodel/");
        window->WinTmpPath.Set(sections_.path());
        return outcome_.mainForm.get();
    }

    // Starts korim and opens its reports page: the window, its core and the
    // page's inputs are then in form, core and panel, and the service's
    // request log is empty.
    void StartOnReportsPage() {
        form = StartWindow({});
        ASSERT_TRUE(form) << "korim's start-up ended at its step \"" << lastStartStep_ << "\"";
        ASSERT_TRUE(PumpQtUntil([&] { return form->Initialised(); }));
        core = CurrentMainWindow();
        panel = form->Launcher->Panel();
        Control<QToolButton>(*form, "ChuangxinTBtn")->click();
        service.clearRequests();
    }

    // Types the text into the field key by key, as a person would.
    static void Type(QLineEdit* field, const std::string& text) {
        field->setFocus();
        for (const QChar c : ToQString(text)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }

    // Starts a report as the user does (see AskedReport), in the format
    // chosen beforehand (ReportType). The tab's run; nullptr when none
    // started.
    std::shared_ptr<TCreatRpt> StartReport(PromptScript& prompts, const AskedReport& report) {
        Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(report.tab);
        QLineEdit* const field =
            panel->Field(report.tab, report.element.value_or(KindTab(report.tab).main));
        if (report.input && report.typed) {
            field->clear();
            Type(field, *report.input);
        } else if (report.input) {
            panel->SetFieldText(field, *report.input);
        }
        const bool classic = !MakesAnalysisReports(report.tab);
        if (report.file && (classic || ReportType.load() == 2))
            prompts.QueueFileName(*report.file);
        QAction* const entry =
            panel->MakeButton(report.tab)->menu()->findChild<QAction*>(QLatin1String(report.entry));
        if (!entry) {
            ADD_FAILURE() << "no menu entry " << report.entry;
            return nullptr;
        }
        entry->trigger();
        return form->Tabs->TabRun(form->CurrentTabTag());
    }

    // A report started as StartReport does, once its run has ended (and a
    // classic report's page is saved under its file). nullptr, told as a
    // failure, when none started or it did not end within the limit.
    std::shared_ptr<TCreatRpt>
    MadeReport(PromptScript& prompts, const AskedReport& report,
               std::chrono::milliseconds limit = std::chrono::minutes(5)) {
        const std::shared_ptr<TCreatRpt> run = StartReport(prompts, report);
        if (!run) {
            ADD_FAILURE() << "no report started";
            return nullptr;
        }
        const std::string tag = form->CurrentTabTag();
        const bool saved = report.file && !MakesAnalysisReports(report.tab);
        if (!PumpQtUntil(
                [&] {
                    return run->Finished() &&
                           (!saved || core->TabState(tag) == std::string(TabStateSaved));
                },
                limit)) {
            ADD_FAILURE() << "the run did not end";
            return nullptr;
        }
        return run;
    }

    // The section folder the window's reports write their pieces into.
    std::string SectionFolder() const { return sections_.path(); }

    TMainForm* form = nullptr;
    std::shared_ptr<MainWindow> core;
    ReportInputPanel* panel = nullptr;

private:
    StartupOutcome outcome_;
    std::string lastStartStep_;
    TempDir sections_;
};

} // namespace korim::test
