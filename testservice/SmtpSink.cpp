#include "testservice/SmtpSink.h"

#include "platform/Text.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

namespace korim {

namespace {

// Anything outside the standard alphabet, including "=" padding and line breaks, gives -1, and
// DecodeBase64 skips it.
int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The header block of a message: up to the first empty line.
std::string_view HeaderBlock(std::string_view data) {
    const size_t end = data.find("\r\n\r\n");
    // The cut keeps the CR LF of the last header line; data without a blank line counts entirely
    // as headers.
    return end == std::string_view::npos ? data : data.substr(0, end + 2);
}

// The address inside "<...>" of a MAIL FROM or RCPT TO argument.
std::string AngleAddress(std::string_view argument) {
    const size_t open = argument.find('<');
    // The closing bracket is searched from the opening one; without either bracket the trimmed
    // argument is returned whole, so "FROM:<a@b>" gives "a@b".
    const size_t close = argument.find('>', open == std::string_view::npos ? 0 : open);
    if (open == std::string_view::npos || close == std::string_view::npos)
        return Trim(argument);
    return std::string(argument.substr(open + 1, close - open - 1));
}

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // send may write only part, hence the loop; MSG_NOSIGNAL turns a closed peer into an error
        // instead of a signal, and any error or zero stops with false.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

} // namespace

// Every valid character adds 6 bits, and a byte is emitted whenever 8 are pending. For "TWE=": T
// (19) and W (22) give 12 bits, emitting 77 ("M"); E (4) emits 97 ("a"); "=" is skipped and the 2
// leftover bits are dropped. Bits shifted out of buffer are never read.
std::string DecodeBase64(std::string_view text) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : text) {
        const int value = Base64Value(c);
        if (value < 0)
            continue;
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

// The first line whose name before ":" matches case-insensitively wins; lines starting with a
// space or tab are its continuation, joined with one blank, and the next other line ends it.
// Returns "" when no line matches.
std::string SmtpMessage::header(std::string_view name) const {
    const std::string_view block = HeaderBlock(data);
    std::optional<std::string> found;
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find("\r\n", start);
        if (end == std::string_view::npos)
            end = block.size();
        const std::string_view line = block.substr(start, end - start);
        start = end + 2;
        if (found) {
            if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
                *found += " " + Trim(line);
                continue;
            }
            break;
        }
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos && SameText(Trim(line.substr(0, colon)), name))
            found = Trim(line.substr(colon + 1));
    }
    return found.value_or(std::string());
}

std::string SmtpMessage::body() const {
    // Without a blank line there is no body; only base64 (by case-insensitive header value) is
    // decoded, and any other encoding comes back as stored, with CR LF line ends.
    const size_t end = data.find("\r\n\r\n");
    const std::string raw = end == std::string::npos ? std::string() : data.substr(end + 4);
    if (SameText(header("Content-Transfer-Encoding"), "base64"))
        return DecodeBase64(raw);
    return raw;
}

struct SmtpSink::Impl {
    mutable std::mutex mutex;
    std::string requiredUser;
    std::string requiredPassword;
    bool loginRequired = false;
    Fault fault = Fault::None;
    std::vector<SmtpMessage> messages;
    std::vector<std::string> commands;

    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptThread;
    std::vector<std::thread> sessions;
    // Sockets of sessions still running, so that stop can shut them down to wake a blocked read.
    std::set<int> openFds;

    void AcceptLoop();
    void Session(int fd);
    // The next CR LF line of the connection (without it); nothing when the
    // connection ended or the sink stops.
    std::optional<std::string> ReadLine(int fd, std::string& buffer);
    void Record(std::string command) {
        std::lock_guard lock(mutex);
        commands.push_back(std::move(command));
    }
};

// buffer carries bytes past the last returned line between calls, and a complete line there is
// returned even while stopping. Polling in 100 ms steps lets stop be noticed without data
// arriving; poll error, peer close or recv failure give nothing. Bare LF does not end a line.
std::optional<std::string> SmtpSink::Impl::ReadLine(int fd, std::string& buffer) {
    for (;;) {
        if (const size_t end = buffer.find("\r\n"); end != std::string::npos) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 2);
            return line;
        }
        if (stopping)
            return std::nullopt;
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, 100);
        if (ready < 0)
            return std::nullopt;
        if (ready == 0)
            continue;
        char chunk[4096];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return std::nullopt;
        buffer.append(chunk, static_cast<size_t>(got));
    }
}

void SmtpSink::Impl::Session(int fd) {
    Fault sessionFault;
    {
        std::lock_guard lock(mutex);
        // The fault is read once per session, so setFault only affects connections opened later.
        sessionFault = fault;
    }
    std::string buffer;
    auto reply = [fd](std::string_view text) { return SendAll(fd, std::string(text) + "\r\n"); };
    if (sessionFault == Fault::SilentGreeting) {
        // SilentGreeting never greets and only drains input until the connection ends; nothing is
        // recorded.
        while (ReadLine(fd, buffer)) {
        }
        return;
    }
    reply("220 127.0.0.1 stand-in mail service ready");
    bool loggedIn = false;
    SmtpMessage current;
    bool inMail = false;
    while (std::optional<std::string> line = ReadLine(fd, buffer)) {
        Record(*line);
        // "MAIL FROM:<x>" gives verb "MAIL" and argument "FROM:<x>".
        const std::string verb = UpperCase(line->substr(0, line->find(' ')));
        const std::string argument =
            line->find(' ') == std::string::npos ? "" : Trim(line->substr(line->find(' ') + 1));
        if (verb == "EHLO") {
            reply("250-127.0.0.1 greets " + argument);
            reply("250-AUTH LOGIN");
            reply("250-8BITMIME");
            reply("250 SIZE 10485760");
        } else if (verb == "HELO") {
            reply("250 127.0.0.1");
        } else if (verb == "AUTH") {
            const std::vector<std::string> parts = Split(argument, " ");
            // Only LOGIN is accepted, optionally with the user name as a second word; otherwise
            // the name and then the password are each asked for with a fixed base64 prompt.
            if (parts.empty() || !SameText(parts[0], "LOGIN")) {
                reply("504 only LOGIN is offered");
                continue;
            }
            std::string user;
            if (parts.size() > 1) {
                user = DecodeBase64(parts[1]);
            } else {
                reply("334 VXNlcm5hbWU6");
                std::optional<std::string> answer = ReadLine(fd, buffer);
                if (!answer)
                    return;
                // Answer lines to the prompts are recorded as "***" instead of their text.
                Record("***");
                user = DecodeBase64(*answer);
            }
            reply("334 UGFzc3dvcmQ6");
            std::optional<std::string> answer = ReadLine(fd, buffer);
            if (!answer)
                return;
            Record("***");
            const std::string password = DecodeBase64(*answer);
            // RejectLogin fails every login; with requireLogin in force, the user name and
            // password must match exactly; otherwise anything is accepted. The credentials stay on
            // current and go with each later message of the session.
            bool accepted = sessionFault != Fault::RejectLogin;
            {
                std::lock_guard lock(mutex);
                if (loginRequired)
                    accepted = accepted && user == requiredUser && password == requiredPassword;
            }
            if (accepted) {
                loggedIn = true;
                current.authUser = user;
                current.authPassword = password;
                reply("235 authentication succeeded");
            } else {
                reply("535 authentication failed");
            }
        } else if (verb == "MAIL") {
            bool mayMail = true;
            {
                std::lock_guard lock(mutex);
                mayMail = !loginRequired || loggedIn;
            }
            if (!mayMail) {
                reply("530 authentication required");
                continue;
            }
            // Skips the first five characters ("FROM:") without checking them; a new MAIL clears
            // the recipients but keeps the login.
            current.mailFrom = AngleAddress(argument.substr(std::min<size_t>(5, argument.size())));
            current.recipients.clear();
            inMail = true;
            reply("250 sender ok");
        } else if (verb == "RCPT") {
            if (!inMail) {
                reply("503 MAIL first");
                continue;
            }
            current.recipients.push_back(
                AngleAddress(argument.substr(std::min<size_t>(3, argument.size()))));
            reply("250 recipient ok");
        } else if (verb == "DATA") {
            // DATA needs a MAIL and at least one RCPT since the last message or RSET.
            if (!inMail || current.recipients.empty()) {
                reply("503 MAIL and RCPT first");
                continue;
            }
            reply("354 end with <CR LF>.<CR LF>");
            std::string data;
            for (;;) {
                std::optional<std::string> dataLine = ReadLine(fd, buffer);
                if (!dataLine)
                    return;
                // A lone "." ends the data and a leading dot is removed ("..x" becomes ".x"); if
                // the connection ends midway, the session ends and nothing is stored.
                if (*dataLine == ".")
                    break;
                if (!dataLine->empty() && (*dataLine)[0] == '.')
                    dataLine->erase(0, 1);
                data += *dataLine + "\r\n";
            }
            // Either way the next message needs a new MAIL; RejectData reads the whole message and
            // then refuses it, storing nothing.
            inMail = false;
            if (sessionFault == Fault::RejectData) {
                reply("554 message refused");
                continue;
            }
            current.data = std::move(data);
            {
                std::lock_guard lock(mutex);
                messages.push_back(current);
            }
            reply("250 message accepted");
        } else if (verb == "RSET") {
            inMail = false;
            current.recipients.clear();
            reply("250 reset");
        } else if (verb == "NOOP") {
            reply("250 ok");
        } else if (verb == "QUIT") {
            // NoGoodbye closes without the 221 reply.
            if (sessionFault != Fault::NoGoodbye)
                reply("221 bye");
            return;
        } else {
            reply("502 command not known");
        }
    }
}

void SmtpSink::Impl::AcceptLoop() {
    while (!stopping) {
        pollfd waiting{listenFd, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::lock_guard lock(mutex);
        // The socket is registered under the lock before its thread starts, and the session erases
        // it under the lock before closing it, so stop never shuts down an already closed
        // descriptor.
        openFds.insert(fd);
        sessions.emplace_back([this, fd] {
            Session(fd);
            {
                std::lock_guard sessionLock(mutex);
                openFds.erase(fd);
            }
            ::close(fd);
        });
    }
}

SmtpSink::SmtpSink() : impl_(std::make_unique<Impl>()) {}

SmtpSink::~SmtpSink() {
    stop();
}

// A second start without stop throws. Port 0 lets the system choose, and getsockname reads back
// the port actually bound; SO_REUSEADDR allows a quick rebind of the same port.
void SmtpSink::start(int port) {
    if (impl_->listenFd >= 0)
        throw std::logic_error("the mail sink is already running");
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("the mail sink cannot open a socket");
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("the mail sink cannot listen on port " + IntToStr(port));
    }
    impl_->listenFd = fd;
    impl_->port = ntohs(address.sin_port);
    impl_->stopping = false;
    // The thread holds a raw Impl pointer, valid because the destructor stops before impl_ is
    // released.
    impl_->acceptThread = std::thread([impl = impl_.get()] { impl->AcceptLoop(); });
}

void SmtpSink::stop() {
    if (impl_->listenFd < 0)
        return;
    // The accept thread is joined first so no session is added after the swap; shutdown wakes
    // sessions blocked in recv, and they are joined outside the lock because each one takes the
    // mutex while ending. Messages and commands survive stop.
    impl_->stopping = true;
    impl_->acceptThread.join();
    std::vector<std::thread> sessions;
    {
        std::lock_guard lock(impl_->mutex);
        for (int fd : impl_->openFds)
            ::shutdown(fd, SHUT_RDWR);
        sessions.swap(impl_->sessions);
    }
    for (std::thread& session : sessions)
        session.join();
    ::close(impl_->listenFd);
    impl_->listenFd = -1;
}

int SmtpSink::port() const {
    return impl_->port;
}

std::string SmtpSink::hostAndPort() const {
    return "127.0.0.1:" + IntToStr(impl_->port);
}

// The rule is read at each AUTH and MAIL, so it also applies to sessions already open.
void SmtpSink::requireLogin(std::string user, std::string password) {
    std::lock_guard lock(impl_->mutex);
    impl_->loginRequired = true;
    impl_->requiredUser = std::move(user);
    impl_->requiredPassword = std::move(password);
}

void SmtpSink::setFault(Fault fault) {
    std::lock_guard lock(impl_->mutex);
    impl_->fault = fault;
}

std::vector<SmtpMessage> SmtpSink::messages() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->messages;
}

std::vector<std::string> SmtpSink::commands() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->commands;
}

} // namespace korim
