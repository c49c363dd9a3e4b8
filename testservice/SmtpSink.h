#pragma once
// A loopback SMTP server for the mail the programs send (feedback, the
// self-check report). It speaks EHLO/HELO, AUTH LOGIN, MAIL, RCPT, DATA, RSET,
// NOOP and QUIT, offers no STARTTLS, and records every message it accepted.
// Tests demand credentials and switch faults on; the testservice program runs
// one beside the HTTP stand-in.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

struct SmtpMessage {
    std::string authUser; // as given to AUTH LOGIN; "" when the client did not log in
    std::string authPassword;
    std::string mailFrom; // the address inside MAIL FROM's "<>"
    std::vector<std::string> recipients;
    // The message as sent after DATA: dot-stuffing undone, without the final
    // "." line.
    std::string data;

    // First header of that name (ASCII case ignored), continuation lines
    // joined; "" when absent.
    std::string header(std::string_view name) const;
    // The text after the header block, base64 transfer encoding undone.
    std::string body() const;
};

class SmtpSink {
public:
    // Where a session goes wrong on purpose.
    enum class Fault {
        None,
        RejectLogin,   // every AUTH LOGIN fails with 535
        RejectData,    // the message after DATA is refused with 554
        NoGoodbye,     // the message is taken, then the connection closes unanswered at QUIT
        SilentGreeting // accepts the connection and never says a word
    };

    SmtpSink();
    ~SmtpSink(); // stops
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    // Listens on 127.0.0.1; port 0 takes a free port. Throws
    // std::runtime_error when the port cannot be had.
    void start(int port = 0);
    void stop();
    int port() const;
    std::string hostAndPort() const; // "127.0.0.1:<port>"

    // MAIL is refused (530) until the client logged in with these; without a
    // call any login is taken and none is required.
    void requireLogin(std::string user, std::string password);
    void setFault(Fault fault);

    std::vector<SmtpMessage> messages() const;
    // Every command line received, in order, from all sessions; the lines
    // answering AUTH LOGIN's prompts are shown as "***".
    std::vector<std::string> commands() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Base64 text (line breaks and other non-alphabet bytes skipped) as bytes.
std::string DecodeBase64(std::string_view text);

} // namespace korim
