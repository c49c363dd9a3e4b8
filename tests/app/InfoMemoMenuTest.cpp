// The information memo's menu on the main window: saving the memo as a text
// file (an existing file only with consent) and handing it to the feedback form.
#include "app/FeedbackDialog.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/gui/QtText.h"
#include "tests/app/SignedInFixture.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace korim {
namespace {

// Each test starts the whole application in the fixture's instance folder, which gives a signed-in
// main window; the menu and memo under test belong to that live window.
class InfoMemoMenuTest : public test::SignedInFixture {
protected:
    void SetUp() override {
        SignedInFixture::SetUp();
        StartupOptions options;
        options.instanceFolder = InstanceFolder();
        outcome = StartKorim(options);
        // An assert in SetUp ends the test before its body runs, so the tests never use a null
        // form when the start-up did not reach its run loop.
        ASSERT_TRUE(outcome.runLoop);
        form = outcome.mainForm.get();
    }
    void TearDown() override {
        // Replacing the outcome with a default one drops its hold on the main window before the
        // base fixture tears down its folder and settings.
        outcome = StartupOutcome();
        SignedInFixture::TearDown();
    }
    // Finds a menu action by its object name and gives null when there is none, which the first
    // test checks before it uses any item.
    QAction* Item(const char* name) const {
        return form->infoPMenu->findChild<QAction*>(QLatin1String(name));
    }
    StartupOutcome outcome;
    TMainForm* form = nullptr;
};

TEST_F(InfoMemoMenuTest, ItemsWorkOnlyOnAMemoWithText) {
    form->InfoMemo->clear();
    // The popup handler sets each item's enabled state from the memo's current text, so it is
    // called again after the text changes.
    form->infoPMenuPopup(QPoint(1, 1));
    for (const char* name : {"clearInfoN", "saveInfoN", "submitInfoN"}) {
        ASSERT_NE(Item(name), nullptr) << name;
        EXPECT_FALSE(Item(name)->isEnabled()) << name;
    }
    // The menu is hidden between popups so that the second popup starts from a closed menu.
    form->infoPMenu->hide();
    form->InfoMemo->setPlainText(QStringLiteral("line"));
    form->infoPMenuPopup(QPoint(1, 1));
    EXPECT_TRUE(Item("submitInfoN")->isEnabled());
    form->infoPMenu->hide();
    // trigger() runs the clear action without the menu being shown.
    Item("clearInfoN")->trigger();
    EXPECT_TRUE(form->InfoMemo->toPlainText().isEmpty());
}

TEST_F(InfoMemoMenuTest, SavingReplacesAnExistingFileOnlyWithConsent) {
    form->InfoMemo->setPlainText(ToQString("第一行\n第二行"));
    const std::string file = dir.path() + "info.txt";
    // The save dialog takes queued names in order; the file does not exist yet, so no overwrite
    // answer is queued for this first save.
    prompts.QueueFileName(file);
    form->saveInfoNClick();
    // Each "\n" in the memo is written as "\r\n", and a final "\r\n" follows the last line even
    // though the memo has none.
    EXPECT_EQ(ReadFileBytes(file).value_or(""), "第一行\r\n第二行\r\n");
    ASSERT_EQ(prompts.FileDialogs().size(), 1u);
    // The proposed name is a fixed prefix followed by the digits DateDigits makes from the current
    // time.
    EXPECT_EQ(prompts.FileDialogs()[0].FileName, "KORIM生成过程信息-" + DateDigits(Now()));

    form->InfoMemo->setPlainText(QStringLiteral("new"));
    prompts.QueueFileName(file);
    // Cancel answers the overwrite question, so the earlier bytes must still be in the file.
    prompts.QueueAnswer(PromptAnswer::Cancel);
    form->saveInfoNClick();
    EXPECT_EQ(prompts.Messages().back().Text, "文件已存在,是否覆盖？");
    EXPECT_EQ(ReadFileBytes(file).value_or(""), "第一行\r\n第二行\r\n");

    prompts.QueueFileName(file);
    prompts.QueueAnswer(PromptAnswer::Ok);
    form->saveInfoNClick();
    // With Ok, the new text replaces the whole file rather than being added to it.
    EXPECT_EQ(ReadFileBytes(file).value_or(""), "new\r\n");
}

TEST_F(InfoMemoMenuTest, SubmittingFillsTheFeedbackForm) {
    form->InfoMemo->setPlainText(QStringLiteral("step 3 failed"));
    std::string memo;
    bool reportTroubleTicked = false;
    // submitInfoNClick shows the feedback form modally, so the check is queued on a zero timer
    // that fires inside the dialog's event loop; rejecting the form ends that loop.
    QTimer::singleShot(0, form, [&] {
        auto* feedback = dynamic_cast<TfeedbackForm*>(QApplication::activeModalWidget());
        // When no feedback form is the active modal widget, nothing is recorded and the
        // expectations below fail.
        if (!feedback)
            return;
        memo = FromQString(feedback->feedbackMemo->toPlainText());
        reportTroubleTicked =
            feedback->pChkLBx->item(ReportTroubleItem)->checkState() == Qt::Checked;
        feedback->reject();
    });
    form->submitInfoNClick();
    EXPECT_TRUE(reportTroubleTicked);
    // The feedback memo is a fixed heading line, then a rule of 71 '=' characters, then the
    // information memo's text.
    EXPECT_EQ(memo, "以下内容来自报告生成过程信息，将作为邮件附件内容发送给KORIM产品开发组。\n" +
                        std::string(71, '=') + "\nstep 3 failed");
}

} // namespace
} // namespace korim
