#include "app/window/MainForm.h"
#include "app/novelty/NoveltyForm.h"
#include "app/novelty/NoveltyWizardPage.h"
#include "app/novelty/SimilarPaperPage.h"
#include "app/reports/ReportInputPanel.h"
#include "app/reports/ReportLaunch.h"
#include "app/reports/ReportSaving.h"
#include "app/startup/Startup.h"
#include "app/widgets/CompletionBar.h"
#include "app/widgets/StatusPane.h"
#include "client/Account.h"
#include "client/Chrome.h"
#include "client/SavedReports.h"
#include "common/settings/IniValues.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtPrompts.h"
#include "platform/gui/QtText.h"
#include "tests/app/AppFixture.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace korim {
namespace {

using test::PumpQtUntil;

class MainFormTest : public test::WindowFixture {
protected:
    // A report is running: the progress bar shows its percent, and the grid
    // lists its sections unless it is one that grows in its page.
    void ReportRunning(int percent, bool listsSections = true) {
        MainWindow& core = *CurrentMainWindow();
        core.RzProgressStatus.SetPercent(percent);
        core.RzProgressStatus.SetVisible(true);
        TProcessGrid& grid = core.AdvStringGrid1;
        if (listsSections && grid.PreviewRowCount() == 0) {
            grid.EnsureRows(3);
            for (int row = 1; row < 3; ++row) {
                grid.SetCell(0, row, "1." + IntToStr(row) + " 章节");
                grid.SetCell(2, row, GridWaitingText);
            }
            grid.SetPreviewRowCount(2);
        }
    }
};

TEST_F(MainFormTest, ClosesCleanlyAndSignsOffOnce) {
    ASSERT_TRUE(test::PumpQtUntil([&] { return form->isVisible(); }));
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(AccountRequestTypes(), std::vector<std::string>{"od"});
    EXPECT_EQ(service.requestsTo(test::AccountPath)[0].field("uid"), "1001");
    // The post's thread is over and gone.
    EXPECT_EQ(TPostLog::Alive(), 0);
    EXPECT_EQ(CurrentMainWindow()->TabStateList.Count(), 0);
    // The first close after installation offers feedback once (declined here).
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Title, "感谢您使用本产品");
    EXPECT_EQ(prompts.Messages()[0].Buttons, PromptButtons::YesNo);
    EXPECT_EQ(ReadIniValue(dir.path() + "system.ini", "IsShow", "feedbackBool"), "1");
}

TEST_F(MainFormTest, ClosingWhileAReportRunsAsksFirst) {
    ASSERT_TRUE(WriteFileBytes(form->TempPath + "TempRpt20240506.htm", "x"));
    ReportRunning(35);
    prompts.QueueAnswer(PromptAnswer::Cancel);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Title, "报告正在生成");
    EXPECT_EQ(prompts.Messages()[0].Text, "报告正在生成,\r\n是否强制退出!");
    EXPECT_EQ(prompts.Messages()[0].Buttons, PromptButtons::OkCancel);
    // A cancelled close signs nobody off and deletes nothing.
    EXPECT_TRUE(AccountRequestTypes().empty());
    EXPECT_TRUE(FileExists(form->TempPath + "TempRpt20240506.htm"));

    prompts.QueueAnswer(PromptAnswer::Ok);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(AccountRequestTypes(), std::vector<std::string>{"od"});
    EXPECT_FALSE(FileExists(form->TempPath + "TempRpt20240506.htm"));
}

// The service's answer would take half a minute: the close's sign-off gives
// up at its own short time-out, once, without the answer.
TEST_F(MainFormTest, ClosingNeverWaitsLongForADeadService) {
    QuickPostTimeoutMs = 200;
    MaxErrCount = 10;
    service.setFault(test::AccountPath, ServiceFault::Delay(30000));
    const StatusCapture status;
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(status.Has(StatusKind::Trace, "usage log type=od dropped"));
    EXPECT_EQ(service.requestsTo(test::AccountPath).size(), 1u);
}

TEST_F(MainFormTest, PageButtonsSwitchPagesAndTheBanner) {
    struct Case {
        QToolButton* button;
        int page;
        int banner;
    };
    const std::vector<Case> cases = {
        {test::Control<QToolButton>(*form, "ChuangxinTBtn"), PageReports, 128},
        {test::Control<QToolButton>(*form, "lunwenTBtn"), PageSimilarPapers, 110},
        {test::Control<QToolButton>(*form, "ChaxinTBtn"), PageNoveltyReport, 110},
        {test::Control<QToolButton>(*form, "GuanZhuTbtn"), PageWatch, 110},
        {test::Control<QToolButton>(*form, "HomeTBtn"), PageHome, 110},
    };
    for (const Case& c : cases) {
        c.button->click();
        EXPECT_EQ(form->CurrentPage(), c.page);
        EXPECT_TRUE(c.button->isChecked());
        EXPECT_EQ(test::Control<QFrame>(*form, "BannerRzPanel")->height(), c.banner);
        EXPECT_EQ(test::Control<QToolButton>(*form, "BmpBTN_Cross")->isVisible(),
                  c.page == PageReports);
    }
    // The novelty start page has no button of its own.
    form->SwitchMainPage(PageNoveltyStart);
    EXPECT_TRUE(test::Control<QToolButton>(*form, "ChaxinTBtn")->isChecked());

    test::Control<QToolButton>(*form, "NewsTBtn")->click();
    EXPECT_EQ(form->CurrentPage(), PageNews);
    // The news page comes from the news host, the stand-in here.
    EXPECT_EQ(test::Control<WebBrowser>(*form, "kjdtWebBrowser")->page()->requestedUrl().port(),
              service.port());
    test::Control<QToolButton>(*form, "SouSuoTBtn")->click();
    EXPECT_EQ(form->CurrentPage(), PageAcademic);
    EXPECT_TRUE(test::Control<WebBrowser>(*form, "wb_academic")
                    ->page()
                    ->requestedUrl()
                    .toString()
                    .endsWith(QStringLiteral(":804/index2.aspx")));
    EXPECT_FALSE(form->LowerPaneShown());
}

TEST_F(MainFormTest, TheReportPageShowsTheKindsTipPage) {
    QTabBar* kinds = test::Control<QTabBar>(*form, "CXClassTab");
    WebBrowser* browser = form->WbMain();
    // The page starts on the topic kind.
    EXPECT_EQ(kinds->currentIndex(), 2);
    kinds->setCurrentIndex(0);
    test::Control<QToolButton>(*form, "ChuangxinTBtn")->click();
    ASSERT_TRUE(PumpQtUntil([&] {
        return browser->url().path().endsWith(QStringLiteral("/tip/jigou.html")) &&
               !browser->Loading() && browser->title() == ToQString("机构分析报告");
    }));
    kinds->setCurrentIndex(3);
    ASSERT_TRUE(PumpQtUntil([&] {
        return browser->url().path().endsWith(QStringLiteral("/tip/jijin.html")) &&
               !browser->Loading() && browser->title() == ToQString("基金分析报告");
    }));
    // A tab that holds a report keeps it.
    CurrentMainWindow()->TabStateList.SetValue(form->CurrentTabTag(), TabStateHtmlFinished);
    kinds->setCurrentIndex(4);
    // The switch asks for a tip page at once, if at all.
    EXPECT_TRUE(browser->page()->requestedUrl().path().endsWith(QStringLiteral("/tip/jijin.html")));
}

TEST_F(MainFormTest, AReportGrowingInItsPageIsNotCoveredByAnEmptyGrid) {
    ReportRunning(35, false);
    test::Control<QToolButton>(*form, "ChuangxinTBtn")->click();
    EXPECT_FALSE(form->LowerPaneShown());
    EXPECT_FALSE(test::Control<QTabWidget>(*form, "PgCtrMain")->visibleRegion().isEmpty());
}

TEST_F(MainFormTest, TheReportPageOpensTheProcessPaneWhileAReportRuns) {
    EXPECT_FALSE(form->LowerPaneShown());
    ReportRunning(35);
    test::Control<QToolButton>(*form, "ChuangxinTBtn")->click();
    EXPECT_TRUE(form->LowerPaneShown());
    EXPECT_TRUE(form->PreviewPaneShown);

    test::Control<QToolButton>(*form, "BmpBTN_Cross")->click();
    EXPECT_FALSE(form->LowerPaneShown());
    test::Control<QToolButton>(*form, "BmpBTN_Cross")->click();
    EXPECT_TRUE(form->LowerPaneShown());
    test::Control<QToolButton>(*form, "hideBtn")->click();
    EXPECT_FALSE(form->LowerPaneShown());
    EXPECT_EQ(form->GlyphPicture(), 0);
}

TEST_F(MainFormTest, TheProcessGridsTitleColumnTakesTheRoomTheOthersLeave) {
    form->setGeometry(40, 40, 1000, 600);
    QTableView* grid = test::Control<QTableView>(*form, "ScrollB_Process");
    const auto titlesWide = [&] {
        const int width = grid->viewport()->width();
        return grid->isVisible() && grid->columnWidth(0) >= width - 2 * 100 - 30 &&
               grid->columnWidth(2) >= 100;
    };
    const auto widths = [&] {
        return "title " + std::to_string(grid->columnWidth(0)) + ", action " +
               std::to_string(grid->columnWidth(2)) + ", of " +
               std::to_string(grid->viewport()->width());
    };
    // A run fills the grid while its pane is still hidden; the pane shows
    // after.
    form->FitProcessGridTitleColumn();
    ReportRunning(35);
    test::Control<QToolButton>(*form, "ChuangxinTBtn")->click();
    EXPECT_TRUE(PumpQtUntil(titlesWide)) << "shown after the fill: " << widths();
    // Fitted again and reloaded at every change of the run.
    for (int fit = 0; fit < 3; ++fit) {
        form->FitProcessGridTitleColumn();
        form->ProcessGridChanged();
    }
    EXPECT_TRUE(PumpQtUntil(titlesWide)) << "after the run's changes: " << widths();
}

TEST_F(MainFormTest, TheReportPageShowsItsInputsAtTheFirstVisit) {
    form->setGeometry(40, 40, 1000, 600);
    // At start-up the novelty result browsers load their blank pages, which
    // moves the status bar's progress and hides it again with its percent
    // left over: no report runs.
    emit test::Control<NoveltyWizardPage>(*form, "TabSheet6")->chaxinqWebBrowser->loadProgress(40);
    emit test::Control<NoveltyWizardPage>(*form, "TabSheet6")->chaxinqWebBrowser->loadProgress(100);
    ASSERT_TRUE(test::Control<QProgressBar>(*form, "RzProgressStatus")->isHidden());
    test::Control<QToolButton>(*form, "ChuangxinTBtn")->click();
    ReportInputPanel* panel = form->Launcher->Panel();
    EXPECT_TRUE(PumpQtUntil([&] { return !panel->visibleRegion().isEmpty(); }));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(test::Control<QTabWidget>(*form, "PgCtrMain")->visibleRegion().isEmpty());
    EXPECT_FALSE(form->LowerPaneShown());
    EXPECT_FALSE(test::Control<QTableView>(*form, "ScrollB_Process")->isVisible());
}

// The novelty page takes the lower pane as it finds it, open on a report's
// grid or closed, and counts it as shown; the hint bar's button closes it.
TEST_F(MainFormTest, TheNoveltyPageLeavesTheLowerPaneAsItIs) {
    form->setGeometry(40, 40, 1000, 600);
    auto* grid = test::Control<QTableView>(*form, "ScrollB_Process");
    auto* novelty = test::Control<NoveltyWizardPage>(*form, "TabSheet6");

    // Closed before: closed after.
    ASSERT_FALSE(form->LowerPaneShown());
    test::Control<QToolButton>(*form, "ChaxinTBtn")->click();
    EXPECT_EQ(form->CurrentPage(), PageNoveltyReport);
    EXPECT_FALSE(form->LowerPaneShown());
    EXPECT_TRUE(form->PreviewPaneShown);
    EXPECT_TRUE(PumpQtUntil([&] { return !novelty->visibleRegion().isEmpty(); }));

    // Open on an earlier report's grid: it stays open on that grid.
    ReportRunning(35);
    test::Control<QToolButton>(*form, "ChuangxinTBtn")->click();
    ASSERT_TRUE(grid->isVisible());
    ReportRunning(0);
    CurrentMainWindow()->RzProgressStatus.SetVisible(false);
    test::Control<QToolButton>(*form, "ChaxinTBtn")->click();
    EXPECT_EQ(form->CurrentPage(), PageNoveltyReport);
    EXPECT_TRUE(form->LowerPaneShown());
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(form->PreviewPaneShown);

    test::Control<QToolButton>(*form, "hideBtn")->click();
    EXPECT_FALSE(form->LowerPaneShown());
    EXPECT_TRUE(PumpQtUntil([&] { return !novelty->visibleRegion().isEmpty(); }));
    // Back on the report page, the inputs show again.
    test::Control<QToolButton>(*form, "ChuangxinTBtn")->click();
    EXPECT_TRUE(PumpQtUntil([&] { return !form->Launcher->Panel()->visibleRegion().isEmpty(); }));
}

TEST_F(MainFormTest, TheMenuOffersWhatTheClientCanDo) {
    test::OpenRecorder opened;
    test::Control<QToolButton>(*form, "menuBtn")->click();
    ASSERT_TRUE(
        PumpQtUntil([&] { return test::Control<QMenu>(*form, "OpPopupMenu")->isVisible(); }));
    test::Control<QMenu>(*form, "OpPopupMenu")->hide();
    struct Item {
        const char* name;
        const char* caption;
        bool enabled;
    };
    const Item items[] = {
        {"N1", "设置(&O)", true},
        {"N18", "创新报告日志", true},
        {"N13", "报告比较", true},
        {"Excel1", "导出Excel", true},
        {"KjcxForm1", "辅助查新表单", true},
        {"N5", "我的账户", true},
        {"N7", "在线求助", true},
        {"F1", "问题反馈(&F)", true},
        {"U1", "用户论坛(&U)", true},
        {"KORIMW1", "KORIM官方网站(&W)", true},
        {"C1", "检测新版本(&C)  ...", true},
        {"A1", "关于(&A) ...", true},
    };
    for (const Item& item : items) {
        QAction* action = form->MenuItem(item.name);
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->text(), ToQString(item.caption)) << item.name;
        EXPECT_EQ(action->isEnabled(), item.enabled) << item.name;
    }
    form->MenuItem("N7")->trigger();
    form->MenuItem("U1")->trigger();
    form->MenuItem("KORIMW1")->trigger();
    const std::string site = "http://" + service.hostAndPort();
    const std::vector<OpenRequest> requests = opened.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, site + "/help/");
    EXPECT_EQ(requests[1].target, site + "/bbs/");
    EXPECT_EQ(requests[2].target, site + "/index.htm");
    for (const OpenRequest& request : requests)
        EXPECT_EQ(request.kind, OpenRequest::Kind::WebAddress);
}

TEST_F(MainFormTest, TheMenuOpensTheNoveltyFormWhoseButtonFollowsTheBusyState) {
    NoveltyFormPage* noveltyForm = test::Control<NoveltyFormPage>(*form, "TabSheet5");
    form->MenuItem("KjcxForm1")->trigger();
    EXPECT_EQ(form->CurrentPage(), PageNoveltyStart);
    EXPECT_EQ(test::Control<QStackedWidget>(*form, "RzPageControl")->currentWidget(), noveltyForm);
    EXPECT_EQ(noveltyForm->ReportFile(), form->TempPath + "TempRptKjcx.htm");
    MainWindow& core = *CurrentMainWindow();
    core.BeginReportBusy(BusyTopic);
    EXPECT_FALSE(noveltyForm->CX_MakeBtn->isEnabled());
    core.EndReportBusy(BusyTopic);
    EXPECT_TRUE(noveltyForm->CX_MakeBtn->isEnabled());
}

// The novelty result browsers share the status bar's progress with the
// reports: while a report runs, their loads leave its bar as the report set
// it.
TEST_F(MainFormTest, NoveltyResultPagesLeaveARunningReportsBarAlone) {
    WebBrowser* results = test::Control<NoveltyWizardPage>(*form, "TabSheet6")->chaxinqWebBrowser;
    QProgressBar* bar = test::Control<QProgressBar>(*form, "RzProgressStatus");
    MainWindow& core = *CurrentMainWindow();
    core.BeginReportBusy(BusyPerson);
    core.RzProgressStatus.SetPercent(56);
    for (const int progress : {0, 80, 100}) {
        SCOPED_TRACE(progress);
        emit results->loadProgress(progress);
        EXPECT_EQ(bar->value(), 56);
        EXPECT_FALSE(bar->isHidden());
    }
    core.EndReportBusy(BusyPerson);
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(MainFormTest, TheUpdateCheckStartsTheUpdaterBesideTheClient) {
    form->MenuItem("C1")->trigger();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Text, "没有找到升级程序！");

    const std::string updater = dir.path() + "korimliveup";
    const std::string marker = dir.path() + "updater-ran";
    ASSERT_TRUE(WriteFileBytes(updater, "#!/bin/sh\necho \"$@\" > '" + marker + "'\n"));
    ASSERT_EQ(::chmod(updater.c_str(), 0755), 0);
    form->MenuItem("C1")->trigger();
    ASSERT_TRUE(PumpQtUntil([&] { return FileExists(marker); }, std::chrono::seconds(10)));
    ASSERT_TRUE(PumpQtUntil([&] { return ReadFileBytes(marker).value_or("") == "0 0\n"; }));
    EXPECT_EQ(prompts.Messages().size(), 1u);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainFormTest, WindowButtonsMaximiseRestoreAndTheEdgesKeepAWidth) {
    QToolButton* restoreBtn = test::Control<QToolButton>(*form, "maxBtn");
    const QRect screen = form->screen()->geometry();
    test::Control<QToolButton>(*form, "nomalBtn")->click();
    EXPECT_TRUE(test::Control<QToolButton>(*form, "nomalBtn")->isHidden());
    EXPECT_FALSE(restoreBtn->isHidden());
    EXPECT_EQ(form->geometry().width(), screen.width());
    restoreBtn->click();
    EXPECT_FALSE(test::Control<QToolButton>(*form, "nomalBtn")->isHidden());
    EXPECT_TRUE(restoreBtn->isHidden());
    EXPECT_EQ(form->geometry(), QRect(180, 100, 1024, 614));
    form->ToggleMaximised();
    EXPECT_FALSE(restoreBtn->isHidden());
    form->ToggleMaximised();
    EXPECT_EQ(form->geometry(), QRect(180, 100, 1024, 614));

    // Dragging the right edge to 600 leaves the smallest width; the height
    // never follows a drag.
    const int smallest = DragMinWidth(form->StartWidth);
    form->DragEdgeTo(DragEdge::Right, QRect(180, 100, 600, 700));
    EXPECT_EQ(form->geometry(), QRect(180, 100, smallest, 614));
    form->DragEdgeTo(DragEdge::Left, QRect(500, 100, 1024 + 180 - 500, 614));
    EXPECT_EQ(form->geometry(), QRect(180 + 1024 - smallest, 100, smallest, 614));
}

TEST_F(MainFormTest, TheWindowMovesOnlyWhileTheLeftButtonIsHeldFromAPressOnTheBanner) {
    form->show();
    form->move(200, 150);
    const QPoint start = form->pos();
    // Screen positions taken once: the window moves under the pointer.
    const QPoint origin =
        test::Control<QLabel>(*form, "CaptionRzPanel")->mapToGlobal(QPoint(10, 10));
    const auto mouse = [](QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButton button,
                          Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button,
                          held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    QWidget* caption = test::Control<QLabel>(*form, "CaptionRzPanel");

    // The pointer passing over the banner and the window moves nothing.
    for (QWidget* target : {caption, static_cast<QWidget*>(form)})
        mouse(target, QEvent::MouseMove, origin + QPoint(50, 30), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(form->pos(), start);

    // Pressed on the banner and dragged with the left button held: it follows.
    mouse(caption, QEvent::MouseButtonPress, origin, Qt::LeftButton, Qt::LeftButton);
    mouse(caption, QEvent::MouseMove, origin + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(form->pos(), start + QPoint(30, 20));

    // A release the window never saw: the next move, without the button held,
    // over the banner or elsewhere on the window, ends the drag.
    mouse(caption, QEvent::MouseMove, origin + QPoint(90, 60), Qt::NoButton, Qt::NoButton);
    mouse(form, QEvent::MouseMove, origin + QPoint(120, 80), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(form->pos(), start + QPoint(30, 20));

    // The right button does not drag.
    const QPoint now = form->pos();
    mouse(caption, QEvent::MouseButtonPress, origin, Qt::RightButton, Qt::RightButton);
    mouse(caption, QEvent::MouseMove, origin + QPoint(40, 40), Qt::NoButton, Qt::RightButton);
    mouse(caption, QEvent::MouseButtonRelease, origin + QPoint(40, 40), Qt::RightButton,
          Qt::NoButton);
    EXPECT_EQ(form->pos(), now);
}

TEST_F(MainFormTest, TheCompletionHintsLinksOpenTheLastReportThroughTheDesktop) {
    test::OpenRecorder opened;
    MainWindow& core = *CurrentMainWindow();
    const std::string report = dir.path() + "Report/主题报告.doc";
    core.LastRptFile.Set(report);
    // An incomplete report's line at the window's first size, on the reports
    // page: longer than the room of its bar.
    test::Control<QToolButton>(*form, "ChuangxinTBtn")->click();
    const std::string text = "报告[" + report +
                             "]生成完毕，但有37个部分未取得数据，有15幅图表未能生成"
                             "（另有4个部分没有结果）！";
    core.ShowCompletionHint(text);
    EXPECT_FALSE(test::Control<CompletionBar>(*form, "CompletionHint")->isHidden());
    QLabel* const line = test::Control<QLabel>(
        *test::Control<CompletionBar>(*form, "CompletionHint"), "CompletionHintText");
    // Shown whole, wrapped within the window, and as its tooltip.
    EXPECT_EQ(FromQString(line->text()), text);
    EXPECT_EQ(FromQString(line->toolTip()), text);
    ASSERT_TRUE(test::PumpQtUntil([&] {
        const int needed = line->heightForWidth(line->width());
        return line->isVisible() && line->visibleRegion().boundingRect().height() >= needed &&
               line->visibleRegion().boundingRect().width() == line->width();
    })) << "the line is cut: "
        << line->visibleRegion().boundingRect().height() << " of "
        << line->heightForWidth(line->width());
    EXPECT_GT(line->height(), 2 * QFontMetrics(line->font()).height() - 1)
        << "the line does not fit in one row of the window's first size";
    EXPECT_LE(line->mapTo(form, QPoint(line->width(), 0)).x(), form->width());
    form->RzURLLabel3Click();
    form->RzURLLabel4Click();
    EXPECT_TRUE(opened.Requests().empty()); // no file yet
    ASSERT_TRUE(WriteFileBytes(report, "x"));
    form->RzURLLabel3Click();
    form->RzURLLabel4Click();
    const std::vector<OpenRequest> requests = opened.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, OpenRequest::Kind::Document);
    EXPECT_EQ(requests[1].kind, OpenRequest::Kind::ShowInFolder);
    EXPECT_EQ(requests[1].target, ToSystemPath(report));
    EXPECT_TRUE(prompts.Messages().empty());
    form->RzURLLabel5Click();
    EXPECT_TRUE(test::Control<CompletionBar>(*form, "CompletionHint")->isHidden());
}

TEST_F(MainFormTest, SaveDialogsStartInTheReportFolderOrTheOneChosenLast) {
    // The settings' report folder, made at the start.
    const std::string reports = form->Saver->SaveFolder;
    EXPECT_TRUE(EndsText("Report/", reports)) << reports;
    EXPECT_TRUE(DirectoryExists(reports));
    ASSERT_TRUE(WriteFileBytes(test::Control<SimilarPaperPage>(*form, "TabSheet3")->ReportFile,
                               "<html></html>"));
    const std::string elsewhere = dir.path() + "其他/";
    ASSERT_TRUE(ForceDirectories(elsewhere));
    prompts.QueueFileName(elsewhere + "相似论文");
    test::Control<SimilarPaperPage>(*form, "TabSheet3")->LW_SaveBtnClick();
    EXPECT_TRUE(FileExists(elsewhere + "相似论文.htm"));
    // The saved report is listed on the home page like the other kinds.
    const std::vector<HistoryEntry> listed = ReadReportHistory(dir.path() + "system.ini", true);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front().path, elsewhere + "相似论文.htm");
    prompts.QueueFileName(std::nullopt);
    test::Control<SimilarPaperPage>(*form, "TabSheet3")->LW_SaveBtnClick();
    const std::vector<FilePrompt> dialogs = prompts.FileDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].Folder, reports);
    EXPECT_EQ(dialogs[1].Folder, elsewhere);
    // The other save dialogs start there too.
    EXPECT_EQ(form->Saver->SaveFolder, elsewhere);
    EXPECT_EQ(*test::Control<NoveltyFormPage>(*form, "TabSheet5")->SaveFolder, elsewhere);
    EXPECT_EQ(*test::Control<NoveltyWizardPage>(*form, "TabSheet6")->SaveFolder, elsewhere);
}

TEST_F(MainFormTest, OpenSaysSoWhenNoProgramOpensTheReport) {
    test::OpenRecorder nothingOpens(false);
    MainWindow& core = *CurrentMainWindow();
    const struct {
        const char* file;
        const char* told;
    } cases[] = {
        {"主题报告.doc", "系统没有安装Word程序，请手动选择打开."},
        {"主题报告.htm", "系统没有安装浏览器程序，请手动选择打开."},
        {"比较.xlsx", "系统没有安装Excel程序，请手动选择打开."},
    };
    for (const auto& c : cases) {
        const std::string report = dir.path() + c.file;
        ASSERT_TRUE(WriteFileBytes(report, "x"));
        core.LastRptFile.Set(report);
        core.ShowCompletionHint("报告[" + report + "]生成完毕!");
        const size_t before = prompts.Messages().size();
        emit test::Control<QLabel>(*test::Control<CompletionBar>(*form, "CompletionHint"),
                                   "RzURLLabel3")
            ->linkActivated(QStringLiteral("#"));
        ASSERT_EQ(prompts.Messages().size(), before + 1) << c.file;
        EXPECT_EQ(prompts.Messages().back().Text, c.told);
        EXPECT_EQ(nothingOpens.Requests().back().target, ToSystemPath(report));
    }
}

// The window goes at once; the program closes once the runs have ended.
TEST_F(MainFormTest, AForcedCloseStopsTheRunsAndClosesWhenTheyEnded) {
    test::ScopedClockScale fast(100);
    MainWindow& core = *CurrentMainWindow();
    std::atomic<bool> stopAsked{false};
    std::thread run;
    ASSERT_TRUE(core.BeginTabRun("1", [&] {
        stopAsked = true;
        // The run notices at its next step and lets go of its tab.
        run = std::thread([&core] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            core.EndTabRun("1");
        });
    }));
    ReportRunning(35);
    prompts.QueueAnswer(PromptAnswer::Ok);
    EXPECT_FALSE(form->close()); // not yet: the run still ends
    EXPECT_TRUE(stopAsked);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(AccountRequestTypes().empty());
    // A second close meanwhile asks nothing more: the report question and the
    // one feedback offer were all.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(prompts.Messages().size(), 2u);
    EXPECT_EQ(programEnds.Quits(), 0) << "the program ended before its runs";

    // Hidden, the window's close ends no loop by itself: the program is told to end.
    ASSERT_TRUE(PumpQtUntil([&] { return programEnds.Quits() > 0; }));
    run.join();
    EXPECT_EQ(core.RunningReports(), 0);
    EXPECT_EQ(AccountRequestTypes(), std::vector<std::string>{"od"});
    EXPECT_EQ(programEnds.Quits(), 1);
}

// The close waits half a minute of clock time for the runs, and no longer; the
// test moves the clock by hand, so the bound holds to the step.
TEST_F(MainFormTest, AForcedCloseDoesNotWaitForeverForARunThatNeverEnds) {
    test::ScopedManualClock manual;
    StatusCapture capture;
    MainWindow& core = *CurrentMainWindow();
    ASSERT_TRUE(core.BeginTabRun("1", [] {}));
    ReportRunning(35);
    prompts.QueueAnswer(PromptAnswer::Ok);
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(form->isVisible()) << "the window stayed while the runs end";
    AdvanceClock(29900);
    PumpQtUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(AccountRequestTypes().empty()) << "the close gave up before its limit";
    AdvanceClock(100);
    ASSERT_TRUE(
        PumpQtUntil([&] { return !AccountRequestTypes().empty(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(capture.Has(StatusKind::Failure, "报告线程"));
    EXPECT_EQ(AccountRequestTypes(), std::vector<std::string>{"od"});
    EXPECT_TRUE(PumpQtUntil([&] { return programEnds.Quits() == 1; }));
    core.EndTabRun("1");
}

TEST_F(MainFormTest, InformationLinesOfAnyThreadReachTheMemo) {
    std::thread worker([] { ReportStatus(StatusKind::Info, "检索式：主题=石墨烯"); });
    worker.join();
    ReportStatus(StatusKind::Trace, "only for the trace");
    ASSERT_TRUE(PumpQtUntil([&] {
        return test::Control<QPlainTextEdit>(*form, "InfoMemo")->toPlainText() ==
               ToQString("检索式：主题=石墨烯");
    }));
    // A long batch adds lines for ever: the memos keep no undo record of them.
    for (const char* name : {"InfoMemo", "ExpressMemo"})
        EXPECT_EQ(test::Control<QPlainTextEdit>(*form, name)->document()->availableUndoSteps(), 0)
            << name;
    // No report is busy: the status bar keeps the version.
    EXPECT_TRUE(
        test::Control<QLabel>(*form, "RzStatusPane")->text().startsWith(ToQString("当前版本：V")));

    CurrentMainWindow()->ReportBusyFlags[BusyTopic] = true;
    ReportStatus(StatusKind::Info, "第二行");
    ASSERT_TRUE(PumpQtUntil([&] {
        return test::Control<QLabel>(*form, "RzStatusPane")->text() == ToQString("第二行");
    }));
    EXPECT_EQ(form->GlyphPicture(), 1);
    CurrentMainWindow()->ReportBusyFlags[BusyTopic] = false;
}

// The status pane keeps its width; a line longer than it ends in "…" and
// its tooltip holds the whole line, so the reason a service was given up on
// can be read to its end.
TEST_F(MainFormTest, AStatusLineTooLongForItsPaneIsToldWholeInItsTooltip) {
    auto* pane = test::Control<StatusPane>(*form, "RzStatusPane");
    const std::string gaveUp = "无法连接服务器 127.0.0.1:8731：连续60秒没有应答 ( Request time "
                               "limit reached. )，余下的请求不再发出";
    form->ShowServiceTrouble(gaveUp);
    EXPECT_EQ(pane->width(), 500);
    EXPECT_EQ(FromQString(pane->text()), gaveUp);
    EXPECT_TRUE(pane->ShownText().endsWith(QChar(0x2026))) << FromQString(pane->ShownText());
    EXPECT_EQ(FromQString(pane->toolTip()), gaveUp);

    // A line that fits is shown as it is, with no tooltip.
    form->ShowServiceTrouble("");
    form->SetStatusMode(1, "正在生成报告");
    EXPECT_EQ(FromQString(pane->ShownText()), "正在生成报告");
    EXPECT_EQ(FromQString(pane->toolTip()), "");
    form->SetStatusMode(0);
}

// A report that went wrong says so in the window: failure lines of any thread
// reach the memo, marked as failures; trace lines stay in the trace.
TEST_F(MainFormTest, FailureLinesReachTheMemoMarked) {
    std::thread worker([] { ReportFailure("中文期刊论文数据检索失败"); });
    worker.join();
    ReportStatus(StatusKind::Trace, "only for the trace");
    ReportStatus(StatusKind::Info, "检索式：主题=石墨烯");
    const auto lines = [&] {
        return test::Control<QPlainTextEdit>(*form, "InfoMemo")
            ->toPlainText()
            .split(QStringLiteral("\n"));
    };
    ASSERT_TRUE(PumpQtUntil([&] { return lines().size() == 2; }))
        << FromQString(test::Control<QPlainTextEdit>(*form, "InfoMemo")->toPlainText());
    EXPECT_TRUE(lines().contains(ToQString("【失败】中文期刊论文数据检索失败")));
    EXPECT_TRUE(lines().contains(ToQString("检索式：主题=石墨烯")));
}

TEST_F(MainFormTest, LiveReportTextIsWrittenAsMarkupNeverAsScript) {
    WebBrowser* browser = form->WbMain();
    ASSERT_TRUE(PumpQtUntil([&] { return browser->LoadsEnded() > 0 && !browser->Loading(); }));
    form->WriteLiveDocument("<p id=\"w\">主题报告');document.title='hijacked';//</p>"
                            "<script>document.title='ran';</script>");
    QString text;
    bool answered = false;
    browser->page()->runJavaScript(
        QStringLiteral("(document.getElementById('w') || {}).textContent + '|' + document.title"),
        [&](const QVariant& value) {
            text = value.toString();
            answered = true;
        });
    ASSERT_TRUE(PumpQtUntil([&] { return answered; }));
    EXPECT_TRUE(text.startsWith(ToQString("主题报告');document.title='hijacked';//|")));
    EXPECT_FALSE(text.endsWith(QStringLiteral("hijacked")));
    EXPECT_FALSE(text.endsWith(QStringLiteral("ran")));
}

TEST_F(MainFormTest, ScreenshotOfTheMainWindow) {
    form->setGeometry(40, 40, 1000, 600);
    test::Control<QToolButton>(*form, "HomeTBtn")->click();
    PumpQtUntil([] { return false; }, std::chrono::milliseconds(300));
    const QPixmap home = form->grab();
    ASSERT_FALSE(home.isNull());
    EXPECT_EQ(home.size(), QSize(1000, 600));
    EXPECT_TRUE(home.save(QString::fromStdString(test::ArtefactFolder() + "korim-home.png")));

    test::Control<QToolButton>(*form, "ChuangxinTBtn")->click();
    test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(2);
    WebBrowser* browser = form->WbMain();
    ASSERT_TRUE(PumpQtUntil(
        [&] { return browser->title() == ToQString("主题分析报告") && !browser->Loading(); }));
    PumpQtUntil([] { return false; }, std::chrono::milliseconds(500));
    const QPixmap reports = form->grab();
    EXPECT_TRUE(reports.save(QString::fromStdString(test::ArtefactFolder() + "korim-reports.png")));
    // The banner is drawn: its blue dominates the top rows.
    const QImage top = home.toImage();
    const QColor banner = top.pixelColor(500, 60);
    EXPECT_GT(banner.blue(), banner.red() + 40);
}

} // namespace
} // namespace korim
