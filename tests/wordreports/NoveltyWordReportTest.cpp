#include "wordreports/NoveltyWordReport.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "tests/support/OfficeProgram.h"
#include "tests/wordreports/WordReportFixture.h"
#include "testservice/NoveltyReplies.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace korim {
namespace {

class NoveltyWordReportTest : public test::WordReportTest {
protected:
    // Runs the report to its end; the document as written ("" when none).
    std::string Run(const std::string& selection) {
        // Set before the thread starts so the tests can see the run itself clear the flag, both on
        // success and in each failure case.
        window_->ReportBusyFlags[BusyNovelty] = true;
        const auto thread = TThread::Create<TCreatRPtKjcxWord>(
            window_, selection, values, agency, window_->ModelPath.Get(), reports_.path());
        // An EXPECT rather than an ASSERT: on a timeout the failure is recorded and the thread's
        // state is still read below.
        EXPECT_TRUE(loop_.PumpUntil([&] { return thread->Finished(); }));
        succeeded = thread->Succeeded();
        failure = thread->FailureText();
        file = thread->OutputFile();
        // A file that was never written reads as "", which the failure cases compare against.
        return ReadFileBytes(file).value_or("");
    }

    // Each value carries something the document must change. "<" and ">" come out as &lt; and
    // &gt;, and "&" as &amp;. The purpose's CRLF-separated lines become two trimmed paragraphs,
    // each indented by four full-width spaces, with the blank line dropped. "37" is the figure the
    // summary sentence reports as found.
    NoveltyValues values{"锂电池隔膜<新>",
                         "Separator & film",
                         "目的一\r\n\r\n 目的二 ",
                         "要点",
                         "查新点",
                         "要求",
                         "锂电池*隔膜",
                         "中文期刊",
                         "37",
                         ""};
    NoveltyAgency agency{"某查新站", "某路1号", "张三",  "李四",
                         "100000",   "010-1",   "010-2", "a@b.example"};
    bool succeeded = false;
    std::string failure;
    std::string file;
};

TEST_F(NoveltyWordReportTest, TickedRecordsAreFetchedInDatabaseOrderAndNumbered) {
    values.WordFile = reports_.path() + "chosen.doc";
    // Items are split by "|", and the Chinese journal item carries two ids separated by a comma.
    // One request goes out per database: 204 first with "a1,br7", then 201. The records are
    // numbered in that order: a1 as 1, br7 as 2, b2 as 3.
    const std::string bytes = Run("qz_mds_en_qikan_b2|qz_mds_chn_qikan_a1,br7|");
    ASSERT_TRUE(succeeded) << failure;
    EXPECT_EQ(file, values.WordFile);
    const std::string doc = ParsedDocument(bytes);
    const std::vector<ServiceRequest> sent = service.requestsTo(test::DataPath);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].field("dbType"), "204");
    EXPECT_EQ(sent[0].field("qstr"), "a1,br7");
    EXPECT_EQ(sent[1].field("dbType"), "201");
    // Each numbered record is the ticked one: its title, as the result page listed it.
    auto numbered = [&](const char* number, const char* id) {
        // Single-digit numbers are padded to three places, so record 1 reads "  1. " before its
        // CDATA title.
        return doc.find(std::string("  ") + number + ". <![CDATA[" +
                        Utf8Decode(standin::NoveltyRecordTitle(id)));
    };
    const size_t first = numbered("1", "a1");
    const size_t second = numbered("2", "br7");
    const size_t third = numbered("3", "b2");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // 37 comes from the values, 3 from the three ticked records.
    EXPECT_NE(doc.find("共查到37篇文献，经过去重、分析有3篇相关文献"), std::string::npos);
    EXPECT_NE(doc.find("锂电池隔膜&lt;新&gt;"), std::string::npos);
    EXPECT_NE(doc.find("Separator &amp; film"), std::string::npos);
    EXPECT_NE(doc.find("<w:t>　　　　目的一</w:t>"), std::string::npos);
    EXPECT_NE(doc.find("<w:t>　　　　目的二</w:t>"), std::string::npos);
    EXPECT_EQ(doc.find("{#"), std::string::npos);
    // The novelty page tells the end itself: the report page's hint and the
    // file its links open are not the novelty report's.
    EXPECT_TRUE(ui_.completionHints.empty());
    EXPECT_TRUE(window_->LastRptFile.Get().empty());
    EXPECT_FALSE(window_->ReportBusyFlags[BusyNovelty]);

    // The rest reads the written file through LibreOffice, where the title shows unescaped.
    const std::string office = test::OfficeProgram();
    if (office.empty())
        GTEST_SKIP() << "neither libreoffice nor soffice is installed (libreoffice-writer-nogui)";
    const test::OfficeText read = test::DocumentText(office, file, reports_.path());
    ASSERT_TRUE(read.ok) << read.log;
    const std::string& text = read.text;
    EXPECT_NE(text.find("锂电池隔膜<新>"), std::string::npos);
    EXPECT_NE(text.find("某查新站"), std::string::npos);
}

TEST_F(NoveltyWordReportTest, ProgressStepsPerDatabaseAndForTheTemplate) {
    std::vector<int> seen;
    ui_.onProgressChanged = [&] {
        const int percent = window_->RzProgressStatus.Percent();
        // Only changes are kept, so repeated notifications at one percent collapse into a single
        // entry.
        if (seen.empty() || seen.back() != percent)
            seen.push_back(percent);
    };
    Run("qz_mds_chn_qikan_a1|");
    ui_.onProgressChanged = nullptr;
    ASSERT_TRUE(succeeded) << failure;
    // 1, then ten per database code (eight), ten for the template, then 99;
    // the end of the run puts the bar back.
    EXPECT_EQ(seen, (std::vector<int>{1, 11, 21, 31, 41, 51, 61, 71, 81, 91, 99, 0}));
}

TEST_F(NoveltyWordReportTest, UserTextThatReadsLikeAPlaceholderStaysAsTyped) {
    // Each value holds a template key name in {#...} form; a filler that went over already-filled
    // text again would replace them.
    agency.CXJG = "{#中文标题}站";
    values.TitleCN = "题{#英文标题}";
    values.Purpose = "目的{#查新点}";
    const std::string doc = ParsedDocument(Run("qz_mds_chn_qikan_a1|"));
    ASSERT_TRUE(succeeded) << failure;
    EXPECT_NE(doc.find("{#中文标题}站"), std::string::npos);
    EXPECT_NE(doc.find("题{#英文标题}"), std::string::npos);
    EXPECT_NE(doc.find("<w:t>　　　　目的{#查新点}</w:t>"), std::string::npos);
    // The template's own placeholders are all filled: what is left is the
    // user's text (the title stands twice, as title and as subject).
    EXPECT_EQ(CountSubstr(doc, "{#"), 4);
}

TEST_F(NoveltyWordReportTest, FailuresEndWithAMessageAndNoFile) {
    struct Case {
        const char* name;
        std::string selection;
        bool breakService;
        bool noTemplate;
    };
    const Case cases[] = {
        {"empty selection", "", false, false},
        {"failed fetch", "qz_mds_chn_qikan_a1", true, false},
        {"missing template", "qz_mds_chn_qikan_a1", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service and the window are shared across cases, so each case resets the fault and
        // the template folder that an earlier case may have changed.
        service.clearFaults();
        if (c.breakService)
            service.setFault(test::DataPath, ServiceFault::HttpStatus(500));
        // The third case points the template folder at none/ under the report path, where no
        // template is found.
        window_->ModelPath.Set(c.noTemplate ? reports_.path() + "none/"
                                            : test::WordProgramFolder() + "projmodel/");
        ui_.completionHints.clear();
        EXPECT_EQ(Run(c.selection), "");
        EXPECT_FALSE(succeeded);
        EXPECT_FALSE(failure.empty());
        EXPECT_TRUE(ui_.completionHints.empty());
        EXPECT_FALSE(window_->ReportBusyFlags[BusyNovelty]);
    }
}

TEST(NoveltyWordEntries, NumbersBreaksAndMarkerlessRecords) {
    // The number is right-aligned in three characters and followed by ". ", so 9, 10 and 100 each
    // give five characters.
    EXPECT_EQ(NoveltyNumberText(9), "  9. ");
    EXPECT_EQ(NoveltyNumberText(10), " 10. ");
    EXPECT_EQ(NoveltyNumberText(100), "100. ");
    const std::string empty = "<w:p><w:r><w:t></w:t></w:r></w:p>";
    const std::string reply = "head<w:p><w:r><w:t><![CDATA[[A] x<BR/>y]]></w:t></w:r></w:p>" +
                              empty + "<w:p><w:r><w:t>plain</w:t></w:r></w:p>" + empty;
    // Numbering starts at 99, and the text before the first paragraph ("head") is dropped. Each
    // record ends at the empty paragraph after it, which stays with the entry behind a CRLF.
    // Inside CDATA a <BR/> splits the record into two paragraphs, each with its own CDATA. A
    // record without CDATA is numbered too, as 100.
    const std::vector<std::string> entries = NoveltyRecordEntries(reply, 99);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], "<w:p><w:r><w:t> 99. <![CDATA[[A] x]]></w:t></w:r></w:p><w:p><w:r><w:t>"
                          "<![CDATA[y]]></w:t></w:r></w:p>\r\n" +
                              empty);
    EXPECT_EQ(entries[1], "<w:p><w:r><w:t>100. plain</w:t></w:r></w:p>\r\n" + empty);
}

TEST(NoveltyWordSelection, ItemsSplitAtTheLastUnderscoreSortedAndUnique) {
    // Items are trimmed and split at the last underscore: qz_mds_chn_qikan and x map to 204, and
    // qz_mds_en_qikan to 201. The repeated a1 item appears once. The rows come out ordered by id
    // (a1, b2, c3), not by code.
    const TStringList table =
        NoveltySelectionTable(" qz_mds_en_qikan_b2 |qz_mds_chn_qikan_a1|qz_mds_chn_qikan_a1|x_c3");
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(table[0], "204=a1");
    EXPECT_EQ(table[1], "201=b2");
    EXPECT_EQ(table[2], "204=c3");
}

} // namespace
} // namespace korim
