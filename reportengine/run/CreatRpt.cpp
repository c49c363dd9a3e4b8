#include "reportengine/run/CreatRpt.h"

#include "common/mainwindow/MainWindow.h"
#include "common/service/ReportLog.h"
#include "common/settings/Settings.h"
#include "common/settings/UserInfo.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "reportengine/run/ReportDispatch.h"
#include "reportengine/sections/ReportGaps.h"
#include "reportmodel/ReportRun.h"
#include "reportmodel/RptModelGVar.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace korim {

namespace {

constexpr int ExpressionPercent = 2;
// The classic page gets a moment before its last save.
constexpr int64_t ClassicEndPauseMs = 500;

constexpr const char* ReportDoneLine = "报告生成完毕！";
constexpr const char* ReportErrorLine = "生成报告过程出错！";
constexpr const char* ReportStoppedLine = "报告生成已停止。";

// The run's own settings of the bar take the path of every change of it, after
// the steps its builder queued: the run's end never overtakes the template's
// last steps.
void SetRunProgress(const std::shared_ptr<MainWindow>& window, int percent) {
    ChangeProgress(window, [percent](MainWindow& w) { w.RzProgressStatus.SetPercent(percent); });
}

constexpr const char* HeadStyleSheet =
    "<style type=\"text/css\">\r\n"
    "body{font-size:14px;line-height:180%;text-align:left;width:94%;margin:0 auto;}\r\n"
    "h1{text-align:center;}\r\n"
    "h2,h3,h4,p{margin:5px auto;}\r\n"
    ".number{color:#666666;font-weight:normal;}\r\n"
    ".numberRssMore{font-size:12px;color:#666666;font-weight:normal;}\r\n"
    ".search{font-size:12px;font-weight:bold;color:#008000;}\r\n"
    ".hot{color:red;}\r\n"
    "a:link{color:blue;}a:visited{color:purple;}a:hover,a:active{color:red;}\r\n"
    "hr{border:0;border-top:1px dotted #666666;margin:20px 0;}\r\n"
    "table{background:#000000;border-collapse:separate;border-spacing:1px;}\r\n"
    "th,td{background:#ffffff;padding:2px 4px;}\r\n"
    ".tr2 td.td2,.tr2 td.td3{height:120px;}\r\n"
    // Bars rise from a common base line, whatever the rows' valign says, and
    // the five-year chart's year labels sit right under it: the legend beside
    // them is taller than the bars, and its extra height is left above them.
    ".tr2 td.td2,.table2 td.td2,.table3 td.td2,.table3b td.td2{vertical-align:bottom;}\r\n"
    ".table2 td.td3{vertical-align:top;}\r\n"
    ".div_tab{margin:10px 0;}.div_object{margin:10px auto;text-align:center;}\r\n"
    ".div_chart{height:14px;}.div_chart_s{height:10px;}.div_chart_sb{height:10px;}\r\n"
    ".div_chart_l{height:18px;}.div_chart_lb{height:18px;}\r\n"
    ".div_chart1{background:#cc0000;}.div_chart2{background:#ff9900;}"
    ".div_chart3{background:#ffcc00;}.div_chart4{background:#66cc00;}"
    ".div_chart5{background:#339900;}.div_chart6{background:#66ccff;}"
    ".div_chart7{background:#6699cc;}.div_chart8{background:#990099;}"
    ".div_chart9{background:#cc3399;}\r\n"
    ".table1,.table2,.table2b,.table3,.table3b,.table4,.table5,table.t9,table.table6,.tableall"
    "{width:100%;}\r\n"
    "table.t9in{width:100%;background:#ffffff;}\r\n"
    ".td2,.td3{text-align:center;}\r\n"
    ".time,th{background:#eeeeee;}\r\n"
    ".title_dl{clear:both;margin:0;}\r\n"
    ".title_dl dt{float:left;width:105px;text-align:right;font-weight:bold;}\r\n"
    ".title_dl dd{margin-left:105px;}\r\n"
    "hr.h{border:0;border-top:2px solid #666666;}\r\n"
    "</style>";

// A failure of the run itself (not of a builder): its message is the whole
// report to the user.
class RunFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace

std::string ReportPageHead(std::string_view title, std::string_view rule) {
    return "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
           "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n<head>\r\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />\r\n" +
           std::string(HeadStyleSheet) +
           "\r\n<title>Velmora报告</title>\r\n</head>\r\n<body><center><h2>" + EscapeMarkup(title) +
           "</h2></center>" + std::string(rule);
}

const ReportRunVariant OnlineRunVariant = {
    {nullptr,
     "<html><body>"
     "正在生成机构分析报告，由于涉及海量数据的挖掘与分析，可能需要几分钟时间，请耐心等候,"
     "感谢使用！</body></html>",
     "<html><body>"
     "正在生成人物分析报告，由于涉及海量数据的挖掘与分析，可能需要几分钟时间，请耐心等候，"
     "感谢使用！</body></html>",
     "<html><body>"
     "正在生成主题分析报告，由于涉及海量数据的挖掘与分析，可能需要几分钟时间，请耐心等候，"
     "感谢使用！</body></html>",
     nullptr,
     "<html><body>"
     "正在生成学科分析报告，由于涉及海量数据的挖掘与分析，可能需要几分钟时间，请耐心等候，"
     "感谢使用！</body></html>"},
    {"<html><body>创新分析报告Word版生成完毕，请查看...</body></html>",
     "<html><body>机构分析报告Word版生成完毕，请查看...</body></html>",
     "<html><body>人物分析报告Word版生成完毕，请查看...</body></html>",
     "<html><body>主题分析报告Word版生成完毕，请查看...</body></html>",
     "<html><body>创新分析报告Word版生成完毕，请查看...</body></html>",
     "<html><body>学科分析报告Word版生成完毕，请查看...</body></html>"},
    nullptr,
    {"<dt>机构名称：</dt><dd>", "<dt>人物：</dt><dd>", "<dt>主题词：</dt><dd>",
     "<dt>基金名称：</dt><dd>", "<dt>学　　科：</dt><dd>"},
    {";机构名称=", ";人物=", ";主题词=", ";基金名称=", ";学科="},
    false,
    true,
    true,
    TabStateGenerating,
};

ReportRunThread::ReportRunThread(const ReportRunVariant& variant, ReportRequest request,
                                 std::shared_ptr<MainWindow> window)
    : variant_(variant) {
    const std::string format = DispatchFormat(request.Kind, request.Format);
    if (format != request.Format)
        TraceLine("组合报告和基金报告没有分析版，格式" + request.Format + "按详细报告（格式" +
                  format + "）生成");
    request.Format = format;
    ReportRunStart start;
    start.Request = std::move(request);
    start.Window = std::move(window);
    run_ = ReportRun::Create(std::move(start));
}

const ReportRequest& ReportRunThread::Request() const {
    return run_->Request;
}

TFiveElement ReportRunThread::GivenInputs() const {
    TFiveElement inputs = Request().Inputs;
    inputs.PersonText = Request().GivenPerson;
    return inputs;
}

void ReportRunThread::Launch(const std::shared_ptr<ReportRunThread>& thread) {
    std::weak_ptr<ReportRun> run = thread->run_;
    const std::string& tab = thread->Request().TabTag;
    const bool held = thread->Window().BeginTabRun(tab, [run] {
        if (const auto r = run.lock())
            r->RequestStop();
    });
    if (!held)
        throw std::runtime_error("报告窗口" + tab + "的报告仍在生成，不能再生成一个报告");
    thread->SetFreeOnTerminate(true);
    try {
        thread->Start();
    } catch (...) {
        thread->Window().EndTabRun(tab);
        throw;
    }
}

void ReportRunThread::Stop() {
    run_->RequestStop();
}

MainWindow& ReportRunThread::Window() const {
    return run_->Window();
}

bool ReportRunThread::StopRequested() const {
    return run_->StopRequested();
}

void ReportRunThread::ShowStatusPage(const std::string& text) {
    PageList_.Clear();
    PageList_.Add(text);
}

void ReportRunThread::WriteReportHead(const std::string& title, const std::string& abstract) {
    const auto& labels = variant_.HeadLabels;
    const TFiveElement inputs = GivenInputs();
    PageList_.Clear();
    PageList_.Add(ReportPageHead(title, "<hr class=\"h\">"));
    PageList_.Add("<dl class=\"title_dl\">\r\n<dt>报告生成日期：</dt><dd>" + DateToStr(Now()) +
                  "</dd>\r\n</dl>\r\n<dl class=\"title_dl\">\r\n<dt>报告核心要素：</dt>\r\n");
    const auto row = [&](const char* label, const std::string& value) {
        PageList_.Add(label + EscapeMarkup(value) + "</dd>");
    };
    if (!inputs.OrgText.empty())
        row(labels[0], ReplaceAll(inputs.OrgText, "+", "、"));
    if (!inputs.PersonText.empty())
        row(labels[1], ReplaceAll(inputs.PersonText, "+", "、"));
    if (!inputs.TopicText.empty())
        row(labels[2], inputs.TopicText);
    if (!inputs.FundText.empty())
        row(labels[3], inputs.FundText);
    if (!inputs.DisciplineText.empty())
        row(labels[4], Request().DisciplineNames);
    PageList_.Add("</dl><hr>");
    if (!abstract.empty())
        PageList_.Add("<div name=\"RptAbstract\" style=\"display:none\" >" +
                      EscapeMarkup(abstract) + "</div name=\"RptAbstract\">");
}

void ReportRunThread::WriteReportTail() {
    PageList_.Add(DataSourceNoteHtml.Get());
    PageList_.Add("</body> </html>");
}

std::string ReportRunThread::BuildLogText() const {
    const TFiveElement inputs = GivenInputs();
    std::string text = IntToStr(KindCode(Request().Kind));
    for (size_t i = 0; i < AllReportElements.size(); ++i)
        if (const std::string& value = inputs[AllReportElements[i]]; !value.empty())
            text += variant_.LogKeys[i] + value;
    if (const std::string& discipline = Request().Queries.Discipline; !discipline.empty())
        text += ";即学科：" + discipline;
    return text + ";";
}

void ReportRunThread::SavePage() {
    const std::string& file = Request().OutputFile;
    if (!PageList_.SaveToFile(file))
        throw RunFailure("报告文件无法保存：" + file);
}

bool ReportRunThread::ShowPage() {
    if (StopRequested())
        return false;
    Window().RefreshReportView(Request().TabTag, Request().OutputFile, run_.get());
    return !StopRequested();
}

void ReportRunThread::PrepareExpressions() {
    TRptFunction& function = run_->Function();
    const TFiveElement& inputs = Request().Inputs;
    function.OrgRestriction.Set(Request().OrgRestriction);
    if (const std::string& person = inputs.PersonText; !person.empty())
        function.AuthorExpr.Set(function.ExpandEnglishAuthor(person));
    if (const std::string& topic = inputs.TopicText; !topic.empty()) {
        function.TopicInput.Set(variant_.EnglishTopic ? function.ExpandEnglishTerms(topic) : topic);
        function.TopicExpr.Set(function.ExpandExpr(function.TopicInput.Get()));
    }
    SetCurrentReportRun(run_);
}

void ReportRunThread::Dispatch() {
    const ReportRequest& request = Request();
    const std::string name = DispatchedBuilderName(request.Kind, request.Format);
    const ReportBuilder builder = FindReportBuilder(name);
    if (!builder)
        throw RunFailure("没有生成此报告的程序：" + name + "（报告类型" +
                         IntToStr(KindCode(request.Kind)) + "，格式" + request.Format + "）");
    ReportBuildCall call;
    call.Run = run_;
    call.PageList = &PageList_;
    builder(call);
}

// A builder that returned without writing its report has failed, whatever
// it says: the tab would show the waiting page, or no Word file, as a
// finished report.
void ReportRunThread::CheckReportWritten() const {
    const ReportRequest& request = Request();
    if (request.Format == FormatWord) {
        const std::string& file = request.WordFile;
        const auto bytes = file.empty() ? std::nullopt : ReadFileBytes(file);
        if (!bytes || bytes->empty())
            throw RunFailure("Word报告文件没有生成：" + file);
        return;
    }
    const auto bytes = ReadFileBytes(request.OutputFile);
    if (!bytes || bytes->empty() || *bytes == firstPage_)
        throw RunFailure("报告文件没有生成：" + request.OutputFile);
}

// The last page: the HTML builders wrote theirs; the Word builders get a
// ready page; the classic page gets its tail and a moment before its save.
bool ReportRunThread::EndPage() {
    const std::string& format = Format();
    const bool html = format == FormatHtmlFlash || format == FormatHtmlPictures;
    const bool word = format == FormatWord;
    if (html || word)
        CheckReportWritten();
    if (word)
        ShowStatusPage(variant_.WordReadyPages[KindCode(Request().Kind)]);
    else if (!html)
        WriteReportTail();
    SetRunProgress(run_->WindowPtr(), RunEndPercent);
    if (!html) {
        if (!word && !run_->Pause(ClassicEndPauseMs))
            return false;
        if (StopRequested())
            return false;
        SavePage();
    }
    if (!ShowPage())
        return false;
    return Window().SetRunTabState(Request().TabTag,
                                   word ? TabStateWordFinished : TabStateHtmlFinished, *run_);
}

bool ReportRunThread::RunSteps() {
    MainWindow& window = Window();
    const ReportRequest& request = Request();
    // What an earlier run found of the service is no word on this one.
    window.ShowServiceTrouble({});
    SetRunProgress(run_->WindowPtr(), RunStartPercent);
    // A tab closed right after the launch keeps the state its close gave it.
    if (!window.SetRunTabState(request.TabTag, variant_.GeneratingState, *run_))
        return false;

    // The analysis builders replace the waiting page with their report; a
    // classic report grows on this page, so it starts with the report head
    // (its title, inputs and the style sheet its bar charts are drawn with).
    const std::string& format = request.Format;
    const bool classic =
        format != FormatHtmlFlash && format != FormatHtmlPictures && format != FormatWord;
    const char* waiting = classic ? nullptr : variant_.WaitingPages[KindCode(request.Kind)];
    const TFiveElement& inputs = request.Inputs;
    if (waiting)
        ShowStatusPage(waiting);
    else
        WriteReportHead(variant_.HeadTitle
                            ? variant_.HeadTitle
                            : (inputs.FundText.empty() ? inputs.OrgText : inputs.FundText) + "报告",
                        LogText_);
    if (StopRequested())
        return false;
    SavePage();
    firstPage_ = PageList_.Text();
    if (!ShowPage())
        return false;

    LogText_ = BuildLogText();
    SetRunProgress(run_->WindowPtr(), ExpressionPercent);
    PrepareExpressions();
    if (StopRequested())
        return false;
    LogId = PostReportLogCreate(SysUserInfoRec.Get(), LogText_);
    if (StopRequested())
        return false;

    if (variant_.FillsProcessGrid)
        run_->FillProcessGrid();
    if (StopRequested())
        return false;
    Dispatch();
    if (StopRequested())
        return false;
    return EndPage();
}

void ReportRunThread::ReleaseTab() {
    if (released_)
        return;
    released_ = true;
    Window().EndTabRun(Request().TabTag);
    Window().EndReportBusy(Request().Kind);
}

// Builders without a frame of their own (the classic pages) record their
// failed parts as they fail (a database the service could not answer, a
// recommendation table without a database's ranking); their run counts them
// and its failed look-ups, and names them in the information lines as the
// frames do.
void ReportRunThread::RecordLookupGaps() {
    if (run_->GapsRecorded)
        return;
    std::vector<std::string> missing = run_->FailedSections();
    for (std::string& code : run_->FailedLookupCodes())
        missing.push_back(std::move(code));
    run_->GapsRecorded = true;
    if (missing.empty())
        return;
    run_->SectionsWithoutResult = static_cast<int>(missing.size());
    ReportFailure(MissingPartsLine("报告", missing));
    const std::string hint = FillGapsHint(missing.size(), 0);
    run_->MissingCodes.Set(std::move(missing));
    if (Format() != FormatWord)
        Window().ShowCompletionHint(hint);
}

void ReportRunThread::MarkMissingSections() {
    const THashedStringList* table = RptModelGVar().SectionTable(Request().Kind, Format());
    if (!table)
        return;
    std::vector<int> rows;
    for (const auto& codes : {run_->MissingCodes.Get(), run_->FailedCharts.Get()})
        for (const std::string& code : codes)
            if (const int index = table->IndexOfName(code); index >= 0)
                rows.push_back(index + 1); // row 0 is the header
    Window().MarkSectionsFailed(*run_, rows);
}

// Every finished run says so and its hint's links open its file: the Word
// file, or the page the tab shows. A page with gaps was told by the builder
// (or RecordLookupGaps), whose hint already says the report is finished.
void ReportRunThread::EndFinished() {
    MainWindow& window = Window();
    RecordLookupGaps();
    const std::string& outputFile = Request().OutputFile;
    if (Format() == FormatWord) {
        const std::string& wordFile = Request().WordFile;
        window.LastRptFile.Set(wordFile);
        window.ShowCompletionHint(WordCompletionHint(
            wordFile, static_cast<size_t>(std::max(0, run_->SectionsWithoutResult.load())),
            run_->MissingCodes.Get().size(), run_->FailedCharts.Get().size()));
    } else {
        window.LastRptFile.Set(outputFile);
        if (run_->MissingCodes.Get().empty() && run_->FailedCharts.Get().empty())
            window.ShowCompletionHint("报告[" + outputFile + "]生成完毕!");
    }
    window.AddInfoLine(window.InfoMemo, ReportDoneLine);
    window.RptFinished = 1;
    MarkMissingSections();
    if (variant_.ShowsPreviewLinks)
        window.ShowPreviewLinks(*run_);
    ReleaseTab();
    LogId = PostReportLogUpdate(LogId);
}

// A run that got no data at all wrote no report and says so where the report
// would be: in the tab's page and in the finished line, whose links have no
// file to open; the grid marks the sections that failed.
void ReportRunThread::TellNothingHad(const std::string& text) {
    MainWindow& window = Window();
    MarkMissingSections();
    ShowStatusPage("<html><body>" + EscapeMarkup(text) + "</body></html>");
    if (PageList_.SaveToFile(Request().OutputFile))
        ShowPage();
    else
        ReportFailure("报告文件无法保存：" + Request().OutputFile);
    PageList_.Clear();
    window.ShowFailureHint(text);
}

void ReportRunThread::EndFailed(const std::string& message) {
    MainWindow& window = Window();
    ReportFailure(message);
    PageList_.Clear();
    if (const std::string nothing = run_->NothingHad.Get(); !nothing.empty())
        TellNothingHad(nothing);
    window.SetRunTabState(Request().TabTag, Request().TabState, *run_);
    ReleaseTab();
    window.AddInfoLine(window.InfoMemo, ReportErrorLine);
}

void ReportRunThread::EndStopped() {
    PageList_.Clear();
    ReleaseTab();
    Window().AddInfoLine(Window().InfoMemo, ReportStoppedLine);
}

void ReportRunThread::Execute() {
    const ScopedRequestWatch watch(run_->Service());
    // However the run ends, its work ends with it: a section the wait gave up
    // on would otherwise go on asking (and failing) into the next run's time,
    // and could still mark rows of a report written without it.
    struct EndWork {
        ReportRun& run;
        ~EndWork() { run.RequestStop(); }
    } const endWork{*run_};
    ReportRunOutcome outcome = ReportRunOutcome::Failed;
    std::string failure;
    try {
        outcome = RunSteps() ? ReportRunOutcome::Finished : ReportRunOutcome::Stopped;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "未知错误";
    }
    // Whatever went wrong after a stop, the run writes nothing more.
    if (outcome == ReportRunOutcome::Failed && StopRequested())
        outcome = ReportRunOutcome::Stopped;
    try {
        switch (outcome) {
        case ReportRunOutcome::Finished:
            EndFinished();
            break;
        case ReportRunOutcome::Stopped:
            EndStopped();
            break;
        default:
            EndFailed(failure.empty() ? "报告生成失败" : failure);
            break;
        }
    } catch (...) {
        ReleaseTab();
        outcome_ = outcome;
        throw;
    }
    outcome_ = outcome;
}

TCreatRpt::TCreatRpt(ReportRequest request, std::shared_ptr<MainWindow> window)
    : ReportRunThread(OnlineRunVariant, std::move(request), std::move(window)) {}

std::shared_ptr<TCreatRpt> TCreatRpt::Start(ReportRequest request,
                                            std::shared_ptr<MainWindow> window) {
    if (!window)
        window = CurrentMainWindow();
    auto thread = CreateSuspended<TCreatRpt>(std::move(request), std::move(window));
    Launch(thread);
    return thread;
}

} // namespace korim
