/*
 * Builds the Word novelty report on a worker thread. The selection value becomes a table from
 * database code to record identifiers. Each database in NoveltyDatabaseCodes is searched for its
 * identifiers, and each WordML reply is split into numbered record entries. The entries, the
 * wizard's values and the agency fields then fill the template in one pass. Execute drives these
 * steps and stops on a failure or a stop request; it checks that the filled text is well-formed
 * XML before saving, and it always ends the tab run and the busy state. Fail stores its text under
 * a mutex for FailureText and shows it in the info memo.
 */
#include "wordreports/NoveltyWordReport.h"

#include "common/files/Utf8Files.h"
#include "common/mainwindow/MainWindow.h"
#include "common/mainwindow/ReportRunBase.h"
#include "common/service/DbCodes.h"
#include "common/service/MyFunIISBase.h"
#include "common/text/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "platform/XmlCheck.h"
#include "reportengine/novelty/NoveltyHtmlReport.h"
#include "reportmodel/SafeWordFragment.h"

#include <algorithm>

namespace korim {

namespace {

// An empty WordML paragraph. It splits a service reply into records, and a copy follows each entry
// as spacing.
constexpr const char* EmptyParagraph = "<w:p><w:r><w:t></w:t></w:r></w:p>";
// Closes the open CDATA text, run and paragraph, then opens a new paragraph with a CDATA text.
// Putting it in place of a line break inside CDATA text splits one record into several Word
// paragraphs.
constexpr const char* NewParagraph = "]]></w:t></w:r></w:p><w:p><w:r><w:t><![CDATA[";

// The whole template paragraph that holds only {#key}. Matching the paragraph lets a multi-line
// value replace it instead of being nested inside it.
std::string Paragraph(const char* key) {
    return std::string("<w:p><w:r><w:t>{#") + key + "}</w:t></w:r></w:p>";
}

void SetProgress(const std::shared_ptr<MainWindow>& window, int percent) {
    ChangeProgress(window, [percent](MainWindow& w) { w.RzProgressStatus.SetPercent(percent); });
}

// Ten points on from where the bar stands when the step is made.
void StepProgressByTen(const std::shared_ptr<MainWindow>& window) {
    ChangeProgress(window, [](MainWindow& w) {
        w.RzProgressStatus.SetPercent(w.RzProgressStatus.Percent() + 10);
    });
}

} // namespace

// Each item is split at its last underscore, so a name that contains underscores keeps them:
// "A_B_12" gives ChnEnDbNameToCode("A_B") + "=12". Items without any "_" are dropped.
TStringList NoveltySelectionTable(std::string_view selection) {
    TStringList table;
    const TStringList items = SplitTextEx(selection, "|", true);
    for (int i = 0; i < items.Count(); ++i) {
        const std::string& item = items[i];
        const size_t p = item.rfind('_');
        if (p == std::string::npos)
            continue;
        table.Add(ChnEnDbNameToCode(item.substr(0, p)) + "=" + item.substr(p + 1));
    }
    return table;
}

// Pads the number to three characters before the dot so numbers up to 999 line up: 7 gives "  7.
// ", 42 gives " 42. ", and 1000 gives "1000. " without padding.
std::string NoveltyNumberText(int n) {
    if (n < 10)
        return "  " + IntToStr(n) + ". ";
    if (n < 100)
        return " " + IntToStr(n) + ". ";
    return IntToStr(n) + ". ";
}

std::vector<std::string> NoveltyRecordEntries(std::string_view reply, int first) {
    std::vector<std::string> entries;
    const std::string kept = MarkerWithTextAfter(reply, "<w:p>");
    // The kept reply is split at every empty paragraph, and each piece that is not blank after
    // trimming is one record.
    const TStringList pieces = SplitTextEx(kept, EmptyParagraph, false);
    for (int i = 0; i < pieces.Count(); ++i) {
        std::string record = Trim(pieces[i]);
        if (record.empty())
            continue;
        // Every spelling of an HTML line break becomes a paragraph break, so multi-line record
        // text turns into several Word paragraphs.
        for (const char* br : {"<br>", "<br/>", "</br>"})
            record = ReplaceAll(record, br, NewParagraph, true);
        // Numbering counts only the entries already made, so blank pieces use up no number: with
        // first 4 and two records, the numbers are 4 and 5.
        const std::string number = NoveltyNumberText(first + static_cast<int>(entries.size()));
        // When the record holds the marker, the number is inserted just before "<![CDATA[", inside
        // the same text element.
        size_t at = record.find("<![CDATA[[");
        if (at == std::string::npos) {
            // Without the marker the number opens the first paragraph's text.
            const size_t text = record.find("<w:t>");
            // The 5 skips the length of "<w:t>". A record with no text element gets the number at
            // its very start.
            at = text == std::string::npos ? 0 : text + 5;
        }
        record.insert(at, number);
        // The record is the service's markup: it goes in only as it can stand.
        entries.push_back(SafeWordFragment(record) + "\r\n" + EmptyParagraph);
    }
    return entries;
}

std::string FillKjcxTemplate(std::string_view wordTemplate, const NoveltyValues& values,
                             const NoveltyAgency& agency, const std::vector<std::string>& entries,
                             const std::string& date) {
    // Each line of a value that is not blank becomes its own escaped paragraph, indented by four
    // ideographic spaces. A value that is empty or all blank gives "", so its placeholder
    // paragraph disappears.
    const auto paragraphs = [](const std::string& value) {
        std::string lines;
        for (const std::string& line : Split(value, "\r\n")) {
            const std::string piece = Trim(line);
            if (!piece.empty())
                lines += "<w:p><w:r><w:t>　　　　" + EscapeMarkup(piece) + "</w:t></w:r></w:p>\r\n";
        }
        return lines;
    };
    // Every entry is followed by CRLF. The joined text also sizes the reservation below.
    std::string all;
    for (const std::string& entry : entries)
        all += entry + "\r\n";
    const std::string shownDate = EscapeMarkup(date);
    // The date fills both its placeholder and the template's blank date line. The Chinese title
    // fills two placeholders. The result sentence joins the user's AllMfn text with the number of
    // entries.
    const std::pair<std::string, std::string> fills[] = {
        {"{#查新完成日期}", shownDate},
        {"<w:t>年  月  日</w:t>", "<w:t>" + shownDate + "</w:t>"},
        {"{#查新机构}", EscapeMarkup(agency.CXJG)},
        {"{#通讯地址}", EscapeMarkup(agency.TXDZ)},
        {"{#负责人}", EscapeMarkup(agency.FZR)},
        {"{#联系人}", EscapeMarkup(agency.LXR)},
        {"{#邮政编码}", EscapeMarkup(agency.PostCode)},
        {"{#传真电话}", EscapeMarkup(agency.Fax)},
        {"{#联系电话}", EscapeMarkup(agency.Phone)},
        {"{#电子邮箱}", EscapeMarkup(agency.Mail)},
        {"{#中文标题}", EscapeMarkup(values.TitleCN)},
        {"{#英文标题}", EscapeMarkup(values.TitleEN)},
        {"{#课题名称}", EscapeMarkup(values.TitleCN)},
        {Paragraph("查新目的"), paragraphs(values.Purpose)},
        {Paragraph("查新项目的科学技术要点"), paragraphs(values.TechPoints)},
        {Paragraph("查新点"), paragraphs(values.KeyPoints)},
        {Paragraph("查新要求"), paragraphs(values.Requirements)},
        {Paragraph("检索策略"), paragraphs(values.Strategies)},
        {Paragraph("检索的数据库"), paragraphs(values.DatabaseText)},
        {"{#文献检索结果}", "    依据上述文献检索范围和检索式，共查到" +
                                EscapeMarkup(values.AllMfn) + "篇文献，经过去重、分析有" +
                                IntToStr(static_cast<long long>(entries.size())) +
                                "篇相关文献，文献题录如下。"},
        {Paragraph("相关文献题录"), all},
    };
    // One pass over the template: what a fill puts in (a user's text that
    // reads like a placeholder, a record) is never filled again. Where a
    // paragraph placeholder and its bare key both match, the paragraph wins.
    std::string text;
    text.reserve(wordTemplate.size() + all.size());
    size_t at = 0;
    while (at < wordTemplate.size()) {
        const std::pair<std::string, std::string>* match = nullptr;
        // Every fill key starts with "{" or "<", so other positions are copied without any
        // comparison. Among matches, only a strictly longer key replaces an earlier one, so on
        // equal length the key listed first wins.
        if (wordTemplate[at] == '{' || wordTemplate[at] == '<') {
            for (const auto& fill : fills)
                if ((!match || fill.first.size() > match->first.size()) &&
                    wordTemplate.substr(at, fill.first.size()) == fill.first)
                    match = &fill;
        }
        if (!match) {
            // Unmatched bytes are copied one at a time. UTF-8 continuation bytes are never "{" or
            // "<", so a key cannot match in the middle of a character.
            text += wordTemplate[at++];
            continue;
        }
        text += match->second;
        at += match->first.size();
    }
    return text;
}

TCreatRPtKjcxWord::TCreatRPtKjcxWord(std::shared_ptr<MainWindow> window, std::string selection,
                                     NoveltyValues values, NoveltyAgency agency,
                                     std::string modelPath, const std::string& tempPath)
    : window_(std::move(window)), selection_(std::move(selection)), values_(std::move(values)),
      agency_(std::move(agency)), modelPath_(std::move(modelPath)) {
    // Unique per run: never the name of an analysis report's temporary file.
    outputFile_ = values_.WordFile.empty() ? tempPath + "TempRptKjcx" + DateTimeDigits(Now()) +
                                                 "_" + IntToStr(Random(1000000)) + ".doc"
                                           : values_.WordFile;
    // The selection is turned into its table once, here, so Execute reads no wizard state.
    table_ = NoveltySelectionTable(selection_);
    // The run carries only the window and the tab tag "kjcxword". Its stop flag is shared by the
    // tab's stop action, the search service and Execute.
    ReportRunStart start;
    start.Window = window_;
    start.Request.TabTag = "kjcxword";
    run_ = std::make_shared<ReportRunBase>(std::move(start));
}

std::string TCreatRPtKjcxWord::FailureText() const {
    std::lock_guard<std::mutex> lock(failureMutex_);
    return failure_;
}

// The text is stored before it is reported, so FailureText already returns it by the time the user
// sees it in the failure report and the info memo.
void TCreatRPtKjcxWord::Fail(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(failureMutex_);
        failure_ = text;
    }
    ReportFailure(text);
    window_->AddInfoLine(window_->InfoMemo, text);
}

void TCreatRPtKjcxWord::AddDatabaseRecords(const std::string& code) {
    // The service is given the run's stop flag as its stop test.
    TMyFunIISBase service([run = run_] { return run->StopRequested(); });
    for (int i = 0; i < table_.Count(); ++i) {
        const std::string& line = table_[i];
        // Every line from NoveltySelectionTable holds "=", so eq separates the code from the
        // identifiers.
        const size_t eq = line.find('=');
        if (line.substr(0, eq) != code)
            continue;
        const std::string identifiers = line.substr(eq + 1);
        if (identifiers.empty())
            continue;
        const std::string reply = service.SearchData("7", code, "10", identifiers, 0, 100, false);
        // An empty reply throws; Execute catches this, reports a network or settings fault and
        // ends the run.
        if (reply.empty())
            throw std::runtime_error("no answer for " + code);
        // Numbering continues across databases: with 3 entries already collected, the next reply
        // starts at 4.
        for (std::string& entry :
             NoveltyRecordEntries(reply, static_cast<int>(entries_.size()) + 1))
            entries_.push_back(std::move(entry));
    }
    // The bar moves ten points for every database, whether or not any line matched it.
    StepProgressByTen(window_);
}

void TCreatRPtKjcxWord::Execute() {
    MainWindow& window = *window_;
    // The tab's stop action sets the run's stop flag, which the database loop and the later steps
    // read.
    window.BeginTabRun(run_->Request.TabTag, [run = run_] { run->RequestStop(); });
    SetProgress(window_, 1);
    window.AddInfoLine(window.InfoMemo, "开始生成查新报告...");
    bool ok = true;
    // An empty table fails at once. With ok false, the loop and the template step are skipped, but
    // the end steps still run.
    if (table_.Count() == 0) {
        Fail("没有选中的文献，未生成查新报告！");
        ok = false;
    }
    try {
        for (const std::string& code : NoveltyDatabaseCodes()) {
            if (!ok || run_->StopRequested())
                break;
            AddDatabaseRecords(code);
        }
    } catch (const std::exception&) {
        Fail("输出查新报告过程出错,可能是由于网络连接或设置问题引起!\r\n请检查以上问题后重试!");
        ok = false;
    }
    if (ok && !run_->StopRequested()) {
        const std::string templateFile = modelPath_ + "WordKjcx.doc";
        const std::string wordTemplate = LoadUtf8File(templateFile, false);
        // An empty result is treated as a missing or empty template, and nothing is written.
        if (wordTemplate.empty()) {
            Fail("查新报告模板[" + templateFile + "]不存在或为空，未生成查新报告！");
            ok = false;
        } else {
            const std::string text =
                FillKjcxTemplate(wordTemplate, values_, agency_, entries_, ChineseDate(Now()));
            // Inserted record markup becomes part of the document, so the whole text is checked as
            // XML. When the check fails, nothing is saved.
            if (const std::string fault = XmlWellFormedError(Utf8Encode(text)); !fault.empty()) {
                Fail("查新报告不是格式正确的XML文档，未保存：" + fault);
                ok = false;
            } else if (!SaveUtf8File(outputFile_, text, false)) {
                Fail("输出查新报告过程出错,可能是由于同名Word文件已打开所引起!"
                     "\r\n请检查以上问题后重试!");
                ok = false;
            } else {
                StepProgressByTen(window_);
            }
        }
    }
    // A stop requested after the save still counts as failure, even though the file may already be
    // written.
    ok = ok && !run_->StopRequested();
    // The tab run ends on every path, before the success steps.
    window.EndTabRun(run_->Request.TabTag);
    if (ok) {
        SetProgress(window_, 99);
        window.AddInfoLine(window.InfoMemo, "报告生成完毕！");
        // RptFinished and succeeded_ are set only on success.
        window.RptFinished = 1;
        succeeded_ = true;
    }
    // The novelty page tells the end itself (its report is not the report
    // page's: that page's hint and its links stay with the report made there).
    window.EndReportBusy(ReportKind::Combined);
}

} // namespace korim
