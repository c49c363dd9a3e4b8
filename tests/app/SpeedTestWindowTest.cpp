// The main window's speed-test timer: one test after the interval, the timer
// off afterwards, and nothing of it shown, whether it worked or failed.
#include "app/startup/Startup.h"
#include "app/window/MainForm.h"
#include "client/SpeedTest.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtPrompts.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/gui/QtTestSupport.h"
#include "testservice/SpeedTestEndpoints.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace korim {
namespace {

class SpeedTestWindowTest : public test::AppFixture {
protected:
    // Starts the client; the tests then run the clock so fast that the
    // timer's interval is a few real milliseconds.
    void Start() {
        // The request budgets count clock time as well: give the report GET
        // its few real seconds.
        const std::string ini = ReadFileBytes(dir.path() + "system.ini").value_or("");
        ASSERT_TRUE(WriteFileBytes(
            dir.path() + "system.ini",
            ReplaceAll(ini, "[IsShow]\r\n", "[IsShow]\r\nrequestDeadline=1000000000\r\n")));
        // At this speed the timer may fire before the start-up read the
        // settings' hosts.
        ConfigServer.Set(service.hostAndPort());
        StartupOptions options;
        options.instanceFolder = InstanceFolder();
        outcome_ = StartKorim(options);
        ASSERT_TRUE(outcome_.runLoop);
        form_ = outcome_.mainForm.get();
    }
    // The speed-up comes after the start-up, which judges the service's
    // silence by the clock too; the timer, started at the window's creation,
    // starts again on the faster clock with its interval unchanged.
    void RestartTimer() {
        TTimer* timer = test::Control<TTimer>(*form_, "TimeTestSpeed");
        timer->SetInterval(timer->Interval());
    }
    void TearDown() override {
        outcome_ = StartupOutcome();
        AppFixture::TearDown();
    }

    PromptScript prompts_;
    StartupOutcome outcome_;
    TMainForm* form_ = nullptr;
};

TEST_F(SpeedTestWindowTest, TheTimerRunsOneTestAndStops) {
    Start();
    test::ScopedClockScale fast(200000);
    RestartTimer();
    EXPECT_EQ(test::Control<TTimer>(*form_, "TimeTestSpeed")->Interval(), 1000000);
    ASSERT_TRUE(
        test::PumpQtUntil([&] { return !service.requestsTo(standin::SpeedReportPath).empty(); }));
    EXPECT_FALSE(test::Control<TTimer>(*form_, "TimeTestSpeed")->Enabled());
    ASSERT_TRUE(test::PumpQtUntil([&] { return !form_->SpeedTester().Running(); }));
    EXPECT_TRUE(form_->SpeedTester().Succeeded()) << form_->SpeedTester().Failure();
    EXPECT_EQ(service.requestsTo("/ini3.0/korimt.htm").size(), 1u);
    EXPECT_EQ(service.requestsTo(standin::SpeedReportPath).size(), 1u);
    EXPECT_FALSE(form_->Popup()->isVisible());
}

TEST_F(SpeedTestWindowTest, AFailedTestShowsNothingAndIsNotReported) {
    service.setFault("/ini3.0/korimt.htm", ServiceFault::HttpStatus(500));
    Start();
    const std::string memoBefore =
        FromQString(test::Control<QPlainTextEdit>(*form_, "InfoMemo")->toPlainText());
    test::ScopedClockScale fast(200000);
    RestartTimer();
    ASSERT_TRUE(test::PumpQtUntil([&] { return !form_->SpeedTester().Failure().empty(); }));
    EXPECT_FALSE(form_->Popup()->isVisible());
    EXPECT_EQ(form_->Popup()->Text(), "");
    EXPECT_EQ(FromQString(test::Control<QPlainTextEdit>(*form_, "InfoMemo")->toPlainText()),
              memoBefore);
    EXPECT_TRUE(service.requestsTo(standin::SpeedReportPath).empty());
}

} // namespace
} // namespace korim
