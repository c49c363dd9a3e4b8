// The feedback dialog against the stand-in mail server, and the account dialog
// against the stand-in account service.
#include "app/dialogs/FeedbackDialog.h"
#include "app/dialogs/AccountDialog.h"
#include "app/startup/LoginDialog.h"
#include "client/Account.h"
#include "common/service/MailSender.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/Text.h"
#include "platform/UserPrompts.h"
#include "platform/gui/QtText.h"
#include "tests/app/SignedInFixture.h"
#include "tests/support/gui/QtTestSupport.h"
#include "testservice/SmtpSink.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace korim {
namespace {

using SignedInTest = test::SignedInFixture;

class FeedbackDialogTest : public SignedInTest {
protected:
    // Mail goes to a local SMTP sink that only accepts a login with the support mailbox's name and
    // password. MailServer points at the sink, and the 5 s timeout keeps a stuck send from hanging
    // the test.
    void SetUp() override {
        SignedInTest::SetUp();
        sink.start();
        sink.requireLogin(DefaultSupportMailbox, DefaultSupportMailPassword);
        MailServer.Set(sink.hostAndPort());
        MailTimeoutMs = 5000;
    }
    void TearDown() override {
        // The sink stops before the signed-in fixture tears down.
        sink.stop();
        SignedInTest::TearDown();
    }
    // Fill sets all three fields each time, so a reused dialog carries nothing over from one case
    // to the next.
    static void Fill(TfeedbackForm& dialog, const char* memo, const char* mail, const char* tel) {
        dialog.feedbackMemo->setPlainText(ToQString(memo));
        dialog.replayEdt->setText(ToQString(mail));
        dialog.TelEdt->setText(ToQString(tel));
    }
    SmtpSink sink;
};

TEST_F(FeedbackDialogTest, MailReachesTheSupportMailboxWithHeadersAndEscapedBody) {
    TfeedbackForm dialog;
    dialog.show();
    // Showing the dialog writes feedbackBool = 1 to system.ini.
    EXPECT_EQ(ReadIniValue(dir.path() + "system.ini", "IsShow", "feedbackBool"), "1");
    dialog.TickItem(7);
    dialog.TickItem(0);
    // The memo holds markup and a CRLF. The mail field holds a CRLF followed by a Bcc line, to
    // test whether typed input can add a mail header.
    Fill(dialog, "报告<b>很慢</b>\r\n第二行", "user@example.org\r\nBcc: x@example.net", "010-1");
    dialog.SendBtn->click();

    EXPECT_EQ(Shown(), std::vector<std::string>{"邮件发送成功，非常感谢您的反馈！"});
    ASSERT_EQ(sink.messages().size(), 1u);
    const SmtpMessage mail = sink.messages().front();
    // The mail logs in as, is sent from, and goes only to the support mailbox; the user's address
    // appears only in Reply-To.
    EXPECT_EQ(mail.authUser, DefaultSupportMailbox);
    EXPECT_EQ(mail.mailFrom, DefaultSupportMailbox);
    EXPECT_EQ(mail.recipients, std::vector<std::string>{DefaultSupportMailbox});
    // The typed line break cannot add a header.
    EXPECT_EQ(mail.header("Bcc"), "");
    EXPECT_NE(mail.header("Reply-To").find("user@example.org"), std::string::npos);
    EXPECT_NE(mail.header("Content-Type").find("text/html"), std::string::npos);
    EXPECT_NE(mail.header("Subject"), "");
    const std::string body = Utf8Decode(mail.body());
    // rfind with position 0 can match only at the start, so this checks the body begins with the
    // ticked items' list, the divider and the description heading.
    EXPECT_EQ(body.rfind("KORIM用户反馈：<br>希望增加新功能<br>生成报告长时间没响应或出错<br>"
                         "=========================<br>详细描述：<br><br>",
                         0),
              0u)
        << body;
    // The memo's angle brackets come out escaped and its line break as <br>, so no raw tag reaches
    // the HTML body.
    EXPECT_NE(body.find("报告&lt;b&gt;很慢&lt;/b&gt;<br>"), std::string::npos);
    EXPECT_EQ(body.find("<b>"), std::string::npos);
    EXPECT_NE(body.find("<br><br>联系电话：010-1<br>"), std::string::npos);
    // Unit name, e-mail and registration date come from the signed-in account record, not from the
    // dialog's fields.
    EXPECT_NE(body.find("单位名称：星河理工大学图书馆<br>"), std::string::npos);
    EXPECT_NE(body.find("e-Mail：demo@example.org<br>注册日期：2010-03-15 09:30:00<br>"),
              std::string::npos);
}

TEST_F(FeedbackDialogTest, MissingInputsSendNothing) {
    struct Case {
        const char* memo;
        const char* mail;
        const char* tel;
        const char* message;
    };
    // Each case leaves one input missing. The placeholder text and blank-only text both count as
    // an empty description, and a single space counts as no address.
    const Case cases[] = {
        {FeedbackPlaceholder, "a@b.c", "1", "请添写详细描述！"},
        {"  ", "a@b.c", "1", "请添写详细描述！"},
        {"text", " ", "1", "请添写邮件地址！"},
        {"text", "a@b.c", "", "请添写联系电话！"},
    };
    // One dialog serves every case. Shown().back() is the message the latest click brought up.
    TfeedbackForm dialog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Fill(dialog, c.memo, c.mail, c.tel);
        dialog.SendBtn->click();
        EXPECT_EQ(Shown().back(), c.message);
    }
    EXPECT_TRUE(sink.messages().empty());
}

TEST_F(FeedbackDialogTest, AFailedMailIsReportedAndMayBeSentAgain) {
    // The first send fails at login. Once the fault is cleared, the same dialog sends again, so
    // exactly one mail reaches the sink.
    sink.setFault(SmtpSink::Fault::RejectLogin);
    TfeedbackForm dialog;
    Fill(dialog, "text", "a@b.c", "1");
    dialog.SendBtn->click();
    sink.setFault(SmtpSink::Fault::None);
    dialog.SendBtn->click();
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"邮件发送失败！", "邮件发送成功，非常感谢您的反馈！"}));
    EXPECT_EQ(sink.messages().size(), 1u);
}

// The problem list shows its ten items whole, five in each of two columns,
// with nothing to scroll; the dialog keeps its size.
TEST_F(FeedbackDialogTest, TheProblemListShowsEveryItemWholeInTwoColumns) {
    TfeedbackForm dialog;
    dialog.show();
    ASSERT_TRUE(test::PumpQtUntil([&] { return dialog.pChkLBx->isVisible(); }));
    // The dialog keeps its designed 489×384 size with the list laid out.
    EXPECT_EQ(dialog.size(), QSize(489, 384));
    QListWidget* list = dialog.pChkLBx;
    ASSERT_EQ(list->count(), 10);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    // The list lays its items out once it has its size.
    test::PumpQtFor(std::chrono::milliseconds(200));
    const QRect room = list->viewport()->rect();
    std::set<int> columns;
    for (int i = 0; i < list->count(); ++i) {
        SCOPED_TRACE(FromQString(list->item(i)->text()));
        const QModelIndex index = list->model()->index(i, 0);
        const QRect cell = list->visualRect(index);
        EXPECT_TRUE(room.contains(cell))
            << cell.x() << "," << cell.y() << " " << cell.width() << "x" << cell.height();
        // As wide as its check box and whole text need.
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.font = list->font();
        // The delegate's size hint covers the check box and the whole text. A hint no wider than
        // the cell means no item text is cut.
        EXPECT_LE(list->itemDelegate()->sizeHint(option, index).width(), cell.width());
        columns.insert(cell.x());
        EXPECT_EQ(cell.x(), i < 5 ? *columns.begin() : *columns.rbegin());
    }
    EXPECT_EQ(columns.size(), 2u);
    // The room the list takes leaves the dialog's texts whole.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        EXPECT_EQ(test::TextCutOff(*label), "") << FromQString(label->text());
}

TEST_F(FeedbackDialogTest, ForgottenPasswordModeTicksItsItemAndAClickEmptiesTheMemo) {
    TfeedbackForm dialog;
    // The mode is set before show(), which is what ticks the item and fills in the memo.
    dialog.ForgotPasswordMode = true;
    dialog.show();
    EXPECT_EQ(dialog.pChkLBx->item(ForgotPasswordItem)->checkState(), Qt::Checked);
    EXPECT_EQ(FromQString(dialog.feedbackMemo->toPlainText()), ForgotPasswordText);
    // Clicking any other item empties the prefilled memo.
    emit dialog.pChkLBx->itemClicked(dialog.pChkLBx->item(2));
    EXPECT_TRUE(dialog.feedbackMemo->toPlainText().isEmpty());
}

TEST_F(FeedbackDialogTest, TheLoginDialogsLinkOpensTheFormForAForgottenPassword) {
    TLoginForm login(0);
    ASSERT_TRUE(login.RzURLLabel1->isEnabled());
    bool sawForm = false;
    // The zero-delay timer fires inside the modal loop that the link opens. It checks the dialog,
    // then rejects it so the emit can return.
    QTimer::singleShot(0, &login, [&] {
        auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* feedback = dynamic_cast<TfeedbackForm*>(form);
        sawForm = feedback && feedback->ForgotPasswordMode &&
                  feedback->pChkLBx->item(ForgotPasswordItem)->checkState() == Qt::Checked;
        if (form)
            form->reject();
    });
    emit login.RzURLLabel1->linkActivated(QStringLiteral("#"));
    EXPECT_TRUE(sawForm);
}

class AccountDialogTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        // AccountModified is cleared so each test starts from an unmodified account.
        AccountModified = false;
    }
    static void Edit(TuserInfoForm& dialog, int row, const char* value) {
        dialog.ValueListEditor1->item(row, 1)->setText(ToQString(value));
    }
    std::vector<std::string> SaveRequests() const {
        std::vector<std::string> types = AccountRequestTypes();
        // Only "su" requests are kept; these are the saves.
        std::erase_if(types, [](const std::string& type) { return type != "su"; });
        return types;
    }
};

TEST_F(AccountDialogTest, RowsAreCheckedBeforeAnythingIsTaken) {
    const TSysUserInfoRec account = SysUserInfoRec.Get();
    struct Case {
        int row;
        const char* value;
        const char* message; // "" : taken
        const char* sex;
    };
    const Case cases[] = {
        {5, "男 ", "", "0"},
        {5, "女", "", "1"},
        {5, "M", "请填写正确的性别[男、女]信息！", ""},
        {1, "  ", "单位地址不能为空！", ""},
        {4, "", "联系人邮件不能为空！", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Rows start from the account, with row 5 (sex) as 男, and each case replaces one row. "男 "
        // with a trailing space is still accepted and gives sex "0"; 女 gives "1".
        std::string rows[6] = {account.unitname,    account.unitadd,  account.unitcode,
                               account.displayName, account.linkmail, "男"};
        rows[c.row] = c.value;
        // An empty message means the rows were taken, and only then is the record's sex compared.
        const AccountEdit edit = ApplyAccountRows(account, rows);
        EXPECT_EQ(edit.message, c.message);
        if (edit.message.empty()) {
            EXPECT_EQ(edit.record.sex, c.sex);
        }
    }
}

TEST_F(AccountDialogTest, SavingWithoutAChangeSendsNothing) {
    // The title ends with the unit name, and row 5 shows the account's sex as text.
    TuserInfoForm dialog;
    EXPECT_EQ(dialog.windowTitle(), ToQString("用户信息－星河理工大学图书馆"));
    EXPECT_EQ(FromQString(dialog.ValueListEditor1->item(5, 1)->text()), "男");
    // OK with nothing changed accepts the dialog without a save request or a message.
    dialog.BitBtn1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(SaveRequests().empty());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(AccountDialogTest, AnAcceptedSaveChangesTheAccountARefusedOneDoesNot) {
    int refreshed = 0;
    {
        // The dialog lives in its own block, so it is destroyed before the checks. The callback
        // counts how often the account is refreshed after a save.
        TuserInfoForm dialog(nullptr, [&](const TSysUserInfoRec&) { ++refreshed; });
        Edit(dialog, 1, " 新地址 ");
        dialog.BitBtn1->click();
    }
    ASSERT_EQ(SaveRequests().size(), 1u);
    const ServiceRequest sent = service.requestsTo(test::AccountPath).front();
    // " 新地址 " is sent trimmed.
    EXPECT_EQ(Utf8Decode(sent.field("unitadd")), "新地址");
    EXPECT_EQ(Shown(), std::vector<std::string>{"修改已保存"});
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(AccountModified);

    // The stand-in refuses another user id: the record stays as it was.
    SysUserInfoRec.Update([](TSysUserInfoRec& record) { record.uid = 42; });
    const TSysUserInfoRec before = SysUserInfoRec.Get();
    TuserInfoForm dialog;
    Edit(dialog, 0, "别的单位");
    dialog.BitBtn1->click();
    EXPECT_EQ(Shown().back(), "修改保存失败");
    EXPECT_EQ(SysUserInfoRec.Get().unitname, before.unitname);
}

TEST_F(AccountDialogTest, EscapeAfterAChangeAsksWhetherToSave) {
    TuserInfoForm dialog;
    Edit(dialog, 3, "王五");
    // The queued No answers the save question that reject() asks, so nothing is sent.
    prompts.QueueAnswer(PromptAnswer::No);
    dialog.reject();
    EXPECT_EQ(prompts.Messages().back().Title, "是否保存");
    EXPECT_TRUE(SaveRequests().empty());

    TuserInfoForm closed;
    Edit(closed, 3, "王五");
    // Closing through BitBtn2 after the same change asks nothing: the message count stays at one.
    closed.BitBtn2->click();
    EXPECT_FALSE(AccountModified);
    EXPECT_EQ(prompts.Messages().size(), 1u);
}

} // namespace
} // namespace korim
