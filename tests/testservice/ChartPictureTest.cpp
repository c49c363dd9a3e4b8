// The chart host draws each chart from the request's values: bars as long as
// their counts, pie slices as large as their shares, one line per series, at
// the size asked for. (The client's requests to it: tests/common.)
#include "testservice/ChartPicture.h"
#include "platform/Text.h"
#include "tests/support/TestSupport.h"
#include "testservice/SyntheticData.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace korim::standin {
namespace {

using synthetic::Utf8;

// One chart value as ItemXml writes it: the series number, the category bytes pasted into the
// attribute as they are, and the count.
struct Item {
    int series;
    std::string category; // UTF-8
    int value;
};

// Chart item XML as the client writes it (series form).
std::string ItemXml(const std::vector<Item>& items) {
    // The XML head, the itemxm and items wrappers and the double space before myCategory copy the
    // client's series form, so ReadChartItems sees exactly the text the client would send.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <itemxm><items>";
    for (const Item& item : items)
        xml += "<item mySeries=\"" + std::to_string(item.series) + "\"  myCategory=\"" +
               item.category + "\" myData=\"" + std::to_string(item.value) + "\"/>";
    return xml + "</items></itemxm>";
}

// Counts the pixels exactly equal to colour in rows fromY up to but not including toY, across the
// whole width; a negative toY (the default -1) means down to the last row, so CountOf(p, c) counts
// the whole picture.
int CountOf(const ChartPixels& pixels, uint32_t colour, int fromY = 0, int toY = -1) {
    if (toY < 0)
        toY = pixels.height;
    int count = 0;
    for (int y = fromY; y < toY; ++y)
        for (int x = 0; x < pixels.width; ++x)
            count += pixels.At(x, y) == colour;
    return count;
}

// The first items block omits mySeries, and those items must read as series "1". An empty myData
// and a non-numeric "no" both read as 0. ";lt;" decodes to "<" while ";amp;lt;" decodes only once,
// to "&lt;". The bytes \xFF and \x01 come back as "?" and a space.
TEST(ChartPictureTest, ItemsAreReadInBothFormsAndStillEncoded) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <itemxm><items>"
        "<item myCategory=\"" +
        Utf8(u8"期刊论文") +
        "\" myData=\"12\" /><item myCategory=\"x\" myData=\"\" /></items><items>"
        "<item mySeries=\"2\"  myCategory=\"a;lt;b;amp;lt;\" myData=\"7\"/>"
        "<item mySeries=\"2\"  myCategory=\"\xFF\x01z\" myData=\"no\"/></items></itemxm>";
    // Still form-encoded, as the client's builders hand it over.
    const std::string encoded = PercentEncode(
        xml, [](unsigned char c) { return c < 0x80 && std::isalnum(c) != 0; }, true);
    for (const std::string& text : {xml, encoded}) {
        const std::vector<ChartItem> items = ReadChartItems(text);
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[0].series, "1");
        EXPECT_EQ(items[0].category, Utf8(u8"期刊论文"));
        EXPECT_EQ(items[0].value, 12);
        EXPECT_EQ(items[1].value, 0);
        EXPECT_EQ(items[2].series, "2");
        EXPECT_EQ(items[2].category, "a<b&lt;");
        EXPECT_EQ(items[3].category, "? z"); // never text Cairo refuses
        EXPECT_EQ(items[3].value, 0);
    }
}

// Chart type "3" with two categories counted 100 and 50, at 560 by 200: the two bars share colour
// 0, so counting that colour above and below the middle row separates them, and equal row heights
// make the pixel ratio the ratio of bar lengths.
TEST(ChartPictureTest, BarsAreAsLongAsTheirCounts) {
    const ChartDrawing chart =
        ChartDrawingOf("3", Utf8(u8"期刊分布及发文量"),
                       ItemXml({{1, Utf8(u8"清华大学"), 100}, {1, Utf8(u8"北京大学"), 50}}), "560",
                       "200", "160", "160");
    const ChartPixels pixels = DrawChartPixels(chart);
    ASSERT_EQ(pixels.width, 560);
    ASSERT_EQ(pixels.height, 200);
    // Two rows of equal height between the title and the axis.
    const int middle = (30 + 172) / 2;
    const int first = CountOf(pixels, ChartColour(0), 0, middle);
    const int second = CountOf(pixels, ChartColour(0), middle, pixels.height);
    ASSERT_GT(second, 0);
    EXPECT_NEAR(static_cast<double>(first) / second, 2.0, 0.1);
}

// Chart type "2" with shares 75 and 25: slice A takes colour 0 and slice B colour 1, so their
// areas should stand 3 to 1. Requiring more than 1000 pixels of B keeps the ratio from resting on
// a handful of edge pixels.
TEST(ChartPictureTest, PieSlicesAreAsLargeAsTheirShares) {
    const ChartPixels pixels = DrawChartPixels(ChartDrawingOf(
        "2", "1", ItemXml({{1, "A", 75}, {1, "B", 25}}), "560", "270", "100", "120"));
    ASSERT_EQ(pixels.width, 560);
    const int a = CountOf(pixels, ChartColour(0));
    const int b = CountOf(pixels, ChartColour(1));
    ASSERT_GT(b, 1000);
    EXPECT_NEAR(static_cast<double>(a) / b, 3.0, 0.15);
}

// Chart type "1" with two series over the years 2015 to 2024: series 1 runs from 10 to 19 and
// series 2 from 100 to 280. The "##" in the title separates the two series' names, and each series
// must draw over 300 pixels of its own colour.
TEST(ChartPictureTest, EachSeriesIsALineOfItsOwn) {
    std::vector<Item> items;
    for (int year = 0; year < 10; ++year) {
        items.push_back({1, std::to_string(2015 + year), 10 + year});
        items.push_back({2, std::to_string(2015 + year), 100 + 20 * year});
    }
    const ChartPixels pixels = DrawChartPixels(ChartDrawingOf(
        "1", Utf8(u8"年发文量##累积发文量"), ItemXml(items), "900", "280", "100", "120"));
    ASSERT_EQ(pixels.width, 900);
    EXPECT_GT(CountOf(pixels, ChartColour(0)), 300);
    EXPECT_GT(CountOf(pixels, ChartColour(1)), 300);
    // The larger series is drawn higher up: its line's pixels are above the other's.
    auto meanRow = [&](uint32_t colour) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 100; x < 780; ++x)
                if (pixels.At(x, y) == colour) {
                    sum += y;
                    ++n;
                }
        return n ? sum / n : 0;
    };
    EXPECT_LT(meanRow(ChartColour(1)), meanRow(ChartColour(0)));
}

// Out-of-range or unreadable sizes fall back separately: a width of 100000 or "wide" becomes 560,
// and a height of -5 or "" becomes 300. An empty item text, a pie whose only value is 0 and the
// type "7" must still give a PNG of the expected size.
TEST(ChartPictureTest, SizesOutOfBoundsAndEmptyChartsStillDraw) {
    struct Case {
        const char* name;
        const char* type;
        std::string xml;
        const char* width;
        const char* height;
        int expectedWidth;
        int expectedHeight;
    };
    const std::vector<Case> cases = {
        {"no items", "3", "", "560", "100", 560, 100},
        {"empty pie", "2", ItemXml({{1, "A", 0}}), "400", "200", 400, 200},
        {"huge", "1", ItemXml({{1, "2001", 3}}), "100000", "-5", 560, 300},
        {"no numbers", "7", ItemXml({{1, "A", 3}}), "wide", "", 560, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png =
            DrawChartPng(ChartDrawingOf(c.type, "", c.xml, c.width, c.height, "100", "120"));
        // PngSize reads the dimensions from the encoded PNG, so this checks what DrawChartPng
        // delivers and not only the pixel buffer.
        EXPECT_EQ(test::PngSize(png), std::make_pair(c.expectedWidth, c.expectedHeight));
    }
}

} // namespace
} // namespace korim::standin
