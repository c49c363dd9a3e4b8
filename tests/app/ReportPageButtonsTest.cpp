// The report page's buttons beside the make buttons, in the real window
// against the stand-in: "立即生成" and its place, the hidden offline-report
// button with its run, the hidden report-type glyph and its menu, the input
// fields as the first display leaves them and the combined kind's tab order.
#include "app/reports/ReportInputPanel.h"
#include "app/reports/ReportLaunch.h"
#include "app/reports/ReportTabs.h"
#include "app/reports/ReportTypeMenu.h"
#include "app/window/MainForm.h"
#include "common/mainwindow/MainWindow.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/ClockTimer.h"
#include "platform/gui/QtText.h"
#include "reportengine/run/CreatRptSrv.h"
#include "reportengine/run/ReportDispatch.h"
#include "reportmodel/ReportRun.h"
#include "tests/app/AppFixture.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::PumpQtUntil;
using E = ReportElement;

class ReportPageButtonsTest : public test::ReportWindowFixture {
protected:
    void SetUp() override {
        ReportWindowFixture::SetUp();
        StartOnReportsPage();
    }

    void TearDown() override {
        Open();
        ReportWindowFixture::TearDown();
        RegisterReportBuilder("TMyFunRptMain3OrgWord", nullptr);
    }

    // The offline run's Word builder: records its call and waits while the
    // gate is shut.
    void InstallOfflineBuilder() {
        RegisterReportBuilder("TMyFunRptMain3OrgWord", [this](const ReportBuildCall& call) {
            // Asked of the window's thread before the lock, which that thread
            // takes to see whether the builder has been entered.
            const std::string state = core->TabState(RequestOf(call).TabTag);
            {
                std::unique_lock<std::mutex> lock(mutex_);
                organisation_ = RequestOf(call).Inputs.OrgText;
                wordFile_ = RequestOf(call).WordFile;
                format_ = RequestOf(call).Format;
                stateMeanwhile_ = state;
                entered_ = true;
                gateChanged_.wait(lock, [&] { return open_; });
            }
            EXPECT_TRUE(WriteFileBytes(RequestOf(call).WordFile, "<w:wordDocument/>"));
        });
    }
    void Shut() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = false;
    }
    void Open() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        gateChanged_.notify_all();
    }
    bool Entered() {
        std::lock_guard<std::mutex> lock(mutex_);
        return entered_;
    }

    test::ScopedClockScale clock_{1000};
    PromptScript prompts;

    std::mutex mutex_;
    std::condition_variable gateChanged_;
    bool open_ = true;
    bool entered_ = false;
    std::string organisation_, wordFile_, format_, stateMeanwhile_;
};

TEST_F(ReportPageButtonsTest, GenerateNowStartsTheAnalysisReportAndFollowsTheWindowButtons) {
    QToolButton* now = test::Control<QToolButton>(*form, "RZB_Now_Report");
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(FromQString(now->text()), "立即生成");
    QToolButton* unLine = test::Control<QToolButton>(*form, "RZB_UnLine");
    QTabWidget* reportTabs = test::Control<QTabWidget>(*form, "PgCtrMain");
    QWidget* hintRow = test::Control<QWidget>(*form, "HintRzPanel");
    ASSERT_TRUE(PumpQtUntil([&] { return now->isVisible(); }));
    // It sits in the report page's hint row, whole, and covers no report.
    EXPECT_EQ(now->parentWidget(), hintRow);
    EXPECT_GE(now->y(), 0);
    EXPECT_LE(now->y() + now->height(), hintRow->height());
    const QRect shown(now->mapTo(form, QPoint(0, 0)), now->size());
    const QRect tabs(reportTabs->mapTo(form, QPoint(0, 0)), reportTabs->size());
    EXPECT_FALSE(shown.intersects(tabs));
    // Restored: 253 across; maximised: half the report area less 200; the
    // other report button 216 to its right, hidden.
    EXPECT_EQ(now->x(), 253);
    EXPECT_EQ(unLine->x(), 253 + 216);
    EXPECT_TRUE(unLine->isHidden());
    test::Control<QToolButton>(*form, "nomalBtn")->click();
    ASSERT_TRUE(PumpQtUntil([&] { return now->x() == reportTabs->width() / 2 - 200; }))
        << now->x() << " in " << reportTabs->width();
    EXPECT_EQ(unLine->x(), now->x() + 216);
    test::Control<QToolButton>(*form, "maxBtn")->click();
    ASSERT_TRUE(PumpQtUntil([&] { return now->x() == 253; })) << now->x();
    // Only the report page shows it.
    test::Control<QToolButton>(*form, "HomeTBtn")->click();
    EXPECT_FALSE(now->isVisible());
    test::Control<QToolButton>(*form, "lunwenTBtn")->click();
    EXPECT_FALSE(now->isVisible());
    test::Control<QToolButton>(*form, "ChuangxinTBtn")->click();
    EXPECT_TRUE(now->isVisible());
    EXPECT_TRUE(unLine->isHidden());

    ReportType = 0;
    test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(KindTabTopic);
    panel->Field(KindTabTopic, E::Topic)->setText(ToQString("储能"));
    now->click();
    const auto run = form->Tabs->TabRun(form->CurrentTabTag());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->Format(), "3");
    EXPECT_EQ(CurTopicQuery.Get(), "(\"储能\")");
    // While it runs the button starts nothing more and says so.
    now->click();
    EXPECT_EQ(core->RunningReports(), 1);
    EXPECT_EQ(form->Tabs->TabRun(form->CurrentTabTag()), run);
    core->StopAllRuns();
    ASSERT_TRUE(PumpQtUntil([&] { return run->Finished(); }));
}

TEST_F(ReportPageButtonsTest, TheHiddenOfflineButtonRunsAnOrganisationWordReport) {
    ASSERT_NE(form->Launcher->Button1, nullptr);
    EXPECT_TRUE(form->Launcher->Button1->isHidden());
    EXPECT_EQ(FromQString(form->Launcher->Button1->text()), "离线报告");
    InstallOfflineBuilder();
    Shut();
    const std::string tag = form->CurrentTabTag();
    const uint64_t gridRun = core->AdvStringGrid1.RunId();
    form->Launcher->Button1->click();
    const auto run = form->Launcher->OfflineRun();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(PumpQtUntil([&] { return Entered(); }));
    // While it runs: the offline state, the busy state, the lower pane beside
    // the page.
    EXPECT_EQ(core->TabState(tag), TabStateOfflineGenerating);
    EXPECT_TRUE(core->ReportBusyFlags[BusyPerson]);
    EXPECT_FALSE(panel->MakeButton(KindTabTopic)->isEnabled());
    const QList<int> sizes = test::Control<QSplitter>(*form, "RzSplitter")->sizes();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_GT(sizes[0], 0);
    EXPECT_GT(sizes[1], 0);
    EXPECT_EQ(core->RptFormat.Get(), FormatWord);
    EXPECT_EQ(CurOrgQuery.Get(), "(清华大学)");
    EXPECT_EQ(core->RptKind.load(), ReportKind::Organisation);
    Open();
    ASSERT_TRUE(PumpQtUntil([&] { return run->Finished() && !core->IsReportBusy(); }));

    EXPECT_EQ(run->Outcome(), ReportRunOutcome::Finished);
    EXPECT_EQ(run->Format(), FormatWord);
    EXPECT_EQ(stateMeanwhile_, TabStateOfflineGenerating);
    EXPECT_EQ(organisation_, "清华大学");
    EXPECT_EQ(wordFile_.rfind(form->TempPath + "TempRpt", 0), 0u) << wordFile_;
    EXPECT_TRUE(wordFile_.ends_with(".doc")) << wordFile_;
    EXPECT_TRUE(FileExists(wordFile_));
    EXPECT_EQ(core->TabState(tag), TabStateWordFinished);
    const std::string page = form->TabFile(tag);
    EXPECT_EQ(page.rfind(form->TempPath + "TempRpt", 0), 0u) << page;
    EXPECT_EQ(ReadFileBytes(page).value_or(""),
              "<html><body>机构分析报告Server版生成完毕，请检查...</body></html>\r\n");
    // The offline run leaves the process grid to the online reports.
    EXPECT_EQ(core->AdvStringGrid1.RunId(), gridRun);
    EXPECT_TRUE(panel->MakeButton(KindTabTopic)->isEnabled());
    EXPECT_TRUE(prompts.Messages().empty());
}

// A tab whose offline report is being written is closed only when the person
// agrees, and its run stops then.
TEST_F(ReportPageButtonsTest, ClosingATabWithAnOfflineRunAsksAndStopsIt) {
    InstallOfflineBuilder();
    Shut();
    form->Launcher->Button1->click();
    const auto run = form->Launcher->OfflineRun();
    ASSERT_NE(run, nullptr);
    ASSERT_TRUE(PumpQtUntil([&] { return Entered(); }));
    const int index = test::Control<QTabWidget>(*form, "PgCtrMain")->currentIndex();

    prompts.QueueAnswer(PromptAnswer::Cancel);
    form->Tabs->PgCtrMainClose(index);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_NE(prompts.Messages()[0].Text.find("正在生成中，关闭窗口将停止生成"), std::string::npos);
    EXPECT_FALSE(run->Finished());

    prompts.QueueAnswer(PromptAnswer::Ok);
    form->Tabs->PgCtrMainClose(index);
    Open();
    ASSERT_TRUE(PumpQtUntil([&] { return run->Finished(); }));
    EXPECT_EQ(run->Outcome(), ReportRunOutcome::Stopped);
    EXPECT_EQ(core->RunningReports(), 0);
}

TEST_F(ReportPageButtonsTest, TheReportTypeMenuChoosesTheAnalysisFormat) {
    ReportTypeGlyph* glyph = test::Control<ReportTypeGlyph>(*form, "BtnRptType");
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(glyph->isHidden());
    const std::string systemIni = dir.path() + "system.ini";
    QAction* flash = glyph->Entry(0);
    QAction* pictures = glyph->Entry(1);
    QAction* word = glyph->Entry(2);
    EXPECT_EQ(FromQString(flash->text()), "网页格式1（图形为Flash格式）");
    EXPECT_EQ(FromQString(pictures->text()), "网页格式2（图形为图片格式）");
    EXPECT_EQ(FromQString(word->text()), "Word格式");
    EXPECT_FALSE(flash->isVisible());
    EXPECT_FALSE(pictures->isVisible());
    EXPECT_TRUE(word->isVisible());

    // The mouse-down ticks the type in force; only the left button opens the menu.
    ReportType = 1;
    glyph->BtnRptTypeMouseDown(Qt::RightButton, QPoint(10, 10));
    EXPECT_TRUE(pictures->isChecked());
    EXPECT_FALSE(flash->isChecked() || word->isChecked());
    EXPECT_FALSE(glyph->PpRptType->isVisible());
    glyph->BtnRptTypeMouseDown(Qt::LeftButton, QPoint(10, 10));
    EXPECT_TRUE(glyph->PpRptType->isVisible());
    glyph->PpRptType->hide();

    struct Step {
        QAction* entry;
        int type;
        bool flash, pictures, word;
    };
    const Step steps[] = {
        {word, 2, false, false, true},  // another entry: it alone
        {word, 2, false, false, true},  // unticking the last: Word stays
        {flash, 0, true, false, false}, // a web page entry
        {flash, 2, false, false, true}, // unticking it: back to Word
        {pictures, 1, false, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(FromQString(step.entry->text()));
        step.entry->trigger();
        EXPECT_EQ(ReportType.load(), step.type);
        EXPECT_EQ(flash->isChecked(), step.flash);
        EXPECT_EQ(pictures->isChecked(), step.pictures);
        EXPECT_EQ(word->isChecked(), step.word);
        EXPECT_EQ(ReadIniValue(systemIni, "IsShow", "ReportType"), IntToStr(step.type));
        EXPECT_EQ(glyph->Picture(), step.type + 9);
    }
    // The settings read again show the type written.
    EXPECT_TRUE(WriteIniValue(systemIni, "IsShow", "ReportType", "0"));
    form->LoadSettings();
    EXPECT_EQ(glyph->Picture(), 9);
    EXPECT_TRUE(glyph->isHidden());
}

TEST_F(ReportPageButtonsTest, TheFirstDisplayEnlargesTheInputFields) {
    ASSERT_TRUE(PumpQtUntil([&] { return test::FirstDisplayDone(*form); }));
    // The layouts take the new heights at their next pass, which a loaded
    // machine may not have reached yet; the checks below tell a height that
    // never comes.
    PumpQtUntil([&] {
        for (int tab = 0; tab < KindTabCount; ++tab)
            if (panel->MainField(tab) && panel->MainField(tab)->height() != 30)
                return false;
        return true;
    });
    for (int tab = 0; tab < KindTabCount; ++tab) {
        for (int e = 0; e < ReportElementCount; ++e) {
            QLineEdit* field = panel->Field(tab, static_cast<E>(e));
            if (!field)
                continue;
            SCOPED_TRACE(FromQString(field->objectName()));
            field->ensurePolished();
            const bool secondary = tab == KindTabCombined && field != panel->MainField(tab);
            if (!secondary) {
                EXPECT_EQ(field->height(), 30);
            }
            EXPECT_EQ(field->font().pointSize() == 12, tab != KindTabDiscipline);
        }
        if (tab < KindTabDiscipline) {
            EXPECT_EQ(panel->ExtButton(tab)->height(), 30) << tab;
        }
    }
    // The combined kind's secondary fields keep their own height.
    QLineEdit* person = panel->Field(KindTabCombined, E::Person);
    EXPECT_NE(person->maximumHeight(), 30);
}

// Tab walks the combined kind's fields from the organisation through the
// person, the topic and the classes to the fund, then to its make button.
TEST_F(ReportPageButtonsTest, TabWalksTheCombinedKindsFieldsInTheirOrder) {
    ASSERT_TRUE(PumpQtUntil([&] { return test::FirstDisplayDone(*form); }));
    form->activateWindow();
    ASSERT_TRUE(PumpQtUntil([&] { return form->isActiveWindow(); }));
    test::Control<QTabBar>(*form, "CXClassTab")->setCurrentIndex(KindTabCombined);
    QLineEdit* first = panel->Field(KindTabCombined, E::Organisation);
    ASSERT_TRUE(PumpQtUntil([&] { return first->isVisible(); }));
    first->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(first->hasFocus());
    const std::vector<QWidget*> expected = {
        panel->Field(KindTabCombined, E::Person), panel->Field(KindTabCombined, E::Topic),
        panel->Field(KindTabCombined, E::Discipline), panel->Field(KindTabCombined, E::Fund),
        panel->MakeButton(KindTabCombined)};
    std::vector<std::string> names, walked;
    for (QWidget* widget : expected) {
        names.push_back(FromQString(widget->objectName()));
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
        walked.push_back(QApplication::focusWidget()
                             ? FromQString(QApplication::focusWidget()->objectName())
                             : std::string("(none)"));
    }
    EXPECT_EQ(walked, names);
}

} // namespace
} // namespace korim
