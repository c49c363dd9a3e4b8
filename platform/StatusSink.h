#pragma once
// Where the program's status lines go: the information memo of the main window,
// the trace, and failures that the user or the batch log must see. Report code
// and the service client only report; the programs and tests decide what is
// shown or kept by installing sinks.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

enum class StatusKind {
    Info,       // a line for the information memo
    Expression, // a search strategy or expression for the expression memo
    Trace,      // a progress or diagnostic line for the trace
    Failure,    // something did not work and was not reported otherwise
    Notice,     // a line for the information memo that a run without the window
                // prints too (the service is slow or cannot be reached): the
                // user waits for a reason
};

struct StatusLine {
    StatusKind kind;
    std::string text;
};

using StatusSinkFn = std::function<void(const StatusLine&)>;

// Sends one line to every installed sink (none by default). Safe from any
// thread; a sink that throws is skipped.
void ReportStatus(StatusKind kind, std::string_view text);
inline void ReportFailure(std::string_view text) {
    ReportStatus(StatusKind::Failure, text);
}

// Installs a sink until the returned token is destroyed.
class StatusSinkToken {
public:
    StatusSinkToken() = default;
    explicit StatusSinkToken(int id) : id_(id) {}
    StatusSinkToken(StatusSinkToken&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    StatusSinkToken& operator=(StatusSinkToken&& other) noexcept;
    StatusSinkToken(const StatusSinkToken&) = delete;
    StatusSinkToken& operator=(const StatusSinkToken&) = delete;
    ~StatusSinkToken();

private:
    int id_ = 0;
};
[[nodiscard]] StatusSinkToken AddStatusSink(StatusSinkFn sink);

// Keeps every line reported while it lives (tests, the self-check report).
class StatusCapture {
public:
    StatusCapture();
    std::vector<StatusLine> Lines() const;
    std::vector<std::string> Texts(StatusKind kind) const;
    // True when a line of that kind contains the text.
    bool Has(StatusKind kind, std::string_view text) const;

private:
    struct Store;
    std::shared_ptr<Store> store_;
    StatusSinkToken token_;
};

} // namespace korim
