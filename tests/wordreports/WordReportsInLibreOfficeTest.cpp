// The Word reports as a user's office suite shows them: LibreOffice opens a
// report of each kind, whose text holds the stand-in's values, and lays
// out every table with columns a reader can see and every chart at its size.
#include "platform/Text.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "tests/support/OfficeProgram.h"
#include "tests/wordreports/WordReportFixture.h"
#include "testservice/SectionReplies.h"
#include "wordreports/MyFunRptMain3SubjectWord.h"

#include <gtest/gtest.h>

namespace korim {
namespace {

using test::WordReportTest;

TEST_F(WordReportTest, ReportsOpenInLibreOffice) {
    const std::string office = test::OfficeProgram();
    if (office.empty())
        GTEST_SKIP() << "neither libreoffice nor soffice is installed (libreoffice-writer-nogui)";

    struct Made {
        std::string name;
        std::vector<std::string> values; // program text the reader must show
    };
    std::vector<Made> made;

    inputs_ = {"", "", "储能", "", ""};
    const auto topic = Start(ReportKind::Topic, "5");
    ASSERT_FALSE(Make<TMyFunRptMain3KeyWord>(topic, reports_.path() + "topic.doc").empty());
    made.push_back({"topic",
                    {"主题分析报告", "储能", "数据来源说明",
                     Utf8Decode(standin::FormattedRecordTitle(Utf8Encode(topic->State().DbQuery(0)),
                                                              "204", 0))}});

    inputs_ = {"清华大学", "", "", "", ""};
    const auto org = Start(ReportKind::Organisation, "5");
    ASSERT_FALSE(Make<TMyFunRptMain3OrgWord>(org, reports_.path() + "org.doc").empty());
    made.push_back({"org",
                    {"机构分析报告", "清华大学", "合作机构", "哲学、宗教",
                     Utf8Decode(standin::FormattedRecordTitle(Utf8Encode(org->State().DbQuery(1)),
                                                              "102", 0))}});

    inputs_ = {"", "", "", "", "TP3"};
    const auto subject = Start(ReportKind::Discipline, "5");
    ASSERT_FALSE(Make<TMyFunRptMain3SubjectWord>(subject, reports_.path() + "subject.doc").empty());
    made.push_back({"subject", {"学科分析报告", "TP3", "数据来源说明"}});

    // One conversion a document, to flat ODF: its text, tables and pictures.
    for (const Made& m : made) {
        const test::OfficeTables laidOut =
            test::DocumentTables(office, reports_.path() + m.name + ".doc", reports_.path());
        ASSERT_TRUE(laidOut.ok) << m.name << ": " << laidOut.log;
        const std::string& text = laidOut.text;
        ASSERT_FALSE(text.empty()) << m.name << ": " << laidOut.log;
        for (const std::string& value : m.values) {
            ASSERT_FALSE(value.empty()) << m.name;
            EXPECT_NE(text.find(value), std::string::npos) << m.name << ": " << value;
        }
        // Every count of the totals table is shown.
        const char* prefix = m.name == "topic" ? "k" : m.name == "org" ? "o" : "s";
        const TRptAnalyseGVar& state = (m.name == "topic" ? topic
                                        : m.name == "org" ? org
                                                          : subject)
                                           ->State();
        for (int n = 1; n <= 9; ++n) {
            const std::string count =
                Trim(state.Content(prefix + std::string("2.1.") + IntToStr(n)));
            EXPECT_NE(text.find(count.empty() ? "0" : count), std::string::npos) << m.name << n;
        }
        // Every table, the template's totals table first, shows its columns.
        EXPECT_GE(laidOut.tables, 1) << m.name;
        EXPECT_EQ(Join(laidOut.problems, "; "), "") << m.name;
        // Every chart is shown at the size its picture shape gives, not as a dot.
        EXPECT_FALSE(laidOut.pictures.empty()) << m.name;
        EXPECT_EQ(Join(test::PictureSizeProblems(reports_.path() + m.name + ".doc", laidOut), "; "),
                  "")
            << m.name;
    }
}

} // namespace
} // namespace korim
