#pragma once
// The charts of the analysis reports and the small tables that go with them.
// A chart is described once as chart item XML and then shown as a Flash
// object (HTML format "3"), as a picture the chart host draws (format "4") or
// as that picture embedded in WordML (format "5").
//
// The operations keep no state: any instance serves, from any thread. The
// results are program text; "" where nothing is to be shown.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class TMemTable;
class TRptAnalyseGVar;
class TStringList;

// What a renderer tells the chart movie or the chart host. fvXmlStr is the
// chart item XML as the caller prepared it (UTF-8, form-encoded).
struct TChartParams {
    std::string fvType; // "1", "2" or "3"
    std::string fvCategory;
    std::string fvTitle;        // series numbers joined by "##"
    std::string fvTitleCaption; // series captions joined by "##"
    std::string fvXmlStr;
    std::string fvChartWidth;
    std::string fvChartHight;
    std::string fvPlotRight;
    std::string fvPlotLeft;
    std::string fvFileName;
};

// The size of a chart's block; all values are decimal texts.
struct TChartGeometry {
    std::string CssClass;
    std::string Width;
    std::string Height;
    std::string PlotRight;
    std::string PlotLeft;
};

// Where the Flash player's installer and download page are found; the chart
// objects name them for browsers that lack the player.
inline constexpr const char* FlashPlayerCabHost = "download.macromedia.com";
inline constexpr const char* FlashPlayerPageHost = "www.macromedia.com";
// Read time-out of the picture fetch of Word charts, as the chart request's.
inline constexpr int ChartPictureReadTimeoutMs = 30000;

class TMyFunFlash {
public:
    // --- chart item XML ---
    // The nine document-type counts of the run (prefix "k", "o", "p" or "s").
    // A count its report run could not have (ReportRun::SectionMissing) is
    // left out; with none left the result is "" (no chart to draw).
    static std::string DocTypeChartXml(const TRptAnalyseGVar& run, std::string_view prefix);
    // The codes of the nine document-type counts of a kind: prefix + "2.1.1"
    // to prefix + "2.1.9", in the order the chart and the totals show them.
    static std::vector<std::string> DocTypeCountCodes(std::string_view prefix);
    // "letter=count" lines of library classes; at most the first 20 lines.
    static std::string SubjectChartXml(const TStringList& list);
    // The TermName / TP items of a Termset reply; every "&" of the result
    // becomes ";". An unreadable reply or one without items gives "".
    static std::string TermChartXml(std::string_view reply);
    // Two series (count, cumulative count) over at most the first ten rows of
    // the year table, from the start year (empty or no number: this year - 10).
    // The caller holds the lock that guards the table.
    static std::string TrendChartXml(std::string_view startYear, TMemTable& yearTable);

    // Whether chart item XML holds an item to draw: a series without items
    // (a trend answered without years) has none.
    static bool HasChartItems(std::string_view xml);

    // --- chart blocks ---
    static std::string ChartCssClass(std::string_view xml, std::string_view chartType);
    static TChartGeometry ChartGeometry(std::string_view xml, std::string_view chartType,
                                        bool narrow);
    // The object element that plays KorimChart.swf with the chart's variables.
    static std::string FlashChartObject(const TChartParams& chart);
    // Asks the chart host to draw the picture and returns the picture element
    // that loads it from the picture host, also when the host did not answer;
    // that failure is reported to the status sink and, when drawn is given,
    // leaves it false. Chart data without an item asks nothing: the result is
    // EmptyHtmlContent ("空").
    static std::string PngChartImg(const TChartParams& chart, bool* drawn = nullptr);
    // Asks the chart host to draw the picture, fetches it and returns a WordML
    // paragraph holding it; "" for chart data without an item (nothing to
    // draw: nothing is asked, and the caller's part reads "空") and,
    // told through `missing`, for a failed fetch, a body that is no PNG or too
    // large, or a height that is no number. The failure line for the user is
    // left in `failure`, not told: only the caller knows whether the report
    // ends up without the picture.
    static std::string PngChartWord(const TChartParams& chart, bool* missing = nullptr,
                                    std::string* failure = nullptr);
    // The picture file name of a section's chart: the user id, the code, the
    // local time as "YYYYMMDDHHMMSS" and ".png".
    static std::string ChartPictureFileName(std::string_view code);

    // --- tables and frames ---
    // The nine document-type counts of the run as links, in the block "TableTotal".
    static std::string SectionTotalTableHtml(const TRptAnalyseGVar& run, std::string_view prefix);
    static std::string TermCountTableHtml(std::string_view reply);
    // Years of a Termset reply, the last item first.
    static std::string YearCountTableHtml(std::string_view reply);
    static std::string YearCountTableWord(std::string_view reply);
    static std::string FirstAuthorTableHtml(std::string_view total, std::string_view first);
    static std::string FirstAuthorTableWord(std::string_view total, std::string_view first);
    static std::string OrgNetworkIframe(std::string_view org);
    static std::string PersonNetworkIframe(std::string_view org, std::string_view person);
};

} // namespace korim
