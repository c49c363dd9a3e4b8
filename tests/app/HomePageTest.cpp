// The home side of the real main window against the stand-in: the first
// display after sign-in, the home button, the mini portal and "加关注".
#include "app/home/HomePanels.h"
#include "app/home/MiniPortal.h"
#include "app/home/ReportHistory.h"
#include "app/home/ReportViewer.h"
#include "app/reports/ReportInputPanel.h"
#include "app/reports/ReportLaunch.h"
#include "app/startup/Startup.h"
#include "app/window/MainForm.h"
#include "client/Account.h"
#include "client/Chrome.h"
#include "client/MainFrame.h"
#include "client/StartupState.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtPrompts.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <thread>

namespace korim {
namespace {

using test::PumpQtUntil;

// Path of the watch-list endpoint; the tests compare the "type" fields of the requests recorded
// for it.
constexpr const char* WatchPath = "/es/AttentionFactory.ashx";

// Starts the whole program with StartKorim against the fixture's service and keeps its main form
// for each test. Subclasses override BeforeStart to put files in place before the window first
// lists them.
class HomePageTest : public test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A global flag that the add-to-watch test reads. It is cleared here so a value left by an
        // earlier test cannot carry over.
        AddWatchAfterReport = false;
        // Runs before StartKorim, so anything a subclass records is there when the first display
        // reads it.
        BeforeStart();
        StartupOptions options;
        options.instanceFolder = InstanceFolder();
        outcome_ = StartKorim(options);
        // With no run loop there is no form, and the lines below would use a null pointer.
        ASSERT_TRUE(outcome_.runLoop);
        form = outcome_.mainForm.get();
        // The usage events of the first layout may still be on their way.
        ASSERT_TRUE(PumpQtUntil([] { return WaitForUsageLog(0); }));
        // Cleared so that each test sees only the requests its own actions cause.
        service.clearRequests();
    }

    void TearDown() override {
        // The program's objects go first, while the service and folders the base fixture tears
        // down still exist.
        outcome_ = StartupOutcome();
        AppFixture::TearDown();
    }

    // What the program folder holds before korim starts.
    virtual void BeforeStart() {}

    // Used as a pump condition; it is true once the form's first display has finished.
    bool FirstDisplayDone() const { return test::FirstDisplayDone(*form); }

    // The "type" field of each request to the path, in the order the service recorded them.
    std::vector<std::string> RequestTypes(const char* path) const {
        std::vector<std::string> types;
        for (const ServiceRequest& request : service.requestsTo(path))
            types.push_back(request.field("type"));
        return types;
    }

    // Timers run on a scale of 100 here. The pop-up test drops it to 10 where a pop-up must stay
    // visible long enough to be seen.
    test::ScopedClockScale clock_{100};
    // Collects the messages the program would show the user, so tests can read them instead of
    // answering dialogs.
    PromptScript prompts;
    // Borrowed from outcome_, which owns the form; it is valid from SetUp until TearDown empties
    // outcome_.
    TMainForm* form = nullptr;

private:
    StartupOutcome outcome_;
};

TEST_F(HomePageTest, TheFirstDisplayFillsTheHomeGridsOnce) {
    HomePanels* homePanels = test::Control<HomePanels>(*form, "HomePanels");
    ASSERT_TRUE(PumpQtUntil([&] { return FirstDisplayDone(); }));
    // The show timer must fire exactly once; a second tick would repeat the loads counted below.
    EXPECT_EQ(test::Control<TTimer>(*form, "tmrFromShow")->Ticks(), 1);
    // One account request and one watch request (for uid 1001) from the first display, and the
    // window marked finished once.
    EXPECT_EQ(AccountRequestTypes(), std::vector<std::string>{"udinfo"});
    EXPECT_EQ(RequestTypes(WatchPath), std::vector<std::string>{"attkbi"});
    EXPECT_EQ(service.requestsTo(WatchPath)[0].field("uid"), "1001");
    EXPECT_EQ(CurrentMainWindow()->RptFinished.load(), 1);
    ASSERT_EQ(homePanels->StrGridDB->rowCount(), 4);
    EXPECT_EQ(homePanels->StrGridDB->item(0, 1)->text(), ToQString("中文期刊库"));
    ASSERT_EQ(homePanels->MyGuanZReport->rowCount(), 3);
    EXPECT_EQ(homePanels->MyGuanZReport->item(0, 2)->text(), ToQString("张明"));
    EXPECT_TRUE(prompts.Messages().empty());

    // The greeting names the contact mail; without one it is empty.
    for (const char* mail : {"demo@example.org", " "}) {
        // For the blank mail, Trim gives an empty text, so the label is expected to be empty
        // rather than the greeting followed by a space.
        SysUserInfoRec.Update([&](TSysUserInfoRec& user) { user.linkmail = mail; });
        // Running the timer handler directly repeats the first-display step, so the label is
        // rebuilt from the updated user record.
        form->tmrFromShowTimer();
        const std::string expected = Trim(mail).empty() ? "" : std::string("你好:") + mail;
        EXPECT_EQ(FromQString(test::Control<QLabel>(*form, "RzPMail")->text()), expected) << mail;
    }

    // The home page with its grids, for people to look at.
    form->setGeometry(40, 40, 1000, 640);
    test::Control<QToolButton>(*form, "HomeTBtn")->click();
    test::PumpQtFor(std::chrono::milliseconds(500));
    // Renders the form into a pixmap and saves it in the artefact folder; only a successful save
    // is required.
    const QPixmap shot = form->grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QString::fromStdString(test::ArtefactFolder() + "korim-home-grids.png")));
}

TEST_F(HomePageTest, TheHomeGridsNameTheirColumnsAndShowTheirTextsWhole) {
    ASSERT_TRUE(PumpQtUntil([&] { return FirstDisplayDone(); }));
    HomePanels* home = test::Control<HomePanels>(*form, "HomePanels");
    const std::vector<QTableWidget*> grids = {test::Control<ReportHistoryGrid>(*form, "Repor_list"),
                                              home->StrGridDB, home->MyGuanZReport};
    // Named from the start, before the history is first listed.
    for (QTableWidget* grid : grids) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QTableWidgetItem* header = grid->horizontalHeaderItem(column);
            ASSERT_NE(header, nullptr) << grid->objectName().toStdString() << column;
            // A header fails when its text is blank or parses as an integer.
            bool number = false;
            header->text().trimmed().toInt(&number);
            EXPECT_FALSE(header->text().trimmed().isEmpty() || number)
                << grid->objectName().toStdString() << column;
        }
    }

    // A report in the history, and the home page at the window's start size.
    const std::string report = dir.path() + "主题报告.doc";
    ASSERT_TRUE(WriteFileBytes(report, "x"));
    AddToReportHistory(dir.path() + "system.ini", report);
    form->setGeometry(40, 40, 1000, 600);
    test::Control<QToolButton>(*form, "HomeTBtn")->click();
    // Every column but the grid's one text column (file, keyword), which
    // takes the width left: numbers, types and dates; the database grid's
    // resource names too.
    const std::vector<int> textColumns = {1, -1, 2};
    // Lists every cell whose text is wider than its cell. A grid that is hidden or has no rows is
    // listed too, so it cannot pass simply by having nothing to cut.
    const auto cutTexts = [&] {
        std::vector<std::string> cut;
        for (size_t g = 0; g < grids.size(); ++g) {
            QTableWidget* grid = grids[g];
            if (grid->rowCount() == 0 || !grid->isVisible())
                cut.push_back(grid->objectName().toStdString() + " shows no rows");
            const QFontMetrics metrics(grid->font());
            for (int row = 0; row < grid->rowCount(); ++row) {
                for (int column = 0; column < grid->columnCount(); ++column) {
                    const QTableWidgetItem* item = grid->item(row, column);
                    if (column == textColumns[g] || !item || item->text().isEmpty())
                        continue;
                    // The text and the margins the view draws beside it.
                    if (metrics.horizontalAdvance(item->text()) + 6 >
                        grid->visualItemRect(item).width())
                        cut.push_back(grid->objectName().toStdString() + " " +
                                      item->text().toStdString());
                }
            }
        }
        return cut;
    };
    // The layout settles over several events, so the result of this pump is not asserted; the
    // expectation below then reports whatever is still cut as a readable list.
    PumpQtUntil([&] { return cutTexts().empty(); });
    EXPECT_EQ(cutTexts(), std::vector<std::string>{});
}

TEST_F(HomePageTest, TheHomeGridsShowRowsAtEverySizeTheWindowAllows) {
    ASSERT_TRUE(PumpQtUntil([&] { return FirstDisplayDone(); }));
    const std::string report = dir.path() + "主题报告.doc";
    ASSERT_TRUE(WriteFileBytes(report, "x"));
    AddToReportHistory(dir.path() + "system.ini", report);
    test::Control<QToolButton>(*form, "HomeTBtn")->click();
    HomePanels* home = test::Control<HomePanels>(*form, "HomePanels");
    // The start size, the smallest size the form allows, and a larger one.
    const QSize sizes[] = {QSize(1000, 600), form->minimumSize(), QSize(1280, 800)};
    for (const QSize& size : sizes) {
        form->setGeometry(QRect(QPoint(20, 20), size));
        const std::vector<QTableWidget*> grids = {
            test::Control<ReportHistoryGrid>(*form, "Repor_list"), home->StrGridDB,
            home->MyGuanZReport};
        // Not asserted: the checks below name the grid and the size that fail.
        PumpQtUntil([&] {
            for (QTableWidget* grid : grids) {
                // The rectangle is in viewport coordinates. A negative top means row 0 is scrolled
                // away; a bottom past the viewport height means it is cut off.
                const QRect first = grid->visualRect(grid->model()->index(0, 0));
                if (!grid->isVisible() || grid->rowCount() == 0 || first.top() < 0 ||
                    first.bottom() > grid->viewport()->height())
                    return false;
            }
            return true;
        });
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        for (QTableWidget* grid :
             std::vector<QTableWidget*>{test::Control<ReportHistoryGrid>(*form, "Repor_list"),
                                        home->StrGridDB, home->MyGuanZReport}) {
            const std::string name = grid->objectName().toStdString() + " at " + at;
            ASSERT_GT(grid->rowCount(), 0) << name;
            EXPECT_TRUE(grid->isVisible()) << name;
            // The first row whole inside the grid's view.
            const QRect first = grid->visualRect(grid->model()->index(0, 0));
            EXPECT_GE(first.top(), 0) << name;
            EXPECT_LE(first.bottom(), grid->viewport()->height()) << name;
        }
        // "资源名称" and the names under it whole.
        QHeaderView* header = home->StrGridDB->horizontalHeader();
        // Column 1's header must fit its label with the same 6-pixel margin used for the cells.
        EXPECT_LE(QFontMetrics(header->font()).horizontalAdvance(ToQString("资源名称")) + 6,
                  header->sectionSize(1))
            << at;
        const QFontMetrics metrics(home->StrGridDB->font());
        for (int row = 0; row < home->StrGridDB->rowCount(); ++row)
            EXPECT_LE(metrics.horizontalAdvance(home->StrGridDB->item(row, 1)->text()) + 6,
                      home->StrGridDB->columnWidth(1))
                << at;
    }
    // Back to the start size, with time to settle, before the picture is taken.
    form->setGeometry(40, 40, 1000, 600);
    test::PumpQtFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(form->grab().save(
        QString::fromStdString(test::ArtefactFolder() + "korim-home-1000x600.png")));
}

TEST_F(HomePageTest, TheReportListShowsTheNewestReportsFirstAndOpensInFull) {
    ReportHistoryGrid* reportList = test::Control<ReportHistoryGrid>(*form, "Repor_list");
    ASSERT_TRUE(PumpQtUntil([&] { return FirstDisplayDone(); }));
    // Twelve reports made, the oldest first: the ring of ten keeps 3 to 12.
    for (int n = 1; n <= 12; ++n) {
        const std::string report = dir.path() + "报告" + std::to_string(n) + ".doc";
        ASSERT_TRUE(WriteFileBytes(report, "x"));
        // Each call appends to the history in system.ini, so report 12 is the newest entry.
        AddToReportHistory(dir.path() + "system.ini", report);
    }
    // Column 1 holds the full path; only the file name is kept for comparison.
    const auto listed = [&] {
        std::vector<std::string> files;
        for (int row = 0; row < reportList->rowCount(); ++row)
            files.push_back(ExtractFileName(FromQString(reportList->item(row, 1)->text())));
        return files;
    };
    test::Control<QToolButton>(*form, "HomeTBtn")->click();
    // The home page shows the four newest, newest first.
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"报告12.doc", "报告11.doc", "报告10.doc", "报告9.doc"}));
    ASSERT_NE(reportList->rzBmpTN_report, nullptr);
    EXPECT_TRUE(reportList->rzBmpTN_report->isVisible());
    // This button lists every entry the history keeps.
    reportList->rzBmpTN_report->click();
    const std::vector<std::string> all = listed();
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all.front(), "报告12.doc");
    EXPECT_EQ(all.back(), "报告3.doc");
    // Column 0 numbers the rows from 1, so the tenth row reads "10".
    EXPECT_EQ(FromQString(reportList->item(9, 0)->text()), "10");
    // The full list stays for the rest of the run.
    test::Control<QToolButton>(*form, "HomeTBtn")->click();
    EXPECT_EQ(reportList->rowCount(), 10);
}

// Two reports recorded by an earlier run: one written, one stopped before
// its file was written.
class HomePageHistoryTest : public HomePageTest {
protected:
    // Only `written` gets a file; `never` is recorded in the history without one.
    void BeforeStart() override {
        ASSERT_TRUE(WriteFileBytes(written, "x"));
        AddToReportHistory(dir.path() + "system.ini", written);
        // Recorded after `written`, so it is the newer entry and is listed first.
        AddToReportHistory(dir.path() + "system.ini", never);
    }
    const std::string written = dir.path() + "报告1.doc";
    const std::string never = dir.path() + "报告2.doc";
};

// The list is filled when the window first shows; a recorded report that was
// never written says so, and a double-click on it says why nothing opens.
TEST_F(HomePageHistoryTest, TheReportListIsThereAtStartAndTellsAboutMissingFiles) {
    ReportHistoryGrid* reportList = test::Control<ReportHistoryGrid>(*form, "Repor_list");
    ASSERT_TRUE(PumpQtUntil([&] { return FirstDisplayDone(); }));
    // No page was chosen, so the window must still be on the home page, with the list filled by
    // the first display.
    ASSERT_EQ(form->CurrentPage(), PageHome);
    ASSERT_EQ(reportList->rowCount(), 2);
    EXPECT_EQ(FromQString(reportList->item(0, 1)->text()), never);
    // Row 0 is the missing report and carries the missing-file text; the written one in row 1 does
    // not.
    EXPECT_EQ(FromQString(reportList->item(0, 2)->text()), MissingReportText);
    EXPECT_NE(FromQString(reportList->item(1, 2)->text()), MissingReportText);

    // A double-click on the missing report's row shows the message below and removes the entry,
    // leaving only `written`.
    reportList->Repor_listDblClickCell(0, 1);
    ASSERT_FALSE(prompts.Messages().empty());
    EXPECT_EQ(prompts.Messages().back().Text,
              "报告文件不存在：" + never + "\r\n已从“我的报告”中删除。");
    ASSERT_EQ(reportList->rowCount(), 1);
    EXPECT_EQ(FromQString(reportList->item(0, 1)->text()), written);
}

TEST_F(HomePageTest, TheHomeButtonReloadsTheWatchGridAndDropsBlankRows) {
    ReportHistoryGrid* reportList = test::Control<ReportHistoryGrid>(*form, "Repor_list");
    ASSERT_TRUE(PumpQtUntil([&] { return FirstDisplayDone(); }));
    service.clearRequests();
    // Leaves the home page, so the home click below switches back to it.
    test::Control<QToolButton>(*form, "ChuangxinTBtn")->click();
    QTableWidget* watch = test::Control<HomePanels>(*form, "HomePanels")->MyGuanZReport;
    // Empties the watch grid and puts a blank row at the top of the report list, so both the
    // reload and the removal of blank rows can be seen.
    watch->setRowCount(0);
    reportList->insertRow(0);
    // The count with the blank row included; it must go down.
    const int history = reportList->rowCount();

    test::Control<QToolButton>(*form, "HomeTBtn")->click();
    EXPECT_EQ(form->CurrentPage(), PageHome);
    // The watch grid fills when the service's answer comes.
    ASSERT_TRUE(PumpQtUntil(
        [&] { return !test::Control<HomePanels>(*form, "HomePanels")->ListsLoading(); }));
    // Exactly one watch request, because the requests were cleared just before.
    EXPECT_EQ(RequestTypes(WatchPath), std::vector<std::string>{"attkbi"});
    EXPECT_EQ(watch->rowCount(), 3);
    EXPECT_LT(reportList->rowCount(), history);
    for (int row = 0; row < reportList->rowCount(); ++row) {
        const QTableWidgetItem* first = reportList->item(row, 0);
        EXPECT_TRUE(first && !first->text().trimmed().isEmpty()) << row;
    }
    // The update figures stay as they were: only "more" reloads them.
    EXPECT_TRUE(AccountRequestTypes().empty());
}

TEST_F(HomePageTest, AttentionPagesOpenAsTabsOfTheWatchPagesOneViewer) {
    ASSERT_TRUE(PumpQtUntil([&] { return FirstDisplayDone(); }));
    HomePanels* home = test::Control<HomePanels>(*form, "HomePanels");
    ASSERT_EQ(home->MyGuanZReport->rowCount(), 3);
    // The first two entries, then the first again: one viewer, one tab a title.
    TFMyReport* viewer = form->ReportViewer();
    // Rows 0 and 1, then row 0 again; only two tabs may result.
    for (int row : {0, 1, 0}) {
        home->MyGuanZReportDblClickCell(row);
        EXPECT_EQ(form->CurrentPage(), PageWatch);
        // Waits for the viewer's show timer to stop, so each double-click starts from a settled
        // viewer.
        ASSERT_TRUE(PumpQtUntil([&] { return !viewer->tmrShow->Enabled(); }));
    }
    int viewers = 0;
    // Counts every report viewer among the form's widgets; one means the same viewer was reused.
    for (QWidget* child : form->findChildren<QWidget*>())
        viewers += dynamic_cast<TFMyReport*>(child) ? 1 : 0;
    EXPECT_EQ(viewers, 1);
    EXPECT_EQ(viewer->parentWidget(),
              test::Control<QStackedWidget>(*form, "RzPageControl")->widget(PageWatch));
    EXPECT_TRUE(viewer->isVisible());
    std::vector<std::string> titles;
    for (int tab = 0; tab < viewer->RzPageC_Report->count(); ++tab)
        titles.push_back(FromQString(viewer->RzPageC_Report->tabText(tab)));
    // A tab's title is column 3's text, '_', then column 2's text.
    const auto text = [&](int row) {
        return FromQString(home->MyGuanZReport->item(row, 3)->text()) + "_" +
               FromQString(home->MyGuanZReport->item(row, 2)->text());
    };
    EXPECT_EQ(titles, (std::vector<std::string>{text(0), text(1)}));
}

TEST_F(HomePageTest, TheMiniPortalOpensOnceAndClosesWithTheWindow) {
    // tmrMINI opens the portal at start and is off once it has done so.
    ASSERT_TRUE(PumpQtUntil([&] { return form->MiniPortal() && form->MiniPortal()->isVisible(); }));
    EXPECT_FALSE(test::Control<TTimer>(*form, "tmrMINI")->Enabled());
    TFMINI* portal = form->MiniPortal();
    EXPECT_TRUE(portal->windowFlags() & Qt::WindowStaysOnTopHint);
    // The page is compared fully encoded against the address built from the signed-in user's name.
    EXPECT_EQ(FromQString(portal->wb1->page()->requestedUrl().toString(QUrl::FullyEncoded)),
              MiniPortalAddress(SysUserInfoRec.Get().userName));
    // A second tick (were it enabled again) shows the same window.
    form->tmrMINITimer();
    EXPECT_EQ(form->MiniPortal(), portal);

    // Closing the main form must close the portal as well, after which MiniPortal() returns null.
    form->close();
    ASSERT_TRUE(PumpQtUntil([&] { return form->MiniPortal() == nullptr; }));
}

TEST_F(HomePageTest, TheHiddenBatchWindowOpensNoPortalAndLoadsNoGrids) {
    ASSERT_TRUE(PumpQtUntil(
        [&] { return FirstDisplayDone() && !test::Control<TTimer>(*form, "tmrMINI")->Enabled(); }));
    // Closed first, so the null checked below shows that the batch-mode tick opened nothing.
    form->MiniPortal()->close();
    ASSERT_TRUE(PumpQtUntil([&] { return form->MiniPortal() == nullptr; }));
    service.clearRequests();
    // BatchMode is global; the two timer handlers are called directly under it.
    BatchMode = true;
    form->tmrMINITimer();
    form->tmrFromShowTimer();
    EXPECT_EQ(form->MiniPortal(), nullptr);
    // Neither a watch request nor an account request is sent in batch mode.
    EXPECT_TRUE(service.requestsTo(WatchPath).empty());
    EXPECT_TRUE(AccountRequestTypes().empty());
    // The window is made idle all the same.
    EXPECT_EQ(CurrentMainWindow()->RptFinished.load(), 1);
}

TEST_F(HomePageTest, APopupFromAReportThreadClosesOnItsTimer) {
    // Slow enough that the pop-up is surely seen before it closes.
    test::ScopedClockScale slower(10);
    // The watch-list add request says its success from its own thread.
    std::thread worker([] { CurrentMainWindow()->ShowPopupMessage("成功添加关注"); });
    ASSERT_TRUE(PumpQtUntil([&] { return form->Popup()->isVisible(); }));
    worker.join();
    EXPECT_EQ(form->Popup()->Text(), "成功添加关注");
    ASSERT_TRUE(PumpQtUntil([&] { return !form->Popup()->isVisible(); }));
    // Once the pop-up has closed, its timer is off.
    EXPECT_FALSE(form->Popup()->Timer().Enabled());
}

TEST_F(HomePageTest, AddToWatchRecordsTheKindsSubjectForTheNextReports) {
    test::Control<QToolButton>(*form, "ChuangxinTBtn")->click();
    ReportInputPanel* panel = form->Launcher->Panel();
    // Each case gives a kind tab, the text typed into that tab's main field, the type expected to
    // be recorded, and whether the user gets a message.
    const struct {
        int tab;
        const char* text;
        const char* type; // "" when nothing is recorded
        bool told;        // the user is told to type something first
    } cases[] = {
        {KindTabOrganisation, " 北京大学 ", "2", false},
        {KindTabPerson, "张明", "1", false},
        {KindTabTopic, "机器学习", "5", false},
        {KindTabDiscipline, "TP391", "3", false},
        {KindTabTopic, "   ", "", true},
        {KindTabPerson, "", "", true},
    };
    for (const auto& c : cases) {
        // Reset for each case, so a refused case cannot pass on values left by the case before it.
        AddWatchAfterReport = false;
        WatchType.Set("");
        WatchKeywords.Set("");
        const size_t told = prompts.Messages().size();
        test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(c.tab);
        panel->MainField(c.tab)->setText(ToQString(c.text));
        ASSERT_TRUE(test::Control<QToolButton>(*form, "RzBmpB_Myreport")->isEnabled()) << c.tab;
        test::Control<QToolButton>(*form, "RzBmpB_Myreport")->click();
        EXPECT_EQ(WatchType.Get(), c.type) << c.tab << c.text;
        // The flag is set exactly when a type was recorded.
        EXPECT_EQ(AddWatchAfterReport.load(), *c.type != '\0') << c.tab << c.text;
        EXPECT_EQ(WatchKeywords.Get(), *c.type ? Trim(c.text) : "") << c.tab << c.text;
        // Only a refused case adds a message, and it adds just one.
        EXPECT_EQ(prompts.Messages().size(), told + (c.told ? 1 : 0)) << c.tab << c.text;
    }
    // The message of the last refused case.
    EXPECT_EQ(prompts.Messages().back().Text, "请先输入要关注的内容！");

    // The fund and combined kinds cannot be watched.
    for (const int tab : {KindTabFund, KindTabCombined}) {
        test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(tab);
        EXPECT_FALSE(test::Control<QToolButton>(*form, "RzBmpB_Myreport")->isEnabled()) << tab;
    }
    // Away from the report page the button does nothing.
    test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(KindTabTopic);
    // A topic is typed, but the home page is shown before the handler is called directly.
    panel->MainField(KindTabTopic)->setText(ToQString("储能"));
    test::Control<QToolButton>(*form, "HomeTBtn")->click();
    AddWatchAfterReport = false;
    form->RzBmpB_MyreportClick();
    EXPECT_FALSE(AddWatchAfterReport.load());
    // lbl1 must have text afterwards.
    EXPECT_FALSE(test::Control<QLabel>(*form, "lbl1")->text().isEmpty());
}

} // namespace
} // namespace korim
