/*
 * Keeps one record per section code in a vector, found by a linear, case-blind search, with a
 * run-wide counter that numbers attempts and a second one that orders failures. Each write from a
 * section's thread goes through Writable, which checks the caller's attempt against the stored one
 * (Admits) and restarts an older record before it is written. Writes without a thread (Start,
 * Decide) always open a new attempt, which silences every older thread for that code. Every public
 * call takes the one mutex; the private helpers expect it held.
 */
#include "reportmodel/SectionRecords.h"

#include "platform/Text.h"

#include <algorithm>

namespace korim {

// Returns the first match; Fresh reuses a found record, so a code never gets two records. A
// pointer returned here is invalidated when a later Fresh appends and the vector reallocates.
SectionRecords::Record* SectionRecords::Find(std::string_view code) {
    const auto at = std::find_if(records_.begin(), records_.end(),
                                 [&](const Record& r) { return SameText(r.code, code); });
    return at == records_.end() ? nullptr : &*at;
}

// Shares the search with the writable overload; nothing is written through the cast.
const SectionRecords::Record* SectionRecords::Find(std::string_view code) const {
    return const_cast<SectionRecords*>(this)->Find(code);
}

// Assigning a whole new Record clears stored, requestFailed, ended, failed, givenUp and failedAt
// together.
SectionRecords::Record& SectionRecords::Fresh(std::string_view code, std::uint64_t attempt) {
    Record* record = Find(code);
    if (!record)
        record = &records_.emplace_back();
    // Nothing of the attempt before stays.
    *record = Record{std::string(code), attempt};
    return *record;
}

// Number 0 never writes. The thread's own code must still carry exactly its attempt. Another code
// is open when it has no record or an equal or older attempt. Example: attempt 3 storing part "x"
// whose record is at 5 is refused; at 2 it is accepted.
bool SectionRecords::Admits(const SectionAttempt& attempt, std::string_view code) const {
    const Record* own = Find(attempt.code);
    if (attempt.number == 0 || !own || own->attempt != attempt.number)
        return false;
    const Record* record = Find(code);
    return !record || record->attempt <= attempt.number;
}

// A record of an older attempt is restarted under this one, so flags of the earlier attempt never
// mix into it; a record already at this attempt is written as it stands.
SectionRecords::Record* SectionRecords::Writable(const SectionAttempt& attempt,
                                                 std::string_view code) {
    if (!Admits(attempt, code))
        return nullptr;
    Record* record = Find(code);
    if (!record || record->attempt < attempt.number)
        return &Fresh(code, attempt.number);
    return record;
}

bool SectionRecords::Writes(const SectionAttempt& attempt, std::string_view code) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return Admits(attempt, code);
}

// Pre-increment makes the first number 1, so 0 never names a real attempt.
SectionAttempt SectionRecords::Start(std::string_view code) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Fresh(code, ++lastAttempt_);
    return {std::string(code), lastAttempt_};
}

void SectionRecords::Stored(const SectionAttempt& attempt, std::string_view code,
                            bool afterFailedRequest) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (Record* record = Writable(attempt, code)) {
        record->stored = true;
        // What is stored then stands for a failed request ("0" for a count).
        record->requestFailed = record->requestFailed || afterFailedRequest;
    }
}

// A failure draws a new failedAt; a later success under the same attempt clears failed, and
// FailedCodes then skips the record.
void SectionRecords::Ended(const SectionAttempt& attempt, std::string_view code, bool failed) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (Record* record = Writable(attempt, code)) {
        record->ended = true;
        record->failed = failed;
        if (failed)
            record->failedAt = ++lastFailure_;
    }
}

// Writable may restart the record of an older attempt, but Admits already requires the own code to
// be at this attempt, so here it only returns the current record.
void SectionRecords::GivenUp(const SectionAttempt& attempt) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // An attempt that has ended keeps its end: the give-up came too late to
    // stop anything.
    Record* record = Writable(attempt, attempt.code);
    if (record && !record->ended)
        record->givenUp = true;
}

// The fresh number is newer than any thread's attempt, so from here Admits refuses that thread for
// this code.
void SectionRecords::Decide(std::string_view code, bool failed) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Record& record = Fresh(code, ++lastAttempt_);
    record.ended = true;
    record.failed = failed;
    if (failed)
        record.failedAt = ++lastFailure_;
}

// An unknown code yields number 0, which Admits always refuses.
SectionAttempt SectionRecords::Current(std::string_view code) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const Record* record = Find(code);
    return {std::string(code), record ? record->attempt : 0};
}

// Order matters: a give-up outweighs an end, and an end outweighs what was stored. Example: stored
// with requestFailed set and not ended gives Missing.
SectionHaving SectionRecords::Having(std::string_view code) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const Record* record = Find(code);
    if (!record)
        return SectionHaving::NotYet;
    if (record->givenUp)
        return SectionHaving::Missing;
    if (record->ended)
        return record->failed ? SectionHaving::Missing : SectionHaving::Had;
    // Still running: had once it stored, unless a request failed first.
    return record->stored && !record->requestFailed ? SectionHaving::Had : SectionHaving::Missing;
}

bool SectionRecords::Failed(std::string_view code) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const Record* record = Find(code);
    return record && record->ended && record->failed;
}

bool SectionRecords::Ended(std::string_view code) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const Record* record = Find(code);
    return record && record->ended;
}

// Each failure takes a distinct failedAt above 0, so the sort gives a strict order of when codes
// failed.
std::vector<std::string> SectionRecords::FailedCodes() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<const Record*> failed;
    for (const Record& record : records_)
        if (record.ended && record.failed)
            failed.push_back(&record);
    std::sort(failed.begin(), failed.end(),
              [](const Record* a, const Record* b) { return a->failedAt < b->failedAt; });
    std::vector<std::string> codes;
    for (const Record* record : failed)
        codes.push_back(record->code);
    return codes;
}

// The copy is allocated before the lock is taken, and it keeps its own mutex; both counters come
// along, so its records and numbers match the source at that moment.
std::shared_ptr<const SectionRecords> SectionRecords::Snapshot() const {
    auto copy = std::make_shared<SectionRecords>();
    const std::lock_guard<std::mutex> lock(mutex_);
    copy->records_ = records_;
    copy->lastAttempt_ = lastAttempt_;
    copy->lastFailure_ = lastFailure_;
    return copy;
}

} // namespace korim
