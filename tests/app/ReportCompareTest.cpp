// The comparison window on its own: report files chosen several at a time in
// one open dialog, and the page shown only after the pause that follows its
// writing.
#include "app/compare/ReportCompare.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korim {
namespace {

using test::PumpQtUntil;

// A topic report with a hidden totals block whose counts start at `base`.
std::string TopicReport(int base) {
    // The totals row holds a caption cell and then nine counts, base to base + 8; with base 10
    // that is 10 through 18.
    std::string totals = "<tr><td>统合统计</td>";
    for (int c = 0; c < 9; ++c)
        totals += "<td>" + std::to_string(base + c) + "</td>";
    // Both blocks are hidden with display:none: first the abstract, then the totals table with its
    // two header rows ahead of the totals row.
    return "<html><body><div name=\"RptAbstract\" style=\"display:none\" >3;主题=x</div "
           "name=\"RptAbstract\"><div name=\"TableTotal\" style=\"display:none\" ><table>"
           "<tr><th>库</th></tr><tr><th>-</th></tr>" +
           totals + "</tr></table></div name=\"TableTotal\"></body></html>";
}

class ReportCompareTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // base++ * 10 gives 10, 20 and 30 in turn, so 甲, 乙 and 丙 each carry different counts.
        int base = 1;
        for (const char* name : {"甲.htm", "乙.htm", "丙.htm"})
            ASSERT_TRUE(WriteFileBytes(File(name), TopicReport(base++ * 10)));
    }

    std::string File(const char* name) const { return dir.path() + name; }

    // Each row gives its text plus "+" when ticked or "-" when not, so one vector comparison
    // checks both the order and the ticks.
    std::vector<std::string> Captions(const TfrmCompareNew& window) const {
        std::vector<std::string> captions;
        for (int row = 0; row < window.CompareChkLst->count(); ++row) {
            const QListWidgetItem* item = window.CompareChkLst->item(row);
            captions.push_back(FromQString(item->text()) +
                               (item->checkState() == Qt::Checked ? "+" : "-"));
        }
        return captions;
    }

    PromptScript prompts;
};

TEST_F(ReportCompareTest, SeveralReportFilesComeFromOneOpenDialog) {
    TfrmCompareNew window(dir.path(), dir.path() + "xlsx/");
    prompts.QueueFileNames({File("甲.htm"), File("乙.htm")});
    window.OpenBtn->click();
    EXPECT_EQ(Captions(window), (std::vector<std::string>{"甲.htm+", "乙.htm+"}));

    // A file listed already is not listed twice; the new one joins ticked.
    prompts.QueueFileNames({File("乙.htm"), File("丙.htm")});
    // The menu entry N4 opens the same dialog as OpenBtn, which is why three identical prompts are
    // expected below.
    window.MenuItem("N4")->trigger();
    // A cancelled dialog adds nothing.
    prompts.QueueFileNames({});
    window.OpenBtn->click();
    EXPECT_EQ(Captions(window), (std::vector<std::string>{"甲.htm+", "乙.htm+", "丙.htm+"}));
    EXPECT_EQ(window.ReportFiles(),
              (std::vector<std::string>{File("甲.htm"), File("乙.htm"), File("丙.htm")}));

    // All three calls expect this same open (not save) prompt with its title and filter list, the
    // cancelled one included.
    const FilePrompt open{false, "选择报告比较文件", "", "",
                          "创新报告文件[*.doc]|*.doc|创新报告文件[*.Html]|*.Html|"
                          "创新报告文件[*.Htm]|*.Htm|所有文件[*.*]|*.*"};
    EXPECT_EQ(prompts.FileDialogs(), (std::vector<FilePrompt>(3, open)));
}

TEST_F(ReportCompareTest, ThePageIsShownAfterItsPause) {
    // The clock is scaled by 50 for the whole test, so the pause passes quickly in real time while
    // GetTickCount still measures it.
    test::ScopedClockScale fast(50);
    TfrmCompareNew window(dir.path(), dir.path() + "xlsx/");
    window.AddReportFile(File("甲.htm"));
    window.AddReportFile(File("乙.htm"));
    window.show();

    // The start is taken before the click, so the elapsed time below covers the whole pause.
    const uint64_t started = GetTickCount();
    window.CompareBtn->click();
    // The page is written, but not shown yet: the window is busy.
    ASSERT_TRUE(window.LastRun().ok) << window.LastRun().message;
    EXPECT_TRUE(FileExists(window.ComparePageFile()));
    EXPECT_TRUE(window.PagePending());
    EXPECT_EQ(window.WbMain->LocationURL(), "");
    EXPECT_EQ(FromQString(window.RzStatusPane->text()), "开始比较报告...");
    EXPECT_FALSE(window.isEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    uint64_t shown = 0;
    // The tick is recorded on the first pump after the page stops being pending, which is the
    // moment the pause ends.
    ASSERT_TRUE(PumpQtUntil([&] {
        if (window.PagePending())
            return false;
        shown = GetTickCount();
        return true;
    }));
    // Taking the second tick from the first tick: shown is never below started, so the difference
    // cannot wrap.
    EXPECT_GE(shown - started, static_cast<uint64_t>(TfrmCompareNew::PagePauseMs));
    // The browser's location can change after PagePending clears, so it gets a poll of its own.
    EXPECT_TRUE(PumpQtUntil([&] {
        return window.WbMain->LocationURL().find("TempCompareRpt.htm") != std::string::npos;
    }));
    EXPECT_EQ(FromQString(window.RzStatusPane->text()), "比较报告结束！");
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(prompts.Messages().empty());
}

// A window closed during the pause leaves no busy cursor behind.
TEST_F(ReportCompareTest, AWindowGoneDuringThePauseLeavesNoBusyCursor) {
    {
        // The window lives only inside this block, so its destructor runs while the page is still
        // pending.
        TfrmCompareNew window(dir.path(), dir.path() + "xlsx/");
        window.AddReportFile(File("甲.htm"));
        window.AddReportFile(File("丙.htm"));
        // N11Click starts the comparison as CompareBtn does, leaving the pause and the wait cursor
        // in place.
        window.N11Click();
        ASSERT_TRUE(window.PagePending());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
    }
    // Once the window is destroyed, no override cursor may remain on the application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace korim
