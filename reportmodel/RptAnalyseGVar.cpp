/*
 * Holds the shared state of one report run: section contents and requests stored as code=value
 * lines, the section threads with their running and finished counters, the base year and the nine
 * document-type queries. The lists are read and written only under mutex_, while the two counters
 * are atomics changed outside it. Section threads call IncSearchThreads when they start and a
 * CountSectionEnd overload when they end. WaitSearchThreads polls until RunningCount reaches 0,
 * and each poll also counts listed threads that ended without reporting.
 */
#include "reportmodel/RptAnalyseGVar.h"

#include "common/mainwindow/ReportRunBase.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "platform/Thread.h"

#include <string>
#include <utility>

namespace korim {

namespace {

// Gives "" when the code has no line, so a caller cannot tell a missing code from an empty value.
std::string ValueOf(const THashedStringList& list, std::string_view code) {
    const int i = list.IndexOfName(code);
    return i < 0 ? std::string() : list.ValueFromIndex(i);
}

void AppendLine(THashedStringList& list, std::string_view code, std::string_view value) {
    std::string line;
    line.reserve(code.size() + 1 + value.size());
    line.append(code).append("=").append(value);
    list.Add(line);
}

// The text behind each occurrence of the start marker up to the next end marker
// (the rest of the text when there is none), in order; f returns true to stop.
template <typename F>
void ForEachBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker,
                    F&& f) {
    // Positions count from 1, and Pos returns 0 when the marker is absent, which ends the loop. A
    // missing end marker makes stop one past the last character, so the piece runs to the end of
    // the text. The next search starts just after the current start marker.
    size_t from = 1;
    while (const size_t p = Pos(startMarker, text, from)) {
        const size_t start = p + startMarker.size();
        const size_t end = Pos(endMarker, text, start);
        const size_t stop = end ? end : text.size() + 1;
        if (f(Copy(text, static_cast<long long>(start), static_cast<long long>(stop - start))))
            return;
        from = start;
    }
}

// The pause between two checks of a wait.
constexpr int64_t WaitPollMs = 1000;

} // namespace

int RankingDatabaseIndex(std::string_view db) {
    for (size_t i = 0; i < RankingDatabases.size(); ++i)
        if (db == RankingDatabases[i])
            return static_cast<int>(i);
    return -1;
}

// Stops at the first piece that parses above 0. Example: for myData="0" followed by myData="7",
// the first piece gives 0 and the scan goes on, and the second gives 7, which is returned. A piece
// that is not a number also reads as 0.
int FirstPositiveBetween(std::string_view text, std::string_view startMarker,
                         std::string_view endMarker) {
    int result = 0;
    ForEachBetween(text, startMarker, endMarker, [&](const std::string& piece) {
        const int v = StrToIntDef(piece, 0);
        if (v > 0)
            result = v;
        return v > 0;
    });
    return result;
}

int TotalHitRecValue(std::string_view reply) {
    int result = 0;
    // Unlike FirstPositiveBetween, the sign is kept: content="-1"> yields -1.
    ForEachBetween(reply, "name=\"TotalHitRec\" content=\"", "\">", [&](const std::string& piece) {
        result = StrToIntDef(piece, 0);
        return true; // only the first occurrence counts
    });
    return result;
}

TRptAnalyseGVar::TRptAnalyseGVar(ReportRunBase* owner) : owner_(owner) {}
TRptAnalyseGVar::TRptAnalyseGVar(TFiveElement elements)
    : owner_(nullptr), ownElements_(std::move(elements)) {}
TRptAnalyseGVar::~TRptAnalyseGVar() = default;

const TFiveElement& TRptAnalyseGVar::Elements() const {
    // Returns a reference into the owner's request, which stays valid only while the owner lives.
    return owner_ != nullptr ? owner_->Request.Inputs : ownElements_;
}

std::string TRptAnalyseGVar::OrgNames() const {
    return owner_ != nullptr ? owner_->Request.Queries.OrgNames : std::string();
}

void TRptAnalyseGVar::ResetAnalyseState() {
    // The atomic counters are reset before the lock is taken; dbQueries_ is left untouched.
    FinishedCount = 0;
    RunningCount = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    lists_.BaseYear.clear();
    lists_.RequestList.Clear();
    lists_.ContentStore.Clear();
    lists_.ThreadList.Clear();
    threads_.clear();
    for (auto* family : {&lists_.OrgRankNames, &lists_.OrgRankCounts, &lists_.PersonRankNames,
                         &lists_.PersonRankCounts})
        for (TStringList& list : *family)
            list.Clear();
}

void TRptAnalyseGVar::IncSearchThreads() {
    // The count rises before the pause, so a WaitSearchThreads that starts during the pause
    // already sees this thread as running.
    ++RunningCount;
    // Spaces out the section threads' starts, and so their requests.
    if (owner_)
        owner_->Pause(SectionStartPauseMs);
    else
        Sleep(SectionStartPauseMs);
}

bool TRptAnalyseGVar::WaitSearchThreads() {
    // Each check first counts listed threads that ended silently, so RunningCount can reach 0 even
    // when an end handler never ran. Without an owner, the loop ends only through the counter.
    const auto allEnded = [this] {
        CountUnreportedSectionEnds();
        return RunningCount <= 0;
    };
    if (owner_)
        return owner_->PollUntil(allEnded, WaitPollMs);
    while (!allEnded())
        Sleep(WaitPollMs);
    return true;
}

int TRptAnalyseGVar::CountEnd() {
    // The compare-exchange loop lowers RunningCount only while it is positive, and retries when
    // another thread changed it in between. Example: FinishedCount 3 and RunningCount 0 become 4
    // and 0, and 3 is returned.
    const int before = FinishedCount.fetch_add(1);
    int running = RunningCount.load();
    while (running > 0 && !RunningCount.compare_exchange_weak(running, running - 1)) {
    }
    return before;
}

int TRptAnalyseGVar::CountSectionEnd() {
    return CountEnd();
}

// The entry is marked under the lock, but CountEnd runs after the lock is released. An entry that
// is already counted returns FinishedCount unchanged.
int TRptAnalyseGVar::CountSectionEnd(TThread& sender) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ListedThread* own = nullptr;
        for (ListedThread& entry : threads_) {
            // The sender is alive here: an entry that still reaches it is its
            // own. One that reaches nothing any more but had its address is
            // taken only while uncounted (the thread object may be going
            // already); either way each end is counted once.
            const std::shared_ptr<TThread> listed = entry.thread.lock();
            if (listed.get() == &sender) {
                own = &entry;
                break;
            }
            // Matching by address alone applies only to an expired, uncounted entry, and only
            // until a candidate is found.
            if (!listed && entry.address == &sender && !entry.counted && !own)
                own = &entry;
        }
        if (own && own->counted)
            return FinishedCount.load();
        if (own)
            own->counted = true;
        else // ended before it was listed: AddThread then adds no entry
            threads_.push_back({sender.weak_from_this(), &sender, true});
    }
    return CountEnd();
}

int TRptAnalyseGVar::CountUnreportedSectionEnds() {
    int counted = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (ListedThread& entry : threads_) {
            if (entry.counted)
                continue;
            const std::shared_ptr<TThread> thread = entry.thread.lock();
            // A thread that is still alive and not Finished is left for a later poll; an expired
            // one counts as ended.
            if (thread && !thread->Finished())
                continue;
            entry.counted = true;
            ++counted;
        }
    }
    for (int i = 0; i < counted; ++i)
        CountEnd();
    return counted;
}

std::string TRptAnalyseGVar::Content(std::string_view code) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ValueOf(lists_.ContentStore, code);
}

std::string TRptAnalyseGVar::Request(std::string_view code) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ValueOf(lists_.RequestList, code);
}

void TRptAnalyseGVar::AppendContent(std::string_view code, std::string_view content) {
    std::lock_guard<std::mutex> lock(mutex_);
    AppendLine(lists_.ContentStore, code, content);
}

void TRptAnalyseGVar::AppendRequest(std::string_view code, std::string_view requestLine) {
    std::lock_guard<std::mutex> lock(mutex_);
    AppendLine(lists_.RequestList, code, requestLine);
}

void TRptAnalyseGVar::SortLists() {
    std::lock_guard<std::mutex> lock(mutex_);
    lists_.RequestList.Sort();
    lists_.ContentStore.Sort();
}

// The code is added to ThreadList even when the thread is already listed; only threads_ skips the
// duplicate. The raw address is kept so that CountSectionEnd can still match the entry after the
// thread object is gone.
void TRptAnalyseGVar::AddThread(std::string_view code, const std::shared_ptr<TThread>& thread) {
    std::lock_guard<std::mutex> lock(mutex_);
    lists_.ThreadList.Add(code);
    for (const ListedThread& entry : threads_)
        if (entry.thread.lock() == thread)
            return;
    threads_.push_back({thread, thread.get(), false});
}

std::vector<std::shared_ptr<TThread>> TRptAnalyseGVar::Threads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::shared_ptr<TThread>> alive;
    // Expired entries are skipped here but stay in threads_, so their counted flags remain.
    for (const ListedThread& entry : threads_)
        if (std::shared_ptr<TThread> t = entry.thread.lock())
            alive.push_back(std::move(t));
    return alive;
}

int TRptAnalyseGVar::GetSectionInt(std::string_view code) const {
    return StrToIntDef(Content(code), 0);
}

int TRptAnalyseGVar::GetMyDataNum(std::string_view code) const {
    return FirstPositiveBetween(Content(code), "myData=\"", "\"");
}

int TRptAnalyseGVar::GetCDataNum(std::string_view code) const {
    return FirstPositiveBetween(Content(code), "<![CDATA[", "]]>");
}

int TRptAnalyseGVar::GetTPCDataNum(std::string_view code) const {
    return FirstPositiveBetween(Content(code), "<TP><![CDATA[", "]]>");
}

int TRptAnalyseGVar::GetTotalHitRec(std::string_view code) const {
    return TotalHitRecValue(Content(code));
}

int TRptAnalyseGVar::GetTotalHitRec2(std::string_view code) const {
    return GetTotalHitRec(code);
}

// An empty candidate leaves an empty year as it is. Example: offering "", then "2015", then "2018"
// returns "", "2015" and "2015".
std::string TRptAnalyseGVar::SetBaseYearOnce(std::string_view candidate) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lists_.BaseYear.empty())
        lists_.BaseYear = candidate;
    return lists_.BaseYear;
}

std::string TRptAnalyseGVar::BaseYear() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lists_.BaseYear;
}

void TRptAnalyseGVar::SetDbQuery(int index, std::string_view query) {
    // An out-of-range index is ignored. The bound check needs no lock because the array size is
    // fixed.
    if (index < 0 || index >= static_cast<int>(dbQueries_.size()))
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    dbQueries_[index] = query;
}

std::string TRptAnalyseGVar::DbQuery(int index) const {
    if (index < 0 || index >= static_cast<int>(dbQueries_.size()))
        return {};
    std::lock_guard<std::mutex> lock(mutex_);
    return dbQueries_[index];
}

std::array<std::string, 9> TRptAnalyseGVar::DbQueries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dbQueries_;
}

} // namespace korim
