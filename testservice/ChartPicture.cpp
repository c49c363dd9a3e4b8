/*
 * Turns a chart request's form fields into a ChartDrawing and renders it with Cairo as PNG bytes
 * or as raw RGB pixels. ChartDrawingOf splits the captions, reads the item XML and bounds the
 * sizes. Reading the XML means percent-decoding it when it is still encoded, resolving entities
 * and replacing malformed UTF-8. Drawn paints a white surface and an optional title, then a line,
 * pie or bar chart picked by the type string. DrawChartPng and DrawChartPixels both go through
 * Drawn, and ChartColour reads the same cyclic palette the drawing uses.
 */
#include "testservice/ChartPicture.h"

#include "platform/Text.h"
#include "testservice/SyntheticData.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

namespace korim::standin {

namespace {

constexpr int MinSide = 40;
constexpr int MaxSide = 2000;
constexpr const char* FontFamily = "WenQuanYi Micro Hei";
// Cairo draws UTF-8; program literals are GBK.
const std::string Ellipsis = synthetic::Utf8(u8"…");

struct Rgb {
    double r, g, b;
};

// Line series and pie slices take colours by index and wrap after ten, so index 12 gets the third
// colour; bars always use the first.
constexpr Rgb Palette[] = {
    {0.18, 0.42, 0.66}, {0.89, 0.47, 0.20}, {0.30, 0.63, 0.32}, {0.80, 0.25, 0.27},
    {0.55, 0.40, 0.70}, {0.55, 0.35, 0.27}, {0.86, 0.47, 0.70}, {0.50, 0.50, 0.50},
    {0.74, 0.74, 0.13}, {0.09, 0.71, 0.77},
};

const Rgb& ColourOf(size_t index) {
    return Palette[index % std::size(Palette)];
}

// The value of attribute `name` in one "<item .../>" tag; "" when missing.
std::string AttributeOf(std::string_view tag, std::string_view name) {
    // The leading space stops a match inside a longer name: looking for "Series" does not hit "
    // mySeries=\"". An unterminated value runs to the end of the tag.
    const std::string key = " " + std::string(name) + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string_view::npos)
        return {};
    const size_t start = at + key.size();
    const size_t end = tag.find('"', start);
    return std::string(tag.substr(start, end == std::string_view::npos ? end : end - start));
}

// XML entities resolved left to right, also in the ";lt;" spelling of term
// charts (whose every "&" became ";"): ";amp;lt;" is the text "&lt;".
std::string ResolveEntities(std::string_view text) {
    // A matched entity is consumed whole, so its output is never rescanned: ";amp;lt;" gives '&'
    // followed by the literal "lt;". A '&' or ';' with no known name after it is copied unchanged.
    static constexpr std::pair<std::string_view, char> Entities[] = {
        {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}, {"amp;", '&'}};
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        bool resolved = false;
        if (text[i] == '&' || text[i] == ';') {
            for (const auto& [name, character] : Entities) {
                if (text.substr(i + 1, name.size()) == name) {
                    out += character;
                    i += name.size();
                    resolved = true;
                    break;
                }
            }
        }
        if (!resolved)
            out += text[i];
    }
    return out;
}

// The pieces of UTF-8 text between the separators, byte by byte.
std::vector<std::string> SplitBytes(std::string_view text, std::string_view separator) {
    // Every separator yields a split: "a##b##" gives "a", "b" and "", and empty text gives one
    // empty piece.
    std::vector<std::string> pieces;
    for (size_t start = 0;;) {
        const size_t at = text.find(separator, start);
        pieces.emplace_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos)
            return pieces;
        start = at + separator.size();
    }
}

// The length of the well-formed UTF-8 character at text[i] (no overlong
// form, no surrogate, at most U+10FFFF); 0 when there is none.
size_t Utf8CharLength(std::string_view text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80)
        return 1;
    // Lead bytes 110xxxxx, 1110xxxx and 11110xxx start two-, three- and four-byte characters. A
    // stray continuation byte, or a byte of 0xF8 and above, gives 0.
    const size_t length = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    uint32_t code = c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // These are the smallest code points each length may carry. C0 80 decodes to 0, which is below
    // 0x80, so it is rejected as overlong.
    constexpr uint32_t Lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < Lowest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Well-formed UTF-8 stays; a control character becomes a blank and any other
// byte "?", so the drawing never stops at text it cannot show.
std::string ShowableUtf8(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8CharLength(text, i);
        // Bytes below 0x20, such as tab and newline, count as valid one-byte characters, so a
        // separate test catches them.
        if (length == 0 || static_cast<unsigned char>(text[i]) < 0x20) {
            out += static_cast<unsigned char>(text[i]) < 0x20 ? ' ' : '?';
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

// Only a wholly numeric, finite, positive value counts. "", "-3", "12abc" and "nan" all become 0,
// so no bar, slice or point goes below the axis.
double ValueOf(const std::string& text) {
    const std::string trimmed = Trim(text);
    if (trimmed.empty())
        return 0;
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value) && value > 0 ? value : 0;
}

int SideOf(const std::string& text, int fallback) {
    const int value = StrToIntDef(Trim(text), fallback);
    return value < MinSide || value > MaxSide ? fallback : value;
}

std::string NumberText(double value) {
    char text[32];
    // Whole values print without decimals ("12"); others get one decimal ("12.5", and 12.04 as
    // "12.0").
    if (value == std::floor(value) && value < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A round axis maximum at or above the value, with five steps.
double AxisMaximum(double value) {
    if (value <= 0)
        return 5;
    const double step = value / 5;
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    // Picks the smallest of 1, 2, 2.5, 5 or 10 times the step's power of ten that covers a fifth
    // of the value. For 23: step 4.6, power 1, nice 5, maximum 25. For 37: step 7.4, maximum 50.
    for (double nice : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (nice * power >= step)
            return nice * power * 5;
    return value;
}

// Drawing on one Cairo context.
class Painter {
public:
    explicit Painter(cairo_t* cr) : cr_(cr) {
        cairo_select_font_face(cr_, FontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    }

    void Colour(const Rgb& c) { cairo_set_source_rgb(cr_, c.r, c.g, c.b); }
    void Grey(double level) { cairo_set_source_rgb(cr_, level, level, level); }
    void FontSize(double size) { cairo_set_font_size(cr_, size); }

    double Width(const std::string& text) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr_, text.c_str(), &extents);
        return extents.x_advance;
    }

    // The text cut, at a character boundary, to fit the width ("…" at its end).
    std::string Fitted(const std::string& text, double width) {
        if (Width(text) <= width)
            return text;
        std::string cut = text;
        while (!cut.empty()) {
            size_t end = cut.size() - 1;
            // Steps back over continuation bytes so each pass removes one whole UTF-8 character.
            // If not even the ellipsis alone fits, the result is empty.
            while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0) == 0x80)
                --end;
            cut.erase(end);
            if (Width(cut + Ellipsis) <= width)
                return cut + Ellipsis;
        }
        return {};
    }

    // align: 0 left, 0.5 centred, 1 right of x; y is the baseline.
    void Text(const std::string& text, double x, double y, double align = 0) {
        cairo_move_to(cr_, x - Width(text) * align, y);
        cairo_show_text(cr_, text.c_str());
    }

    void Line(double x1, double y1, double x2, double y2, double width = 1) {
        cairo_set_line_width(cr_, width);
        cairo_move_to(cr_, x1, y1);
        cairo_line_to(cr_, x2, y2);
        cairo_stroke(cr_);
    }

    void Box(double x, double y, double w, double h) {
        cairo_rectangle(cr_, x, y, w, h);
        cairo_fill(cr_);
    }

    cairo_t* Context() const { return cr_; }

private:
    cairo_t* cr_;
};

struct Series {
    std::string caption;
    // These point into chart.items, so a Series is valid only while that chart and its items are
    // unchanged.
    std::vector<const ChartItem*> items;
};

// The items grouped by series, in the order the series first appear.
std::vector<Series> SeriesOf(const ChartDrawing& chart) {
    std::vector<Series> series;
    std::map<std::string, size_t> index;
    for (const ChartItem& item : chart.items) {
        // emplace inserts only for a new series name; the stored value is that series' position in
        // the result.
        auto [at, added] = index.emplace(item.series, series.size());
        if (added) {
            Series next;
            const size_t n = series.size();
            // Captions go by order of first appearance, not by series name; a series past the last
            // caption gets an empty one.
            next.caption = n < chart.seriesCaptions.size() ? chart.seriesCaptions[n] : "";
            series.push_back(next);
        }
        series[at->second].items.push_back(&item);
    }
    return series;
}

// A caption that says something (the builders pass "1" for some charts).
bool Telling(const std::string& caption) {
    // Empty or all-digit captions such as "1" are not telling.
    return !caption.empty() && !std::all_of(caption.begin(), caption.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
}

struct Plot {
    double left, top, right, bottom;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
};

Plot PlotOf(const ChartDrawing& chart, double top) {
    // The left margin is bounded to 30 pixels up to 45% of the width, and the right margin to 15
    // up to 40%. Width 400 with plotLeft 10 and plotRight 200 gives a plot from x 30 to x 240. The
    // bottom 28 pixels stay free for labels.
    const double left = std::clamp<double>(chart.plotLeft, 30, chart.width * 0.45);
    const double right = std::clamp<double>(chart.plotRight, 15, chart.width * 0.4);
    return {left, top, chart.width - right, chart.height - 28.0};
}

void Legend(Painter& p, const std::vector<std::string>& captions, double x, double y) {
    p.FontSize(11);
    for (size_t i = 0; i < captions.size(); ++i) {
        p.Colour(ColourOf(i));
        // Legend entries are 18 pixels apart, and each swatch's top sits 9 pixels above its text
        // baseline.
        p.Box(x, y + i * 18 - 9, 10, 10);
        p.Grey(0.2);
        p.Text(captions[i], x + 15, y + i * 18);
    }
}

void ValueAxis(Painter& p, const Plot& plot, double maximum) {
    p.FontSize(10);
    for (int step = 0; step <= 5; ++step) {
        // Step 0 is the baseline and step 5 the plot's top; the numbers are right-aligned 5 pixels
        // left of the axis.
        const double y = plot.bottom - plot.Height() * step / 5;
        p.Grey(0.88);
        p.Line(plot.left, y, plot.right, y);
        p.Grey(0.35);
        p.Text(NumberText(maximum * step / 5), plot.left - 5, y + 4, 1);
    }
    p.Grey(0.3);
    p.Line(plot.left, plot.top, plot.left, plot.bottom);
    p.Line(plot.left, plot.bottom, plot.right, plot.bottom);
}

void DrawLines(Painter& p, const ChartDrawing& chart, double top) {
    const std::vector<Series> series = SeriesOf(chart);
    const Plot plot = PlotOf(chart, top);
    // most becomes the largest value in any series and points the longest series' length, so all
    // series share one x spacing.
    double most = 0;
    size_t points = 0;
    for (const Series& s : series) {
        points = std::max(points, s.items.size());
        for (const ChartItem* item : s.items)
            most = std::max(most, item->value);
    }
    const double maximum = AxisMaximum(most);
    ValueAxis(p, plot, maximum);
    if (points == 0)
        return;
    // A single point is drawn at the plot's centre instead of its left edge.
    const double stepX = points > 1 ? plot.Width() / (points - 1) : 0;
    auto xOf = [&](size_t i) {
        return points > 1 ? plot.left + stepX * i : plot.left + plot.Width() / 2;
    };
    // Category labels from the longest series, thinned to fit.
    const Series& labels =
        *std::max_element(series.begin(), series.end(), [](const Series& a, const Series& b) {
            return a.items.size() < b.items.size();
        });
    p.FontSize(10);
    p.Grey(0.3);
    // Shows only every n-th label so each gets about 40 pixels: 30 points on a 300-pixel plot give
    // ceil(4) = 4, so every fourth label. Labels come from the longest series, whose positions
    // shorter series share from the left.
    const size_t every =
        std::max<size_t>(1, static_cast<size_t>(std::ceil(points * 40.0 / plot.Width())));
    for (size_t i = 0; i < labels.items.size(); i += every)
        p.Text(p.Fitted(labels.items[i]->category, stepX * every + 20), xOf(i), plot.bottom + 15,
               0.5);
    for (size_t s = 0; s < series.size(); ++s) {
        cairo_t* cr = p.Context();
        p.Colour(ColourOf(s));
        cairo_set_line_width(cr, 2);
        for (size_t i = 0; i < series[s].items.size(); ++i) {
            // maximum is at least the largest value and no value is negative, so points stay
            // within the plot.
            const double y = plot.bottom - plot.Height() * series[s].items[i]->value / maximum;
            if (i == 0)
                cairo_move_to(cr, xOf(i), y);
            else
                cairo_line_to(cr, xOf(i), y);
        }
        cairo_stroke(cr);
        for (size_t i = 0; i < series[s].items.size(); ++i) {
            const double y = plot.bottom - plot.Height() * series[s].items[i]->value / maximum;
            cairo_arc(cr, xOf(i), y, 3, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    std::vector<std::string> captions;
    for (const Series& s : series)
        captions.push_back(Telling(s.caption) ? s.caption : "");
    // The legend appears only if some caption is telling, and it sits in the right margin beside
    // the plot's top.
    if (std::any_of(captions.begin(), captions.end(),
                    [](const std::string& c) { return !c.empty(); }))
        Legend(p, captions, plot.right + 12, plot.top + 10);
}

void DrawBars(Painter& p, const ChartDrawing& chart, double top) {
    const Plot plot = PlotOf(chart, top);
    double most = 0;
    for (const ChartItem& item : chart.items)
        most = std::max(most, item.value);
    const double maximum = AxisMaximum(most);
    p.FontSize(10);
    for (int step = 0; step <= 5; ++step) {
        // Bars run horizontally, so the value axis lies along the bottom with vertical grid lines.
        const double x = plot.left + plot.Width() * step / 5;
        p.Grey(0.88);
        p.Line(x, plot.top, x, plot.bottom);
        p.Grey(0.35);
        p.Text(NumberText(maximum * step / 5), x, plot.bottom + 14, 0.5);
    }
    p.Grey(0.3);
    p.Line(plot.left, plot.top, plot.left, plot.bottom);
    if (chart.items.empty())
        return;
    // Each item gets an equal row. The bar fills 65% of it but at least 2 pixels, and the font is
    // 70% of the row within 7 to 12. For example, 10 items on a 200-pixel plot give rows of 20,
    // bars of 13 and 12-point text.
    const double row = plot.Height() / static_cast<double>(chart.items.size());
    const double bar = std::max(2.0, row * 0.65);
    p.FontSize(std::clamp(row * 0.7, 7.0, 12.0));
    for (size_t i = 0; i < chart.items.size(); ++i) {
        const ChartItem& item = chart.items[i];
        const double centre = plot.top + row * (i + 0.5);
        const double length = plot.Width() * item.value / maximum;
        p.Colour(ColourOf(0));
        p.Box(plot.left, centre - bar / 2, length, bar);
        p.Grey(0.2);
        // The category is right-aligned in the left margin and cut to plotLeft - 10 pixels; the
        // value follows the end of the bar.
        p.Text(p.Fitted(item.category, plot.left - 10), plot.left - 6, centre + 4, 1);
        p.Text(NumberText(item.value), plot.left + length + 4, centre + 4);
    }
}

void DrawPie(Painter& p, const ChartDrawing& chart, double top) {
    double total = 0;
    for (const ChartItem& item : chart.items)
        total += item.value;
    const double legendWidth = std::min(chart.width * 0.45, 230.0);
    // The legend takes up to 45% of the width, at most 230 pixels, and the pie is centred in the
    // rest. With width 500, height 300 and top 30: legend 225, centre x 137.5, radius min(137.5,
    // 135) - 12 = 123.
    const double radius =
        std::max(10.0, std::min((chart.width - legendWidth) / 2, (chart.height - top) / 2) - 12);
    const double cx = (chart.width - legendWidth) / 2;
    const double cy = top + (chart.height - top) / 2;
    cairo_t* cr = p.Context();
    // A zero total, including a chart with no items, draws a grey disc with a centred label
    // instead of slices.
    if (total <= 0) {
        p.Grey(0.85);
        cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
        cairo_fill(cr);
        p.Grey(0.4);
        p.FontSize(12);
        p.Text(synthetic::Utf8(u8"无数据"), cx, cy + 4, 0.5);
        return;
    }
    // Slices start at twelve o'clock and, because Cairo's y axis points down, run clockwise.
    double angle = -M_PI / 2;
    for (size_t i = 0; i < chart.items.size(); ++i) {
        const double sweep = 2 * M_PI * chart.items[i].value / total;
        // A zero-value item gets no slice but keeps its index, so its colour and its legend line
        // still match.
        if (sweep <= 0)
            continue;
        p.Colour(ColourOf(i));
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, radius, angle, angle + sweep);
        cairo_close_path(cr);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        angle += sweep;
    }
    std::vector<std::string> lines;
    for (const ChartItem& item : chart.items) {
        char percent[16];
        std::snprintf(percent, sizeof percent, "%.1f%%", 100 * item.value / total);
        lines.push_back(item.category + "  " + NumberText(item.value) + " (" + percent + ")");
    }
    p.FontSize(11);
    for (std::string& line : lines)
        line = p.Fitted(line, legendWidth - 20);
    // Lines are 18 pixels apart, so centring them on cy starts 9 pixels per line above it, but
    // never higher than 12 below top.
    const double first = std::max(top + 12, cy - lines.size() * 9.0);
    Legend(p, lines, chart.width - legendWidth, first);
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::vector<ChartItem> ReadChartItems(std::string_view xml) {
    // Still form-encoded as the request carries it: "%3C%3Fxml...".
    const std::string text =
        xml.find('<') == std::string_view::npos ? PercentDecode(xml, true) : std::string(xml);
    std::vector<ChartItem> items;
    for (size_t at = text.find("<item "); at != std::string::npos;
         at = text.find("<item ", at + 1)) {
        const size_t end = text.find('>', at);
        const std::string_view tag(text.data() + at,
                                   (end == std::string::npos ? text.size() : end) - at);
        ChartItem item;
        item.series = AttributeOf(tag, "mySeries");
        if (item.series.empty())
            item.series = "1";
        // Entities are resolved before malformed bytes are replaced, so the resolved characters
        // are checked as well.
        item.category = ShowableUtf8(ResolveEntities(AttributeOf(tag, "myCategory")));
        item.value = ValueOf(AttributeOf(tag, "myData"));
        items.push_back(std::move(item));
    }
    return items;
}

ChartDrawing ChartDrawingOf(const std::string& type, const std::string& captions,
                            const std::string& xml, const std::string& width,
                            const std::string& height, const std::string& plotLeft,
                            const std::string& plotRight) {
    ChartDrawing chart;
    chart.type = Trim(type);
    // Captions are split on "##", one per series in order; for bar and pie charts the first one
    // also serves as the title.
    for (const std::string& caption : SplitBytes(captions, "##"))
        chart.seriesCaptions.push_back(ShowableUtf8(Trim(caption)));
    chart.items = ReadChartItems(xml);
    chart.width = SideOf(width, chart.width);
    chart.height = SideOf(height, chart.height);
    // Here the margins are only bounded to 0..2000; PlotOf narrows them further against the width.
    chart.plotLeft = std::clamp(StrToIntDef(Trim(plotLeft), chart.plotLeft), 0, MaxSide);
    chart.plotRight = std::clamp(StrToIntDef(Trim(plotRight), chart.plotRight), 0, MaxSide);
    return chart;
}

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The drawing on an image surface; nothing when Cairo failed.
Surface Drawn(const ChartDrawing& chart) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, chart.width, chart.height),
                    cairo_surface_destroy);
    const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()),
                                                                     cairo_destroy);
    cairo_t* cr = context.get();
    // Cairo image surfaces start zeroed, which is black in RGB24, so white is painted first.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    Painter p(cr);
    // A bar or pie chart carries its caption as a title.
    double top = 12;
    // Line charts (type "1") use their captions as a legend instead. For other types, a telling
    // first caption becomes a title and moves the plot top from 12 to 30.
    if (chart.type != "1" && !chart.seriesCaptions.empty() && Telling(chart.seriesCaptions[0])) {
        p.FontSize(13);
        p.Grey(0.15);
        p.Text(p.Fitted(chart.seriesCaptions[0], chart.width - 20.0), chart.width / 2.0, 18, 0.5);
        top = 30;
    }
    // Type "2" draws a pie; every other type, an empty one included, draws bars.
    if (chart.type == "1")
        DrawLines(p, chart, top);
    else if (chart.type == "2")
        DrawPie(p, chart, top);
    else
        DrawBars(p, chart, top);
    // Cairo errors stay on the context, so one check after drawing covers every call made on it.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return Surface(nullptr, cairo_surface_destroy);
    cairo_surface_flush(surface.get());
    return surface;
}

} // namespace

ChartPixels DrawChartPixels(const ChartDrawing& chart) {
    ChartPixels pixels;
    const Surface surface = Drawn(chart);
    if (!surface)
        return pixels;
    pixels.width = chart.width;
    pixels.height = chart.height;
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    pixels.rgb.reserve(static_cast<size_t>(chart.width) * static_cast<size_t>(chart.height));
    for (int y = 0; y < chart.height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < chart.width; ++x)
            pixels.rgb.push_back(row[x] & 0xFFFFFF);
    }
    return pixels;
}

uint32_t ChartColour(size_t index) {
    const Rgb& c = ColourOf(index);
    // Each part is rounded to 0..255: the first colour, 0.18, 0.42, 0.66, gives 46, 107, 168, that
    // is 0x2E6BA8.
    auto byte = [](double part) { return static_cast<uint32_t>(std::lround(part * 255)); };
    return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

std::string DrawChartPng(const ChartDrawing& chart) {
    const Surface surface = Drawn(chart);
    std::string png;
    // An empty string means drawing or PNG encoding failed; the chart endpoint answers that with
    // status 500.
    if (!surface ||
        cairo_surface_write_to_png_stream(surface.get(), AppendBytes, &png) != CAIRO_STATUS_SUCCESS)
        return {};
    return png;
}

} // namespace korim::standin
