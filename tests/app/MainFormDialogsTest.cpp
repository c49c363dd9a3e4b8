// The main window's dialogs: the information memo's menu (saving the memo as a
// text file, an existing file only with consent, and handing it to the
// feedback form) and the search list putting a logged search back.
#include "app/dialogs/FeedbackDialog.h"
#include "app/dialogs/SearchList.h"
#include "app/reports/ReportInputPanel.h"
#include "app/reports/ReportLaunch.h"
#include "app/startup/Startup.h"
#include "app/window/MainForm.h"
#include "client/Chrome.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/gui/QtText.h"
#include "tests/app/SignedInFixture.h"
#include "tests/support/PlatformOverrides.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace korim {
namespace {

// Each test starts the application signed in; controls are reached by object name through
// test::Control rather than as members of the form.
class MainFormDialogsTest : public test::SignedInFixture {
protected:
    void SetUp() override {
        SignedInFixture::SetUp();
        StartupOptions options;
        options.instanceFolder = InstanceFolder();
        outcome = StartKorim(options);
        ASSERT_TRUE(outcome.runLoop);
        form = outcome.mainForm.get();
    }
    void TearDown() override {
        outcome = StartupOutcome();
        SignedInFixture::TearDown();
    }
    QAction* Item(const char* name) const {
        // Looks up a menu action by object name inside the menu named infoPMenu, giving null when
        // no action has that name.
        return test::Control<QMenu>(*form, "infoPMenu")->findChild<QAction*>(QLatin1String(name));
    }
    StartupOutcome outcome;
    TMainForm* form = nullptr;
};

TEST_F(MainFormDialogsTest, ItemsWorkOnlyOnAMemoWithText) {
    test::Control<QPlainTextEdit>(*form, "InfoMemo")->clear();
    // The popup handler sets the items' enabled state from the memo's text, so it is called again
    // after every change.
    form->infoPMenuPopup(QPoint(1, 1));
    for (const char* name : {"clearInfoN", "saveInfoN", "submitInfoN"}) {
        ASSERT_NE(Item(name), nullptr) << name;
        EXPECT_FALSE(Item(name)->isEnabled()) << name;
    }
    test::Control<QMenu>(*form, "infoPMenu")->hide();
    test::Control<QPlainTextEdit>(*form, "InfoMemo")->setPlainText(QStringLiteral("line"));
    form->infoPMenuPopup(QPoint(1, 1));
    EXPECT_TRUE(Item("submitInfoN")->isEnabled());
    test::Control<QMenu>(*form, "infoPMenu")->hide();
    Item("clearInfoN")->trigger();
    EXPECT_TRUE(test::Control<QPlainTextEdit>(*form, "InfoMemo")->toPlainText().isEmpty());
}

// The memo is saved as UTF-8, the encoding a Linux editor reads a plain text
// in, whatever its characters.
TEST_F(MainFormDialogsTest, TheMemoIsSavedAsUtf8) {
    // A GBK text, and a character GBK does not have.
    const QString memo =
        ToQString("第一行\n第二行 ") + QString::fromUtf8("\xC5\x81\xF0\x9F\x93\x88");
    test::Control<QPlainTextEdit>(*form, "InfoMemo")->setPlainText(memo);
    const std::string file = dir.path() + "info.txt";
    prompts.QueueFileName(file);
    form->saveInfoNClick();
    const std::string saved = ReadFileBytes(file).value_or("");
    // The expected bytes are the UTF-8 of the Chinese lines with "\r\n" breaks, then the other
    // characters' bytes unchanged, then a final "\r\n".
    EXPECT_EQ(saved, Utf8Encode("第一行\r\n第二行 ") + "\xC5\x81\xF0\x9F\x93\x88\r\n");
    // Decoding the file as UTF-8 gives the memo back with each "\n" turned into "\r\n" plus one
    // trailing "\r\n", so no character was lost or replaced.
    EXPECT_EQ(QString::fromUtf8(saved.data(), static_cast<qsizetype>(saved.size())),
              QString(memo).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) +
                  QStringLiteral("\r\n"));
}

TEST_F(MainFormDialogsTest, SavingReplacesAnExistingFileOnlyWithConsent) {
    test::Control<QPlainTextEdit>(*form, "InfoMemo")->setPlainText(ToQString("第一行\n第二行"));
    const std::string file = dir.path() + "info.txt";
    prompts.QueueFileName(file);
    form->saveInfoNClick();
    EXPECT_EQ(ReadFileBytes(file).value_or(""), Utf8Encode("第一行\r\n第二行\r\n"));
    ASSERT_EQ(prompts.FileDialogs().size(), 1u);
    // The proposed name is the prefix followed by the digits DateDigits makes from the current
    // time.
    EXPECT_EQ(prompts.FileDialogs()[0].FileName, "KORIM生成过程信息-" + DateDigits(Now()));

    test::Control<QPlainTextEdit>(*form, "InfoMemo")->setPlainText(QStringLiteral("new"));
    prompts.QueueFileName(file);
    prompts.QueueAnswer(PromptAnswer::Cancel);
    form->saveInfoNClick();
    // Cancel on the overwrite question leaves the first contents in place.
    EXPECT_EQ(prompts.Messages().back().Text, "文件已存在,是否覆盖？");
    EXPECT_EQ(ReadFileBytes(file).value_or(""), Utf8Encode("第一行\r\n第二行\r\n"));

    prompts.QueueFileName(file);
    prompts.QueueAnswer(PromptAnswer::Ok);
    form->saveInfoNClick();
    // Ok replaces the whole file with the new text.
    EXPECT_EQ(ReadFileBytes(file).value_or(""), "new\r\n");
}

// The proposed name left as it is, with the text type chosen: a text file.
TEST_F(MainFormDialogsTest, TheProposedNameTakesTheChosenTextType) {
    // Fixing the time makes the date digits in the proposed name predictable.
    const test::ScopedFixedNow today(DateTime{2026, 3, 9, 10, 0, 0, 0});
    test::Control<QPlainTextEdit>(*form, "InfoMemo")->setPlainText(ToQString("第一行"));
    const std::string proposed = "KORIM生成过程信息-20260309";
    // The second argument is the filter the dialog reports as chosen; the returned name has no
    // extension.
    prompts.QueueFileName(dir.path() + proposed, "文本文件 (*.txt)");
    form->saveInfoNClick();
    ASSERT_EQ(prompts.FileDialogs().size(), 1u);
    EXPECT_EQ(prompts.FileDialogs()[0].FileName, proposed);
    // The chosen text filter adds ".txt" to the name, and no file is left under the bare name.
    EXPECT_EQ(ReadFileBytes(dir.path() + proposed + ".txt").value_or(""), Utf8Encode("第一行\r\n"));
    EXPECT_FALSE(FileExists(dir.path() + proposed));
}

TEST_F(MainFormDialogsTest, SubmittingFillsTheFeedbackForm) {
    test::Control<QPlainTextEdit>(*form, "InfoMemo")->setPlainText(QStringLiteral("step 3 failed"));
    std::string memo;
    bool reportTroubleTicked = false;
    // The feedback form runs modally, so the zero timer fires inside its event loop, records the
    // memo and the tick, and rejects the form to end that loop.
    QTimer::singleShot(0, form, [&] {
        auto* feedback = dynamic_cast<TfeedbackForm*>(QApplication::activeModalWidget());
        if (!feedback)
            return;
        memo = FromQString(feedback->feedbackMemo->toPlainText());
        reportTroubleTicked =
            feedback->pChkLBx->item(ReportTroubleItem)->checkState() == Qt::Checked;
        feedback->reject();
    });
    form->submitInfoNClick();
    EXPECT_TRUE(reportTroubleTicked);
    // The memo is a fixed heading line, a rule of 71 '=' characters, then the information memo's
    // text.
    EXPECT_EQ(memo, "以下内容来自报告生成过程信息，将作为邮件附件内容发送给KORIM产品开发组。\n" +
                        std::string(71, '=') + "\nstep 3 failed");
}

TEST_F(MainFormDialogsTest, SearchListPutsTheLoggedInputsIntoTheKindsPanel) {
    // One logged search, ended by "\r\n", is written to the search log in the instance folder, so
    // the list shows exactly one entry.
    ASSERT_TRUE(WriteFileBytes(dir.path() + SearchLogFileName,
                               "3;主题=石墨烯;学科=物理;即学科：物理学;\r\n"));
    // N18Click opens the search list as a child of the form, which is why findChild finds it.
    form->N18Click();
    auto* list = form->findChild<TlogForm*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ListBox1->count(), 1);
    list->ListBox1->setCurrentRow(0);
    // Putting the selected entry back fills the topic kind tab's topic and discipline fields,
    // selects that tab and shows the reports page.
    list->ReissueLoggedSearch();
    ASSERT_NE(form->Launcher, nullptr);
    ReportInputPanel* panel = form->Launcher->Panel();
    EXPECT_EQ(FromQString(panel->Field(KindTabTopic, ReportElement::Topic)->text()), "石墨烯");
    EXPECT_EQ(FromQString(panel->Field(KindTabTopic, ReportElement::Discipline)->text()), "物理");
    EXPECT_EQ(test::Control<QTabBar>(*form, "CXClassTab")->currentIndex(), KindTabTopic);
    EXPECT_EQ(form->CurrentPage(), PageReports);
    // The topic is wrapped in parentheses for the query. The discipline text comes from the last
    // segment, after its colon, not from the discipline field's value.
    EXPECT_EQ(CurTopicQuery.Get(), "(石墨烯)");
    EXPECT_EQ(CurDisciplineText.Get(), "物理学");
    // The list hides itself once the search has been put back.
    EXPECT_TRUE(list->isHidden());
}

} // namespace
} // namespace korim
