// A report page the window shows that stops making progress (a script of a
// service fragment that never ends) is stopped after the same bound as in
// batch mode, and the person is told why in the status bar and the
// information pane, instead of the page loading for ever.
#include "app/window/MainForm.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/support/NamedCases.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::Control;
using test::PrintTo;
using test::PumpQtUntil;

// Pages whose load never ends: a script that never ends, and scripts that
// only open dialogs, which the page answers itself and which are no progress.
struct StalledPage {
    const char* name;
    const char* script;
};

const StalledPage StalledPages[] = {
    {"EndlessScript", "for(;;){}"},
    {"EndlessAlerts", "for(;;){alert('again');}"},
    {"EndlessDialogsOfEachKind", "for(var n=0;;n++){alert(n);confirm(n);prompt(n);}"},
};

class ReportPageStallTest : public test::WindowFixture,
                            public ::testing::WithParamInterface<StalledPage> {};

TEST_P(ReportPageStallTest, AReportPageWithoutProgressIsStoppedAndTheReasonShown) {
    WebBrowser* browser = form->WbMain();
    // The window watches its report browser's loads from its start.
    TTimer* watch = Control<TTimer>(*browser, "pageStallWatch");
    constexpr int64_t Limit = 60000;
    PageStallLimitMs = Limit;
    browser->SetStallLimit(PageStallLimitMs);
    const test::ScopedManualClock clock;

    // The page names itself right before the part of its script that never
    // ends.
    const std::string page = dir.path() + "TempRptHung.htm";
    ASSERT_TRUE(WriteFileBytes(page, std::string("<html><body><p>报告</p><script>") +
                                         "document.title='hung';" + GetParam().script +
                                         "</script></body></html>"));
    form->LoadReportFile(form->CurrentTabTag(), page);
    ASSERT_TRUE(PumpQtUntil([&] {
        return browser->url().fileName() == QStringLiteral("TempRptHung.htm") &&
               browser->Loading() && watch->Enabled();
    }));
    // Never before the bound without progress, and at the watch's first look
    // from then.
    EXPECT_EQ(test::StillUntilStalled(*browser, QStringLiteral("hung"), Limit),
              static_cast<uint64_t>(Limit));
    EXPECT_FALSE(browser->Loading());
    EXPECT_EQ(FromQString(Control<QLabel>(*form, "RzStatusPane")->text()), PageStallReason);
    ASSERT_TRUE(PumpQtUntil([&] {
        return Control<QPlainTextEdit>(*form, "InfoMemo")
            ->toPlainText()
            .contains(ToQString(PageStallReason));
    }));
}

INSTANTIATE_TEST_SUITE_P(Pages, ReportPageStallTest, ::testing::ValuesIn(StalledPages),
                         test::CaseName());

// Report content that moves the page at once, to a remote address or a
// local file: the window's report tab keeps the report, and the information
// lines say once that the move was refused.
struct MovingPage {
    const char* name;
    const char* markup;
};

const MovingPage MovingPages[] = {
    {"ScriptToHttp", "<script>location.href='http://127.0.0.1:9/elsewhere';</script>"},
    {"ScriptAndMetaRefreshToFiles",
     "<script>location.replace('file:///etc/passwd');</script>"
     "<meta http-equiv=\"refresh\" content=\"0;url=file:///etc/os-release\">"},
};

class ReportTabMoveTest : public test::WindowFixture,
                          public ::testing::WithParamInterface<MovingPage> {};

TEST_P(ReportTabMoveTest, TheReportTabKeepsTheReport) {
    StatusCapture status;
    WebBrowser* browser = form->WbMain();
    const std::string page = dir.path() + "TempRptMoving.htm";
    ASSERT_TRUE(WriteFileBytes(page, std::string("<html><head><title>report</title>") +
                                         GetParam().markup +
                                         "</head><body><p>report</p></body></html>"));
    form->LoadReportFile(form->CurrentTabTag(), page);
    ASSERT_TRUE(
        PumpQtUntil([&] { return status.Has(StatusKind::Trace, "网页内容要求离开报告页面"); }));
    ASSERT_TRUE(PumpQtUntil([&] { return !browser->Loading(); }));
    EXPECT_EQ(browser->url().fileName(), QStringLiteral("TempRptMoving.htm"));
    EXPECT_EQ(browser->title(), QStringLiteral("report"));
    const std::vector<std::string> lines = status.Texts(StatusKind::Trace);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("网页内容要求离开报告页面") != std::string::npos;
                            }),
              1);
}

INSTANTIATE_TEST_SUITE_P(Pages, ReportTabMoveTest, ::testing::ValuesIn(MovingPages),
                         test::CaseName());

} // namespace
} // namespace korim
