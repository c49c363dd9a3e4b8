// A Word report names and shows its sections from one view of them: a
// section that ends while the template is filled is named in the report's
// line and shown in its key as it was when the list of sections without data
// was made.
#include "common/text/TextHelpers.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/wordreports/HeldSectionsFixture.h"
#include "testservice/SearchReplies.h"
#include "wordreports/WordReportFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace korim {
namespace {

class WordReportGapsTest : public test::WordReportTest {};

TEST_F(WordReportGapsTest, ASectionEndingWhileTheReportIsWrittenIsNamedAndShownAlike) {
    static constexpr SectionPlanRow rows[] = {
        CountRow("k2.1.1", "204", PlanQuery::Journal),
        SearchRow("k3.2.6", "102", WordListFormat, PlanQuery::Journal),
        CountRow("k2.1.3", "103", PlanQuery::Journal),
    };
    test::TempDir models;
    const test::SmallWordReport small(rows, models.path());
    window_->ModelPath.Set(models.path());
    // The theses' searches fail on every attempt.
    service.handle(test::DataPath, test::FailingDatabase("102", &standin::DataFactoryReply));
    // After the first key, on threads of their own, the failed section is
    // answered and one that was had fails.
    WordReportKind kind = small.Kind();
    kind.keys.front().after = [](ReportRun& run) {
        std::thread([&run] {
            run.MarkSectionAnswered("k3.2.6");
            run.MarkSectionFailed("k2.1.3");
        }).join();
    };
    const auto run = Start(ReportKind::Topic, "5");
    const std::string file = reports_.path() + "ends.doc";
    std::vector<std::string> named;
    StatusCapture status;
    test::RunBuilderOnThread(
        loop_,
        [&] {
            PrepareExpressions(*run);
            TWordReportFrame frame(run, kind, file);
            frame.MakeReport();
            named = frame.MissingSections();
        },
        [&] { run->RequestStop(); });
    ASSERT_TRUE(run->SectionMissing("k2.1.3")) << "the section ended meanwhile";

    EXPECT_EQ(named, std::vector<std::string>{"k3.2.6"});
    EXPECT_EQ(run->MissingCodes.Get(), named);
    EXPECT_TRUE(status.Has(StatusKind::Failure, "Word报告中1个部分未取得数据：k3.2.6"));
    const std::string doc = Utf8Decode(ReadFileBytes(file).value_or(""));
    const std::string count = run->State().Content("k2.1.3");
    ASSERT_FALSE(count.empty());
    EXPECT_NE(doc.find("<w:t>" + count + "</w:t>"), std::string::npos) << doc;
    EXPECT_EQ(CountSubstr(doc, NoDataWordContent), 1) << doc;
    EXPECT_LT(doc.find(NoDataWordContent), doc.find("<w:t>" + count + "</w:t>"))
        << "k3.2.6 before k2.1.3";
}

} // namespace
} // namespace korim
