#include "reportmodel/MyFunFlash.h"

#include "common/files/Downloads.h"
#include "common/mainwindow/MainWindow.h"
#include "common/pages/MimeEncoding.h"
#include "common/service/RequestFailures.h"
#include "common/service/ServicePoster.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Guarded.h"
#include "platform/Http.h"
#include "platform/MemTable.h"
#include "platform/Picture.h"
#include "platform/StatusSink.h"
#include "platform/StringList.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "reportmodel/FiveYearData.h"
#include "reportmodel/MyFunRptMain3Common.h"
#include "reportmodel/ReportFragments.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"
#include "reportmodel/SectionDocuments.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace korim {

namespace {

constexpr const char* XmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <itemxm>";
constexpr const char* XmlTail = "</itemxm>";
constexpr const char* ClusterDataError = "生成聚类数据出错,请重试！";
constexpr const char* ChartRequestPath = "/makepng/ChartTelerikXml.aspx";
constexpr const char* PicturePath = "/makepng/KorimPng/";
constexpr const char* CrLf = "\r\n";

// The nine document types in the order of their count sections "2.1.1" to
// "2.1.9" (their databases: DocTypeDatabases).
constexpr std::array<const char*, 9> DocTypeCaptions = {"期刊论文", "学位论文", "会议论文",
                                                        "科技成果", "中外专利", "中外标准",
                                                        "法律法规", "外文期刊", "外文会议"};

std::string DocTypeCountCode(std::string_view prefix, size_t index) {
    return std::string(prefix) + "2.1." + IntToStr(static_cast<long long>(index) + 1);
}

std::string DocTypeItem(std::string_view category, std::string_view value) {
    return "<item myCategory=\"" + std::string(category) + "\" myData=\"" + std::string(value) +
           "\" />";
}

std::string SeriesItem(std::string_view series, std::string_view category, std::string_view value) {
    return "<item mySeries=\"" + std::string(series) + "\"  myCategory=\"" + std::string(category) +
           "\" myData=\"" + std::string(value) + "\"/>";
}

std::string OneGroup(const std::string& items) {
    return std::string(XmlHead) + "<items>" + items + "</items>" + XmlTail;
}

std::string OrZero(std::string value) {
    return value.empty() ? "0" : value;
}

struct TermCount {
    std::string name;  // trimmed
    std::string count; // trimmed, "0" when empty
};

// The TermName / TP pairs of a Termset reply in document order; a name without
// its count is not paired. Nothing when the reply is no XML.
std::optional<std::vector<TermCount>> ReadTermCounts(std::string_view reply) {
    XmlDocument doc;
    if (reply.empty() || !doc.LoadXml(reply))
        return std::nullopt;
    const std::vector<XmlNode> names = doc.ElementsByTagName("TermName");
    const std::vector<XmlNode> counts = doc.ElementsByTagName("TP");
    std::vector<TermCount> items;
    for (size_t i = 0; i < names.size() && i < counts.size(); ++i)
        items.push_back({Trim(names[i].Text()), OrZero(Trim(counts[i].Text()))});
    return items;
}

// The items of a reply, or nothing after telling the information sink that the
// reply could not be read.
std::optional<std::vector<TermCount>> ReadTermCountsOrTell(std::string_view reply) {
    std::optional<std::vector<TermCount>> items = ReadTermCounts(reply);
    if (!items) {
        const std::shared_ptr<MainWindow> window = CurrentMainWindow();
        window->AddInfoLine(window->InfoMemo, ClusterDataError);
        // Terms that cannot be read are no answer of "no terms".
        if (!Trim(reply).empty())
            NoteUnreadableAnswer("聚类结果不是格式正确的XML");
    }
    return items;
}

// Chart categories also escape the apostrophe.
std::string EscapeXmlText(std::string_view text) {
    return ReplaceAll(EscapeMarkup(text), "'", "&apos;");
}

std::string UserId() {
    return IntToStr(SysUserInfoRec.Get().uid);
}

std::string ChartRequestUrl() {
    return "http://" + ChartHost.Get() + ChartRequestPath;
}

// No item, no picture: every chart picture request of every edition passes
// here. A chart without an item (a trend answered without years) is never
// asked for; the part reads "空", and one whose section failed reads so.
bool NothingToDraw(const TChartParams& chart) {
    return !TMyFunFlash::HasChartItems(PercentDecode(chart.fvXmlStr, true));
}

std::string PictureName(const TChartParams& chart) {
    return UserId() + "/" + chart.fvFileName;
}

// CR LF after every 76 characters of the base64 text, none behind a last,
// shorter line.
std::string Base64Lines(std::string_view bytes) {
    std::string text = Base64Encode(bytes);
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, CrLf) == 0) {
        const size_t previous =
            text.size() > 2 ? text.rfind(CrLf, text.size() - 3) : std::string::npos;
        const size_t lastLine =
            text.size() - 2 - (previous == std::string::npos ? 0 : previous + 2);
        if (lastLine < 76)
            text.resize(text.size() - 2);
    }
    return text;
}

// One plain GET of the drawn picture; nothing when it fails or is empty.
std::optional<std::string> FetchPicture(const std::string& url) {
    try {
        HttpClient client;
        PrepareDownloadClient(client);
        // A stalled chart host gives up as soon as the chart request would.
        client.SetReadTimeout(ChartPictureReadTimeoutMs);
        // A runaway body is cut off where no picture of a report ends.
        client.SetMaxReplySize(MaxPictureBytes);
        std::string bytes = client.Get(url);
        if (bytes.empty())
            return std::nullopt;
        return bytes;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// --- WordML tables of the year and first-author counts ---

constexpr const char* WordBorderAttributes =
    " w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"4F81BD\"/>";

constexpr int WordCellWidth = 1667; // a third of the table

// Full width and therefore not aligned (see WordTableBorderedStart).
std::string WordTableStart(int columns) {
    std::string t = "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders>";
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        t += std::string("<w:") + side + WordBorderAttributes;
    t += "</w:tblBorders><w:tblCellMar><w:left w:w=\"0\" w:type=\"dxa\"/>"
         "<w:right w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>";
    return t + WordTableGrid(std::vector<int>(static_cast<size_t>(columns), WordCellWidth), "");
}

struct WordCellStyle {
    const char* align;   // "center" or "right"
    const char* fill;    // header shading, or nullptr
    int sideMargin = -1; // left and right cell margin, -1: the table's
};

std::string WordCell(std::string_view text, const WordCellStyle& style) {
    std::string c = "<w:tc><w:tcPr><w:tcW w:w=\"" + IntToStr(WordCellWidth) + "\" w:type=\"pct\"/>";
    // The cell properties' order is fixed: shading before margins.
    if (style.fill)
        c += std::string("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"") + style.fill + "\"/>";
    if (style.sideMargin >= 0) {
        const std::string w = IntToStr(style.sideMargin);
        c += "<w:tcMar><w:left w:w=\"" + w + "\" w:type=\"dxa\"/><w:right w:w=\"" + w +
             "\" w:type=\"dxa\"/></w:tcMar>";
    }
    c += "<w:vAlign w:val=\"center\"/></w:tcPr><w:p><w:pPr><w:jc w:val=\"";
    c += style.align;
    return c + "\"/></w:pPr><w:r><w:t>" + CDataSection(text) + "</w:t></w:r></w:p></w:tc>";
}

// A row that does not split across pages.
std::string WordRow(const std::string& cells) {
    return "<w:tr><w:trPr><w:cantSplit/></w:trPr>" + cells + "</w:tr>";
}

std::string WordHeaderRow(const std::array<const char*, 3>& titles, int sideMargin) {
    std::string cells;
    for (const char* title : titles)
        cells += WordCell(title, {"center", "D3DFEE", sideMargin});
    return WordRow(cells);
}

std::string HtmlCountTable(const char* secondTitle, const std::vector<TermCount>& items,
                           bool lastFirst) {
    std::string html = std::string("<table width=\"50%\" cellspacing=\"1\" cellpadding=\"5\">"
                                   "<tr><th>序号</th><th>") +
                       secondTitle + "</th><th>数量</th></tr>";
    for (size_t i = 0; i < items.size(); ++i) {
        const TermCount& item = items[lastFirst ? items.size() - 1 - i : i];
        html += "<tr><td>" + IntToStr(static_cast<long long>(i) + 1) + "</td><td>" +
                EscapeMarkup(item.name) + "</td><td>" + EscapeMarkup(item.count) + "</td></tr>";
    }
    return html + "</table>";
}

std::string FirstAuthorRatio(std::string_view total, std::string_view first) {
    return TMyFunRptMain3Common::PercentText(StrToIntDef(first, 0), StrToIntDef(total, 1));
}

std::string Iframe(std::string_view page, const std::string& query, const char* size) {
    return "<iframe src=\" http://" + NetworkHost.Get() + std::string(page) + "?" + query + "\" " +
           size + "></iframe>";
}

std::string FormEncodeUtf8(std::string_view text) {
    return FormEncode(Utf8Encode(text));
}

} // namespace

std::vector<std::string> TMyFunFlash::DocTypeCountCodes(std::string_view prefix) {
    std::vector<std::string> codes;
    for (size_t i = 0; i < DocTypeCaptions.size(); ++i)
        codes.push_back(DocTypeCountCode(prefix, i));
    return codes;
}

std::string TMyFunFlash::DocTypeChartXml(const TRptAnalyseGVar& run, std::string_view prefix) {
    const ReportRun* const owner = OwningRun(run);
    std::string items;
    for (size_t i = 0; i < DocTypeCaptions.size(); ++i) {
        const std::string code = DocTypeCountCode(prefix, i);
        // A count that could not be had is no 0: the chart leaves it out.
        if (owner && owner->SectionMissing(code))
            continue;
        items += DocTypeItem(DocTypeCaptions[i], run.Content(code));
    }
    return items.empty() ? std::string() : OneGroup(items);
}

std::string TMyFunFlash::SubjectChartXml(const TStringList& list) {
    if (list.Count() == 0)
        return {};
    std::string items;
    for (int i = 0; i < list.Count() && i < 20; ++i) {
        const std::string caption = TMyFunRptMain3Common::ClcCaption(Trim(list.Names(i)));
        if (caption.empty())
            continue;
        items += SeriesItem("1", caption, OrZero(Trim(list.ValueFromIndex(i))));
    }
    return OneGroup(items);
}

std::string TMyFunFlash::TermChartXml(std::string_view reply) {
    const std::optional<std::vector<TermCount>> items = ReadTermCountsOrTell(reply);
    if (!items || items->empty())
        return {};
    std::string text;
    for (const TermCount& item : *items)
        if (!item.name.empty())
            text += SeriesItem("1", EscapeXmlText(item.name), item.count);
    // The chart data may hold no ampersand: escapes travel with ";" instead.
    return ReplaceAll(OneGroup(text), "&", ";");
}

std::string TMyFunFlash::TrendChartXml(std::string_view startYear, TMemTable& yearTable) {
    const int fallback = Now().Year - 10;
    const std::string start = Trim(startYear);
    const int firstYear = start.empty() ? fallback : StrToIntDef(start, fallback);
    std::string xml = XmlHead;
    const std::array<std::pair<const char*, const char*>, 2> series = {
        {{"1", "TSWenXNum"}, {"2", "tsLeiJNum"}}};
    for (const auto& [id, field] : series) {
        yearTable.DisableControls();
        xml += "<items>";
        for (int row = 0; row < yearTable.RecordCount() && row < 10; ++row)
            xml += SeriesItem(id, IntToStr(static_cast<long long>(firstYear) + row),
                              OrZero(Trim(yearTable.AsString(row, field))));
        xml += "</items>";
        yearTable.EnableControls();
    }
    return xml + XmlTail;
}

bool TMyFunFlash::HasChartItems(std::string_view xml) {
    return xml.find("<item ") != std::string_view::npos;
}

std::string TMyFunFlash::ChartCssClass(std::string_view xml, std::string_view chartType) {
    const int n = CountSubstr(xml, "<item ");
    if (chartType == "1")
        return n == 0 ? "flainx" : "flainx2";
    if (chartType == "2")
        return n == 0 ? "flainb1" : "flainb";
    if (chartType != "3")
        return "flain5";
    struct Step {
        int upTo;
        const char* cssClass;
    };
    static constexpr std::array<Step, 8> steps = {{{0, "flain1"},
                                                   {5, "flain2"},
                                                   {10, "flain3"},
                                                   {15, "flain4"},
                                                   {20, "flain5"},
                                                   {22, "flain6"},
                                                   {27, "flain7"},
                                                   {30, "flain8"}}};
    for (const Step& step : steps)
        if (n <= step.upTo)
            return step.cssClass;
    return "flain9";
}

TChartGeometry TMyFunFlash::ChartGeometry(std::string_view xml, std::string_view chartType,
                                          bool narrow) {
    struct Height {
        const char* cssClass;
        const char* height;
    };
    static constexpr std::array<Height, 13> heights = {{{"flainx", "260"},
                                                        {"flainx2", "280"},
                                                        {"flainb1", "200"},
                                                        {"flainb", "270"},
                                                        {"flain1", "100"},
                                                        {"flain2", "160"},
                                                        {"flain3", "200"},
                                                        {"flain4", "250"},
                                                        {"flain5", "300"},
                                                        {"flain6", "340"},
                                                        {"flain7", "370"},
                                                        {"flain8", "400"},
                                                        {"flain9", "460"}}};
    TChartGeometry g;
    g.CssClass = ChartCssClass(xml, chartType);
    g.Width = narrow ? "560" : "900";
    const bool bars = chartType == "3";
    g.PlotLeft = bars ? "160" : "100";
    g.PlotRight = bars ? "160" : "120";
    for (const Height& h : heights)
        if (g.CssClass == h.cssClass)
            g.Height = h.height;
    return g;
}

std::string TMyFunFlash::FlashChartObject(const TChartParams& chart) {
    const std::string vars = "fvType=" + chart.fvType + "&fvCategory=" + chart.fvCategory +
                             "&fvTitle=" + chart.fvTitle +
                             "&fvTitleCaption=" + chart.fvTitleCaption +
                             "&flaBlLegent=&flaXTitle=&flaYTitle=&flaXRotate=&flaYRotate="
                             "&flaPOther=&fvPOther=&fvXmlStr=" +
                             chart.fvXmlStr;
    const std::string size = " width=\"100%\" height=\"100%\" ";
    std::string o;
    o += "<object classid=\"clsid:d27cdb6e-ae6d-11cf-96b8-444553540000\" codebase=\"http://";
    o += std::string(FlashPlayerCabHost) +
         "/pub/shockwave/cabs/flash/swflash.cab#version=8,0,0,0\" ";
    o += CrLf;
    o += size + " >" + CrLf;
    o += std::string("<param name = \"allowScriptAccess\" value = \"sameDomain\" /> ") + CrLf;
    o += std::string("<param name = \"movie\" value = \"KorimChart.swf\" />") + CrLf;
    o += " <param name = \"flashVars\" value = \"" + vars + "\" /> " + CrLf;
    o += std::string("<param name = \"quality\" value = \"high\" /> "
                     "<param name = \"bgcolor\" value = \"#000000\" /> ") +
         CrLf;
    o += std::string("<embed src = \"KorimChart.swf\" quality = \"high\" bgcolor = \"#000000\"  "
                     "name = \"KorimChart\" ") +
         CrLf;
    o += size +
         " allowScriptAccess = \"sameDomain\" type = \"application / x - shockwave - flash\" "
         "pluginspage = \"http: //" +
         FlashPlayerPageHost + "/go/getflashplayer\" " + CrLf;
    o += "flashVars = \"" + vars + "\" /> " + CrLf;
    return o + "</object >";
}

std::string TMyFunFlash::PngChartImg(const TChartParams& chart, bool* drawn) {
    if (drawn)
        *drawn = true;
    if (NothingToDraw(chart))
        return EmptyHtmlContent;
    const std::string answer = RequestFlashChartUtf8(
        ChartRequestUrl(), chart.fvType, chart.fvCategory, chart.fvTitle, chart.fvTitleCaption,
        chart.fvXmlStr, chart.fvChartWidth, chart.fvChartHight, chart.fvPlotRight, chart.fvPlotLeft,
        chart.fvFileName);
    // The element stays, so the page keeps its layout; the missing picture is told.
    if (answer.empty())
        ReportFailure("图表图片未能生成：" + PictureName(chart));
    if (drawn)
        *drawn = !answer.empty();
    return "<img src=\"http://" + PictureHost.Get() + PicturePath + PictureName(chart) +
           "\"></img>";
}

namespace {

// The style of a picture shape of the given size in points. Word reads the
// standard "width" and "height". LibreOffice's Word 2003 XML import cannot
// convert a length with a unit (it makes every such length zero, and the
// chart a dot); it takes the first text "width:" and "height:" of the style,
// and a bare number there as hundredths of a millimetre. So the size comes
// first once more, for it alone, under names Word does not know and ignores.
std::string PictureShapeStyle(double widthPoints, double heightPoints) {
    auto hundredthsOfMm = [](double points) {
        return IntToStr(static_cast<int>(std::lround(points * 2540.0 / 72.0)));
    };
    return "-lo-width:" + hundredthsOfMm(widthPoints) +
           ";-lo-height:" + hundredthsOfMm(heightPoints) + ";width:" + FormatFloat(widthPoints, 2) +
           "pt;height:" + FormatFloat(heightPoints, 2) + "pt";
}

} // namespace

std::string TMyFunFlash::PngChartWord(const TChartParams& chart, bool* missing,
                                      std::string* failure) {
    // Told by the caller, and only when its report is left without the
    // picture: a preview whose picture is made again for the report lost nothing.
    const auto fail = [failure](std::string line) {
        if (failure)
            *failure = std::move(line);
        return std::string();
    };
    if (missing)
        *missing = false;
    if (NothingToDraw(chart))
        return {};
    // Whatever ends below without a paragraph leaves the chart out.
    if (missing)
        *missing = true;
    RequestFlashChart(ChartRequestUrl(), chart.fvType, chart.fvCategory, chart.fvTitle,
                      chart.fvTitleCaption, chart.fvXmlStr, chart.fvChartWidth, chart.fvChartHight,
                      chart.fvPlotRight, chart.fvPlotLeft, chart.fvFileName);
    const std::optional<std::string> picture =
        FetchPicture("http://" + ChartHost.Get() + PicturePath + PictureName(chart));
    if (!picture)
        return fail("图表图片未能取得：" + chart.fvFileName);
    // Only a PNG that decodes whole goes into the document: a picture cut
    // short or an error page behind a signature would be a broken picture.
    if (const PictureCheck check = CheckPicture(*picture); check.type != "image/png" || !check.Ok())
        return fail("图表图片无效，未嵌入：" + chart.fvFileName + "（" +
                    (check.Ok() ? "不是PNG图片" : check.problem) + "）");
    // Two defaults tell a number from a text that is none.
    const double hight = StrToFloatDef(chart.fvChartHight, 0);
    if (hight != StrToFloatDef(chart.fvChartHight, 1))
        return fail("图表图片的高度不是数字，未嵌入：" + chart.fvFileName);
    if (missing)
        *missing = false;
    const double heightPoints = static_cast<double>(DelphiRound(hight * 0.754));
    std::string p = "<w:p><w:pPr><w:ind w:first-line-chars=\"1\"/><w:jc w:val=\"center\"/>"
                    "</w:pPr><w:r><w:pict>";
    p += CrLf;
    p += "<w:binData w:name=\"wordml://" + chart.fvFileName + "\">" + CrLf;
    p += Base64Lines(*picture) + CrLf;
    p += std::string("</w:binData>") + CrLf;
    p += "<v:shape style=\"" + PictureShapeStyle(414.75, heightPoints) + "\">" + CrLf;
    p += "<v:imagedata src=\"wordml://" + chart.fvFileName + "\"/>" + CrLf;
    p += std::string("</v:shape>") + CrLf;
    return p + "</w:pict></w:r></w:p>";
}

std::string TMyFunFlash::ChartPictureFileName(std::string_view code) {
    return UserId() + std::string(code) + DateTimeDigits(Now()) + ".png";
}

std::string TMyFunFlash::SectionTotalTableHtml(const TRptAnalyseGVar& run,
                                               std::string_view prefix) {
    std::string html = "<div name=\"TableTotal\"><table class=\"tableall\">   <tr>      <td>"
                       "<TABLE class=\"table4\" cellSpacing=\"0\" cellPadding=\"5\"><tr>"
                       "<th>&nbsp;</th>";
    for (const char* caption : DocTypeCaptions)
        html += std::string("<th>") + caption + "</th>";
    html += "</tr><tr><td>统合统计</td>";
    const std::array<std::string, 9> queries = run.DbQueries();
    // A count that could not be had is no "0".
    const auto* const owner = dynamic_cast<const ReportRun*>(run.Owner());
    for (size_t i = 0; i < DocTypeDatabases.size(); ++i) {
        const std::string code = DocTypeCountCode(prefix, i);
        html += "<td>" +
                (owner && owner->SectionMissing(code)
                     ? std::string(NoDataText)
                     : CountLinkCell(queries[i], DocTypeDatabases[i], run.Content(code))) +
                "</td>";
    }
    return html + "</tr></TABLE></td></tr></table></div name=\"TableTotal\">";
}

std::string TMyFunFlash::TermCountTableHtml(std::string_view reply) {
    const std::optional<std::vector<TermCount>> items = ReadTermCountsOrTell(reply);
    if (!items || items->empty())
        return {};
    return HtmlCountTable("类别", *items, false);
}

std::string TMyFunFlash::YearCountTableHtml(std::string_view reply) {
    const std::optional<std::vector<TermCount>> items = ReadTermCountsOrTell(reply);
    if (!items || items->empty())
        return {};
    return HtmlCountTable("年代", *items, true);
}

std::string TMyFunFlash::YearCountTableWord(std::string_view reply) {
    const std::optional<std::vector<TermCount>> items = ReadTermCountsOrTell(reply);
    if (!items || items->empty())
        return {};
    std::string xml = WordTableStart(3) + WordHeaderRow({"序号", "年代", "数量"}, -1);
    for (size_t i = 0; i < items->size(); ++i) {
        const TermCount& item = (*items)[items->size() - 1 - i];
        xml += WordRow(WordCell(IntToStr(static_cast<long long>(i) + 1), {"center", nullptr}) +
                       WordCell(item.name, {"center", nullptr}) +
                       WordCell(item.count, {"right", nullptr}));
    }
    return xml + "</w:tbl>";
}

std::string TMyFunFlash::FirstAuthorTableHtml(std::string_view total, std::string_view first) {
    return "<table width=\"50%\" cellspacing=\"1\" cellpadding=\"5\"><tr><th>总文量</th>"
           "<th>第一作者发文量</th><th>比例</th></tr><tr><td>" +
           std::string(total) + "</td><td>" + std::string(first) + "</td><td>" +
           FirstAuthorRatio(total, first) + "</td></tr></table>";
}

std::string TMyFunFlash::FirstAuthorTableWord(std::string_view total, std::string_view first) {
    constexpr int margin = 167;
    const WordCellStyle body = {"center", nullptr, margin};
    return WordTableStart(3) + WordHeaderRow({"总发文量", "第一作者发文量", "比例"}, margin) +
           WordRow(WordCell(total, body) + WordCell(first, body) +
                   WordCell(FirstAuthorRatio(total, first), body)) +
           "</w:tbl>";
}

std::string TMyFunFlash::OrgNetworkIframe(std::string_view org) {
    if (org.empty())
        return {};
    return Iframe("/zz/FlashIndexOrg.aspx", "peopleOrg=" + FormEncodeUtf8(org),
                  "width=610 height=510");
}

std::string TMyFunFlash::PersonNetworkIframe(std::string_view org, std::string_view person) {
    if (org.empty() && person.empty())
        return {};
    return Iframe("/zz/FlashIndexNew.aspx",
                  "peopleName=" + FormEncodeUtf8(person) + "&peopleOrg=" + FormEncodeUtf8(org),
                  "width=600 height=460");
}

} // namespace korim
