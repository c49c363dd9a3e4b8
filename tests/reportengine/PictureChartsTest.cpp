// The picture editions' block tables as made from the Flash editions'.
#include "reportengine/sections/PictureCharts.h"
#include "reportengine/html/DisciplineReports.h"
#include "reportengine/html/MyFunRptMain3KeyPng.h"
#include "reportengine/html/MyFunRptMain3OrgPng.h"
#include "reportengine/html/MyFunRptMain3Person.h"
#include "reportengine/sections/ReportGaps.h"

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
        {PersonHtmlReport(), PersonPictureReport(), PersonPictureRequestDump},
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
    EXPECT_EQ(BlockOf(org, "o3.1.5").emptyXml, EmptyChartXml::LeavesBlock);
    EXPECT_EQ(BlockOf(org, "o4.1.2").emptyXml, EmptyChartXml::Drawn);
    EXPECT_EQ(BlockOf(org, "o11.1").geometryType, "2");
    std::vector<HtmlReportBlock> topic(TopicPictureReport().blocks.begin(),
                                       TopicPictureReport().blocks.end());
    EXPECT_EQ(BlockOf(topic, "k4.1.2").emptyXml, EmptyChartXml::LeavesBlock);
    EXPECT_THROW(BlockOf(topic, "k99"), std::logic_error);
    // The person's term charts need chart data; its subject and media charts
    // are sized as bar charts.
    std::vector<HtmlReportBlock> person(PersonPictureReport().blocks.begin(),
                                        PersonPictureReport().blocks.end());
    for (const char* code : {"p3.1.3", "p3.2.2", "p7.1"})
        EXPECT_EQ(BlockOf(person, code).emptyXml, EmptyChartXml::LeavesBlock) << code;
    for (const char* code : {"p7.1", "p10.1"})
        EXPECT_EQ(BlockOf(person, code).geometryType, "2") << code;
}

TEST(PictureCharts, MissingPictureNote) {
    EXPECT_TRUE(ShowsMissingChart(MissingChartNote));
    EXPECT_TRUE(ShowsMissingChart(std::string("<div>") + MissingChartNote + "</div>"));
    EXPECT_FALSE(ShowsMissingChart("<img src=\"http://h/makepng/KorimPng/1/a.png\"></img>"));
}

// Sections without data and pictures that could not be made are told by every
// report, both in one hint when both apply.
TEST(PictureCharts, CompletionHintOfGaps) {
    struct Case {
        size_t sections;
        size_t charts;
        std::string hint;
    };
    const Case cases[] = {
        {0, 0, ""},
        {2, 0, "报告生成完毕，但有2个部分未取得数据！"},
        {0, 3, "报告生成完毕，但有3幅图表未能生成！"},
        {2, 3, "报告生成完毕，但有2个部分未取得数据，有3幅图表未能生成！"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillGapsHint(c.sections, c.charts), c.hint) << c.sections << "/" << c.charts;
}

} // namespace
} // namespace korim
