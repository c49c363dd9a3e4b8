// The loopback SMTP sink spoken to by hand: the login it demands, the
// envelope and message it records, and the dot-stuffing it undoes.
#include "testservice/SmtpSink.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace korim {
namespace {

// One SMTP conversation: each Say sends a line and returns the server's
// whole reply (all its lines).
class Conversation {
public:
    // A failed loopback connect leaves fd_ negative; Connected reports that, and the destructor
    // then skips the close.
    explicit Conversation(int port) : fd_(test::ConnectLoopback(port)) {}
    ~Conversation() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Connected() const { return fd_ >= 0; }

    // Collects whole CRLF lines from buffer_, each returned with "\n", until a line whose fourth
    // character is not '-': "250-AUTH LOGIN" continues the reply, while "250 OK" ends it. Bytes
    // after the last CRLF stay in buffer_ for the next call. A poll timeout appends "(silence)"
    // and end of stream appends "(closed)", so a test always gets a string back.
    std::string Reply(int waitMs = 5000) {
        std::string reply;
        for (;;) {
            const size_t end = buffer_.find("\r\n");
            if (end != std::string::npos) {
                const std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                reply += line + "\n";
                // A line shorter than four characters cannot carry the '-' mark, so it ends the
                // reply.
                if (line.size() < 4 || line[3] != '-')
                    return reply;
                continue;
            }
            // Reads the socket only when buffer_ holds no complete line, so a reply that arrived
            // with an earlier one is served without waiting.
            pollfd waiting{fd_, POLLIN, 0};
            if (::poll(&waiting, 1, waitMs) <= 0)
                return reply + "(silence)";
            char chunk[1024];
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0)
                return reply + "(closed)";
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }
    // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of a SIGPIPE that
    // would end the test process. A short send fails the expectation, but the reply is still
    // awaited.
    std::string Say(const std::string& line, int waitMs = 5000) {
        const std::string bytes = line + "\r\n";
        EXPECT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
        return Reply(waitMs);
    }

private:
    int fd_;
    std::string buffer_;
};

// Takes the first three characters of the reply, so a timed-out reply gives "(si" and never
// matches a code.
std::string Code(const std::string& reply) {
    return reply.substr(0, 3);
}

TEST(SmtpSinkTest, RecordsALoggedInMessage) {
    SmtpSink sink;
    sink.start();
    sink.requireLogin("box@example.org", "pw");
    Conversation smtp(sink.port());
    ASSERT_TRUE(smtp.Connected());
    EXPECT_EQ(Code(smtp.Reply()), "220");
    const std::string ehlo = smtp.Say("EHLO client");
    EXPECT_NE(ehlo.find("AUTH LOGIN"), std::string::npos) << ehlo;
    EXPECT_EQ(ehlo.find("STARTTLS"), std::string::npos);

    EXPECT_EQ(Code(smtp.Say("MAIL FROM:<box@example.org>")), "530"); // not logged in yet
    EXPECT_EQ(Code(smtp.Say("AUTH LOGIN")), "334");
    EXPECT_EQ(Code(smtp.Say("Ym94QGV4YW1wbGUub3Jn")), "334"); // box@example.org
    EXPECT_EQ(Code(smtp.Say("cHc=")), "235");                 // pw
    EXPECT_EQ(Code(smtp.Say("MAIL FROM:<box@example.org> SIZE=100")), "250");
    EXPECT_EQ(Code(smtp.Say("RCPT TO:<a@example.org>")), "250");
    EXPECT_EQ(Code(smtp.Say("RCPT TO:<b@example.org>")), "250");
    EXPECT_EQ(Code(smtp.Say("DATA")), "354");
    // The whole message goes out as one send, and its final "." line ends DATA. The doubled
    // leading dot must come back single in body(), and the folded " two" line must be joined to
    // its header.
    smtp.Say("Subject: hello\r\nX-Long: one\r\n two\r\n\r\n..starts with a dot\r\nlast\r\n.");
    EXPECT_EQ(Code(smtp.Say("QUIT")), "221");

    const std::vector<SmtpMessage> messages = sink.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].authUser, "box@example.org");
    EXPECT_EQ(messages[0].authPassword, "pw");
    EXPECT_EQ(messages[0].mailFrom, "box@example.org");
    EXPECT_EQ(messages[0].recipients, (std::vector<std::string>{"a@example.org", "b@example.org"}));
    // The lowercase name still finds the "Subject" header.
    EXPECT_EQ(messages[0].header("subject"), "hello");
    EXPECT_EQ(messages[0].header("X-Long"), "one two");
    EXPECT_EQ(messages[0].body(), ".starts with a dot\r\nlast\r\n");
    // The password lines never show in the transcript.
    for (const std::string& command : sink.commands())
        EXPECT_EQ(command.find("cHc="), std::string::npos);
}

TEST(SmtpSinkTest, WrongLoginAndFaultsAreRefused) {
    SmtpSink sink;
    sink.start();
    sink.requireLogin("box@example.org", "pw");
    {
        Conversation smtp(sink.port());
        smtp.Reply();
        smtp.Say("EHLO client");
        // With the user name on the AUTH line itself, the next 334 already asks for the password.
        EXPECT_EQ(Code(smtp.Say("AUTH LOGIN Ym94QGV4YW1wbGUub3Jn")), "334"); // user given at once
        EXPECT_EQ(Code(smtp.Say("d3Jvbmc=")), "535");                        // "wrong"
        EXPECT_EQ(Code(smtp.Say("MAIL FROM:<box@example.org>")), "530");
    }
    // Each conversation ends at the close of its block, so the fault is set only between
    // connections.
    sink.setFault(SmtpSink::Fault::RejectData);
    {
        Conversation smtp(sink.port());
        smtp.Reply();
        smtp.Say("HELO client");
        smtp.Say("AUTH LOGIN");
        smtp.Say("Ym94QGV4YW1wbGUub3Jn");
        EXPECT_EQ(Code(smtp.Say("cHc=")), "235");
        smtp.Say("MAIL FROM:<box@example.org>");
        smtp.Say("RCPT TO:<a@example.org>");
        smtp.Say("DATA");
        EXPECT_EQ(Code(smtp.Say("Subject: x\r\n\r\nbody\r\n.")), "554");
    }
    sink.setFault(SmtpSink::Fault::SilentGreeting);
    {
        Conversation smtp(sink.port());
        // No Reply() comes first here because the greeting never arrives. The 300 ms wait leaves
        // the reply empty, so it starts with "(silence)".
        EXPECT_EQ(smtp.Say("EHLO client", 300).substr(0, 9), "(silence)");
    }
    // None of the three conversations finished a message: one failed to log in, one had its data
    // refused and one got no greeting.
    EXPECT_TRUE(sink.messages().empty());
}

} // namespace
} // namespace korim
