/*
 * Carries out a report run: Create makes each run under shared ownership, and the pointers to the
 * run's parts share that ownership. Section bookkeeping is passed on to SectionRecords. A thread
 * can hold a snapshot of those records, which its own reads then use in place of the live ones.
 * The file also keeps the process-wide current run that the global accessors read.
 */
#include "reportmodel/ReportRun.h"

#include "common/mainwindow/MainWindow.h"
#include "platform/Text.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace korim {

namespace {

// Report threads read it while the next run's thread may set its own.
Guarded<std::shared_ptr<ReportRun>>& CurrentRun() {
    // A function-local static is made on first use, and that first use is thread-safe.
    static Guarded<std::shared_ptr<ReportRun>> run;
    return run;
}

} // namespace

// The state and the common helper get the run as their owner, which OwningRun later recovers. The
// expression builder takes the request's search mode before the state is reset.
ReportRun::ReportRun(Token, ReportRunStart start)
    : ReportRunBase(std::move(start)), state_(this), common_(this) {
    function_.SearchMode = Request.SearchMode;
    state_.ResetAnalyseState();
}

std::shared_ptr<ReportRun> ReportRun::Create(ReportRunStart start) {
    // Token is private, so only members can name it. This keeps every run inside a shared_ptr,
    // which shared_from_this needs.
    return std::make_shared<ReportRun>(Token{}, std::move(start));
}

std::shared_ptr<TRptAnalyseGVar> ReportRun::StatePtr() {
    // The aliasing constructor points at the member but shares the run's ownership, so the run
    // lives as long as this pointer does.
    return {shared_from_this(), &state_};
}

namespace {

bool HasCode(const std::vector<std::string>& codes, std::string_view code) {
    return std::any_of(codes.begin(), codes.end(),
                       [&](const std::string& c) { return SameText(c, code); });
}

void AddCode(Guarded<std::vector<std::string>>& list, std::string_view code) {
    // The check and the addition happen in one Update. Each code therefore appears once, at the
    // place where it was first added.
    list.Update([&](std::vector<std::string>& codes) {
        if (!HasCode(codes, code))
            codes.emplace_back(code);
    });
}

} // namespace

SectionAttempt ReportRun::MarkSectionStarted(std::string_view code) {
    return sections_.Start(code);
}

void ReportRun::MarkSectionStored(const SectionAttempt& attempt, std::string_view code,
                                  bool afterFailedRequest) {
    sections_.Stored(attempt, code, afterFailedRequest);
}

void ReportRun::MarkSectionEnded(const SectionAttempt& attempt, std::string_view code,
                                 bool failed) {
    sections_.Ended(attempt, code, failed);
}

void ReportRun::MarkSectionGivenUp(const SectionAttempt& attempt) {
    sections_.GivenUp(attempt);
}

// Uses whatever attempt is current, so a write from outside the section's thread is treated as
// though no request had failed before it.
void ReportRun::MarkSectionStored(std::string_view code) {
    sections_.Stored(sections_.Current(code), code, false);
}

void ReportRun::MarkSectionGivenUp(std::string_view code) {
    sections_.GivenUp(sections_.Current(code));
}

void ReportRun::MarkSectionFailed(std::string_view code) {
    sections_.Decide(code, true);
}

void ReportRun::MarkSectionAnswered(std::string_view code) {
    sections_.Decide(code, false);
}

const SectionRecords& ReportRun::Sections() const {
    const std::lock_guard<std::mutex> lock(heldMutex_);
    const auto at = std::find_if(held_.begin(), held_.end(), [](const auto& view) {
        return view.first == std::this_thread::get_id();
    });
    // Only this thread lets its view go, so it outlives the reads it answers.
    return at == held_.end() ? sections_ : *at->second;
}

// A nested hold returns a hold with no run. Its destructor removes nothing, so the outer snapshot
// stays in place.
ReportRun::SectionsHold ReportRun::HoldSections() {
    const std::lock_guard<std::mutex> lock(heldMutex_);
    const std::thread::id self = std::this_thread::get_id();
    if (std::any_of(held_.begin(), held_.end(),
                    [&](const auto& view) { return view.first == self; }))
        return SectionsHold(nullptr);
    held_.emplace_back(self, sections_.Snapshot());
    return SectionsHold(this);
}

// Removes the entry of the thread that destroys the hold, so the hold must end on the thread that
// took it. That thread has at most one entry.
ReportRun::SectionsHold::~SectionsHold() {
    if (!run_)
        return;
    const std::lock_guard<std::mutex> lock(run_->heldMutex_);
    std::erase_if(run_->held_,
                  [](const auto& view) { return view.first == std::this_thread::get_id(); });
}

SectionHaving ReportRun::SectionHas(std::string_view code) const {
    return Sections().Having(code);
}

bool ReportRun::SectionMissing(std::string_view code) const {
    return SectionHas(code) == SectionHaving::Missing;
}

bool ReportRun::SectionFailed(std::string_view code) const {
    return Sections().Failed(code);
}

bool ReportRun::SectionEnded(std::string_view code) const {
    return Sections().Ended(code);
}

SectionAttempt ReportRun::CurrentSectionAttempt(std::string_view code) const {
    // These two read the live records even while this thread holds a view, so restarts are always
    // seen.
    return sections_.Current(code);
}

bool ReportRun::SectionAttemptWrites(const SectionAttempt& attempt, std::string_view code) const {
    return sections_.Writes(attempt, code);
}

std::vector<std::string> ReportRun::FailedSections() const {
    return Sections().FailedCodes();
}

void ReportRun::NoteRankingSection(int database, std::string_view code) {
    // An index out of range is ignored. A second note for the same database replaces the first.
    if (database < 0 || database >= static_cast<int>(RankingDatabases.size()))
        return;
    rankingSections_.Update([&](std::array<std::string, RankingDatabases.size()>& codes) {
        codes[static_cast<size_t>(database)] = code;
    });
}

std::array<bool, RankingDatabases.size()> ReportRun::RankingsMissing() const {
    const std::array<std::string, RankingDatabases.size()> codes = rankingSections_.Get();
    std::array<bool, RankingDatabases.size()> missing{};
    // A database with no noted section counts as not missing, whatever the records say.
    for (size_t i = 0; i < codes.size(); ++i)
        missing[i] = !codes[i].empty() && SectionMissing(codes[i]);
    return missing;
}

void ReportRun::MarkChartFailed(std::string_view code) {
    AddCode(FailedCharts, code);
}

std::vector<std::string> ReportRun::FailedLookupCodes() const {
    std::vector<std::string> codes;
    for (const std::string& term : function_.FailedLookups.Get())
        codes.push_back("术语:" + term);
    return codes;
}

std::shared_ptr<TRptFunction> ReportRun::FunctionPtr() {
    return {shared_from_this(), &function_};
}

std::shared_ptr<TMyFunRptMain3Common> ReportRun::CommonPtr() {
    return {shared_from_this(), &common_};
}

std::shared_ptr<TMyFunFlash> ReportRun::FlashPtr() {
    return {shared_from_this(), &flash_};
}

TProcessGrid& ReportRun::Grid() const {
    return Window().AdvStringGrid1;
}

void ReportRun::FillProcessGrid() {
    Window().FillProcessGrid(Grid(), *this);
}

std::shared_ptr<ReportRun> CurrentReportRun() {
    return CurrentRun().Get();
}

void SetCurrentReportRun(std::shared_ptr<ReportRun> run) {
    // The published expression builder is the run's own: it goes with it.
    PublishRptFunction(run ? run->FunctionPtr() : nullptr);
    CurrentRun().Set(std::move(run));
}

std::shared_ptr<TRptAnalyseGVar> RptAnalyseGVar() {
    const std::shared_ptr<ReportRun> run = CurrentReportRun();
    // Null when no run is current. The pointer returned keeps its run alive even after another run
    // becomes current.
    return run ? run->StatePtr() : nullptr;
}

std::shared_ptr<TMyFunRptMain3Common> MyFunRptMain3Common() {
    const std::shared_ptr<ReportRun> run = CurrentReportRun();
    return run ? run->CommonPtr() : nullptr;
}

std::shared_ptr<TMyFunFlash> MyFunFlash() {
    const std::shared_ptr<ReportRun> run = CurrentReportRun();
    return run ? run->FlashPtr() : nullptr;
}

ReportRun* OwningRun(const TRptAnalyseGVar& state) {
    // Only a report run makes a run state its own.
    return dynamic_cast<ReportRun*>(state.Owner());
}

ReportRun& RunOf(const TRptAnalyseGVar& state) {
    ReportRun* const run = OwningRun(state);
    // A state that no report run owns is a logic error here, not an empty result.
    if (!run)
        throw std::logic_error("the run state belongs to no report run");
    return *run;
}

} // namespace korim
