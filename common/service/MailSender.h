#pragma once
// HTML mail to the support mailbox (feedback, the self-check report) over
// SMTP: STARTTLS when the server offers it, AUTH LOGIN, one text/html part.
//
// The support account is a setting, not part of the program: the server is
// system.ini [Service] MailServer ("host" or "host:port", port 25 when none),
// the mailbox [Service] MailBox, the password the secret store's
// "mailPassword". Each falls back to the stand-in mail service's account, so
// a fresh install mails to the local stand-in until a real one is set.
#include "platform/SettingsRegistry.h"

#include <string>

namespace korim {

// One mail. Texts are program text; addresses are plain "name@host".
struct HtmlMail {
    std::string Body; // HTML, sent as it is (the caller escapes user text)
    std::string Sender;
    std::string ReplyTo;   // "" : no Reply-To header
    std::string Recipient; // one address, or several joined by "," or ";"
    std::string Subject;
};

// The server and the login of an exchange; an empty user name skips AUTH.
struct MailLogin {
    std::string Host;
    int Port = 25;
    std::string UserName;
    std::string Password;
};

struct MailOutcome {
    bool Sent = false;   // the server accepted the message
    std::string Failure; // why not, for the trace; "" when sent
};

// Longest time one exchange may take, in ms, connection included; a value
// <= 0 takes the default. Real time, as every network time-out.
inline constexpr int DefaultMailTimeoutMs = 60000;
extern AtomicSetting<int> MailTimeoutMs;

// Sends the mail. Never throws. A message the server accepted counts as sent
// even when the goodbye afterwards fails.
MailOutcome SendHtmlMailOutcome(const HtmlMail& mail, const MailLogin& login);

// The same with the arguments in the dialogs' order; true when sent. A
// failure also goes to the status sink's trace.
bool SendHtmlMail(const std::string& body, const std::string& sender, const std::string& replyTo,
                  const std::string& recipient, const std::string& subject, const std::string& host,
                  int port, const std::string& userName, const std::string& password);

// --- the support account ---
inline constexpr const char* MailPasswordSecret = "mailPassword";
inline constexpr const char* DefaultSupportMailbox = "support@velmora.invalid";
inline constexpr const char* DefaultSupportMailPassword = "standin-01";
inline constexpr int DefaultMailPort = 25;

struct SupportMailAccount {
    std::string Host;
    int Port = DefaultMailPort;
    std::string Mailbox; // sender, recipient and SMTP user name at once
    std::string Password;
};

// The account from the settings now in force (MailServer, AppPath's
// system.ini, the secret store).
SupportMailAccount LoadSupportMailAccount();

// Mails the body to the support mailbox from itself; replyTo may be "".
// A failure also goes to the status sink's trace.
MailOutcome SendSupportMail(const std::string& body, const std::string& subject,
                            const std::string& replyTo);

// The message as it goes after DATA: headers (CR and LF removed from every
// value, a non-ASCII subject encoded), a blank line and the body as UTF-8 in
// base64 lines. `date` is the Date header's value.
std::string ComposeHtmlMail(const HtmlMail& mail, const std::string& date);

} // namespace korim
