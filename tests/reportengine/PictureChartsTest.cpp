// The picture editions' block tables as made from the Flash editions'.
#include "reportengine/PictureCharts.h"
#include "reportengine/DisciplineReports.h"
#include "reportengine/MyFunRptMain3KeyPng.h"
#include "reportengine/MyFunRptMain3OrgPng.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace korim {
namespace {

TEST(PictureCharts, EditionTablesFollowTheFlashTables) {
    struct Case {
        const HtmlReportKind& flash;
        const HtmlReportKind& pictures;
        const char* dumps;
    };
    const Case cases[] = {
        {TopicHtmlReport(), TopicPictureReport(), TopicPictureRequestDump},
        {OrgHtmlReport(), OrgPictureReport(), OrgPictureRequestDump},
        {DisciplineHtmlReport(), DisciplinePictureReport(), DisciplineRequestDump},
    };
    for (const Case& c : cases) {
        const std::string name = c.flash.templateName;
        EXPECT_STREQ(c.pictures.templateName, c.flash.templateName);
        EXPECT_TRUE(c.pictures.chartStyle.pictures) << name;
        EXPECT_FALSE(c.flash.chartStyle.pictures) << name;
        EXPECT_EQ(c.pictures.plan.rows.data(), c.flash.plan.rows.data()) << name;
        EXPECT_EQ(c.pictures.plan.watchAfter, NoWatchRequest) << name;
        EXPECT_NE(c.flash.plan.watchAfter, NoWatchRequest) << name;
        EXPECT_STREQ(c.pictures.requestDumpName, c.dumps);
        ASSERT_EQ(c.pictures.blocks.size(), c.flash.blocks.size()) << name;
        for (size_t i = 0; i < c.flash.blocks.size(); ++i) {
            const HtmlReportBlock& f = c.flash.blocks[i];
            const HtmlReportBlock& p = c.pictures.blocks[i];
            EXPECT_EQ(p.code, f.code);
            EXPECT_EQ(p.fill, f.fill) << f.code;
            EXPECT_EQ(p.step, f.step) << f.code;
            EXPECT_EQ(p.chartType, f.chartType) << f.code;
            // No chart is captioned with a bare "1".
            EXPECT_NE(p.seriesCaption, "1") << f.code;
            if (f.fill == BlockFill::ClassedText) {
                EXPECT_EQ(p.cssClass, PictureChartClass) << f.code;
            }
        }
    }
    // The term charts of a picture edition need chart data, except the
    // organisation's patent types; its media chart is sized as a bar chart.
    std::vector<HtmlReportBlock> org(OrgPictureReport().blocks.begin(),
                                     OrgPictureReport().blocks.end());
    EXPECT_TRUE(BlockOf(org, "o3.1.5").needsChartXml);
    EXPECT_FALSE(BlockOf(org, "o4.1.2").needsChartXml);
    EXPECT_EQ(BlockOf(org, "o11.1").geometryType, "2");
    std::vector<HtmlReportBlock> topic(TopicPictureReport().blocks.begin(),
                                       TopicPictureReport().blocks.end());
    EXPECT_TRUE(BlockOf(topic, "k4.1.2").needsChartXml);
    EXPECT_THROW(BlockOf(topic, "k99"), std::logic_error);
}

TEST(PictureCharts, MissingPictureNoteAndHint) {
    EXPECT_TRUE(ShowsMissingChart(MissingChartNote));
    EXPECT_TRUE(ShowsMissingChart(std::string("<div>") + MissingChartNote + "</div>"));
    EXPECT_FALSE(ShowsMissingChart("<img src=\"http://h/makepng/KorimPng/1/a.png\"></img>"));
    EXPECT_NE(MissingChartsHint(3).find("3幅图表未能生成"), std::string::npos);
    EXPECT_NE(MissingChartsHint(3).find("图表暂不可用"), std::string::npos);
}

} // namespace
} // namespace korim
