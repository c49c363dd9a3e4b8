// The run's one record per section: how its attempts decide whether the run
// has a section, and that every reader (the document-type chart, the totals
// table, the report's list of missing parts) reads the same answer.
#include "common/mainwindow/MainWindow.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportengine/sections/ReportGaps.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/support/NamedCases.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korim {
namespace {

using test::PrintTo;

// The writes of the section's threads: `a` the first attempt, `b` a
// restart; each step gets the run and the attempts begun so far.
struct Attempts {
    SectionAttempt a;
    SectionAttempt b;
};
using Step = std::function<void(ReportRun& run, Attempts& at)>;

const std::string Code = "k2.1.9";

Step StartFirst() {
    return [](ReportRun& run, Attempts& at) { at.a = run.MarkSectionStarted(Code); };
}
Step Restart() {
    return [](ReportRun& run, Attempts& at) { at.b = run.MarkSectionStarted(Code); };
}
Step Store(SectionAttempt Attempts::*attempt, bool afterFailedRequest = false) {
    return [attempt, afterFailedRequest](ReportRun& run, Attempts& at) {
        run.MarkSectionStored(at.*attempt, Code, afterFailedRequest);
    };
}
Step End(SectionAttempt Attempts::*attempt, bool failed) {
    return [attempt, failed](ReportRun& run, Attempts& at) {
        run.MarkSectionEnded(at.*attempt, Code, failed);
    };
}
Step GiveUp(SectionAttempt Attempts::*attempt) {
    return [attempt](ReportRun& run, Attempts& at) { run.MarkSectionGivenUp(at.*attempt); };
}

struct TransitionCase {
    std::string name;
    std::vector<Step> steps;
    SectionHaving having;
};

std::vector<TransitionCase> TransitionCases() {
    constexpr auto A = &Attempts::a;
    constexpr auto B = &Attempts::b;
    using H = SectionHaving;
    return {
        {"nothing_asked", {}, H::NotYet},
        {"started", {StartFirst()}, H::Missing},
        {"stored", {StartFirst(), Store(A)}, H::Had},
        {"stored_and_answered", {StartFirst(), Store(A), End(A, false)}, H::Had},
        {"answered_without_a_store", {StartFirst(), End(A, false)}, H::Had},
        {"stored_then_failed", {StartFirst(), Store(A), End(A, true)}, H::Missing},
        {"stored_after_a_failed_request", {StartFirst(), Store(A, true)}, H::Missing},
        {"stored_after_a_failed_request_then_again",
         {StartFirst(), Store(A, true), Store(A)},
         H::Missing},
        {"stored_then_given_up", {StartFirst(), Store(A), GiveUp(A)}, H::Missing},
        {"given_up_after_it_ended", {StartFirst(), Store(A), End(A, false), GiveUp(A)}, H::Had},
        {"failed_restarted", {StartFirst(), Store(A, true), End(A, true), Restart()}, H::Missing},
        {"failed_restarted_stored",
         {StartFirst(), Store(A, true), End(A, true), Restart(), Store(B)},
         H::Had},
        {"failed_restarted_stored_answered",
         {StartFirst(), Store(A, true), End(A, true), Restart(), Store(B), End(B, false)},
         H::Had},
        {"given_up_restarted_stored",
         {StartFirst(), Store(A), GiveUp(A), Restart(), Store(B)},
         H::Had},
        {"had_restarted", {StartFirst(), Store(A), End(A, false), Restart()}, H::Missing},
        {"earlier_attempt_stores_after_the_restart",
         {StartFirst(), Restart(), Store(A), End(A, false)},
         H::Missing},
        {"earlier_attempt_fails_after_the_restart_stored",
         {StartFirst(), Restart(), Store(B), End(A, true), GiveUp(A)},
         H::Had},
        {"restart_fails",
         {StartFirst(), Store(A), Restart(), Store(B, true), End(B, true)},
         H::Missing},
    };
}

class SectionRecordTest : public ::testing::TestWithParam<TransitionCase> {
protected:
    std::shared_ptr<ReportRun> NewRun() {
        ReportRunStart start;
        start.Window = window_;
        return ReportRun::Create(std::move(start));
    }
    std::shared_ptr<MainWindow> window_ = std::make_shared<MainWindow>();
};

// Every reader of the section reads what its record says: the pie draws the
// foreign conferences' count only when it is had, the totals table shows it
// or reads "未取得数据" with the pie, and the report names it missing alike.
TEST_P(SectionRecordTest, EveryReaderReadsTheSectionsCurrentAttempt) {
    const TransitionCase& c = GetParam();
    const std::shared_ptr<ReportRun> run = NewRun();
    for (int n = 1; n <= 9; ++n)
        run->State().AppendContent("k2.1." + IntToStr(n), IntToStr(100 + n));
    Attempts at;
    for (const Step& step : c.steps)
        step(*run, at);

    EXPECT_EQ(run->SectionHas(Code), c.having);
    const bool missing = c.having == SectionHaving::Missing;
    const std::string pie = TMyFunFlash::DocTypeChartXml(run->State(), "k");
    EXPECT_EQ(CountSubstr(pie, "<item "), missing ? 8 : 9) << pie;
    EXPECT_EQ(pie.find("myCategory=\"外文会议\" myData=\"109\"") != std::string::npos, !missing)
        << pie;
    const std::string table = TMyFunFlash::SectionTotalTableHtml(run->State(), "k");
    const size_t lastCell = table.rfind("<td>");
    ASSERT_NE(lastCell, std::string::npos);
    const std::string cell = table.substr(lastCell, table.find("</td>", lastCell) - lastCell);
    EXPECT_EQ(cell.find(NoDataText) != std::string::npos, missing) << cell;
    EXPECT_EQ(cell.find("109") != std::string::npos, !missing) << cell;
    EXPECT_EQ(SectionsWithoutData(*run, {"k2.1.8", Code}),
              missing ? std::vector<std::string>{Code} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Transitions, SectionRecordTest, ::testing::ValuesIn(TransitionCases()),
                         test::CaseName());

// A part a thread stores beside its own (the trend of a ten-year section)
// follows the thread's attempt: a thread of an earlier attempt writes nothing
// into it once the section was started again, and a restart decides it anew.
TEST(SectionRecordBesideTest, APartStoredBesideFollowsItsThreadsAttempt) {
    const auto window = std::make_shared<MainWindow>();
    ReportRunStart start;
    start.Window = window;
    const std::shared_ptr<ReportRun> run = ReportRun::Create(std::move(start));
    const SectionAttempt first = run->MarkSectionStarted("k3.1.1");
    run->MarkSectionStored(first, "k3.1.2", true);
    run->MarkSectionEnded(first, "k3.1.2", true);
    EXPECT_EQ(run->SectionHas("k3.1.2"), SectionHaving::Missing);
    EXPECT_EQ(run->FailedSections(), std::vector<std::string>{"k3.1.2"});

    const SectionAttempt restart = run->MarkSectionStarted("k3.1.1");
    run->MarkSectionStored(restart, "k3.1.2", false);
    EXPECT_EQ(run->SectionHas("k3.1.2"), SectionHaving::Had);
    EXPECT_TRUE(run->FailedSections().empty());
    // The first thread, still running, can no longer take it back.
    run->MarkSectionStored(first, "k3.1.2", true);
    run->MarkSectionEnded(first, "k3.1.2", true);
    EXPECT_EQ(run->SectionHas("k3.1.2"), SectionHaving::Had);
    // A count taken from another section's answer is decided at once, and a
    // thread of it started before then writes nothing into it.
    const SectionAttempt count = run->MarkSectionStarted("k2.1.9");
    run->MarkSectionAnswered("k2.1.9");
    run->MarkSectionEnded(count, "k2.1.9", true);
    EXPECT_EQ(run->SectionHas("k2.1.9"), SectionHaving::Had);
    // Failures are listed in the order they happened, codes in any case.
    run->MarkSectionFailed("K2.1.2");
    run->MarkSectionFailed("k2.1.1");
    EXPECT_EQ(run->FailedSections(), (std::vector<std::string>{"K2.1.2", "k2.1.1"}));
    EXPECT_TRUE(run->SectionMissing("k2.1.2"));
}

} // namespace
} // namespace korim
