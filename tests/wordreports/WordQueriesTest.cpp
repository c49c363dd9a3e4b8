// The Word reports' own queries and chart data, and batch mode's addresses.
#include "wordreports/WordQueries.h"
#include "common/settings/Settings.h"
#include "platform/Text.h"
#include "tests/support/ScopedSettings.h"
#include "wordreports/WordBatchAddresses.h"
#include "wordreports/WordReportTables.h"
#include "wordreports/WordReportTemplate.h"

#include <gtest/gtest.h>

namespace korim {
namespace {

TEST(WordQueries, LongAuthorFieldRewritesTheFieldOnly) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"(AU:\"张三\") AND (ORG:\"甲大学\")", "(AUTHOR:\"张三\") AND (ORG:\"甲大学\")"},
        {"AU:\"a\" OR  AU:\"b\"", "AUTHOR:\"a\" OR  AUTHOR:\"b\""},
        // Letters of a longer field or inside a term stay.
        {"(LAU:\"x\") OR (ORG:\"BUREAU: AU:\")", "(LAU:\"x\") OR (ORG:\"BUREAU: AU:\")"},
        {"(TITLE:\"AU:\")", "(TITLE:\"AU:\")"},
        // A double-byte character whose trail byte is "A" starts no field.
        {"(ORG:\"\x81\x41U:\")", "(ORG:\"\x81\x41U:\")"},
        {"\x81\x41U:x", "\x81\x41U:x"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LongAuthorField(c.in), c.out) << c.in;
}

TEST(WordQueries, EmptyAndPartIsCutOff) {
    EXPECT_EQ(WithoutEmptyAndPart("(FUND:\"x\") AND ()"), "(FUND:\"x\")");
    EXPECT_EQ(WithoutEmptyAndPart("(FUND:\"x\") AND (KY:y)"), "(FUND:\"x\") AND (KY:y)");
    EXPECT_EQ(WithoutEmptyAndPart("AND ()"), "");
}

TEST(WordQueries, OrganisationNameAndCooperationQueries) {
    // The name query keeps the names with a Chinese character.
    EXPECT_EQ(OrgNameQuery("清华大学+ Tsinghua University +北京大学"),
              " ACNAME:清华大学 OR ACNAME:北京大学");
    EXPECT_EQ(OrgNameQuery("Tsinghua University"), "");
    EXPECT_EQ(OrgCooperationQuery("清华大学+ Tsinghua University"),
              " (NAME:清华大学) OR (NAME:Tsinghua University)");
    EXPECT_EQ(OrgCooperationQuery(""), "");
}

TEST(WordQueries, FirstSeriesOfATwoSeriesChart) {
    const std::string chart = "<itemxm><items><item myCategory=\"2001\" myData=\"3\"/></items>"
                              "<items><item myCategory=\"2001\" myData=\"5\"/></items></itemxm>";
    EXPECT_EQ(FirstSeriesChart(chart),
              "<itemxm><items><item myCategory=\"2001\" myData=\"3\"/></items></itemxm>");
    // Without a series there is no chart; a series without a year is kept,
    // and no picture is asked for it (the chart request's own rule).
    EXPECT_EQ(FirstSeriesChart(""), "");
    EXPECT_EQ(FirstSeriesChart("</items>"), "");
    EXPECT_EQ(FirstSeriesChart("<itemxm><items></items><items></items></itemxm>"),
              "<itemxm><items></items></itemxm>");
}

class BatchAddressTest : public ::testing::Test {
protected:
    void SetUp() override {
        SiteHost.Set("site.example:80");
        ConfigServer.Set("config.example:81");
        ServiceHost.Set("service.example:8090");
    }

    static std::string AllAddresses() {
        std::string text;
        for (const std::string& address : DefaultServiceAddresses())
            text += "[" + address + "]";
        return text;
    }

private:
    test::ScopedSettings settings_;
};

TEST_F(BatchAddressTest, JobSettingsReplaceTheDefaultsThatTheySet) {
    TWordReportTemplate outside(AllAddresses());
    ReplaceBatchAddresses(outside);
    EXPECT_EQ(outside.Text(), AllAddresses());

    BatchAddressSettings job;
    job.URLStr = "http://www.job.example/";
    job.INIURLStr = "http://ini.job.example/ini3.0/";
    job.kjdtURLStr = "http://news.job.example";
    job.interfaceURLStr = "http://es.job.example/es/";
    // No forum setting: the forum's address stays, although the site's
    // address it begins with is replaced.
    SetBatchAddresses(job);
    TWordReportTemplate page(AllAddresses());
    ReplaceBatchAddresses(page);
    EXPECT_EQ(page.Text(), "[http://www.job.example/][http://ini.job.example/ini3.0/]"
                           "[http://news.job.example][http://es.job.example/es/]"
                           "[http://site.example:80/bbs/]");
    // In any letter case; a forum link further down its folder stays too.
    TWordReportTemplate upper("[HTTP://SITE.example:80/Bbs/x.aspx][Http://site.example:80/a]");
    ReplaceBatchAddresses(upper);
    EXPECT_EQ(upper.Text(), "[HTTP://SITE.example:80/Bbs/x.aspx][http://www.job.example/a]");

    // Site and forum both set: each address takes its own.
    job.BBSURLStr = "http://bbs.job.example/bbs/";
    SetBatchAddresses(job);
    TWordReportTemplate both(AllAddresses());
    ReplaceBatchAddresses(both);
    EXPECT_EQ(both.Text(), "[http://www.job.example/][http://ini.job.example/ini3.0/]"
                           "[http://news.job.example][http://es.job.example/es/]"
                           "[http://bbs.job.example/bbs/]");

    // Only the forum set: the other addresses stay.
    SetBatchAddresses(BatchAddressSettings{"", "", "", "", "http://bbs.job.example/bbs/"});
    TWordReportTemplate forum(AllAddresses());
    ReplaceBatchAddresses(forum);
    EXPECT_EQ(forum.Text(), ReplaceAll(AllAddresses(), "http://site.example:80/bbs/",
                                       "http://bbs.job.example/bbs/"));
}

} // namespace
} // namespace korim
