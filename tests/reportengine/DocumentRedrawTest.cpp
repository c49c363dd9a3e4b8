// A section document drawn from other sections' answers (the document-type
// pie and totals of every kind) shows what the report shows: a count that
// failed when the document was first drawn and is answered by a restart gets
// the document drawn again, and the preview offers the new one.
#include "common/text/TextHelpers.h"
#include "reportengine/sections/SearchThreads.h"
#include "reportengine/sections/SectionRefill.h"
#include "reportmodel/SectionDocuments.h"
#include "tests/reportengine/SectionThreadFixture.h"

#include <fstream>
#include <iterator>

namespace korim::test {
namespace {

const std::string Query = "(TI:锂离子电池)";
// The count databases of "2.1.1" to "2.1.9".
const char* const CountDbs[] = {"204", "102", "103", "104", "105", "106", "107", "110", "111"};

struct KindCase {
    const char* name;
    ReportKind kind;
    const char* prefix;
    const char* format;
};

const KindCase KindCases[] = {
    {"topic Word", ReportKind::Topic, "k", FormatWord},
    {"topic HTML", ReportKind::Topic, "k", FormatHtmlFlash},
    {"person Word", ReportKind::Person, "p", FormatWord},
    {"person HTML", ReportKind::Person, "p", FormatHtmlFlash},
    {"organisation Word", ReportKind::Organisation, "o", FormatWord},
    {"organisation HTML", ReportKind::Organisation, "o", FormatHtmlFlash},
    {"discipline Word", ReportKind::Discipline, "s", FormatWord},
    {"discipline HTML", ReportKind::Discipline, "s", FormatHtmlFlash},
};

class DocumentRedrawTest : public SectionThreadTest {
protected:
    static void LaunchCount(const std::shared_ptr<ReportRun>& run, const std::string& prefix,
                            int n) {
        TSectionThread::Launch<TThdRptSearchEh>(run,
                                                SearchLikeRow(prefix + "2.1." + IntToStr(n),
                                                              MetaLiveType, CountDbs[n - 1], "0", 1,
                                                              1, false),
                                                Query, "r");
    }

    // A run of the kind whose nine counts ended with the journals' count
    // refused: its document-type preview is drawn with eight items.
    std::shared_ptr<ReportRun> RunWithoutTheJournalsCount(const KindCase& c) {
        const std::shared_ptr<ReportRun> run = Start(c.kind, c.format);
        service.setFault(DataPath, ServiceFault::HttpStatus(500));
        LaunchCount(run, c.prefix, 1);
        WaitForEnds(*run, 1);
        service.clearFaults();
        for (int n = 2; n <= 9; ++n)
            LaunchCount(run, c.prefix, n);
        WaitForEnds(*run, 9);
        return run;
    }

    // The file the preview of the row opens.
    static std::string PreviewFile(ReportRun& run, const std::string& code) {
        return run.PreviewFileList.Get(GridRow(run, code) - 1);
    }

    std::string ReadDocument(const std::string& name) const {
        std::ifstream in(std::filesystem::path(folder_.path()) / Utf8Encode(name),
                         std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The items of the document-type chart the preview shows: an HTML
    // document holds its chart data, a Word document the picture the chart
    // host drew of the last chart request.
    int PieItems(ReportRun& run, const std::string& prefix) {
        std::string data;
        if (IsWordFormat(run.Request.Format)) {
            const std::vector<ServiceRequest> charts = service.requestsTo(ChartPath);
            if (!charts.empty())
                data = charts.back().field("fvXmlStr");
        } else {
            const std::string doc = ReadDocument(PreviewFile(run, prefix + "2.1.9"));
            const size_t at = doc.find("fvXmlStr=");
            if (at != std::string::npos)
                data = doc.substr(at + 9, doc.find('"', at) - at - 9);
        }
        return static_cast<int>(CountSubstr(PercentDecode(data, true), "myCategory="));
    }
};

TEST_F(DocumentRedrawTest, DocumentTypePreviewIsDrawnAgainWhenARestartAnswersACount) {
    for (const KindCase& c : KindCases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = c.prefix;
        const std::string code = prefix + "2.1.9";
        const std::shared_ptr<ReportRun> run = RunWithoutTheJournalsCount(c);
        ASSERT_TRUE(run->SectionMissing(prefix + "2.1.1"));
        const std::string before = PreviewFile(*run, code);
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(PieItems(*run, prefix), 8);

        // The restart answers: the preview the report ends with draws all nine.
        LaunchCount(run, prefix, 1);
        WaitForEnds(*run, 10);
        EXPECT_FALSE(run->SectionMissing(prefix + "2.1.1"));
        const std::string after = PreviewFile(*run, code);
        EXPECT_NE(after, before);
        EXPECT_EQ(PieItems(*run, prefix), 9);
        const std::string doc = ReadDocument(after);
        ASSERT_FALSE(doc.empty()) << after;
        if (!IsWordFormat(c.format)) {
            EXPECT_EQ(doc.find(Utf8Encode(NoDataText)), std::string::npos) << doc;
        }
        EXPECT_TRUE(RowReady(*run, code));
        service.clearRequests();
    }
}

// The gap filler's count taken from a record list's total is an answer too:
// the preview drawn without it is drawn again with it.
TEST_F(DocumentRedrawTest, DocumentTypePreviewIsDrawnAgainWhenTheGapFillerStoresACount) {
    for (const KindCase& c : KindCases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = c.prefix;
        const std::string code = prefix + "2.1.9";
        const std::shared_ptr<ReportRun> run = RunWithoutTheJournalsCount(c);
        const std::string before = PreviewFile(*run, code);
        ASSERT_EQ(PieItems(*run, prefix), 8);

        StoreCountAnswer(*run, prefix + "2.1.1", 57);
        EXPECT_FALSE(run->SectionMissing(prefix + "2.1.1"));
        EXPECT_NE(PreviewFile(*run, code), before);
        EXPECT_EQ(PieItems(*run, prefix), 9);
        service.clearRequests();
    }
}

} // namespace
} // namespace korim::test
