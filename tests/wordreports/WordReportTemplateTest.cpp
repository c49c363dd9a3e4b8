// The fill operations of the Word report templates, on small templates.
#include "wordreports/WordReportTemplate.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace korim {
namespace {

constexpr const char* LinkBase = "http://site.example/s/R.aspx?src=C77&c=";

class WordReportTemplateTest : public ::testing::Test {
protected:
    void SetUp() override { SearchLinkBase.Set(LinkBase); }

private:
    test::ScopedSettings settings_;
};

TEST_F(WordReportTemplateTest, EveryOccurrenceIsFilledAndUnknownKeysStay) {
    TWordReportTemplate page(SectionPlaceholder("k1.1") + "<w:p/>" + SectionPlaceholder("k1.1") +
                             SectionPlaceholder("k9.9"));
    page.FillSectionContent("k1.1", "<w:p><w:r><w:t>甲</w:t></w:r></w:p>");
    // A key the template lacks changes nothing.
    page.FillSectionContent("k2.2", "<w:p>x</w:p>");
    EXPECT_EQ(page.Text(), "<w:p><w:r><w:t>甲</w:t></w:r></w:p><w:p/>"
                           "<w:p><w:r><w:t>甲</w:t></w:r></w:p>" +
                               SectionPlaceholder("k9.9"));
}

// What a section's stored value becomes: cut behind a reply header, its
// highlight marks removed; nothing left is the empty marker.
TEST_F(WordReportTemplateTest, SectionContentCutsHeadersAndMarksEmptyValues) {
    const struct {
        const char* value;
        std::string expected;
    } cases[] = {
        {"", WordEmptyMarker},
        {"<meta name=\"TotalHitRec\" content=\"3\"> only a header", WordEmptyMarker},
        {"<meta name=\"a\" content=\"1\">\r\n<w:p><w:r><w:t>^a甲^b乙</w:t></w:r></w:p>",
         "<w:p><w:r><w:t>甲,乙</w:t></w:r></w:p>"},
        {"<w:tbl><w:tr/></w:tbl><w:p><w:r><w:t>kept whole</w:t></w:r></w:p>",
         "<w:tbl><w:tr/></w:tbl><w:p><w:r><w:t>kept whole</w:t></w:r></w:p>"},
        // Content goes in literally.
        {"<w:p><w:r><w:t>$1 \\0 $&amp;</w:t></w:r></w:p>",
         "<w:p><w:r><w:t>$1 \\0 $&amp;</w:t></w:r></w:p>"},
        // As markup it can stand in the document: text of a paragraph in a
        // run, a stray "&" or "<" escaped.
        {"<w:p>A & B <C</w:p>", "<w:p><w:r><w:t>A &amp; B &lt;C</w:t></w:r></w:p>"},
    };
    for (const auto& c : cases) {
        TWordReportTemplate page(SectionPlaceholder("k3.1.6"));
        page.FillSectionContent("k3.1.6", c.value);
        EXPECT_EQ(page.Text(), c.expected) << c.value;
    }
    TWordReportTemplate chart(SectionPlaceholder("k3.1.2"));
    chart.FillChartContent("k3.1.2", "");
    EXPECT_EQ(chart.Text(), WordEmptyMarker);
}

// A placeholder that an earlier key's content brought in is filled by its
// own key later (the person profile carries the count cells); one that comes
// in after its key stays as it came.
TEST_F(WordReportTemplateTest, LaterKeysFillPlaceholdersOfEarlierContent) {
    TWordReportTemplate page(SectionPlaceholder("k1.1") + SectionPlaceholder("k9.1"));
    page.FillSectionContent("k1.1", "<w:p>" + RunPlaceholder("t.1") + "</w:p>");
    page.CountLinkCellWord("t.1", "q", "204", "0");
    page.FillSectionContent("k9.1", "<w:p>" + RunPlaceholder("t.2") + "</w:p>");
    EXPECT_EQ(page.Text(), "<w:p><w:r><w:t><![CDATA[0]]></w:t></w:r></w:p><w:p>" +
                               RunPlaceholder("t.2") + "</w:p>");
}

TEST_F(WordReportTemplateTest, CountCellsLinkTheirCountsToTheDatabaseSearch) {
    const struct {
        const char* count;
        bool linked;
    } cases[] = {{"0", false}, {"", false}, {"   ", false}, {"12", true}, {" 7 ", true}};
    for (const auto& c : cases) {
        const std::string cell = WordCountCell("(KY:\"储能\")", "204", c.count);
        if (!c.linked) {
            EXPECT_EQ(cell, "<w:r><w:t><![CDATA[0]]></w:t></w:r>") << "[" << c.count << "]";
            continue;
        }
        // The count stands as read, blanks included.
        EXPECT_NE(cell.find("<w:t><![CDATA[" + std::string(c.count) + "]]></w:t>"),
                  std::string::npos)
            << cell;
        EXPECT_NE(cell.find("<w:rStyle w:val=\"HyperlinkNew\"/>"), std::string::npos);
        // The link base's "&" stands escaped; the Chinese query goes as
        // percent-escaped UTF-8, its "(" ")" escaped again.
        const std::string dest = TextBetween("w:dest=\"", "\">", cell);
        EXPECT_EQ(dest.rfind(NormalizeXmlEntities(LinkBase), 0), 0u) << dest;
        EXPECT_NE(dest.find("&amp;q=%28KY%3A%22%E5%82%A8%E8%83%BD%22%29"), std::string::npos)
            << dest;
    }
    // A count that would end the CDATA section stays whole.
    EXPECT_NE(WordCountCell("q", "204", "1]]>2").find("<![CDATA[1]]]]><![CDATA[>2]]>"),
              std::string::npos);
}

TEST_F(WordReportTemplateTest, CountCellsAndTheKindMarker) {
    std::string text = RptTypeMarker + std::string(TableTotalMarker);
    for (int n = 1; n <= 9; ++n)
        text += RunPlaceholder("t." + IntToStr(n));
    text += EndTableTotalMarker;
    TWordReportTemplate page(text);
    std::array<std::string, 9> counts{"5", "0", "", "3", "0", "0", "0", "0", "1"};
    std::array<std::string, 9> queries;
    queries.fill("(KY:x)");
    page.FillCountCells(3, counts, queries);
    const std::string filled = page.Text();
    EXPECT_EQ(filled.rfind("<!--RptType3-->", 0), 0u);
    EXPECT_EQ(CountSubstr(filled, "<w:hlink "), 3);
    EXPECT_EQ(CountSubstr(filled, "<![CDATA[0]]>"), 6);
    EXPECT_EQ(filled.find("{#"), std::string::npos);
    // Between the markers nothing but the nine cells' CDATA sections.
    EXPECT_EQ(CountSubstr(TextBetween(TableTotalMarker, EndTableTotalMarker, filled), "<![CDATA["),
              9);
}

TEST_F(WordReportTemplateTest, MissingOrEmptyTemplateFailsNamingIt) {
    test::TempDir folder;
    const std::string empty = folder.path() + "htmlmodelKey.doc";
    ASSERT_TRUE(WriteFileBytes(empty, "  \r\n"));
    for (const std::string& file : {folder.path() + "htmlmodelOrg.doc", empty}) {
        try {
            TWordReportTemplate::Load(file);
            ADD_FAILURE() << "loaded " << file;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    }
}

TEST_F(WordReportTemplateTest, EverywhereReplacementIgnoresCase) {
    TWordReportTemplate page("<a href=\"HTTP://Old.example/x\">" + SectionPlaceholder("k1.1"));
    page.FillSectionContent("k1.1", "<w:p><w:r><w:t>http://old.example/y</w:t></w:r></w:p>");
    page.ReplaceEverywhere("http://old.example/", "http://new.example/");
    EXPECT_EQ(page.Text(), "<a href=\"http://new.example/x\"><w:p><w:r><w:t>http://new.example/y"
                           "</w:t></w:r></w:p>");
}

} // namespace
} // namespace korim
