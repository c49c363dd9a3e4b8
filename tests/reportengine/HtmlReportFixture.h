#pragma once
// Whole HTML reports against the in-process stand-in: every section thread
// runs for real, the clock runs fast, a report thread of the test makes the
// report while the test thread serves as UI thread.
#include "common/expr/RptFunction.h"
#include "common/settings/Settings.h"
#include "platform/Files.h"
#include "platform/Http.h"
#include "platform/Text.h"
#include "reportengine/html/HtmlReportTables.h"
#include "reportengine/html/HtmlReportTemplate.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "tests/reportengine/HtmlPageChecks.h"
#include "tests/reportengine/SectionThreadFixture.h"
#include "tests/support/BuilderThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace korim::test {

// Points the trace folder at a test folder while it lives.
class ScopedCacheHome {
public:
    explicit ScopedCacheHome(const std::string& folder) {
        if (const char* old = std::getenv("XDG_CACHE_HOME"))
            saved_ = old;
        had_ = std::getenv("XDG_CACHE_HOME") != nullptr;
        ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    }
    ~ScopedCacheHome() {
        if (had_)
            ::setenv("XDG_CACHE_HOME", saved_.c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }

private:
    std::string saved_;
    bool had_ = false;
};

class HtmlReportFixture : public SectionThreadTest {
protected:
    void SetUp() override {
        SectionThreadTest::SetUp();
        window_->ModelPath.Set(ProgramFolder() + "projmodel/");
        AddWatchAfterReport = false;
        LoadTrace = 0;
        DataSourceNoteHtml.Set("<h3>参照数据说明：</h3><p>数据来源说明</p>");
    }

    // Makes the report of a run on a thread of its own; the test thread pumps
    // the UI meanwhile and calls whileRunning between its calls. Returns the
    // page written ("" when none); an error of the builder is thrown here.
    template <typename Builder>
    std::string Make(const std::shared_ptr<ReportRun>& run, const std::string& file,
                     const std::function<void()>& whileRunning = nullptr) {
        RunBuilderOnThread(
            loop_,
            [&] {
                PrepareExpressions(*run);
                Builder builder(run);
                builder.MakeReport(file);
            },
            [&] { run->RequestStop(); }, whileRunning);
        return ReadFileBytes(file).value_or("");
    }

    static std::string TemplateText(const char* name) {
        return THtmlReportTemplate::Load(ProgramFolder() + "projmodel/" + name).Text();
    }

    // The page's tags are balanced; every block of the kind's table stands
    // once in it; the blocks named stay as the template has them, every other
    // one is filled.
    static void CheckPage(const std::string& page, const HtmlReportKind& kind,
                          const std::set<std::string>& asTemplate) {
        // Picture elements carry an end tag, which browsers pass over; so is
        // the end tag of a list whose items a block shows from its first "<li>".
        std::string checked = ReplaceAll(page, "</img>", "");
        for (const HtmlReportBlock& block : kind.blocks) {
            const auto bodies = BlockBodies(checked);
            const auto body = bodies.find(block.code);
            if (block.cutMarker != "<li>" || body == bodies.end() ||
                !body->second.ends_with("</ul>") || body->second.find("<ul>") != std::string::npos)
                continue;
            const size_t at = checked.find(body->second);
            checked.erase(at + body->second.size() - 5, 5);
        }
        EXPECT_EQ(TagBalanceProblem(checked), "");
        const auto before = BlockBodies(TemplateText(kind.templateName));
        const auto after = BlockBodies(page);
        for (const HtmlReportBlock& block : kind.blocks) {
            EXPECT_EQ(CountBlockOpenings(page, block.code), 1) << block.code;
            ASSERT_TRUE(after.count(block.code)) << block.code;
            if (asTemplate.count(block.code))
                EXPECT_EQ(after.at(block.code), before.at(block.code)) << block.code;
            else
                EXPECT_NE(after.at(block.code), before.at(block.code)) << block.code;
        }
    }

    // The cluster requests of a ten-year section over a cluster database.
    size_t TenYearRequests(const std::string& rmsName) const {
        size_t n = 0;
        for (const ServiceRequest& r : service.requestsTo(ClusterPath))
            n += r.field("rmsName") == rmsName && r.field("cName") == TenYearsUtf8;
        return n;
    }

    // The chart requests whose picture is named after a block's code (the
    // user id, the code, fourteen digits of time and ".png").
    std::vector<ServiceRequest> ChartRequestsOf(const std::string& code) const {
        const std::string prefix = IntToStr(ThreadTestUserId) + Utf8Encode(code);
        std::vector<ServiceRequest> found;
        for (const ServiceRequest& r : service.requestsTo(ChartPath)) {
            const std::string name = r.field("fvFileName");
            if (name.starts_with(prefix) && name.size() == prefix.size() + 14 + 4)
                found.push_back(r);
        }
        return found;
    }

    // The chart XML a chart request carries in its form-encoded data.
    static std::string ChartDataSent(const std::string& fvXmlStr) {
        return Utf8Decode(PercentDecode(fvXmlStr, true));
    }

    // A picture edition's chart blocks: each in the picture class, showing the
    // picture the chart host made for its one request, which is served back
    // as a PNG.
    void CheckPictureBlocks(const std::string& page, const HtmlReportKind& kind) {
        const auto bodies = BlockBodies(page);
        for (const HtmlReportBlock& block : kind.blocks) {
            if (block.fill != BlockFill::Chart && block.fill != BlockFill::TermChart)
                continue;
            EXPECT_EQ(BlockClass(page, block.code), "flainNull") << block.code;
            const std::vector<ServiceRequest> asked = ChartRequestsOf(block.code);
            ASSERT_EQ(asked.size(), 1u) << block.code;
            const std::string picture = "/makepng/KorimPng/" + IntToStr(ThreadTestUserId) + "/" +
                                        asked[0].field("fvFileName");
            EXPECT_EQ(bodies.at(block.code),
                      "<img src=\"" + service.baseUrl() + picture + "\"></img>")
                << block.code;
            HttpClient client;
            EXPECT_EQ(client.Get(service.baseUrl() + picture).substr(0, 4), "\x89PNG")
                << block.code;
        }
    }

    TempDir reports_;
};

} // namespace korim::test
