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
    static Guarded<std::shared_ptr<ReportRun>> run;
    return run;
}

} // namespace

ReportRun::ReportRun(Token, ReportRunStart start)
    : ReportRunBase(std::move(start)), state_(this), common_(this) {
    function_.SearchMode = Request.SearchMode;
    state_.ResetAnalyseState();
}

std::shared_ptr<ReportRun> ReportRun::Create(ReportRunStart start) {
    return std::make_shared<ReportRun>(Token{}, std::move(start));
}

std::shared_ptr<TRptAnalyseGVar> ReportRun::StatePtr() {
    return {shared_from_this(), &state_};
}

namespace {

bool HasCode(const std::vector<std::string>& codes, std::string_view code) {
    return std::any_of(codes.begin(), codes.end(),
                       [&](const std::string& c) { return SameText(c, code); });
}

void AddCode(Guarded<std::vector<std::string>>& list, std::string_view code) {
    list.Update([&](std::vector<std::string>& codes) {
        if (!HasCode(codes, code))
            codes.emplace_back(code);
    });
}

void RemoveCode(Guarded<std::vector<std::string>>& list, std::string_view code) {
    list.Update([&](std::vector<std::string>& codes) {
        std::erase_if(codes, [&](const std::string& c) { return SameText(c, code); });
    });
}

} // namespace

void ReportRun::MarkSectionFailed(std::string_view code) {
    AddCode(failedSections_, code);
    AddCode(endedSections_, code);
}

void ReportRun::MarkSectionAnswered(std::string_view code) {
    RemoveCode(failedSections_, code);
    AddCode(endedSections_, code);
}

bool ReportRun::SectionFailed(std::string_view code) const {
    return HasCode(failedSections_.Get(), code);
}

void ReportRun::MarkSectionStarted(std::string_view code) {
    AddCode(startedSections_, code);
    // A restart runs again until it stores or ends: a wait that gives up on
    // it leaves the section missing, whatever its first thread got.
    for (Guarded<std::vector<std::string>>* list :
         {&endedSections_, &storedSections_, &givenUpSections_})
        RemoveCode(*list, code);
}

bool ReportRun::SectionEnded(std::string_view code) const {
    return HasCode(endedSections_.Get(), code);
}

void ReportRun::MarkSectionStored(std::string_view code) {
    AddCode(storedSections_, code);
}

void ReportRun::MarkSectionGivenUp(std::string_view code) {
    AddCode(givenUpSections_, code);
}

bool ReportRun::SectionMissing(std::string_view code) const {
    if (SectionFailed(code))
        return true;
    if (!HasCode(startedSections_.Get(), code) || SectionEnded(code))
        return false;
    // Still running: had once it stored, unless the wait gave up on it.
    return !HasCode(storedSections_.Get(), code) || HasCode(givenUpSections_.Get(), code);
}

std::vector<std::string> ReportRun::FailedSections() const {
    return failedSections_.Get();
}

void ReportRun::NoteRankingSection(int database, std::string_view code) {
    if (database < 0 || database >= static_cast<int>(RankingDatabases.size()))
        return;
    rankingSections_.Update([&](std::array<std::string, RankingDatabases.size()>& codes) {
        codes[static_cast<size_t>(database)] = code;
    });
}

std::array<bool, RankingDatabases.size()> ReportRun::RankingsMissing() const {
    const std::array<std::string, RankingDatabases.size()> codes = rankingSections_.Get();
    std::array<bool, RankingDatabases.size()> missing{};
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
    if (!run)
        throw std::logic_error("the run state belongs to no report run");
    return *run;
}

} // namespace korim
