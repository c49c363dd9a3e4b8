// The mail sender against the loopback SMTP sink: what arrives, how each way
// of failing is answered, and where the support account comes from.
#include "common/service/MailSender.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/SecretStore.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/TestSupport.h"
#include "testservice/SmtpSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace korim {
namespace {

// The text of an RFC 2047 header made of UTF-8 base64 words, as program text.
std::string DecodeWords(const std::string& header) {
    // Collects the base64 payload of every encoded word, skipping whatever lies between words, and
    // joins the raw UTF-8 bytes before converting them once. A character whose bytes straddle two
    // words therefore decodes whole. For example, "=?UTF-8?B?QQ==?= =?UTF-8?B?Qg==?=" gives "A"
    // then "B", so the result is "AB".
    std::string utf8;
    size_t at = 0;
    while ((at = header.find("=?UTF-8?B?", at)) != std::string::npos) {
        // 10 is the length of the "=?UTF-8?B?" prefix, so the search for the closing "?=" starts
        // just after it.
        const size_t end = header.find("?=", at + 10);
        utf8 += DecodeBase64(header.substr(at + 10, end - at - 10));
        at = end + 2;
    }
    return Utf8Decode(utf8);
}

class MailSenderTest : public ::testing::Test {
protected:
    // The sink is started before its port is read. The secret store is swapped for an in-memory
    // one, and the previous one is kept for TearDown. AppPath points at the temporary directory,
    // which is where the support-account test writes its system.ini. MailServer names the sink as
    // host and port.
    void SetUp() override {
        sink.start();
        previousStore = SetSecretStore(std::shared_ptr<SecretStore>(MakeMemorySecretStore()));
        AppPath.Set(dir.path());
        MailServer.Set(sink.hostAndPort());
        MailTimeoutMs = 5000;
    }
    // Puts back the secret store that SetUp replaced, so no keyring entry written here outlives
    // the test.
    void TearDown() override { SetSecretStore(previousStore); }

    // The test bodies read these fields as the body, sender, reply-to, recipient and subject. The
    // CJK text checks that both the body and the subject survive as UTF-8.
    HtmlMail Mail() const {
        return {"<b>报告</b><br>第二行", "desk@example.org", "user@example.org",
                "support@example.org", "Velmora-检测报告"};
    }
    // The same user and password that the tests pass to requireLogin, so a sink demanding a login
    // accepts this one.
    MailLogin Login() const { return {"127.0.0.1", sink.port(), "desk@example.org", "secret-10"}; }

    test::ScopedSettings settings;
    test::TempDir dir;
    SmtpSink sink;
    std::shared_ptr<SecretStore> previousStore;
};

// Failure is streamed with the assertion, so a refused send reports why.
TEST_F(MailSenderTest, MessageArrivesLoggedInWithHeadersAndBody) {
    sink.requireLogin("desk@example.org", "secret-10");
    const MailOutcome outcome = SendHtmlMailOutcome(Mail(), Login());
    ASSERT_TRUE(outcome.Sent) << outcome.Failure;

    ASSERT_EQ(sink.messages().size(), 1u);
    const SmtpMessage m = sink.messages()[0];
    EXPECT_EQ(m.authUser, "desk@example.org");
    EXPECT_EQ(m.authPassword, "secret-10");
    EXPECT_EQ(m.mailFrom, "desk@example.org");
    EXPECT_EQ(m.recipients, std::vector<std::string>{"support@example.org"});
    EXPECT_EQ(m.header("From"), "desk@example.org");
    EXPECT_EQ(m.header("To"), "support@example.org");
    EXPECT_EQ(m.header("Reply-To"), "user@example.org");
    // The subject arrives as RFC 2047 encoded words, so it is compared only after DecodeWords.
    EXPECT_EQ(DecodeWords(m.header("Subject")), "Velmora-检测报告");
    EXPECT_TRUE(StartsText("text/html", m.header("Content-Type")));
    EXPECT_EQ(Utf8Decode(m.body()), "<b>报告</b><br>第二行");

    // The login comes before the envelope.
    const std::vector<std::string> commands = sink.commands();
    // Both indexes start at size(), meaning "not seen". If AUTH LOGIN never appears, auth cannot
    // be less than mailFrom and the check fails.
    size_t auth = commands.size(), mailFrom = commands.size();
    for (size_t i = 0; i < commands.size(); ++i) {
        if (commands[i] == "AUTH LOGIN")
            auth = std::min(auth, i);
        if (StartsText("MAIL FROM:", commands[i]))
            mailFrom = std::min(mailFrom, i);
    }
    EXPECT_LT(auth, mailFrom);
}

// A CR LF inside a header value must not start a new header or a new recipient. The subject keeps
// its text with only the line break removed.
TEST_F(MailSenderTest, HeaderValuesCannotAddHeadersOrRecipients) {
    HtmlMail mail = Mail();
    mail.Subject = "问题\r\nBcc: other@example.org";
    mail.ReplyTo = "user@example.org\r\nX-Extra: 1";
    ASSERT_TRUE(SendHtmlMailOutcome(mail, Login()).Sent);

    const SmtpMessage m = sink.messages().at(0);
    EXPECT_EQ(m.recipients.size(), 1u);
    EXPECT_EQ(m.header("Bcc"), "");
    EXPECT_EQ(m.header("X-Extra"), "");
    EXPECT_EQ(DecodeWords(m.header("Subject")), "问题Bcc: other@example.org");
}

// 40 repetitions of two characters make 80 characters, or 240 UTF-8 bytes. That is more than one
// encoded word can hold under RFC 2047's 75-character limit, so the sender has to emit several
// words.
TEST_F(MailSenderTest, LongSubjectIsSplitAtCharacterBoundaries) {
    HtmlMail mail = Mail();
    mail.Subject.clear();
    for (int i = 0; i < 40; ++i)
        mail.Subject += "检测";
    ASSERT_TRUE(SendHtmlMailOutcome(mail, Login()).Sent);
    EXPECT_EQ(DecodeWords(sink.messages().at(0).header("Subject")), mail.Subject);
}

// Starting and then stopping a sink yields a port where nothing listens, for the "nobody
// listening" case. The timeout is lowered to 1500 ms so the silent-greeting case fails well inside
// the 5-second bound checked for every case.
TEST_F(MailSenderTest, EveryFailureAnswersFalse) {
    SmtpSink dead;
    dead.start();
    const int deadPort = dead.port();
    dead.stop();

    struct Case {
        const char* name;
        SmtpSink::Fault fault;
        bool wrongPassword;
        bool deadServer;
    };
    const Case cases[] = {
        {"login refused", SmtpSink::Fault::RejectLogin, false, false},
        {"wrong password", SmtpSink::Fault::None, true, false},
        {"message refused", SmtpSink::Fault::RejectData, false, false},
        {"server silent", SmtpSink::Fault::SilentGreeting, false, false},
        {"nobody listening", SmtpSink::Fault::None, false, true},
    };
    // The sink demands this login in every case, which is what makes the wrong-password case fail.
    sink.requireLogin("desk@example.org", "secret-10");
    MailTimeoutMs = 1500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own fault, so a fault from an earlier case never carries over into
        // one that uses Fault::None.
        sink.setFault(c.fault);
        MailLogin login = Login();
        if (c.wrongPassword)
            login.Password = "other";
        if (c.deadServer)
            login.Port = deadPort;
        StatusCapture status;
        const auto start = std::chrono::steady_clock::now();
        // This uses the positional SendHtmlMail with an empty reply-to. Each failure must answer
        // false and leave at least one Trace line in the status capture.
        EXPECT_FALSE(SendHtmlMail(Mail().Body, Mail().Sender, "", Mail().Recipient, "s", login.Host,
                                  login.Port, login.UserName, login.Password));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_FALSE(status.Texts(StatusKind::Trace).empty());
    }
    // Across all five cases, including the refused DATA, the sink must have stored nothing.
    EXPECT_TRUE(sink.messages().empty());
}

// The message counts as sent once the sink has accepted it, even though the closing exchange never
// completes.
TEST_F(MailSenderTest, AcceptedMessageIsSentEvenWithoutGoodbye) {
    sink.setFault(SmtpSink::Fault::NoGoodbye);
    EXPECT_TRUE(SendHtmlMailOutcome(Mail(), Login()).Sent);
    EXPECT_EQ(sink.messages().size(), 1u);
}

// Without a system.ini or a keyring entry, the host and port come from MailServer, which SetUp set
// to the sink's host:port, and the mailbox and password fall back to their defaults. Each source
// is then replaced: the mailbox comes from the [Service] MailBox key, the password from the
// keyring, and a server without a port gets DefaultMailPort.
TEST_F(MailSenderTest, SupportAccountComesFromSettingsAndKeyring) {
    SupportMailAccount account = LoadSupportMailAccount();
    EXPECT_EQ(account.Host, "127.0.0.1");
    EXPECT_EQ(account.Port, sink.port());
    EXPECT_EQ(account.Mailbox, DefaultSupportMailbox);
    EXPECT_EQ(account.Password, DefaultSupportMailPassword);

    ASSERT_TRUE(
        WriteFileBytes(dir.path() + "system.ini", "[Service]\r\nMailBox=help@example.org\r\n"));
    ASSERT_TRUE(CurrentSecretStore()->Store(MailPasswordSecret, "from-keyring"));
    MailServer.Set("mail.example.org");
    account = LoadSupportMailAccount();
    EXPECT_EQ(account.Host, "mail.example.org");
    EXPECT_EQ(account.Port, DefaultMailPort);
    EXPECT_EQ(account.Mailbox, "help@example.org");
    EXPECT_EQ(account.Password, "from-keyring");
}

// The sink accepts only the mailbox from system.ini with the keyring password, so a successful
// send shows the credentials were taken from there. With an empty reply-to, no Reply-To header is
// written.
TEST_F(MailSenderTest, SupportMailGoesFromAndToTheMailbox) {
    ASSERT_TRUE(
        WriteFileBytes(dir.path() + "system.ini", "[Service]\r\nMailBox=help@example.org\r\n"));
    ASSERT_TRUE(CurrentSecretStore()->Store(MailPasswordSecret, "from-keyring"));
    sink.requireLogin("help@example.org", "from-keyring");
    ASSERT_TRUE(SendSupportMail("正文", "主题", "").Sent);
    const SmtpMessage m = sink.messages().at(0);
    EXPECT_EQ(m.mailFrom, "help@example.org");
    EXPECT_EQ(m.recipients, std::vector<std::string>{"help@example.org"});
    EXPECT_EQ(m.header("Reply-To"), "");
}

} // namespace
} // namespace korim
