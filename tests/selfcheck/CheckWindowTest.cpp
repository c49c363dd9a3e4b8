// The self-check window offscreen: its frame, a scan from the button to the
// last line, the mail button, the proxy alignment when it is shown, and a
// screenshot for people to look at.
#include "selfcheck/CheckWindow.h"
#include "common/service/ProxySettings.h"
#include "common/settings/IniValues.h"
#include "platform/Text.h"
#include "platform/gui/QtDispatcher.h"
#include "platform/gui/QtText.h"
#include "selfcheck/ProxyAlignment.h"
#include "tests/selfcheck/SelfCheckFixture.h"
#include "tests/support/gui/QtTestSupport.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace korim::test {
namespace {

// Fixture for the window tests. On top of the self-check fixture, it puts the process proxy back
// before and after each test. It also owns a Qt dispatcher that lives only between SetUp and
// TearDown.
class CheckWindowTest : public SelfCheckFixture {
protected:
    void SetUp() override {
        SelfCheckFixture::SetUp();
        ResetProcessProxy();
        SetProcessProxy(""); // no desktop proxy unless a test sets one
        dispatcher.emplace();
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp. The dispatcher goes first, then the process
        // proxy is reset, and only then does the base fixture tear down.
        dispatcher.reset();
        ResetProcessProxy();
        SelfCheckFixture::TearDown();
    }
    // Reads one key from the [proxy] section of the program folder's system.ini. The proxy rows
    // check the window's result through this file.
    std::string Ini(const char* key) const {
        return ReadIniValue(program.path() + "system.ini", "proxy", key);
    }

    // Kept in an optional so that SetUp can create it after the base fixture and TearDown can
    // destroy it before the base fixture.
    std::optional<ScopedQtDispatcher> dispatcher;
};

TEST_F(CheckWindowTest, ScanFromTheButtonAndScreenshot) {
    PutClient({5, 0, 0, 1});
    TMainForm form;
    form.show();
    EXPECT_EQ(FromQString(form.windowTitle()), "KORIM自测工具");
    // Never smaller than the tool always was, and resizable.
    EXPECT_EQ(form.minimumSize(), QSize(TMainForm::ClientWidth, TMainForm::ClientHeight));
    EXPECT_GT(form.maximumWidth(), TMainForm::ClientWidth);
    EXPECT_GT(form.maximumHeight(), TMainForm::ClientHeight);
    EXPECT_TRUE(form.InfoMemo()->isReadOnly());
    EXPECT_EQ(FromQString(form.MailButton()->toolTip()),
              "点击按钮，将检测报告邮件发送给KORIM产品开发小组");

    // The scan button turns off as soon as it is clicked and on again only when the scan ends.
    // Waiting for it to come back is how the test knows the scan is finished.
    form.ScanButton()->click();
    EXPECT_FALSE(form.ScanButton()->isEnabled());
    ASSERT_TRUE(PumpQtUntil([&] { return form.ScanButton()->isEnabled(); }));
    const std::string text = form.MemoText();
    EXPECT_EQ(text.rfind("KORIM运行环境检测报告", 0), 0u);
    EXPECT_NE(text.find("网络测试B-1连接成功！"), std::string::npos);
    EXPECT_NE(text.find("KORIM版本：5.0.0.1"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - std::string("检测完毕！").size()), "检测完毕！");
    // The memo holds the report with \n line ends, while the tool keeps \r\n. The tool's text is
    // converted before the two are compared.
    EXPECT_EQ(text, ReplaceAll(form.Tool().ReportText(), "\r\n", "\n"));
    // Every line shows whole: nothing to scroll sideways.
    QScrollBar* across = form.InfoMemo()->horizontalScrollBar();
    // Layout can settle only after several turns of the event loop. The scroll bar's maximum is
    // therefore polled for up to five seconds instead of being read once.
    EXPECT_TRUE(PumpQtUntil([&] { return across->maximum() == 0; }, std::chrono::seconds(5)))
        << "the memo scrolls " << across->maximum() << " pixels sideways at " << form.width()
        << " pixels";

    EXPECT_TRUE(form.grab().save(QString::fromStdString(ArtefactFolder() + "korimcheck.png")));

    form.MailButton()->click();
    // The mail button is also off while the mail is sent. Once it is enabled again, the sink must
    // hold exactly one message.
    ASSERT_TRUE(PumpQtUntil([&] { return form.MailButton()->isEnabled(); }));
    EXPECT_EQ(sink.messages().size(), 1u);

    // The user makes it larger.
    const QSize larger = form.size() + QSize(60, 40);
    form.resize(larger);
    // The new size may only apply after events are processed, so it is polled for.
    EXPECT_TRUE(PumpQtUntil([&] { return form.size() == larger; }, std::chrono::seconds(5)));
}

TEST_F(CheckWindowTest, ProxyFollowsTheDesktopWhenShown) {
    // Each row gives the desktop proxy list, the starting system.ini and the answer to any
    // question. It then gives how many questions are expected and what system.ini, the proxy
    // globals and the process proxy hold afterwards.
    const struct {
        const char* name;
        const char* desktop; // process proxy list; "" none
        const char* ini;     // [proxy] of system.ini
        PromptAnswer answer;
        size_t questions;
        const char* useProxy; // afterwards
        const char* server;
        bool enabled;
        const char* processProxy;
    } cases[] = {
        {"desktop proxy, settings agree", "desk.example:3128",
         "[proxy]\r\nuseProxy=1\r\nproxyServer=own.example\r\nproxyPort=8080\r\n", PromptAnswer::Ok,
         0, "1", "own.example", true, "own.example:8080"},
        {"desktop proxy taken", "desk.example:3128", "", PromptAnswer::Ok, 1, "1", "desk.example",
         true, "desk.example:3128"},
        {"desktop proxy declined", "desk.example:3128", "", PromptAnswer::Cancel, 1, "", "", false,
         "desk.example:3128"},
        {"no desktop proxy, go direct", "",
         "[proxy]\r\nuseProxy=1\r\nproxyServer=own.example\r\nproxyPort=8080\r\n", PromptAnswer::Ok,
         1, "0", "own.example", false, ""},
        {"no desktop proxy, keep own", "",
         "[proxy]\r\nuseProxy=1\r\nproxyServer=own.example\r\nproxyPort=8080\r\n",
         PromptAnswer::Cancel, 1, "1", "own.example", true, ""},
        {"no proxy anywhere", "", "", PromptAnswer::Ok, 0, "", "", false, ""},
    };
    // Each row rewrites system.ini, sets the desktop proxy and starts a fresh prompt script with
    // one queued answer. This keeps questions and answers from carrying over between rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(program.path() + "system.ini", c.ini));
        SetProcessProxy(c.desktop);
        prompts.emplace();
        prompts->QueueAnswer(c.answer);
        {
            // The form exists only inside this block. Showing it starts the alignment, the short
            // pump lets any question be asked, and leaving the block destroys the form before the
            // checks run.
            TMainForm form;
            form.show();
            PumpQtFor(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(prompts->Messages().size(), c.questions);
        for (const MessagePrompt& asked : prompts->Messages())
            EXPECT_EQ(asked.Title, "询问");
        EXPECT_EQ(Ini("useProxy"), c.useProxy);
        // The port is checked only when a desktop proxy was offered and accepted. In every such
        // row that port is 3128.
        if (c.questions && c.answer == PromptAnswer::Ok && *c.desktop) {
            EXPECT_EQ(Ini("proxyPort"), "3128");
        }
        EXPECT_EQ(ProxyEnabled.load(), c.enabled);
        // The server is compared only when the proxy ends enabled. The rows where it ends disabled
        // expect an empty server.
        if (c.enabled) {
            EXPECT_EQ(ProxyServer.Get(), c.server);
        }
        // Reads the process proxy back. When the settings agree with the desktop, it becomes the
        // settings' own server and port. When the offer is declined, the desktop value stays.
        EXPECT_EQ(QueryIEProxy(), c.processProxy);
    }
}

} // namespace
} // namespace korim::test
