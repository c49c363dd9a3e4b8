// The order in which the progress panes take the values the organisation Word
// report's writing gives them: the frame's own steps and those of the persons'
// top table (o10.1) written by the same thread must reach the panes in the
// order they were made, however the UI thread is scheduled meanwhile.
#include "platform/Thread.h"
#include "tests/wordreports/WordReportFixture.h"
#include "wordreports/WordReportFrame.h"
#include "wordreports/WordReportTables.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace korim {
namespace {

// One change of a pane as it was made: which pane ('w' the write-progress pane
// rzStatus, 'o' the overall bar RzProgressStatus), its percent and whether it
// is shown.
struct PaneChange {
    char pane;
    int percent;
    bool visible;
    bool operator==(const PaneChange&) const = default;
};

void PrintTo(const PaneChange& c, std::ostream* out) {
    *out << c.pane << c.percent << (c.visible ? "" : "(hidden)");
}

// The writing on a report thread of its own.
class WritingThread : public TThread {
public:
    explicit WritingThread(std::function<void()> write) : write_(std::move(write)) {}

protected:
    void Execute() override { write_(); }

private:
    std::function<void()> write_;
};

class WordProgressOrderTest : public test::WordReportTest {
protected:
    void SetUp() override {
        WordReportTest::SetUp();
        inputs_ = {"清华大学", "", "", "", ""};
        run_ = Start(ReportKind::Organisation, "5");
        PrepareExpressions(*run_);
        // Every change of the two panes, on whatever thread it is made.
        for (TProgressPane* pane : {&window_->rzStatus, &window_->RzProgressStatus}) {
            const char name = pane == &window_->rzStatus ? 'w' : 'o';
            pane->SetOnChanged([this, pane, name] {
                std::lock_guard<std::mutex> lock(mutex_);
                changes_.push_back({name, pane->Percent(), pane->Visible()});
            });
        }
    }

    // The changes one writing of the report made, from panes standing as a
    // run leaves them before its template is filled.
    template <typename Schedule> std::vector<PaneChange> Write(Schedule schedule) {
        window_->rzStatus.SetVisible(false);
        window_->rzStatus.SetPercent(0);
        window_->RzProgressStatus.SetPercent(50);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            changes_.clear();
        }
        TWordReportFrame frame(run_, OrgWordReport(), reports_.path() + "org.doc");
        schedule([&frame] { EXPECT_TRUE(frame.WriteReport()); });
        std::lock_guard<std::mutex> lock(mutex_);
        return changes_;
    }

    std::shared_ptr<ReportRun> run_;
    std::mutex mutex_;
    std::vector<PaneChange> changes_;
};

// Where two sequences of changes part: the changes from a few before the
// first difference on, of both.
std::string Parting(const std::vector<PaneChange>& got, const std::vector<PaneChange>& written) {
    size_t at = 0;
    while (at < got.size() && at < written.size() && got[at] == written[at])
        ++at;
    const auto slice = [at](const std::vector<PaneChange>& changes) {
        std::string text;
        for (size_t i = at < 3 ? 0 : at - 3; i < changes.size() && i < at + 12; ++i)
            text += " " + ::testing::PrintToString(changes[i]);
        return text;
    };
    return "from change " + std::to_string(at) + ", made:" + slice(got) +
           "\n  written:" + slice(written);
}

// The rzStatus percents of a sequence of changes, each percent once in a row.
std::vector<int> WritePercents(const std::vector<PaneChange>& changes) {
    std::vector<int> percents;
    for (const PaneChange& c : changes)
        if (c.pane == 'w' && (percents.empty() || percents.back() != c.percent))
            percents.push_back(c.percent);
    return percents;
}

TEST_F(WordProgressOrderTest, EveryValueReachesThePanesInTheOrderItWasSet) {
    // On the UI thread itself every change is made at once: the order the
    // writing sets them in.
    const std::vector<PaneChange> order =
        Write([](const std::function<void()>& write) { write(); });
    const std::vector<int> tail = {70, 75, 5, 10, 15, 20, 25, 30, 40, 60, 100, 80, 85, 100};
    const std::vector<int> percents = WritePercents(order);
    ASSERT_GE(percents.size(), tail.size());
    EXPECT_EQ(std::vector<int>(percents.end() - static_cast<long>(tail.size()), percents.end()),
              tail);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), (PaneChange{'o', 100, false}));

    struct Schedule {
        const char* name;
        int writings;
        std::function<void(const std::function<void()>&)> run;
    };
    const std::vector<Schedule> schedules = {
        // The UI thread serves the writer's calls as they come.
        {"UI thread pumping alongside", 100,
         [this](const std::function<void()>& write) {
             const auto thread = TThread::Create<WritingThread>(write);
             ASSERT_TRUE(loop_.PumpUntil([&] { return thread->Finished(); }));
             loop_.Pump();
         }},
        // The UI thread is busy while the report is written: it only answers
        // the calls the writer waits for, and takes the rest afterwards.
        {"UI thread busy until the writing ends", 5,
         [this](const std::function<void()>& write) {
             const auto thread = TThread::Create<WritingThread>(write);
             thread->WaitFor();
             loop_.Pump();
         }},
    };
    for (const Schedule& schedule : schedules) {
        int outOfOrder = 0;
        for (int i = 0; i < schedule.writings; ++i) {
            const std::vector<PaneChange> changes = Write(schedule.run);
            if (changes == order)
                continue;
            if (outOfOrder++ == 0)
                ADD_FAILURE() << schedule.name << ", writing " << i + 1 << " "
                              << Parting(changes, order);
        }
        EXPECT_EQ(outOfOrder, 0) << schedule.name << ": writings whose changes came out of order";
    }
}

} // namespace
} // namespace korim
