// Reports made in the real window against the stand-in: typed inputs, the
// make button, the run in its tab with the process grid, the busy state, and
// a tab closed while its report runs.
#include "app/reports/ReportLaunch.h"
#include "app/dialogs/SearchList.h"
#include "app/dialogs/SettingsDialog.h"
#include "app/novelty/NoveltyForm.h"
#include "app/novelty/NoveltyWizardPage.h"
#include "app/novelty/SimilarPaperPage.h"
#include "app/reports/ElementPickers.h"
#include "app/reports/ExtensionOptions.h"
#include "app/reports/PreviewWindows.h"
#include "app/reports/ReportInputPanel.h"
#include "app/reports/SimilarOrgDialog.h"
#include "app/startup/Startup.h"
#include "app/widgets/CompletionBar.h"
#include "app/window/MainForm.h"
#include "client/GuidanceRequests.h"
#include "common/mainwindow/MainWindow.h"
#include "common/settings/IniValues.h"
#include "common/settings/InputPrompts.h"
#include "common/settings/Settings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/Browser.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtText.h"
#include "reportengine/run/CreatRpt.h"
#include "reportengine/run/HtmlReportBuilders.h"
#include "reportengine/run/ReportDispatch.h"
#include "reportmodel/ReportModelSetup.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/SectionProgress.h"
#include "tests/app/AppFixture.h"
#include "tests/support/HeldRequests.h"
#include "tests/support/gui/QtTestSupport.h"
#include "testservice/SectionThreadReplies.h"
#include "wordreports/WordReportBuilders.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace korim {
namespace {

using test::PumpQtFor;
using test::PumpQtUntil;
using E = ReportElement;

class ReportLaunchTest : public test::ReportWindowFixture {
protected:
    void SetUp() override {
        ReportWindowFixture::SetUp();
        AddWatchAfterReport = false;
        StartOnReportsPage();
    }

    void TearDown() override {
        Release();
        ReportWindowFixture::TearDown();
        RegisterReportBuilder("TMyFunRptMain3Key", nullptr);
        RegisterReportBuilder("TMyFunRptMain3Org", nullptr);
        RegisterReportBuilder("TMyFunRptMain3KeyWord", nullptr);
    }

    static QAction* MenuEntry(QToolButton* button, const char* name) {
        return button->menu()->findChild<QAction*>(QLatin1String(name));
    }

    // One database's section searches wait at the service until Release.
    void HoldSectionSearches() {
        service.handle("/es/DataFactory.ashx", [held = held_](const ServiceRequest& r) {
            if (r.field("dbType") == "16")
                held->Hold();
            return standin::SectionThreadSearchReply(r);
        });
    }
    void Release() { held_->Release(); }
    // The searches the service holds or held.
    int Held() { return held_->Held(); }

    bool AllMakeButtonsEnabled() const {
        for (int tab = 0; tab < KindTabCount; ++tab)
            if (!panel->MakeButton(tab)->isEnabled())
                return false;
        return true;
    }

    // Stops the runs started so far and forgets what the service got. The
    // auto-save watch of a stopped fund or combined run ends at its next
    // tick; until then the combined one keeps setting the format to "0".
    void StopRuns() {
        core->StopAllRuns();
        ASSERT_TRUE(PumpQtUntil([&] { return core->RunningReports() == 0; }));
        ASSERT_TRUE(PumpQtUntil([&] { return AllMakeButtonsEnabled(); }));
        ASSERT_TRUE(PumpQtUntil([&] {
            return !test::Control<TTimer>(*form, "tmr_JJ")->Enabled() &&
                   !test::Control<TTimer>(*form, "tmr_ZH")->Enabled();
        }));
        service.clearRequests();
    }

    // The organisation-database queries sent so far.
    std::vector<std::string> OrgSearches() const {
        std::vector<std::string> queries;
        for (const ServiceRequest& r : service.requestsTo("/es/DataFactory.ashx"))
            if (r.field("type") == "2" && r.field("dbType") == "10")
                queries.push_back(Utf8Decode(r.field("qstr")));
        return queries;
    }

    // Gives the similar-organisation dialog to `answer` once it is shown.
    void AnswerSimilarDialog(std::function<void(TselectSimilarForm&)> answer) {
        auto* poll = new QTimer(form);
        QObject::connect(poll, &QTimer::timeout, form, [poll, answer] {
            auto* dialog = dynamic_cast<TselectSimilarForm*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll->stop();
            poll->deleteLater();
            answer(*dialog);
        });
        poll->start(5);
    }

    // Runs the action; the page the settings dialog showed (modally) while it
    // ran, closed without saving; -1 when none was shown.
    int SettingsPageShownBy(const std::function<void()>& action) {
        int page = -1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, form, [&] {
            auto* dialog = dynamic_cast<TIPConfigForm*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            page = dialog->isModal() ? dialog->CurrentPage() : -2;
            dialog->reject();
        });
        poll.start(5);
        action();
        return page;
    }

    test::ScopedClockScale clock_{1000};
    PromptScript prompts;

private:
    const std::shared_ptr<test::HeldRequests> held_ = std::make_shared<test::HeldRequests>();
};

TEST_F(ReportLaunchTest, TopicTypedAndMadeGivesAFinishedReportInTheTab) {
    const std::string tag = form->CurrentTabTag();
    const std::string startedOn = DateDigits(Now());
    ReportType = 0;
    const auto run = StartReport(prompts, {.input = "储能", .typed = true});
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(core->RptFormat.Get(), "3");
    EXPECT_EQ(run->Format(), "3");
    EXPECT_FALSE(AllMakeButtonsEnabled());
    // All eight launch buttons: the kinds' six, similar papers and novelty.
    EXPECT_FALSE(test::Control<SimilarPaperPage>(*form, "TabSheet3")->LW_MakeBtn->isEnabled());
    EXPECT_FALSE(test::Control<NoveltyFormPage>(*form, "TabSheet5")->CX_MakeBtn->isEnabled());

    int highest = 0;
    const QMetaObject::Connection watch = QObject::connect(
        test::Control<QProgressBar>(*form, "RzProgressStatus"), &QProgressBar::valueChanged, form,
        [&](int value) { highest = std::max(highest, value); });
    const bool ended = PumpQtUntil([&] { return run->Finished(); }, std::chrono::seconds(120)) &&
                       PumpQtUntil([&] { return AllMakeButtonsEnabled(); });
    QObject::disconnect(watch);
    ASSERT_TRUE(ended);

    EXPECT_EQ(run->Outcome(), ReportRunOutcome::Finished);
    EXPECT_EQ(core->TabState(tag), TabStateHtmlFinished);
    // The template's blocks step the bar, then the run's end puts it at 99 %.
    EXPECT_EQ(highest, 99);
    EXPECT_TRUE(test::Control<QProgressBar>(*form, "RzProgressStatus")->isHidden());
    EXPECT_FALSE(core->IsReportBusy());
    EXPECT_TRUE(test::Control<SimilarPaperPage>(*form, "TabSheet3")->LW_MakeBtn->isEnabled());
    EXPECT_TRUE(test::Control<NoveltyFormPage>(*form, "TabSheet5")->CX_MakeBtn->isEnabled());
    EXPECT_EQ(SearchMode.load(), 3);
    EXPECT_EQ(CurTopicQuery.Get(), "(\"储能\")");
    // The grid lists every section of the topic report, all of them ready.
    const TProcessGrid& grid = core->AdvStringGrid1;
    ASSERT_GT(grid.RowCount(), 10);
    for (int row = 1; row < grid.RowCount(); ++row)
        EXPECT_EQ(grid.Cell(2, row), GridPreviewLink) << row;
    const QAbstractItemModel* shown = test::Control<QTableView>(*form, "ScrollB_Process")->model();
    EXPECT_EQ(shown->rowCount(), grid.RowCount() - 1);
    EXPECT_EQ(shown->index(0, 2).data().toString(), ToQString("【预览】"));
    EXPECT_EQ(shown->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 117, 117));

    // The tab's own file, named after the tab and the run, is what it shows.
    const std::string file = form->TabFileList.Values(tag);
    const std::string name = ExtractFileName(file);
    // The clock runs fast: the name's date lies between the start and now.
    const std::string date = name.substr(std::string("TempRpt").size(), startedOn.size());
    EXPECT_TRUE(date >= startedOn && date <= DateDigits(Now())) << name;
    EXPECT_EQ(name, "TempRpt" + date + "_" + tag + "_1.htm");
    EXPECT_NE(ReadFileBytes(file).value_or("").find("储能"), std::string::npos);
    WebBrowser* browser = form->WbMain();
    ASSERT_TRUE(PumpQtUntil([&] {
        return !browser->Loading() &&
               browser->LocationURL().find(ExtractFileName(file)) != std::string::npos;
    }));

    // A preview link of a ready section shows its page in the HTML preview
    // window, modally; nothing goes to the desktop's programs.
    test::OpenRecorder opened;
    std::string previewed;
    bool modal = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, form, [&] {
        auto* preview = dynamic_cast<TfrmPreviewHtml*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        previewed = preview->DocumentPath;
        modal = preview->isModal();
        preview->reject();
    });
    poll.start(5);
    for (int row = 1; row < grid.RowCount() && previewed.empty(); ++row)
        form->Tabs->AdvStringGrid1ClickCell(row, 2);
    poll.stop();
    ASSERT_FALSE(previewed.empty());
    EXPECT_TRUE(modal);
    EXPECT_TRUE(FileExists(previewed)) << previewed;
    EXPECT_EQ(ExtractFilePath(previewed), SectionFolder());
    EXPECT_TRUE(opened.Requests().empty());

    // The finished report beside its process grid.
    form->setGeometry(40, 40, 1000, 680);
    form->SetLowerPaneShown(true);
    test::Control<QSplitter>(*form, "RzSplitter")->setSizes({380, 200});
    PumpQtUntil([] { return false; }, std::chrono::milliseconds(800));
    const QPixmap shot = form->grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(
        shot.save(QString::fromStdString(test::ArtefactFolder() + "korim-report-finished.png")));
}

// A Word section document that no program of the desktop opens: the box
// says where it lies, in the cache folder the user would not look in.
TEST_F(ReportLaunchTest, AWordPreviewNothingOpensSaysWhereTheDocumentLies) {
    // The report with its first section's document, written where the
    // sections write theirs.
    RegisterReportBuilder("TMyFunRptMain3KeyWord", [](const ReportBuildCall& call) {
        ReportRun& run = *call.Run;
        EXPECT_TRUE(WriteFileBytes(run.WinTmpPath + "储能_文献总体产出统计.doc", "<w:document/>"));
        ShowSectionReady(run, run.PreviewFileList.Names(0), "储能_文献总体产出统计.doc");
        EXPECT_TRUE(WriteFileBytes(RequestOf(call).WordFile, "<w:wordDocument/>"));
    });
    ReportType = 2;
    test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(KindTabTopic);
    panel->Field(KindTabTopic, E::Topic)->setText(ToQString("储能"));
    prompts.QueueFileName(dir.path() + "储能报告.doc");
    MenuEntry(panel->MakeButton(KindTabTopic), "NbtnAnalyse")->trigger();
    const auto run = form->Tabs->TabRun(form->CurrentTabTag());
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->Format(), FormatWord);
    ASSERT_TRUE(PumpQtUntil([&] { return run->Finished(); }, std::chrono::seconds(120)));
    const TProcessGrid& grid = core->AdvStringGrid1;
    ASSERT_GT(grid.RowCount(), 1);
    ASSERT_EQ(grid.Cell(2, 1), GridPreviewLink);
    const std::string section = run->Run()->WinTmpPath + "储能_文献总体产出统计.doc";

    test::OpenRecorder nothingOpens(false);
    const size_t before = prompts.Messages().size();
    form->Tabs->AdvStringGrid1ClickCell(1, 2);
    ASSERT_EQ(nothingOpens.Requests().size(), 1u);
    EXPECT_EQ(nothingOpens.Requests()[0].target, ToSystemPath(section));
    ASSERT_EQ(prompts.Messages().size(), before + 1);
    EXPECT_EQ(prompts.Messages().back().Text,
              "系统没有安装Word程序，请手动选择打开.\r\n文档已保存至" + section);
}

// The bar of a person report as the window shows it, run after run: the
// sections' ends move it, then each of the template's ten steps adds one, and
// only then does the run's end put it at 99 %.
TEST_F(ReportLaunchTest, APersonReportEndsWithTenSingleStepsBefore99) {
    ReportType = 0;
    AutoRwOrgExt = 0; // the person's organisations are not asked for
    constexpr int TemplateSteps = 10;
    QProgressBar* bar = test::Control<QProgressBar>(*form, "RzProgressStatus");
    test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(KindTabPerson);
    panel->Field(KindTabPerson, E::Person)->setText(ToQString("李明"));
    for (int attempt = 1; attempt <= 5; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt));
        // Each in a tab of its own: a finished report's tab would first offer
        // its report for saving.
        form->ANewtabExecute();
        std::vector<int> shown;
        const QMetaObject::Connection watch = QObject::connect(
            bar, &QProgressBar::valueChanged, form, [&](int value) { shown.push_back(value); });
        MenuEntry(panel->MakeButton(KindTabPerson), "NbtnAnalyse")->trigger();
        const auto run = form->Tabs->TabRun(form->CurrentTabTag());
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->Format(), "3");
        const bool ended =
            PumpQtUntil([&] { return run->Finished(); }, std::chrono::seconds(120)) &&
            PumpQtUntil([&] { return AllMakeButtonsEnabled(); });
        QObject::disconnect(watch);
        ASSERT_TRUE(ended);
        ASSERT_EQ(run->Outcome(), ReportRunOutcome::Finished);

        std::string steps;
        for (const int value : shown)
            steps += " " + std::to_string(value);
        const auto end = std::find(shown.begin(), shown.end(), RunEndPercent);
        ASSERT_NE(end, shown.end()) << steps;
        const auto at = static_cast<size_t>(end - shown.begin());
        ASSERT_GT(at, static_cast<size_t>(TemplateSteps)) << steps;
        for (size_t i = at - TemplateSteps; i < at; ++i)
            EXPECT_EQ(shown[i] - shown[i - 1], 1) << "step " << i << " of" << steps;
        // Nothing steps on after 99 %: the bar then goes, at 0.
        EXPECT_EQ(*std::max_element(shown.begin(), shown.end()), RunEndPercent) << steps;
    }
}

// A novelty quick search made while a topic report runs changes the window's
// search mode; the report keeps building its queries in its own.
TEST_F(ReportLaunchTest, ANoveltySearchDuringATopicReportLeavesItsQueriesAlone) {
    const auto sectionQueries = [&] {
        std::multiset<std::string> queries;
        for (const ServiceRequest& r : service.requestsTo("/es/DataFactory.ashx"))
            queries.insert(r.field("dbType") + ":" + Utf8Decode(r.field("qstr")));
        return queries;
    };
    const auto finish = [&](const std::shared_ptr<TCreatRpt>& run) {
        return run && PumpQtUntil([&] { return run->Finished(); }, std::chrono::seconds(120)) &&
               PumpQtUntil([&] { return AllMakeButtonsEnabled(); });
    };
    ReportType = 0;
    const auto first = StartReport(prompts, {.input = "储能 电池"});
    ASSERT_TRUE(finish(first));
    const std::multiset<std::string> alone = sectionQueries();
    ASSERT_FALSE(alone.empty());
    service.clearRequests();

    // The same report again in a tab of its own, held until the search is made.
    HoldSectionSearches();
    form->Tabs->NewTab();
    const auto run = StartReport(prompts, {.input = "储能 电池"});
    ASSERT_NE(run, nullptr);
    ASSERT_NE(run, first);
    auto* novelty = test::Control<NoveltyWizardPage>(*form, "TabSheet6");
    novelty->chaxinqRzEdt->setText(ToQString("储能 电池"));
    novelty->DochaxinqBtn->click();
    EXPECT_EQ(SearchMode.load(), 6);
    Release();
    ASSERT_TRUE(finish(run));
    std::multiset<std::string> during = sectionQueries();
    EXPECT_EQ(during, alone);
}

TEST_F(ReportLaunchTest, ClosingTheTabStopsItsRunningReport) {
    QTabWidget* reportTabs = test::Control<QTabWidget>(*form, "PgCtrMain");
    HoldSectionSearches();
    const QString caption = reportTabs->tabText(reportTabs->currentIndex());
    const std::string tag = form->CurrentTabTag();
    ReportType = 0;
    const auto run = StartReport(prompts, {.input = "储能"});
    ASSERT_NE(run, nullptr);
    // Midway: the grid lists the sections, the searches are waiting.
    ASSERT_TRUE(PumpQtUntil([&] { return core->AdvStringGrid1.RowCount() > 10; }));
    ASSERT_FALSE(run->Finished());

    // Cancel keeps the run; OK stops it.
    prompts.QueueAnswer(PromptAnswer::Cancel);
    form->Tabs->PgCtrMainClose(reportTabs->currentIndex());
    EXPECT_FALSE(run->Run()->StopRequested());
    prompts.QueueAnswer(PromptAnswer::Ok);
    form->Tabs->PgCtrMainClose(reportTabs->currentIndex());
    ASSERT_EQ(prompts.Messages().size(), 2u);
    EXPECT_EQ(prompts.Messages()[1].Text,
              "【" + FromQString(caption) + "】正在生成中，关闭窗口将停止生成，现在关闭？");
    EXPECT_TRUE(run->Run()->StopRequested());

    ASSERT_TRUE(PumpQtUntil([&] { return run->Finished(); }));
    ASSERT_TRUE(PumpQtUntil([&] { return AllMakeButtonsEnabled(); }));
    EXPECT_EQ(run->Outcome(), ReportRunOutcome::Stopped);
    // The last report tab stays, empty.
    EXPECT_EQ(reportTabs->count(), 2);
    EXPECT_EQ(core->TabState(tag), TabStateEmpty);
    EXPECT_FALSE(core->IsReportBusy());
    EXPECT_EQ(core->RunningReports(), 0);
    EXPECT_TRUE(test::Control<QProgressBar>(*form, "RzProgressStatus")->isHidden());
    Release();

    // With more report tabs, the closed tab goes; the one chosen then shows
    // its own report, or says its file is gone.
    auto* newTab = reportTabs->findChild<QToolButton*>(QStringLiteral("ANewtab"));
    ASSERT_NE(newTab, nullptr);
    newTab->click();
    newTab->click();
    ASSERT_EQ(reportTabs->count(), 4);
    const std::string second = form->CurrentTabTag();
    core->SetTabState(second, TabStateHtmlFinished);
    form->TabFileList.SetValue(second, dir.path() + "gone.htm");
    reportTabs->setCurrentIndex(1);
    reportTabs->setCurrentIndex(3);
    EXPECT_EQ(prompts.Messages().back().Text,
              "文件\"\r\n" + dir.path() + "gone.htm\r\n\"找不到!\r\n请确认文件是否存在!");
    form->Tabs->PgCtrMainClose(3);
    EXPECT_EQ(reportTabs->count(), 3);
    EXPECT_EQ(core->TabState(second), TabStateWordFinished);
    form->Tabs->PgCtrMainClose(0);
    EXPECT_EQ(prompts.Messages().back().Text, "请选择要关闭的窗口！");
    EXPECT_EQ(reportTabs->count(), 3);
}

// A forced close while a report runs, its section searches held at the
// service: the window goes at once; the stopped run's requests in flight end
// with the stop, so all its threads end while the clock stands still, and the
// program closes at the window's next look at its runs, never at the limit
// it keeps as a net.
TEST_F(ReportLaunchTest, AForcedCloseTakesTheWindowAwayAtOnceAndTheRunEndsWithin) {
    HoldSectionSearches();
    ReportType = 0;
    const auto thread = StartReport(prompts, {.input = "储能"});
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(PumpQtUntil([&] { return Held() > 0; }));
    ASSERT_FALSE(thread->Finished());
    const std::shared_ptr<ReportRun> run = thread->Run();
    StatusCapture status;
    const test::ScopedManualClock manual;

    prompts.QueueAnswer(PromptAnswer::Ok);
    EXPECT_FALSE(form->close());
    ASSERT_FALSE(prompts.Messages().empty());
    EXPECT_EQ(prompts.Messages()[0].Text, "报告正在生成,\r\n是否强制退出!");
    EXPECT_TRUE(form->isHidden()) << "the window stayed while the runs end";
    EXPECT_TRUE(run->StopRequested());
    EXPECT_TRUE(PumpQtUntil([&] { return thread->Finished() && run->State().Threads().empty(); },
                            std::chrono::seconds(60)))
        << "a request of the run outlived the stop";
    EXPECT_EQ(manual.Advanced(), 0u);
    EXPECT_EQ(thread->Outcome(), ReportRunOutcome::Stopped);

    AdvanceClock(100);
    const auto signedOff = [&] {
        const std::vector<std::string> types = AccountRequestTypes();
        return std::find(types.begin(), types.end(), "od") != types.end();
    };
    EXPECT_TRUE(PumpQtUntil(signedOff));
    EXPECT_FALSE(status.Has(StatusKind::Failure, "报告线程未在限定时间内结束"));
    Release();
}

TEST_F(ReportLaunchTest, ATabClosedRightAfterItsLaunchStaysClosed) {
    auto* newTab = test::Control<QTabWidget>(*form, "PgCtrMain")
                       ->findChild<QToolButton*>(QStringLiteral("ANewtab"));
    ASSERT_NE(newTab, nullptr);
    newTab->click();
    const std::string tag = form->CurrentTabTag();
    ReportType = 0;
    const auto run = StartReport(prompts, {.input = "储能"});
    ASSERT_NE(run, nullptr);
    // Closed before the window has run anything the new run asked of it.
    prompts.QueueAnswer(PromptAnswer::Ok);
    form->Tabs->PgCtrMainClose(test::Control<QTabWidget>(*form, "PgCtrMain")->currentIndex());
    EXPECT_EQ(core->TabState(tag), TabStateWordFinished);
    ASSERT_TRUE(PumpQtUntil([&] { return run->Finished(); }));
    ASSERT_TRUE(PumpQtUntil([&] { return AllMakeButtonsEnabled(); }));
    EXPECT_EQ(run->Outcome(), ReportRunOutcome::Stopped);
    EXPECT_EQ(core->TabState(tag), TabStateWordFinished);
    EXPECT_FALSE(core->IsReportBusy());
}

TEST_F(ReportLaunchTest, ExtensionOptionsOpenTheSettingsOnTheKindsPage) {
    const struct {
        int tab;
        int page;
    } cases[] = {
        {KindTabOrganisation, PageOrgExtension}, {KindTabPerson, PagePersonExtension},
        {KindTabTopic, PageTopicExtension},      {KindTabFund, PageParameters},
        {KindTabDiscipline, PageParameters},     {KindTabCombined, PageOrgExtension},
    };
    for (const auto& c : cases) {
        test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(c.tab);
        const int shown =
            SettingsPageShownBy([&] { MenuEntry(panel->MakeButton(c.tab), "N17")->trigger(); });
        EXPECT_EQ(shown, c.page) << c.tab;
    }
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(core->RunningReports(), 0);
}

// A run started with extensions on says so beside the glyph, whose double
// click then opens their settings; once the run ended the glyph is idle and
// neither promises nor does anything.
TEST_F(ReportLaunchTest, TheStatusGlyphOffersTheExtensionSettingsOnlyWhileItShowsThem) {
    AutoOrgExt = 2;
    AutoKeyExt = 1;
    AutoEnDictExt = 0;
    AutoEnOrgExt = 0;
    auto* glyph = test::Control<QLabel>(*form, "RzGlyphStatus");
    const auto doubleClick = [&] {
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(glyph, &click);
    };
    std::shared_ptr<TCreatRpt> run;
    const int shown = SettingsPageShownBy([&] {
        ReportType = 0;
        run = StartReport(prompts, {.input = "储能"});
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(form->GlyphPicture(), 4);
        EXPECT_EQ(FromQString(glyph->toolTip()), "双击设置扩展选项");
        EXPECT_EQ(FromQString(test::Control<QLabel>(*form, "RzStatusPane")->text()),
                  "开启：模糊检索扩展");
        doubleClick();
    });
    EXPECT_EQ(shown, PageOrgExtension);
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(PumpQtUntil([&] { return run->Finished(); }, std::chrono::seconds(120)));
    ASSERT_TRUE(PumpQtUntil([&] { return AllMakeButtonsEnabled(); }));
    PumpQtFor(std::chrono::milliseconds(200));

    EXPECT_EQ(form->GlyphPicture(), 0);
    EXPECT_EQ(FromQString(glyph->toolTip()), "");
    const bool paneShown = form->LowerPaneShown();
    EXPECT_EQ(SettingsPageShownBy(doubleClick), -1);
    EXPECT_EQ(form->LowerPaneShown(), paneShown);
    EXPECT_EQ(form->GlyphPicture(), 0);
}

TEST_F(ReportLaunchTest, YesToTheFormatQuestionShowsTheReportOutputSettings) {
    ReportType = -1;
    test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(KindTabTopic);
    QAction* analyse = MenuEntry(panel->MakeButton(KindTabTopic), "NbtnAnalyse");
    prompts.QueueAnswer(PromptAnswer::Yes);
    EXPECT_EQ(SettingsPageShownBy([&] { analyse->trigger(); }), PageSave);
    prompts.QueueAnswer(PromptAnswer::No);
    EXPECT_EQ(SettingsPageShownBy([&] { analyse->trigger(); }), -1);
    const auto messages = prompts.Messages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0].Title, "选择输出格式");
    // Closed without saving, the type still asks: the web page format.
    EXPECT_EQ(core->RptFormat.Get(), "3");

    // Saved, even untouched: Word from then on, and no more question.
    panel->Field(KindTabTopic, E::Topic)->setText(ToQString("储能"));
    QTimer save;
    QObject::connect(&save, &QTimer::timeout, form, [] {
        if (auto* dialog = dynamic_cast<TIPConfigForm*>(QApplication::activeModalWidget()))
            dialog->SpeedButton1->click();
    });
    save.start(5);
    prompts.QueueAnswer(PromptAnswer::Yes);
    prompts.QueueFileName(std::nullopt);
    analyse->trigger();
    save.stop();
    EXPECT_EQ(ReportType, 2);
    EXPECT_EQ(core->RptFormat.Get(), "5");
    EXPECT_EQ(prompts.FileDialogs().size(), 1u);
    const size_t asked = prompts.Messages().size();
    prompts.QueueFileName(std::nullopt);
    analyse->trigger();
    EXPECT_EQ(prompts.FileDialogs().size(), 2u);
    for (size_t i = asked; i < prompts.Messages().size(); ++i)
        EXPECT_NE(prompts.Messages()[i].Title, "选择输出格式");
    EXPECT_EQ(core->RunningReports(), 0);
}

TEST_F(ReportLaunchTest, GenerateNowClearsOnlyTheSectionDocumentsOfEarlierRuns) {
    const std::string folder = SectionFolder();
    ASSERT_TRUE(WriteFileBytes(folder + "主题简介.htm", "old"));
    ASSERT_TRUE(WriteFileBytes(folder + "KorimChart.swf", "movie"));
    ASSERT_TRUE(ForceDirectories(folder + "keep/"));
    ASSERT_TRUE(WriteFileBytes(folder + "keep/inner.htm", "kept"));
    ReportType = 0;
    HoldSectionSearches();
    test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(KindTabTopic);
    panel->Field(KindTabTopic, E::Topic)->setText(ToQString("储能"));
    form->Launcher->act_SaveReport();
    EXPECT_FALSE(FileExists(folder + "主题简介.htm"));
    EXPECT_TRUE(FileExists(folder + "KorimChart.swf"));
    EXPECT_TRUE(FileExists(folder + "keep/inner.htm"));
    const auto run = form->Tabs->TabRun(form->CurrentTabTag());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->Format(), "3");

    // While it runs, nothing is deleted and nothing more starts.
    ASSERT_TRUE(WriteFileBytes(folder + "again.htm", "x"));
    form->Launcher->act_SaveReport();
    EXPECT_TRUE(FileExists(folder + "again.htm"));
    EXPECT_EQ(core->RunningReports(), 1);
    core->StopAllRuns();
    Release();
    ASSERT_TRUE(PumpQtUntil([&] { return run->Finished(); }));
}

TEST_F(ReportLaunchTest, RefusedInputsStartNothing) {
    const struct {
        int tab;
        E element;
        const char* text;
        const char* message;
    } cases[] = {
        {KindTabTopic, E::Topic, "", "生成主题报告必须填写主题词！"},
        {KindTabOrganisation, E::Topic, "储能", "生成机构报告必须填写机构名称！"},
        {KindTabCombined, E::Topic, "", "生成报告核心要素不可均为空，请输入"},
    };
    for (const auto& c : cases) {
        test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(c.tab);
        panel->Field(c.tab, c.element)->setText(ToQString(c.text));
        panel->MakeButton(c.tab)->click();
        ASSERT_FALSE(prompts.Messages().empty());
        EXPECT_EQ(prompts.Messages().back().Text, c.message);
    }
    // Two blanks in a row: a pop-up, no box.
    const size_t boxes = prompts.Messages().size();
    test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(KindTabTopic);
    panel->Field(KindTabTopic, E::Topic)->setText(ToQString("锂  电池"));
    panel->MakeButton(KindTabTopic)->click();
    EXPECT_EQ(prompts.Messages().size(), boxes);

    // A discipline of which the class tree knows no code is refused.
    panel->Field(KindTabTopic, E::Topic)->setText(ToQString("储能"));
    panel->Field(KindTabTopic, E::Discipline)->setText(ToQString("QQ9"));
    panel->MakeButton(KindTabTopic)->click();
    EXPECT_EQ(prompts.Messages().back().Text, "无效的学科分类号，请重新输入！");
    EXPECT_EQ(prompts.Messages().back().Title, "错误");
    EXPECT_EQ(core->RunningReports(), 0);
    EXPECT_FALSE(core->IsReportBusy());
    EXPECT_TRUE(AllMakeButtonsEnabled());
    EXPECT_TRUE(service.requestsTo("/es/DataFactory.ashx").empty());

    // One it knows among them is enough; the unknown one names nothing.
    const size_t shown = prompts.Messages().size();
    panel->Field(KindTabTopic, E::Discipline)->setText(ToQString("TP OR QQ9"));
    panel->MakeButton(KindTabTopic)->click();
    const auto run = form->Tabs->TabRun(form->CurrentTabTag());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(prompts.Messages().size(), shown);
    EXPECT_EQ(run->Request().DisciplineNames, "自动化技术、计算机技术+");
    StopRuns();
}

TEST_F(ReportLaunchTest, OrganisationNamesAreExpandedBeforeTheRunStarts) {
    const int savedAutoOrgExt = AutoOrgExt;
    ReportType = 0;
    const struct {
        const char* name;
        int tab;
        const char* organisation;
        const char* person;
        int autoOrgExt;
        const char* searched; // "" when the organisation database is not asked
        const char* runsWith; // the organisation names the run gets
    } cases[] = {
        {"automatic", KindTabOrganisation, "清华大学", "", 0, "(NAME:\"清华大学\")",
         "Tsinghua University+清华大学+清华大学物理系+清华大学物理学系"},
        {"two names", KindTabOrganisation, "北京大学+清华大学", "", 0,
         "(NAME:\"北京大学\") OR (NAME:\"清华大学\")",
         "北京大学+北京大学医学部+Tsinghua University+清华大学+清华大学物理系+清华大学物理学系"},
        {"nothing known", KindTabOrganisation, "星河大学", "", 0, "(NAME:\"星河大学\")",
         "星河大学"},
        {"switched off", KindTabOrganisation, "清华大学", "", 2, "", "清华大学"},
        {"asked, nothing found", KindTabCombined, "星河大学", "", 1, "(NAME:\"星河大学\")",
         "\"星河大学\""},
        {"combined", KindTabCombined, "北京大学", "", 0, "(NAME:\"北京大学\")",
         "北京大学+北京大学医学部"},
        {"person keeps the typed name", KindTabPerson, "北京大学", "张三", 0, "(NAME:\"北京大学\")",
         "\"北京大学\"+北京大学+北京大学医学部"},
    };
    for (const auto& c : cases) {
        AutoOrgExt = c.autoOrgExt;
        test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(c.tab);
        panel->Field(c.tab, E::Organisation)->setText(ToQString(c.organisation));
        if (QLineEdit* person = panel->Field(c.tab, E::Person))
            person->setText(ToQString(c.person));
        const auto before = form->Tabs->TabRun(form->CurrentTabTag());
        panel->MakeButton(c.tab)->click();
        const auto run = form->Tabs->TabRun(form->CurrentTabTag());
        ASSERT_NE(run, nullptr) << c.name;
        ASSERT_NE(run, before) << c.name;
        EXPECT_EQ(OrgSearches(),
                  *c.searched ? std::vector<std::string>{c.searched} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(CurOrgNames.Get(), c.runsWith) << c.name;
        StopRuns();
    }

    // Asked with several names: the ticked ones go, and the close box
    // starts nothing.
    AutoOrgExt = 1;
    test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(KindTabOrganisation);
    panel->Field(KindTabOrganisation, E::Organisation)->setText(ToQString("清华大学"));
    AnswerSimilarDialog([](TselectSimilarForm& dialog) {
        ASSERT_EQ(dialog.similarChkLstBx->count(), 4);
        dialog.similarChkLstBx->item(0)->setCheckState(Qt::Unchecked);
        dialog.similarChkLstBx->item(2)->setCheckState(Qt::Unchecked);
        dialog.RzButton->click();
    });
    const auto earlier = form->Tabs->TabRun(form->CurrentTabTag());
    panel->MakeButton(KindTabOrganisation)->click();
    ASSERT_NE(form->Tabs->TabRun(form->CurrentTabTag()), earlier);
    EXPECT_EQ(CurOrgNames.Get(), "清华大学+清华大学物理学系");
    StopRuns();

    const auto before = form->Tabs->TabRun(form->CurrentTabTag());
    bool closed = false;
    AnswerSimilarDialog([&](TselectSimilarForm& dialog) { closed = dialog.close(); });
    panel->MakeButton(KindTabOrganisation)->click();
    EXPECT_TRUE(closed);
    EXPECT_EQ(form->Tabs->TabRun(form->CurrentTabTag()), before);
    EXPECT_EQ(core->RunningReports(), 0);
    EXPECT_FALSE(core->IsReportBusy());
    EXPECT_TRUE(AllMakeButtonsEnabled());
    AutoOrgExt = savedAutoOrgExt;
}

TEST_F(ReportLaunchTest, WordFormatAsksForTheFileAndCancelStartsNothing) {
    // The proposed name carries the day, which the fast clock may pass
    // midnight by between the question and the check.
    const test::ScopedFixedNow today(DateTime{2026, 12, 15, 10, 0, 0, 0});
    ReportType = 2;
    test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(KindTabOrganisation);
    panel->Field(KindTabOrganisation, E::Organisation)->setText(ToQString("清华/大学"));
    prompts.QueueFileName(std::nullopt);
    MenuEntry(panel->MakeButton(KindTabOrganisation), "NbtnAnalyse")->trigger();
    ASSERT_EQ(prompts.FileDialogs().size(), 1u);
    EXPECT_EQ(prompts.FileDialogs()[0].FileName, "清华_大学_机构创新报告_" + DateDigits(Now()));
    EXPECT_EQ(core->RptFormat.Get(), "5");
    EXPECT_EQ(core->RptFinished.load(), 1);
    EXPECT_EQ(core->RunningReports(), 0);

    // An existing file that is not to be replaced: nothing starts either.
    const std::string existing = dir.path() + "old.doc";
    ASSERT_TRUE(WriteFileBytes(existing, "x"));
    prompts.QueueFileName(existing);
    prompts.QueueAnswer(PromptAnswer::Cancel);
    MenuEntry(panel->MakeButton(KindTabOrganisation), "NbtnAnalyse")->trigger();
    EXPECT_EQ(prompts.Messages().back().Text, "报告已存在,是否覆盖？(如报告已打开，请先关闭)");
    EXPECT_EQ(core->RptFinished.load(), 1);
    EXPECT_EQ(core->RunningReports(), 0);
    // The fund kind has no analysis entry.
    EXPECT_EQ(MenuEntry(panel->MakeButton(KindTabFund), "NbtnAnalyse"), nullptr);
    EXPECT_NE(MenuEntry(panel->MakeButton(KindTabFund), "NbtnSimple"), nullptr);
}

// The make button runs its kind's make handler in the format code chosen
// last (the simple one at first), whatever kind chose it; every Word run asks
// for a file of its own.
TEST_F(ReportLaunchTest, TheMakeButtonMakesTheFormatChosenLastAndEveryWordRunAsksForItsFile) {
    QTabBar* kinds = test::Control<QTabBar>(*form, "CXClassTab");
    ReportType = 2;
    AutoRwOrgExt = 0; // the person's organisations are not asked for
    const std::string reports = form->Saver->SaveFolder;
    // The names carry the day, which the fast clock would pass midnight by
    // within the test, late in the day or on a loaded machine.
    const test::ScopedFixedNow today(DateTime{2026, 12, 15, 10, 0, 0, 0});
    const std::string date = DateDigits(Now());
    // After a fresh start: the simple report, for every kind.
    const struct {
        const char* name;
        int tab;
        E element;
        const char* text;
    } fresh[] = {
        {"organisation", KindTabOrganisation, E::Organisation, "清华大学"},
        {"person", KindTabPerson, E::Person, "李明"},
        {"topic", KindTabTopic, E::Topic, "储能"},
        {"fund", KindTabFund, E::Fund, "国家自然科学基金"},
        {"discipline", KindTabDiscipline, E::Discipline, "TP"},
        {"combined", KindTabCombined, E::Topic, "储能"},
    };
    for (const auto& c : fresh) {
        kinds->setCurrentIndex(c.tab);
        panel->Field(c.tab, c.element)->setText(ToQString(c.text));
        panel->MakeButton(c.tab)->click();
        const auto run = form->Tabs->TabRun(form->CurrentTabTag());
        ASSERT_NE(run, nullptr) << c.name;
        EXPECT_EQ(run->Format(), FormatSimple) << c.name;
        EXPECT_EQ(run->Request().Kind, KindTab(c.tab).kind) << c.name;
        EXPECT_TRUE(prompts.FileDialogs().empty()) << c.name;
        StopRuns();
    }

    // "分析报告" on the topic page: the Word report, asking for its file,
    // proposed from its own inputs in the report folder.
    kinds->setCurrentIndex(KindTabTopic);
    const std::string topicFile = dir.path() + "储能报告.doc";
    prompts.QueueFileName(topicFile);
    MenuEntry(panel->MakeButton(KindTabTopic), "NbtnAnalyse")->trigger();
    const auto first = form->Tabs->TabRun(form->CurrentTabTag());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Format(), "5");
    EXPECT_EQ(first->Request().WordFile, topicFile);
    ASSERT_EQ(prompts.FileDialogs().size(), 1u);
    EXPECT_EQ(prompts.FileDialogs()[0].FileName, "储能_主题创新报告_" + date);
    EXPECT_EQ(prompts.FileDialogs()[0].Folder, reports);
    EXPECT_TRUE(prompts.Messages().empty()) << "a new file needs no question";
    // Stopped before its file was written.
    StopRuns();

    // The organisation's button makes the Word report now, asking for its own
    // file; the earlier one is not its business, and the dialog starts in the
    // folder chosen last.
    ASSERT_TRUE(WriteFileBytes(topicFile, "earlier"));
    kinds->setCurrentIndex(KindTabOrganisation);
    prompts.QueueFileName(std::nullopt);
    panel->MakeButton(KindTabOrganisation)->click();
    ASSERT_EQ(prompts.FileDialogs().size(), 2u);
    EXPECT_EQ(prompts.FileDialogs()[1].FileName, "清华大学_机构创新报告_" + date);
    EXPECT_EQ(prompts.FileDialogs()[1].Folder, dir.path());
    EXPECT_TRUE(prompts.Messages().empty());
    EXPECT_EQ(core->RunningReports(), 0);

    // The topic's button after its stopped run: asked again, and the existing
    // file is replaced only after the question.
    kinds->setCurrentIndex(KindTabTopic);
    prompts.QueueFileName(topicFile);
    prompts.QueueAnswer(PromptAnswer::Cancel);
    panel->MakeButton(KindTabTopic)->click();
    EXPECT_EQ(prompts.FileDialogs().size(), 3u);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].Title, "询问");
    EXPECT_EQ(prompts.Messages()[0].Text, "报告已存在,是否覆盖？(如报告已打开，请先关闭)");
    EXPECT_EQ(prompts.Messages()[0].Buttons, PromptButtons::OkCancel);
    EXPECT_EQ(form->Tabs->TabRun(form->CurrentTabTag()), first);
    EXPECT_EQ(core->RunningReports(), 0);
    EXPECT_EQ(core->RptFinished.load(), 1);
    EXPECT_EQ(ReadFileBytes(topicFile).value_or(""), "earlier");
    // No name: a file of the run's own in the scratch folder.
    prompts.QueueFileName("");
    panel->MakeButton(KindTabTopic)->click();
    const auto second = form->Tabs->TabRun(form->CurrentTabTag());
    ASSERT_NE(second, first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Format(), "5");
    EXPECT_TRUE(StartsText(form->TempPath + "TempRpt" + date, second->Request().WordFile))
        << second->Request().WordFile;
    EXPECT_EQ(prompts.FileDialogs().size(), 4u);
    StopRuns();

    // The fund kind has no analysis report: in the Word format code its
    // button makes the detailed one, and asks for no file.
    kinds->setCurrentIndex(KindTabFund);
    panel->MakeButton(KindTabFund)->click();
    const auto fund = form->Tabs->TabRun(form->CurrentTabTag());
    ASSERT_NE(fund, nullptr);
    EXPECT_EQ(fund->Format(), FormatDetailed);
    EXPECT_EQ(prompts.FileDialogs().size(), 4u);
    StopRuns();

    // "详细报告" of the fund kind: the topic's button follows it.
    MenuEntry(panel->MakeButton(KindTabFund), "NbtnComplex")->trigger();
    StopRuns();
    kinds->setCurrentIndex(KindTabTopic);
    panel->MakeButton(KindTabTopic)->click();
    const auto detailed = form->Tabs->TabRun(form->CurrentTabTag());
    ASSERT_NE(detailed, nullptr);
    EXPECT_EQ(detailed->Format(), FormatDetailed);
    EXPECT_EQ(prompts.FileDialogs().size(), 4u);
    StopRuns();
}

// The end of a run: its report (or the Word report's ready page) in sight
// with the inputs above it, and the bar below says it is finished; the next
// run starts with a clean bar.
TEST_F(ReportLaunchTest, ARunEndsWithItsReportInSightAndSaysItIsFinished) {
    CompletionBar* hint = test::Control<CompletionBar>(*form, "CompletionHint");
    RegisterWordReportBuilders();
    form->setGeometry(40, 40, 1000, 600);
    ReportType = 2;
    const std::string wordFile = dir.path() + "储能.doc";
    const struct {
        const char* name;
        int tab;
        E element;
        const char* text;
        std::function<void()> make;
        bool listsSections; // the grid shows the sections while it runs
    } cases[] = {
        {"topic, classic", KindTabTopic, E::Topic, "储能",
         [&] { form->Launcher->NbtnSimpleClick(); }, false},
        {"topic, Word", KindTabTopic, E::Topic, "储能",
         [&] {
             prompts.QueueFileName(wordFile);
             MenuEntry(panel->MakeButton(KindTabTopic), "NbtnAnalyse")->trigger();
         },
         true},
        // Last: its auto-save brings its own tab to the front once it ended.
        {"fund, classic", KindTabFund, E::Fund, "国家自然科学基金",
         [&] { MenuEntry(panel->MakeButton(KindTabFund), "NbtnSimple")->trigger(); }, false},
    };
    auto* newTab = test::Control<QTabWidget>(*form, "PgCtrMain")
                       ->findChild<QToolButton*>(QStringLiteral("ANewtab"));
    ASSERT_NE(newTab, nullptr);
    for (const auto& c : cases) {
        // Each in a tab of its own: a finished report's tab would first offer
        // its report for saving.
        newTab->click();
        test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(c.tab);
        panel->Field(c.tab, c.element)->setText(ToQString(c.text));
        const std::string tag = form->CurrentTabTag();
        c.make();
        const auto run = form->Tabs->TabRun(tag);
        ASSERT_NE(run, nullptr) << c.name;
        EXPECT_TRUE(hint->isHidden()) << c.name << ": the last run's line stays";
        // A report growing in its page is not hidden behind an empty grid.
        EXPECT_EQ(form->LowerPaneShown(), c.listsSections) << c.name;
        ASSERT_TRUE(PumpQtUntil([&] { return run->Finished(); }, std::chrono::seconds(120)))
            << c.name;
        ASSERT_TRUE(PumpQtUntil([&] { return AllMakeButtonsEnabled(); })) << c.name;
        ASSERT_EQ(run->Outcome(), ReportRunOutcome::Finished) << c.name;

        const std::string file = c.listsSections ? wordFile : form->TabFileList.Values(tag);
        EXPECT_EQ(core->LastRptFile.Get(), file) << c.name;
        EXPECT_TRUE(hint->isVisible()) << c.name;
        const std::string finished = "报告[" + file + "]生成完毕!";
        EXPECT_EQ(hint->FullText().substr(0, finished.size()), finished)
            << c.name << ": " << hint->FullText();
        // The pages have the room: the inputs and the tab's page show, the
        // pane keeps only its bar; its grid comes back on request.
        EXPECT_TRUE(form->HintBarOnly()) << c.name;
        EXPECT_FALSE(panel->visibleRegion().isEmpty()) << c.name;
        EXPECT_GT(test::Control<QTabWidget>(*form, "PgCtrMain")->height(), 150) << c.name;
        EXPECT_FALSE(test::Control<QTableView>(*form, "ScrollB_Process")->isVisible()) << c.name;
        ASSERT_TRUE(PumpQtUntil([&] {
            return !form->WbMain()->Loading() &&
                   form->WbMain()->LocationURL().find(
                       ExtractFileName(form->TabFileList.Values(tag))) != std::string::npos;
        })) << c.name
            << ": shows " << form->WbMain()->LocationURL() << " for "
            << form->TabFileList.Values(tag);
    }
    PumpQtFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(form->grab().save(
        QString::fromStdString(test::ArtefactFolder() + "korim-report-ended.png")));
    // The grid with the sections' previews on request.
    test::Control<QToolButton>(*form, "BmpBTN_Cross")->click();
    EXPECT_TRUE(test::Control<QTableView>(*form, "ScrollB_Process")->isVisible());
    for (const char* name : {"TMyFunRptMain3KeyWord", "TMyFunRptMain3OrgWord",
                             "TMyFunRptMain3SubjectWord", "TMyFunRptMain3PersonWord"})
        RegisterReportBuilder(name, nullptr);
}

// The search log is the file as it stands: no report writes it, made or
// failed, and "创新报告日志" lists its lines as they are; a double-click puts
// a line's inputs back on its page without starting anything.
TEST_F(ReportLaunchTest, TheSearchLogIsReadAndNeverWrittenByAReport) {
    const std::string log = AppPath.Get() + SearchLogFileName;
    RegisterReportBuilder("TMyFunRptMain3Key",
                          [](const ReportBuildCall&) { throw std::runtime_error("模板缺失"); });
    ReportType = 0;
    const auto failed = StartReport(prompts, {.input = "储能"});
    ASSERT_NE(failed, nullptr);
    ASSERT_TRUE(PumpQtUntil([&] { return failed->Finished(); }));
    ASSERT_EQ(failed->Outcome(), ReportRunOutcome::Failed);
    EXPECT_FALSE(FileExists(log));

    const std::string logged = "3;主题=石墨烯;学科=TP;即学科：自动化技术;\r\n"
                               "1;机构名称=清华大学;\r\n";
    ASSERT_TRUE(WriteFileBytes(log, logged));
    RegisterReportBuilder("TMyFunRptMain3Key", [](const ReportBuildCall& call) {
        EXPECT_TRUE(WriteFileBytes(RequestOf(call).OutputFile, "<html><body>报告</body></html>"));
    });
    const auto made = StartReport(prompts, {.input = "氢能"});
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(PumpQtUntil([&] { return made->Finished(); }));
    ASSERT_EQ(made->Outcome(), ReportRunOutcome::Finished);
    EXPECT_EQ(ReadFileBytes(log), logged);

    form->MenuItem("N18")->trigger();
    auto* list = form->findChild<TlogForm*>(QStringLiteral("logForm"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(list->ListBox1->count(), 2);
    EXPECT_EQ(FromQString(list->ListBox1->item(0)->text()),
              "3;主题=石墨烯;学科=TP;即学科：自动化技术;");
    EXPECT_EQ(FromQString(list->ListBox1->item(1)->text()), "1;机构名称=清华大学;");

    QTabBar* kinds = test::Control<QTabBar>(*form, "CXClassTab");
    kinds->setCurrentIndex(KindTabFund);
    list->ListBox1->setCurrentRow(0);
    list->ReissueLoggedSearch();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(kinds->currentIndex(), KindTabTopic);
    EXPECT_EQ(FromQString(panel->Field(KindTabTopic, E::Topic)->text()), "石墨烯");
    EXPECT_EQ(FromQString(panel->Field(KindTabTopic, E::Discipline)->text()), "TP");
    EXPECT_EQ(CurTopicQuery.Get(), "(石墨烯)");
    EXPECT_EQ(core->RunningReports(), 0);
    EXPECT_EQ(ReadFileBytes(log), logged);
}

TEST_F(ReportLaunchTest, FieldsShowPromptsAndClassFieldsTakeOnlyBackspace) {
    QLineEdit* topic = panel->Field(KindTabTopic, E::Topic);
    EXPECT_EQ(FromQString(topic->placeholderText()), InputPrompt(3));
    EXPECT_TRUE(topic->text().isEmpty());
    EXPECT_EQ(panel->Field(KindTabDiscipline, E::Person), nullptr);

    QLineEdit* classes = panel->Field(KindTabTopic, E::Discipline);
    classes->setText(QStringLiteral("TP"));
    Type(classes, "X");
    EXPECT_EQ(classes->text(), QStringLiteral("TP"));
    classes->setCursorPosition(2);
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QApplication::sendEvent(classes, &backspace);
    EXPECT_EQ(classes->text(), QStringLiteral("T"));

    // The extension inputs come and go with their button.
    EXPECT_FALSE(panel->ExtInputsShown[KindTabTopic]);
    panel->ExtButton(KindTabTopic)->click();
    EXPECT_TRUE(panel->ExtInputsShown[KindTabTopic]);
    EXPECT_EQ(FromQString(panel->ExtButton(KindTabTopic)->toolTip()), "隐藏报告生成要素扩展选项");
}

TEST_F(ReportLaunchTest, ExtensionSwitchesAreWrittenAtOnce) {
    ExtensionOptionsMenu& menu = *test::Control<ExtensionOptionsMenu>(*form, "PpSet");
    auto ini = [&](const char* key) {
        return ReadIniValue(dir.path() + "system.ini", "IsShow", key);
    };
    AutoOrgExt = 2;
    AutoKeyExt = 1;
    menu.Refresh();
    EXPECT_TRUE(menu.Entry("NJG3")->isChecked());
    EXPECT_FALSE(menu.Entry("NZT1")->isChecked());

    menu.Entry("NJG1")->trigger();
    EXPECT_EQ(AutoOrgExt.load(), 0);
    EXPECT_EQ(ini("autoOrgExt"), "0");
    EXPECT_FALSE(menu.Entry("NJG3")->isChecked());
    // Unticking the one choice falls back to "none".
    menu.Entry("NJG1")->trigger();
    EXPECT_EQ(AutoOrgExt.load(), 2);
    EXPECT_TRUE(menu.Entry("NJG3")->isChecked());
    // The ticked "none" stays ticked and is written again.
    ASSERT_TRUE(WriteIniValue(dir.path() + "system.ini", "IsShow", "autoOrgExt", "x"));
    menu.Entry("NJG3")->trigger();
    EXPECT_TRUE(menu.Entry("NJG3")->isChecked());
    EXPECT_EQ(ini("autoOrgExt"), "2");

    menu.Entry("NZT1")->trigger();
    EXPECT_EQ(AutoKeyExt.load(), 0);
    EXPECT_EQ(ini("autoKeyExt"), "0");
    menu.Entry("NZT1")->trigger();
    EXPECT_EQ(ini("autoKeyExt"), "1");
}

TEST_F(ReportLaunchTest, NavigationPicksAreMergedIntoTheField) {
    test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(KindTabOrganisation);
    QLineEdit* org = panel->Field(KindTabOrganisation, E::Organisation);
    auto pick = [&](const std::string& keyword, int ticks) {
        TNavigateForm2 navi(*panel, KindTabOrganisation, form);
        navi.NaviMode = 0;
        navi.PresetText = keyword;
        navi.FormShow();
        EXPECT_EQ(navi.RzCheckList->count(), 3);
        for (int i = 0; i < ticks && i < navi.RzCheckList->count(); ++i)
            navi.RzCheckList->item(i)->setCheckState(Qt::Checked);
        navi.AddNaviBtnClick();
    };
    pick("清华", 2);
    EXPECT_EQ(FromQString(org->text()), "(清华大学)OR(清华研究院)");
    pick("北航", 1);
    EXPECT_EQ(FromQString(org->text()), "((清华大学)OR(清华研究院) OR (北航大学))");
    const auto sent = service.requestsTo("/es/GuidanceFactory.ashx");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].field("type"), "1");
    EXPECT_EQ(Utf8Decode(sent[0].field("orgroot")), "NAME:清华 OR OLDNAME:清华");
    EXPECT_EQ(sent[0].field("count"), "100");

    // Nothing found: the message, and the list is emptied; nothing ticked:
    // the form stays open.
    TNavigateForm2 navi(*panel, KindTabOrganisation, form);
    navi.NaviMode = 0;
    navi.NaviEdt->setText(ToQString("无结果"));
    navi.NavigateByKeyword();
    EXPECT_EQ(prompts.Messages().back().Text, "没有导航到相关机构名称！");
    navi.AddNaviBtnClick();
    EXPECT_EQ(prompts.Messages().back().Text, "请勾选导航列表项的机构名称");
    EXPECT_EQ(navi.result(), 0);
}

TEST_F(ReportLaunchTest, ClassPickerWritesCodesAndFundFieldsStayBare) {
    auto pickClass = [&](int kindTab, const char* code) {
        TNavigateForm2 navi(*panel, kindTab, form);
        navi.NaviMode = PickerModeClasses;
        navi.FormShow();
        EXPECT_GT(navi.RzCheckTree->topLevelItemCount(), 20);
        EXPECT_GT(CategoryIdList().Count(), navi.RzCheckTree->topLevelItemCount());
        const int at = CategoryIdList().IndexOfName(code);
        for (int i = 0, n = 0; i < navi.RzCheckTree->topLevelItemCount(); ++i, ++n) {
            QTreeWidgetItem* top = navi.RzCheckTree->topLevelItem(i);
            if (n == at)
                top->setCheckState(0, Qt::Checked);
            for (int c = 0; c < top->childCount(); ++c)
                if (++n == at)
                    top->child(c)->setCheckState(0, Qt::Checked);
        }
        navi.AddXKBtnClick();
    };
    pickClass(KindTabFund, "TP");
    pickClass(KindTabFund, "TM");
    EXPECT_EQ(FromQString(panel->Field(KindTabFund, E::Discipline)->text()), "TP OR TM");
    pickClass(KindTabTopic, "TP");
    pickClass(KindTabTopic, "TP3");
    EXPECT_EQ(FromQString(panel->Field(KindTabTopic, E::Discipline)->text()), "(TP OR TP3)");
}

TEST_F(ReportLaunchTest, AutomaticKeywordsAndClassesComeFromTheGuidanceService) {
    const std::string reply = RequestAutoKeyAndClass("锂电池", "一段摘要", "%", 8, 5);
    EXPECT_NE(reply.find("<autokey><![CDATA[储能%锂离子电池%电极材料]]>"), std::string::npos);
    const auto sent = service.requestsTo("/es/GuidanceFactory.ashx");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("type"), "5");
    EXPECT_EQ(Utf8Decode(sent[0].field("atitle")), "锂电池");
    EXPECT_EQ(sent[0].field("afiler"), "8");
    EXPECT_EQ(sent[0].field("akeynum"), "5");
    service.setFault("/es/GuidanceFactory.ashx", ServiceFault::HttpStatus(500));
    EXPECT_EQ(RequestNaviRoot(3, "储能", 100), "");
}

} // namespace
} // namespace korim
