/*
 * Keeps installed sinks in a map keyed by increasing ids under a mutex. ReportStatus copies the
 * sinks under the lock and calls them after releasing it. A sink may therefore add or remove sinks
 * without deadlock, and a sink removed meanwhile can still receive that one line. A token erases
 * its id when destroyed. StatusCapture installs a sink whose closure holds its own pointer to the
 * line store.
 */
#include "platform/StatusSink.h"

#include <map>
#include <memory>
#include <mutex>

namespace korim {

namespace {

struct Registry {
    std::mutex mutex;
    // Ids start at 1 because 0 marks a token that owns no sink. Ids are never reused.
    int nextId = 1;
    std::map<int, StatusSinkFn> sinks;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

void ReportStatus(StatusKind kind, std::string_view text) {
    std::vector<StatusSinkFn> sinks;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // The map is ordered by id, so sinks receive each line in the order they were installed.
        for (const auto& [id, sink] : registry.sinks)
            sinks.push_back(sink);
    }
    const StatusLine line{kind, std::string(text)};
    for (const auto& sink : sinks) {
        try {
            sink(line);
        } catch (...) {
            // A broken sink must not break the code that reports.
        }
    }
}

StatusSinkToken AddStatusSink(StatusSinkFn sink) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const int id = registry.nextId++;
    registry.sinks.emplace(id, std::move(sink));
    return StatusSinkToken(id);
}

// The old id moves into a temporary token. When the block ends, that token removes the sink this
// token used to own. A self-move changes nothing.
StatusSinkToken& StatusSinkToken::operator=(StatusSinkToken&& other) noexcept {
    if (this != &other) {
        StatusSinkToken old(id_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

StatusSinkToken::~StatusSinkToken() {
    if (id_ == 0)
        return;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.sinks.erase(id_);
}

struct StatusCapture::Store {
    mutable std::mutex mutex;
    std::vector<StatusLine> lines;
};

StatusCapture::StatusCapture() : store_(std::make_shared<Store>()) {
    std::shared_ptr<Store> store = store_;
    // The closure keeps the Store alive on its own. token_ is destroyed before store_, and a copy
    // of this sink taken by a running ReportStatus may still push a line after that.
    token_ = AddStatusSink([store](const StatusLine& line) {
        std::lock_guard<std::mutex> lock(store->mutex);
        store->lines.push_back(line);
    });
}

std::vector<StatusLine> StatusCapture::Lines() const {
    std::lock_guard<std::mutex> lock(store_->mutex);
    return store_->lines;
}

// Lines of the kind, in the order they were reported.
std::vector<std::string> StatusCapture::Texts(StatusKind kind) const {
    std::vector<std::string> texts;
    for (const StatusLine& line : Lines())
        if (line.kind == kind)
            texts.push_back(line.text);
    return texts;
}

// Matches a substring of the line, not the whole line.
bool StatusCapture::Has(StatusKind kind, std::string_view text) const {
    for (const StatusLine& line : Lines())
        if (line.kind == kind && line.text.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace korim
