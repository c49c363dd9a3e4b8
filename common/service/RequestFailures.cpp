#include "common/service/RequestFailures.h"

namespace korim {

namespace {

thread_local uint64_t failedRequests = 0;

} // namespace

RequestFailureTally::RequestFailureTally() : start_(failedRequests) {}

uint64_t RequestFailureTally::Count() const {
    return failedRequests - start_;
}

void NoteRequestGaveUp() {
    ++failedRequests;
}

} // namespace korim
