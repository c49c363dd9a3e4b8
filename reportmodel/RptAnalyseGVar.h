#pragma once
// The state of one report run of the HTML, picture-chart and Word formats:
// the report's elements, the stored section contents and requests, the
// section threads, their counters, the base year and the ranking lists.
//
// A run state is held by shared ownership: the report thread and every section
// thread it starts keep the run state of their own run, so a late thread of an
// earlier run never counts or stores into a newer one.
#include "common/settings/SharedRecords.h"
#include "platform/StringList.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class ReportRunBase;
class TThread;

// Cluster databases in the order of the ranking lists.
inline constexpr std::array<const char*, 8> RankingDatabases = {"304", "306", "305", "302",
                                                                "303", "301", "310", "311"};
// Index of a cluster database in RankingDatabases; -1 for any other code.
int RankingDatabaseIndex(std::string_view db);
// The nine document-type databases of the counts, in the order of DbQueries.
inline constexpr std::array<const char*, 9> DocTypeDatabases = {"204", "102", "103", "104", "105",
                                                                "106", "107", "110", "111"};
// The pause after each section start, which spaces out the section threads
// and so their requests.
inline constexpr int64_t SectionStartPauseMs = 500;

class TRptAnalyseGVar {
public:
    // owner: the run this state belongs to (it lives inside it); none for a
    // state of its own, whose waits cannot be stopped.
    explicit TRptAnalyseGVar(ReportRunBase* owner = nullptr);
    // A state of its own with the given elements (no run holds a request
    // for it).
    explicit TRptAnalyseGVar(TFiveElement elements);
    ~TRptAnalyseGVar();
    TRptAnalyseGVar(const TRptAnalyseGVar&) = delete;
    TRptAnalyseGVar& operator=(const TRptAnalyseGVar&) = delete;

    // Section threads of the run that have ended / started and not yet ended.
    std::atomic<int> FinishedCount{0};
    std::atomic<int> RunningCount{0};

    // The lists under the run's lock. Use them only inside WithLock.
    struct Lists {
        THashedStringList RequestList;
        THashedStringList ContentStore;
        THashedStringList ThreadList; // section codes; their threads are kept aside
        std::string BaseYear;
        std::array<TStringList, 8> OrgRankNames;
        std::array<TStringList, 8> OrgRankCounts;
        std::array<TStringList, 8> PersonRankNames;
        std::array<TStringList, 8> PersonRankCounts;
    };

    // Runs f(Lists&) while holding the run's lock, for a compound step such as
    // a section's storing rule. Never wait or send a request inside f.
    template <typename F> decltype(auto) WithLock(F&& f) {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(lists_);
    }
    template <typename F> decltype(auto) WithLock(F&& f) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return f(static_cast<const Lists&>(lists_));
    }

    ReportRunBase* Owner() const { return owner_; }
    // The report's elements: the inputs of the owner's request (RunRequest:
    // the organisation as names joined by "+", the person without brackets
    // unless the request keeps them); for a state of its own, the elements
    // it was made with. They never change while the state lives.
    const TFiveElement& Elements() const;
    // The organisation names of the owner's request, joined by "+", as the
    // title block shows them; "" for a state of its own.
    std::string OrgNames() const;

    // Counters 0, base year empty, all lists empty; DbQueries kept.
    void ResetAnalyseState();
    // RunningCount + 1, then the calling thread pauses 500 ms (less when the
    // owning run is stopped meanwhile).
    void IncSearchThreads();
    // Returns once RunningCount is 0 or less, checking every 1000 ms; false
    // when it returned because the owning run was stopped.
    bool WaitSearchThreads();
    // One section thread ended: FinishedCount + 1; RunningCount - 1, never
    // below 0. Returns FinishedCount as it was before.
    int CountSectionEnd();
    // The same for a thread's end handler: a listed thread is counted once,
    // and a thread counted here before it was listed is not counted again.
    int CountSectionEnd(TThread& sender);
    // Counts the listed threads that have ended without their end handler
    // having counted them (it is dropped when no user-interface dispatcher
    // runs calls any more: the program is ending, or a run without one).
    // Every poll of the run calls it, so no wait on the counters hangs.
    // Returns how many it counted.
    int CountUnreportedSectionEnds();

    // Lookups of the content store and the request list: the value of the last
    // line of the code ("" when none); codes ignore ASCII case.
    std::string Content(std::string_view code) const;
    std::string Request(std::string_view code) const;
    void AppendContent(std::string_view code, std::string_view content);
    void AppendRequest(std::string_view code, std::string_view requestLine);
    // Sorts RequestList and ContentStore by their whole lines, ignoring case;
    // of two lines of one code the empty content comes first.
    void SortLists();
    // Lists a started section thread under its code. The thread is not kept
    // alive by the list (it holds its run itself and frees itself).
    void AddThread(std::string_view code, const std::shared_ptr<TThread>& thread);
    // The listed threads that still exist, in start order.
    std::vector<std::shared_ptr<TThread>> Threads() const;

    // The integer readers of a section's content; all give 0 for a missing or
    // unreadable content.
    int GetSectionInt(std::string_view code) const;
    int GetMyDataNum(std::string_view code) const;
    int GetCDataNum(std::string_view code) const;
    int GetTPCDataNum(std::string_view code) const;
    int GetTotalHitRec(std::string_view code) const;
    int GetTotalHitRec2(std::string_view code) const;

    // The base year of the ten-year tables: the first non-empty candidate
    // offered in a run wins; returns the stored value (possibly still empty).
    std::string SetBaseYearOnce(std::string_view candidate);
    std::string BaseYear() const;

    // The query of each of the nine document-type databases, in the order of
    // DocTypeDatabases; "" out of range. DbQueries gives all nine at once.
    void SetDbQuery(int index, std::string_view query);
    std::string DbQuery(int index) const;
    std::array<std::string, 9> DbQueries() const;

private:
    struct ListedThread {
        std::weak_ptr<TThread> thread;
        const TThread* address = nullptr;
        bool counted = false;
    };
    int CountEnd();

    ReportRunBase* const owner_;
    // The elements of a state without owner; unused when there is one.
    const TFiveElement ownElements_;
    mutable std::mutex mutex_;
    Lists lists_;
    std::array<std::string, 9> dbQueries_;
    std::vector<ListedThread> threads_;
};

// Readers of stored texts, usable on any text (the run state applies them to
// a section's content). A missing marker gives the reader's default.
// First number greater than 0 between each start marker and the next end
// marker (the end of the text when none); 0 when there is none.
int FirstPositiveBetween(std::string_view text, std::string_view startMarker,
                         std::string_view endMarker);
// The value of the TotalHitRec meta element of a search reply, any sign; 0
// when missing or not a number.
int TotalHitRecValue(std::string_view reply);

} // namespace korim
