/*
 * Runs one thesaurus search, then stores results according to the thread's code: the card, the
 * trend chart with the co-word table, or, for any other code, the reply as it came. It then
 * renders the documents under that code, reading the output form from Format() at each choice.
 */
#include "reportengine/sections/ThesaurusThread.h"

#include "common/service/MyFunIISBase.h"
#include "common/settings/ReportCodes.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportengine/sections/PictureCharts.h"
#include "reportengine/sections/ThesaurusSections.h"
#include "reportmodel/MyFunFlash.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptAnalyseGVar.h"

namespace korim {

namespace {

constexpr const char* CardCode = "k1.1";
constexpr const char* TrendCode = "k2.2";
// The co-occurrence table: the content store finds it under "k8.1" too.
constexpr const char* CoWordCode = "K8.1";

} // namespace

TThdRptSearchKey::TThdRptSearchKey(std::shared_ptr<ReportRun> run, const SectionPlanRow& row,
                                   std::string qstr, std::string requestId)
    : TSectionThread(std::move(run), row.code, std::move(requestId), "UntMyThdRptSearchKey"),
      type_(row.type), dbType_(row.dbType), fmtType_(row.fmtType), qstr_(std::move(qstr)),
      pageno_(row.pageno), pagerecno_(row.pagerecno), showup_(row.showup) {}

void TThdRptSearchKey::Work() {
    const std::string reply =
        TMyFunIISBase().SearchData(type_, dbType_, fmtType_, qstr_, pageno_, pagerecno_, showup_);
    if (Stopped())
        return;
    const std::string line = SectionRequestLine(
        Code(), Code(),
        {dbType_, fmtType_, qstr_, IntToStr(pageno_), IntToStr(pagerecno_), "true"});
    const bool word = Format() == FormatWord;
    if (SameText(Code(), CardCode)) {
        Store(Code(), line, word ? ThesaurusCardWord(reply) : ThesaurusCardHtml(reply));
    } else if (SameText(Code(), TrendCode)) {
        // The chart is built before the stop check, so a thread stopped meanwhile stores neither
        // the chart nor the co-word table. The table comes from the same reply and is stored
        // without a request line.
        const std::string chart = TrendChart(reply);
        if (Stopped())
            return;
        Store(Code(), line, chart);
        Store(CoWordCode, {}, word ? CoWordTableWord(reply) : CoWordTableHtml(reply));
    } else {
        Store(Code(), line, reply);
    }
    RenderDocuments(Code());
}

std::string TThdRptSearchKey::TrendChart(const std::string& reply) {
    TChartParams chart;
    chart.fvType = "1";
    // TopicTrendChartXml writes the joined series names into fvTitle, which also serves as the
    // caption. The item XML is UTF-8 encoded and then form-encoded.
    chart.fvXmlStr =
        FormEncode(Utf8Encode(TopicTrendChartXml(reply, Run().State().BaseYear(), chart.fvTitle)));
    chart.fvTitleCaption = chart.fvTitle;
    chart.fvChartWidth = "900";
    chart.fvChartHight = "400";
    chart.fvPlotRight = "160";
    chart.fvPlotLeft = "160";
    chart.fvFileName = TMyFunFlash::ChartPictureFileName(TrendCode);
    // Picture HTML gets a picture element, Word a PNG chart, and any other format the Flash
    // object.
    if (Format() == FormatHtmlPictures)
        return PictureChartElement(chart);
    if (Format() == FormatWord)
        return TMyFunFlash::PngChartWord(chart);
    return TMyFunFlash::FlashChartObject(chart);
}

} // namespace korim
