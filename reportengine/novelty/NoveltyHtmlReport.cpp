/*
 * Writes the HTML novelty report in stages. The head with the project block is saved and shown
 * first. Then one worker thread per chosen database searches the service and returns its section,
 * the sections are merged with running numbers, and the conclusion is appended before a final
 * save. TCreatRPtKjcx drives the run and owns the line list, while TRptMainKjcxFun starts the
 * workers and waits for them.
 */
#include "reportengine/novelty/NoveltyHtmlReport.h"

#include "common/expr/RptFunction.h"
#include "common/mainwindow/MainWindow.h"
#include "common/mainwindow/ReportRunBase.h"
#include "common/service/MyFunIISBase.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "reportmodel/ReportFragments.h"

#include <algorithm>
#include <array>

namespace korim {

namespace {

constexpr const char* StyleBlock =
    "<style type=\"text/css\">\r\n"
    "body{margin:0px auto;font-size:14px;text-align:left;"
    "font-family:宋体,Arial,Helvetica,sans-serif;line-height:180%;}\r\n"
    ".title_dl{clear:both;margin:0px;}\r\n"
    ".title_dl dt{float:left;width:80px;text-align:left;font-weight:bold;}\r\n"
    ".title_dl dd{margin-left:80px;}\r\n"
    ".tr2 td.td2,.tr2 td.td3{height:120px;}\r\n"
    "hr{font-size:0px;height:1px;border-top:1px dotted #666666;line-height:1px;"
    "margin-top:10px;margin-bottom:10px;clear:both;}\r\n"
    "p{margin:0px;}\r\n"
    "div.ke{width:94%;margin:10px auto 10px auto;text-align:left;}\r\n"
    "div.ke2{text-align:center;font-size:16px;}\r\n"
    ".biao{font-family:Wingdings;margin-right:6px;}\r\n"
    "h3,h4{text-align:left;margin:5px 0px;}\r\n"
    "h2{margin:5px 0px;}\r\n"
    "p.xiangxi{margin-left:16px;margin-right:auto;width:96%;margin-bottom:0px;"
    "margin-top:0px;padding:0px;}\r\n"
    ".hot{color:red;}\r\n"
    ".no1{font-weight:bold;}\r\n"
    "hr.h{border-top:2px solid #666666;height:2px;}\r\n"
    ".number{color:#666666;font-weight:normal;}\r\n"
    ".numberRssMore{font-size:12px;color:#666666;font-weight:normal;}\r\n"
    "ul,li{margin:0px;padding:0px;}\r\n"
    "</style>\r\n";

// The value is inserted as given, so callers escape user text before passing it.
std::string TitleRow(const char* label, const std::string& value) {
    return std::string("<dl class=\"title_dl\">\r\n<dt>") + label + "</dt><dd>" + value +
           "</dd>\r\n</dl>\r\n";
}

// The progress bar is a control: it moves on the UI thread. The report reads
// it next (SaveAndShow's pause), so it waits for the change.
void SetProgress(MainWindow& window, int percent) {
    ChangeProgressAndWait(window,
                          [percent](MainWindow& w) { w.RzProgressStatus.SetPercent(percent); });
}

// The worker for one database: Execute writes Section and Hits, and RunDatabaseWorkers reads them
// only after WaitFor.
class TRptFunctionRecKjcxThd : public TThread {
public:
    TStringList Section;
    std::atomic<bool> Hits{false};

protected:
    TRptFunctionRecKjcxThd(std::shared_ptr<MainWindow> window,
                           std::shared_ptr<TRptFunction> function, NoveltyHtmlInputs inputs,
                           std::string code, std::string format,
                           std::shared_ptr<RequestWatch> watch)
        : window_(std::move(window)), function_(std::move(function)), inputs_(std::move(inputs)),
          code_(std::move(code)), format_(std::move(format)), watch_(std::move(watch)) {}
    friend class TThread;

    void Execute() override {
        // The database's searches are the run's: its stop ends them too.
        const ScopedRequestWatch scope(watch_);
        // An unknown code ends the thread with an empty Section and Hits false, and the merge then
        // skips it without giving it a number.
        if (NoveltyDatabaseCaption(code_).empty())
            return;
        int hits = 0;
        Section = NoveltyDatabaseSection(*window_, *function_, inputs_, code_, format_, hits);
        Hits = hits > 0;
    }

private:
    std::shared_ptr<MainWindow> window_;
    std::shared_ptr<TRptFunction> function_;
    const NoveltyHtmlInputs inputs_;
    const std::string code_;
    const std::string format_;
    const std::shared_ptr<RequestWatch> watch_;
};

} // namespace

std::vector<std::string> NoveltyDatabaseCodes() {
    std::vector<std::string> codes;
    for (const NoveltyDatabase& database : NoveltyDatabases)
        codes.push_back(database.code);
    return codes;
}

std::string NoveltyDatabaseCaption(std::string_view code) {
    const NoveltyDatabase* database = FindNoveltyDatabase(code);
    // Any code missing from NoveltyDatabases, the empty one included, gives an empty caption,
    // which callers treat as unknown.
    return database ? database->caption : "";
}

std::string NoveltyReportHead(const NoveltyHtmlInputs& inputs, const std::string& date) {
    std::string head =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n<head>\r\n"
        "<meta content=\"text/html; charset=gb2312\" http-equiv=\"Content-Type\" />\r\n"
        "<title>查新报告</title>\r\n";
    head += StyleBlock;
    // Opens center and div.ke without closing them; the last two lines of NoveltyConclusion close
    // them.
    head += "</head>\r\n<body><center>\r\n<div class=\"ke\">\r\n<div class=\"ke2\">\r\n"
            "<center><h2>查新报告</h2></center>\r\n<hr class=\"h\"/>\r\n</div>\r\n";
    // Only TitleCN gets a leading space before its value. All user text is escaped, while the date
    // goes in as given.
    head += TitleRow("中文名称：", " " + EscapeMarkup(inputs.TitleCN));
    head += TitleRow("英文名称：", EscapeMarkup(inputs.TitleEN));
    head += TitleRow("查新要点：", EscapeMarkup(inputs.KeyPoints));
    head += "<hr/>\r\n<dl class=\"title_dl\">\r\n";
    head += "<dt>查新日期：</dt><dd>" + date + "</dd>\r\n";
    head += "<dt>检索范围：</dt><dd>" + EscapeMarkup(inputs.DatabaseCaptions) + "</dd>\r\n";
    head += "<dt>检索年限：</dt><dd>" + EscapeMarkup(inputs.StartYear) + "～" +
            EscapeMarkup(inputs.EndYear) + "年</dd>\r\n";
    head += "<dt>检索策略：</dt><dd>" + EscapeMarkup(inputs.Strategy) + "</dd>\r\n</dl>\r\n";
    head += "<hr/>\r\n<h2>检索结果:</h2>\r\n";
    return head;
}

TStringList NoveltyConclusion(bool anyHits, std::string_view strategy,
                              std::string_view dataSourceNote) {
    TStringList lines;
    if (!anyHits)
        lines.Add("但如本课题在对“" + EscapeMarkup(strategy) + "”的论述尚未见到。<br/>");
    lines.Add("查新结果仅供参考<br/>");
    lines.Add("本查新结果仅在检索范围内成立<br/>");
    lines.Add("(本报告仅作为辅助查新使用，查新结论需由专业查新人员分析、审核后进行评述。)<br/>");
    lines.Add("<hr/>");
    lines.Add(std::string(dataSourceNote));
    // The head opens the page's content box; it ends here, so browsers and
    // checkers read the page the same way.
    lines.Add("</div>");
    lines.Add("</center></body> </html>");
    return lines;
}

TStringList NoveltyDatabaseSection(MainWindow& window, TRptFunction& function,
                                   const NoveltyHtmlInputs& inputs, const std::string& code,
                                   const std::string& format, int& hits) {
    // Reset first, so every early return leaves hits at 0.
    hits = 0;
    TStringList section;
    const std::string caption = NoveltyDatabaseCaption(code);
    if (caption.empty())
        return section;
    window.AddInfoLine(window.InfoMemo, "正在获取" + caption + "数据...");
    const std::string expr = function.NoveltySearchExpr("", inputs.FieldCodes, inputs.Strategy,
                                                        inputs.StartYear, inputs.EndYear);
    // Read once, so the search and the count line use the same number of shown records even if
    // DisplayNum changes meanwhile.
    const int shown = DisplayNum.load();
    const std::string reply = SearchType1(code, expr, 0, shown, "@-kjcx", false);
    // The total is read from the reply's TotalHitRec meta content. A value of 0 or below, negative
    // included, is clamped to 0 and the section stays empty.
    hits = IntBetween("name=\"TotalHitRec\" content=\"", "\">", reply);
    if (hits <= 0) {
        hits = 0;
        return section;
    }
    const std::string title = "以下是检索到的近期相关" + caption + "情况";
    // Joins the UTF-8 search base, the database code, and the expression as UTF-8, form-encoded
    // and then query-escaped. For code "204" this gives base + "204&q=" + the encoded expression.
    const std::string link = Utf8Encode(SearchLinkBase.Get()) + code +
                             "&q=" + EscapeQueryChars(FormEncode(Utf8Encode(expr)));
    // The count line as the heading, then the record list as the content.
    window.WriteSectionToList(format, CountLineItems(format, "", title, link, hits, shown), "",
                              "h4", &section, "", "", section);
    window.WriteSectionToList(format, "", reply, "content", &section, "", "", section);
    return section;
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A section's count line is its heading: its hit count and its link are never
// renumbered, even when they read 9999.
bool IsCountLine(const std::string& line) {
    return line.compare(0, 4, "<h4>") == 0;
}

// The content's number placeholder: the first "9999" of the text outside the
// tags, not part of a longer number (a hit count of 9999 in a meta element or
// a record's number stay). The line unchanged when it has none.
std::string NumberContentPlaceholder(const std::string& line, int counter) {
    // Tag state is updated before the match test. Example: "<b>9999</b>" with counter 2 matches at
    // index 3, between '>' and '<', and gives "<b>2</b>". In "19999", the match at index 1 is
    // skipped because the '1' before it makes it part of a longer number.
    bool inTag = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '<')
            inTag = true;
        else if (line[i] == '>')
            inTag = false;
        if (inTag || line.compare(i, 4, "9999") != 0)
            continue;
        if ((i > 0 && IsDigit(line[i - 1])) || (i + 4 < line.size() && IsDigit(line[i + 4])))
            continue;
        return line.substr(0, i) + IntToStr(counter) + line.substr(i + 4);
    }
    return line;
}

} // namespace

void MergeNoveltySections(TStringList& report, const std::vector<TStringList>& sections) {
    int counter = 1;
    // Each section is taken by value, so renumbering never changes the caller's sections.
    for (TStringList section : sections) {
        if (section.Count() > 0) {
            // Only the first two lines of a section are examined, and a line starting with <h4> is
            // left as it is.
            for (int i = 0; i < std::min(2, section.Count()); ++i)
                if (!IsCountLine(section[i]))
                    section.Put(i, NumberContentPlaceholder(section[i], counter));
            // counter advances only for non-empty sections: for sections empty, A, B, section A
            // gets 1 and B gets 2.
            ++counter;
        }
        for (int i = 0; i < section.Count(); ++i)
            report.Add(section[i]);
    }
}

TCreatRPtKjcx::TCreatRPtKjcx(std::shared_ptr<MainWindow> window, NoveltyHtmlInputs inputs,
                             const std::string& outputFolder, ShowReport show)
    : window_(std::move(window)), inputs_(std::move(inputs)),
      outputFile_(outputFolder + "TempRptKjcx.htm"), show_(std::move(show)) {
    ReportRunStart start;
    start.Request.Format = window_->RptFormat.Get();
    start.Window = window_;
    start.Request.TabTag = "kjcx";
    // The run gets its own ReportRunBase carrying the window's current report format and the
    // "kjcx" tab tag. Execute uses that tag to begin and end the tab run.
    run_ = std::make_shared<ReportRunBase>(std::move(start));
}

void TCreatRPtKjcx::RequestStop() {
    run_->RequestStop();
}

void TCreatRPtKjcx::WriteReportHead() {
    lines_.Clear();
    lines_.Add(NoveltyReportHead(inputs_, DateToStr(Now())));
}

void TCreatRPtKjcx::WriteConclusion(bool anyHits) {
    const TStringList conclusion =
        NoveltyConclusion(anyHits, inputs_.Strategy, DataSourceNoteHtml.Get());
    for (int i = 0; i < conclusion.Count(); ++i)
        lines_.Add(conclusion[i]);
}

bool TCreatRPtKjcx::SaveAndShow() {
    // A failed save ends the call with false before any pause or show.
    if (!lines_.SaveToFile(outputFile_))
        return false;
    const int percent = window_->RzProgressStatus.Percent();
    // The wait depends on where the bar stands: 4000 at 1, which Execute sets before the first
    // save, or anywhere from 10 to 49, and 6000 otherwise, including 99 before the last save.
    const int64_t waitMs = (percent == 1 || (percent >= 10 && percent <= 49)) ? 4000 : 6000;
    // When Pause returns false, the file stays written and show is skipped, yet the call still
    // returns true; Execute checks StopRequested separately after the last save.
    if (!run_->Pause(waitMs))
        return true;
    if (show_)
        Synchronize([&] { show_(outputFile_); });
    return true;
}

// The run's database pass: one worker per chosen database, all at once; their
// sections are merged into the report in the order the databases were chosen.
class TRptMainKjcxFun {
public:
    TRptMainKjcxFun(std::shared_ptr<MainWindow> window, std::shared_ptr<ReportRunBase> run,
                    const NoveltyHtmlInputs& inputs)
        : window_(std::move(window)), run_(std::move(run)), inputs_(inputs) {}

    // False when the run was stopped while the workers ran.
    bool RunDatabaseWorkers(TStringList& report);
    // Some database had hits.
    bool Hits = false;

private:
    std::shared_ptr<MainWindow> window_;
    std::shared_ptr<ReportRunBase> run_;
    // A reference, so this object must not outlive the inputs it was built with; here those are
    // the TCreatRPtKjcx's own inputs_.
    const NoveltyHtmlInputs& inputs_;
};

bool TRptMainKjcxFun::RunDatabaseWorkers(TStringList& report) {
    const auto function = std::make_shared<TRptFunction>();
    // One expression builder, with SearchMode 6, is shared by all workers of the run.
    function->SearchMode = 6;
    auto finished = std::make_shared<std::atomic<int>>(0);
    // Counts the "+"-separated parts. Each code is trimmed below, and an unknown code gives a
    // worker that returns an empty section.
    const int n = CountParts(inputs_.DatabaseCodes, "+");
    std::vector<std::shared_ptr<TRptFunctionRecKjcxThd>> workers;
    for (int i = 1; i <= n; ++i) {
        const std::string code = Trim(NthField(inputs_.DatabaseCodes, "+", i, 1));
        auto worker = TThread::CreateSuspended<TRptFunctionRecKjcxThd>(
            window_, function, inputs_, code, run_->Request.Format, run_->Service());
        MainWindow* window = window_.get();
        // Runs as each worker ends: the bar rises toward 90 by the share finished and never moves
        // back. With n = 4, the second finish gives 60 + 2 * 30 / 4 = 75, and max(n, 1) keeps the
        // division defined.
        worker->OnTerminate = [finished, window, n](TThread&) {
            const int done = ++*finished;
            window->RzProgressStatus.SetPercent(
                std::max<int>(window->RzProgressStatus.Percent(), 60 + done * 30 / std::max(n, 1)));
        };
        worker->Start();
        workers.push_back(worker);
        // The launch share i/n is rounded to two decimals and mapped onto 0..58. With n = 3, i = 1
        // gives 0.33, so 0.33 * 60 - 2 = 17.8, set as 17; i = 3 gives 58.
        const double share = static_cast<int>(static_cast<double>(i) / n * 100 + 0.5) / 100.0;
        SetProgress(*window_, std::max(0, static_cast<int>(share * 60 - 2)));
    }
    // Waits until all n workers have ended; with no codes, n is 0, the wait ends at once and the
    // merge adds nothing.
    if (!run_->PollUntil([&] { return finished->load() >= n; }, 5000))
        return false;
    std::vector<TStringList> sections;
    // Sections are collected in the order the codes were chosen, not the order in which the
    // workers finished.
    for (const auto& worker : workers) {
        worker->WaitFor();
        sections.push_back(worker->Section);
        Hits = Hits || worker->Hits.load();
    }
    MergeNoveltySections(report, sections);
    return true;
}

void TCreatRPtKjcx::Execute() {
    MainWindow& window = *window_;
    window.BeginTabRun(run_->Request.TabTag, [run = run_] { run->RequestStop(); });
    SetProgress(window, 1);
    WriteReportHead();
    window.AddInfoLine(window.InfoMemo, "开始生成查新报告...");
    // The head alone is saved and shown before any search. If that save fails, the database pass
    // is skipped and the run fails.
    bool ok = SaveAndShow();
    TRptMainKjcxFun databases(window_, run_, inputs_);
    try {
        ok = ok && databases.RunDatabaseWorkers(lines_);
    } catch (const std::exception& error) {
        window.AddInfoLine(window.InfoMemo, error.what());
        ok = false;
    }
    if (ok) {
        WriteConclusion(databases.Hits);
        SetProgress(window, 99);
        // A stop requested at any time, even after a successful final save, makes the run fail.
        ok = SaveAndShow() && !run_->StopRequested();
    }
    window.EndTabRun(run_->Request.TabTag);
    if (ok) {
        window.AddInfoLine(window.InfoMemo, "报告生成完毕！");
        window.RptFinished = 1;
        succeeded_ = true;
    } else {
        ReportFailure("生成报告过程出错！");
        window.AddInfoLine(window.InfoMemo, "生成报告过程出错！");
    }
    window.EndReportBusy(ReportKind::Combined);
}

} // namespace korim
