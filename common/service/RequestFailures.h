#pragma once
// Which service requests of a thread gave up without an answer. A request
// that fails after its tries is told to the status sink by the function that
// made it and, through here, to whoever watches the thread: a section thread
// tells a section whose requests failed from one the service answered with
// no records.
#include <cstdint>
#include <string>

namespace korim {

// Counts the requests of the current thread that gave up (not those the
// caller stopped) while it lives. Tallies nest: each sees every failure of
// its own lifetime.
class RequestFailureTally {
public:
    RequestFailureTally();
    RequestFailureTally(const RequestFailureTally&) = delete;
    RequestFailureTally& operator=(const RequestFailureTally&) = delete;

    // Failed requests of this thread since the tally was made.
    uint64_t Count() const;

private:
    const uint64_t start_;
};

// Called where a request of this thread ends without an accepted answer,
// after all its tries.
void NoteRequestGaveUp();

// Called by a reader of a service answer that cannot read it (not
// well-formed, not the reply format): the request failed after all, and is
// told as such with `what` (which answer). An empty answer is no such case:
// its request was told already, or the service found nothing.
void NoteUnreadableAnswer(const std::string& what);

} // namespace korim
