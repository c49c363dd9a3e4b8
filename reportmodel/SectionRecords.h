#pragma once
// What a report run knows of each of its sections: one record per section
// code, written and read under one lock, so that no reader ever sees half of
// a change.
//
// A record holds the section's current attempt and what that attempt has:
// started, stored, a failed request before a store, ended (answered or
// failed), given up on. Starting a section begins a new attempt: nothing of an
// earlier one decides it. A thread carries the attempt it was started for
// (SectionAttempt) and writes under it; once its section is started again, or
// decided without a thread, what it writes is ignored.
//
// Every reader asks one question, Having: whether the run has the section.
// Codes compare without regard to ASCII case.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

enum class SectionHaving {
    // No attempt: nothing was asked for the section (yet), so nothing is
    // missing; what the run state holds for it stands.
    NotYet,
    // The current attempt stored an answer and is not given up on, or it
    // ended answered (also without records).
    Had,
    // The current attempt failed, stored after one of its requests failed,
    // was given up on, or has stored nothing so far.
    Missing,
};

// The attempt a thread was started for: the code it was started under and
// the attempt's number, unique within the run. Number 0 is no attempt.
struct SectionAttempt {
    std::string code;
    std::uint64_t number = 0;
};

class SectionRecords {
public:
    // Begins a new attempt of the section.
    SectionAttempt Start(std::string_view code);
    // What the attempt's thread did, under its attempt. A code other than
    // the attempt's own (a part the thread stores beside its own) follows the
    // attempt too: its record takes the attempt on as the thread first
    // writes it, unless a newer attempt has it. Nothing when the attempt is
    // no longer its section's current one.
    void Stored(const SectionAttempt& attempt, std::string_view code, bool afterFailedRequest);
    void Ended(const SectionAttempt& attempt, std::string_view code, bool failed);
    void GivenUp(const SectionAttempt& attempt);
    // Decided without a thread (a count taken from another section's answer,
    // a part a whole pass could not get): a new attempt that has ended so.
    void Decide(std::string_view code, bool failed);
    // The current attempt, for writers outside its thread.
    SectionAttempt Current(std::string_view code) const;
    // Whether what the attempt's thread writes for code still counts: the
    // attempt is its section's current one and no newer attempt has code.
    // The thread's content and documents follow the same rule as its record.
    bool Writes(const SectionAttempt& attempt, std::string_view code) const;

    SectionHaving Having(std::string_view code) const;
    bool Failed(std::string_view code) const;
    bool Ended(std::string_view code) const;
    // The codes whose current attempt ended failed, in the order they failed.
    std::vector<std::string> FailedCodes() const;
    // The records as they are now, asked as these are; what the sections
    // write later does not reach the copy.
    std::shared_ptr<const SectionRecords> Snapshot() const;

private:
    struct Record {
        std::string code;
        std::uint64_t attempt = 0;
        bool stored = false;
        bool requestFailed = false;
        bool ended = false;
        bool failed = false;
        bool givenUp = false;
        // When the attempt ended failed: orders FailedCodes.
        std::uint64_t failedAt = 0;
    };

    Record* Find(std::string_view code);
    const Record* Find(std::string_view code) const;
    Record& Fresh(std::string_view code, std::uint64_t attempt);
    // Writes, with the lock held.
    bool Admits(const SectionAttempt& attempt, std::string_view code) const;
    // The record the attempt's thread may write for code, or null.
    Record* Writable(const SectionAttempt& attempt, std::string_view code);

    mutable std::mutex mutex_;
    std::vector<Record> records_;
    std::uint64_t lastAttempt_ = 0;
    std::uint64_t lastFailure_ = 0;
};

} // namespace korim
