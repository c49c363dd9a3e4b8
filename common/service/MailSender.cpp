/*
 * Builds and sends HTML mail over SMTP with libcurl. ComposeHtmlMail writes the whole message:
 * cleaned headers, a subject that is encoded when it is not ASCII, and a base64 body in UTF-8.
 * SendHtmlMailOutcome checks for a host and at least one recipient, sets up a curl handle, and
 * streams the composed message through ReadUpload. SendHtmlMail wraps that in a bool and traces
 * any failure. SendSupportMail first loads the support account from settings, system.ini and the
 * secret store, then sends from that mailbox to itself.
 */
#include "common/service/MailSender.h"

#include "common/pages/MimeEncoding.h"
#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "platform/SecretStore.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"

#include <curl/curl.h>

#include <ctime>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace korim {

// Total time allowed for one send. A value of zero or below is replaced by DefaultMailTimeoutMs
// when a send starts.
AtomicSetting<int> MailTimeoutMs{DefaultMailTimeoutMs};

namespace {

// A header value can never start another header or end the block.
std::string HeaderValue(std::string_view value) {
    std::string clean;
    for (char c : value) {
        if (c != '\r' && c != '\n')
            clean += c;
    }
    return Trim(clean);
}

bool IsAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

std::string Base64Line(std::string_view bytes) {
    // The encoded word must stay on one header line, so any CRLF the encoder emits is dropped.
    return ReplaceAll(Base64Encode(bytes), "\r\n", "");
}

// RFC 2047 encoded words of at most 45 UTF-8 bytes each (60 characters of
// base64), each cut at a character boundary.
std::string EncodedWords(const std::string& programText) {
    const std::string utf8 = Utf8Encode(programText);
    std::string out;
    size_t start = 0;
    while (start < utf8.size()) {
        size_t end = std::min(utf8.size(), start + 45);
        // Backs end up off UTF-8 continuation bytes (10xxxxxx) so no character is split. For
        // example, a 45-byte window that ends one byte into a 3-byte character shrinks to 43
        // bytes.
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        // Each later word goes on a folded continuation line (CRLF plus a space), so the header
        // stays one logical header.
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + Base64Line(std::string_view(utf8).substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

std::vector<std::string> AddressList(const std::string& list) {
    std::vector<std::string> addresses;
    // ';' and ',' both separate addresses, and empty pieces are dropped: "a@x; b@y,," gives two
    // addresses.
    for (const std::string& piece : Split(ReplaceAll(list, ";", ","), ",")) {
        const std::string address = HeaderValue(piece);
        if (!address.empty())
            addresses.push_back(address);
    }
    return addresses;
}

std::string MailDate() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // The date is written in UTC, hence the fixed "+0000" zone in the format.
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

struct Upload {
    std::string_view rest;
};

// libcurl read callback. Each call hands over at most size*count bytes of what is left of the
// message; returning 0 once rest is empty ends the upload.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    Upload& upload = *static_cast<Upload*>(user);
    const size_t n = std::min(size * count, upload.rest.size());
    upload.rest.copy(buffer, n);
    upload.rest.remove_prefix(n);
    return n;
}

void InitCurlOnce() {
    static std::once_flag once;
    // call_once runs the global libcurl setup a single time even when several threads send mail.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// "host:port" or "host"; a port that is not a number above 0 is the default.
void SplitHostPort(const std::string& server, std::string& host, int& port) {
    host = Trim(server);
    port = DefaultMailPort;
    const size_t colon = host.rfind(':');
    // A ']' after the last colon means a bracketed IPv6 literal with no port, such as "[::1]",
    // which stays whole.
    if (colon == std::string::npos || host.find(']', colon) != std::string::npos)
        return;
    const int given = StrToIntDef(host.substr(colon + 1), 0);
    // The ":port" part is cut off even when it is not a valid port. For example, "host:abc" gives
    // host "host" on the default port.
    host.erase(colon);
    if (given > 0 && given < 65536)
        port = given;
}

} // namespace

std::string ComposeHtmlMail(const HtmlMail& mail, const std::string& date) {
    const std::string subject = HeaderValue(mail.Subject);
    std::string message;
    message += "Date: " + HeaderValue(date) + "\r\n";
    message += "From: " + HeaderValue(mail.Sender) + "\r\n";
    message += "To: " + Join(AddressList(mail.Recipient), ", ") + "\r\n";
    if (const std::string replyTo = HeaderValue(mail.ReplyTo); !replyTo.empty())
        message += "Reply-To: " + replyTo + "\r\n";
    // A subject that is all ASCII goes out as is; any other subject becomes RFC 2047 encoded
    // words.
    message += "Subject: " + (IsAscii(subject) ? subject : EncodedWords(subject)) + "\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/html; charset=UTF-8\r\n";
    message += "Content-Transfer-Encoding: base64\r\n\r\n";
    // The body is always sent as base64 of its UTF-8 bytes, matching the Content-Type and
    // Content-Transfer-Encoding headers above.
    message += Base64Encode(Utf8Encode(mail.Body));
    return message;
}

MailOutcome SendHtmlMailOutcome(const HtmlMail& mail, const MailLogin& login) {
    MailOutcome outcome;
    const std::vector<std::string> recipients = AddressList(mail.Recipient);
    // With no usable recipient or no host, the send stops before curl is touched.
    if (recipients.empty() || HeaderValue(login.Host).empty()) {
        outcome.Failure = "no mail server or recipient";
        return outcome;
    }
    InitCurlOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        outcome.Failure = "the mail client could not be made";
        return outcome;
    }
    curl_slist* rcpt = nullptr;
    for (const std::string& address : recipients)
        rcpt = curl_slist_append(rcpt, ("<" + address + ">").c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcptList(rcpt, curl_slist_free_all);

    const std::string message = ComposeHtmlMail(mail, MailDate());
    // upload only views message, so message must outlive curl_easy_perform below.
    Upload upload{message};
    const std::string url = "smtp://" + HeaderValue(login.Host) + ":" + IntToStr(login.Port);
    const std::string from = "<" + HeaderValue(mail.Sender) + ">";
    const int timeout = MailTimeoutMs > 0 ? MailTimeoutMs.load() : DefaultMailTimeoutMs;
    const int connectTimeout = ConnectTimeout > 0 ? ConnectTimeout.load() : timeout;
    char error[CURL_ERROR_SIZE] = "";

    CURL* e = curl.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROXY, ""); // mail never goes through the web proxy
    // STARTTLS is used when the server offers it; otherwise the mail is sent in plain text.
    curl_easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    if (!login.UserName.empty()) {
        curl_easy_setopt(e, CURLOPT_USERNAME, login.UserName.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, login.Password.c_str());
        // Login is attempted only when a user name is given, and then it uses the LOGIN mechanism.
        curl_easy_setopt(e, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, rcptList.get());
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(e, CURLOPT_READDATA, &upload);
    // The exact size is declared in advance so the upload ends at the message's last byte.
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min(connectTimeout, timeout)));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);

    const CURLcode result = curl_easy_perform(e);
    if (result == CURLE_OK) {
        outcome.Sent = true;
        return outcome;
    }
    // curl's own error text is preferred, and the generic text for the result code is used when
    // that buffer is empty.
    outcome.Failure = std::string("mail to ") + url +
                      " failed: " + (error[0] ? error : curl_easy_strerror(result));
    return outcome;
}

bool SendHtmlMail(const std::string& body, const std::string& sender, const std::string& replyTo,
                  const std::string& recipient, const std::string& subject, const std::string& host,
                  int port, const std::string& userName, const std::string& password) {
    const MailOutcome outcome = SendHtmlMailOutcome({body, sender, replyTo, recipient, subject},
                                                    {host, port, userName, password});
    if (!outcome.Sent)
        ReportStatus(StatusKind::Trace, outcome.Failure);
    return outcome.Sent;
}

SupportMailAccount LoadSupportMailAccount() {
    SupportMailAccount account;
    std::string server = MailServer.Get();
    // An empty or blank server setting falls back to StandInMailServer() before it is split into
    // host and port.
    if (Trim(server).empty())
        server = StandInMailServer();
    SplitHostPort(server, account.Host, account.Port);
    account.Mailbox = ReadIniValue(AppPath.Get() + "system.ini", "Service", "MailBox");
    if (account.Mailbox.empty())
        account.Mailbox = DefaultSupportMailbox;
    // The password comes from the secret store, and the default is used when no entry is found.
    account.Password =
        CurrentSecretStore()->Lookup(MailPasswordSecret).value_or(DefaultSupportMailPassword);
    return account;
}

MailOutcome SendSupportMail(const std::string& body, const std::string& subject,
                            const std::string& replyTo) {
    const SupportMailAccount account = LoadSupportMailAccount();
    // The support mailbox is sender, recipient and login user all at once. The caller's replyTo is
    // the only way to reach whoever wrote the mail.
    const MailOutcome outcome =
        SendHtmlMailOutcome({body, account.Mailbox, replyTo, account.Mailbox, subject},
                            {account.Host, account.Port, account.Mailbox, account.Password});
    if (!outcome.Sent)
        ReportStatus(StatusKind::Trace, outcome.Failure);
    return outcome;
}

} // namespace korim
