/*
 * A per-thread count of given-up requests; a tally reports how far that count grew since the tally
 * was made.
 */
#include "common/service/RequestFailures.h"

#include "platform/StatusSink.h"

namespace korim {

namespace {

// Thread-local, so a tally never counts another thread's failures.
thread_local uint64_t failedRequests = 0;

} // namespace

RequestFailureTally::RequestFailureTally() : start_(failedRequests) {}

uint64_t RequestFailureTally::Count() const {
    return failedRequests - start_;
}

void NoteRequestGaveUp() {
    ++failedRequests;
}

void NoteUnreadableAnswer(const std::string& what) {
    NoteRequestGaveUp();
    ReportFailure("服务回复无法读取：" + what);
}

} // namespace korim
