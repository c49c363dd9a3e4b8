#pragma once
// Tests of the korim program: a program folder of their own whose system.ini
// points every host at a fresh stand-in service, the Qt dispatcher, a fresh
// main window core, and the process-wide state they change put back.
#include "app/LoginSteps.h"
#include "app/Startup.h"
#include "app/StartupState.h"
#include "common/mainwindow/MainWindow.h"
#include "common/service/ProxySettings.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "platform/Files.h"
#include "platform/SecretStore.h"
#include "platform/gui/QtDispatcher.h"
#include "reportengine/HtmlReportBuilders.h"
#include "reportmodel/ReportModelSetup.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/gui/QtTestSupport.h"
#include "testservice/AccountEndpoints.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korim::test {

inline constexpr const char* AccountPath = "/es/UserFactory.ashx";

class AppFixture : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        settings_.emplace();
        folder_.emplace(dir.path());
        WriteSystemIni("");
        AppPath.Set(dir.path());
        ServiceHost.Set(service.hostAndPort());
        SiteHost.Set(service.hostAndPort());
        NewsHost.Set(service.hostAndPort());
        MaxErrCount = 1;
        ProxyEnabled = false;
        HelpNewsLoaded = false;
        // No desktop proxy to ask about, and the remembered password of the
        // automatic login (system.ini) in a keyring of the test's own.
        SetProcessProxy("");
        previousSecrets_ = SetSecretStore(MakeMemorySecretStore());
        CurrentSecretStore()->Store(LoginPasswordSecret, standin::TestAccountPassword);
        dispatcher_ = std::make_unique<ScopedQtDispatcher>();
        SetCurrentMainWindow(std::make_shared<MainWindow>());
    }

    void TearDown() override {
        SetCurrentMainWindow(nullptr);
        dispatcher_.reset();
        SetSecretStore(previousSecrets_);
        ResetProcessProxy();
        folder_.reset();
        settings_.reset();
        BatchMode = false;
        SignedIn = false;
        HelpNewsLoaded = false;
        ServiceFixture::TearDown();
    }

    // system.ini with every host at the stand-in, one try per request,
    // automatic login, and the extra lines given.
    void WriteSystemIni(const std::string& extra) {
        const std::string host = service.hostAndPort();
        std::string ini = "[IsShow]\r\nmaxErrCount=0\r\nautoLogin=2\r\n[Service]\r\n";
        for (const char* key :
             {"ServiceHost", "SecondServiceHost", "ChartHost", "PictureHost", "NetworkHost",
              "SiteHost", "NewsHost", "ConfigServer", "UpdateServer"})
            ini += std::string(key) + "=" + host + "\r\n";
        ASSERT_TRUE(WriteFileBytes(dir.path() + "system.ini", ini + extra));
    }

    // The "type" field of every account request so far.
    std::vector<std::string> AccountRequestTypes() const {
        std::vector<std::string> types;
        for (const ServiceRequest& request : service.requestsTo(AccountPath))
            types.push_back(request.field("type"));
        return types;
    }

    std::string InstanceFolder() const { return dir.path() + "run/"; }

    TempDir dir;
    std::optional<ScopedSettings> settings_;

private:
    std::optional<ScopedExecutableFolder> folder_;
    std::unique_ptr<ScopedQtDispatcher> dispatcher_;
    std::shared_ptr<SecretStore> previousSecrets_;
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
        savedReportType_ = ReportType.load();
    }

    void TearDown() override {
        if (outcome_.mainForm) {
            CurrentMainWindow()->StopAllRuns();
            PumpQtUntil([] { return CurrentMainWindow()->RunningReports() == 0; });
        }
        outcome_ = StartupOutcome();
        ReportType = savedReportType_;
        AppFixture::TearDown();
    }

    // Runs korim's start-up in the test's instance folder; the window it
    // made, or nullptr when the start-up ended the program.
    TMainForm* StartWindow(StartupOptions options) {
        options.instanceFolder = InstanceFolder();
        outcome_ = StartKorim(options);
        if (!outcome_.runLoop)
            return nullptr;
        const auto core = CurrentMainWindow();
        core->ModelPath.Set(std::string(KORIM_PROGRAM_DIR) + "projmodel/");
        core->WinTmpPath.Set(sections_.path());
        return outcome_.mainForm.get();
    }

    // The section folder the window's reports write their pieces into.
    std::string SectionFolder() const { return sections_.path(); }

private:
    StartupOutcome outcome_;
    TempDir sections_;
    int savedReportType_ = 2;
};

} // namespace korim::test
