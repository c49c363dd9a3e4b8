/*
 * Builds the similar-paper report. RunSimilarPaperSearch asks the guidance service for keywords
 * and classes, checks there are enough, then has BuildSimilarPaperReport split the keywords into
 * tiers of shrinking combinations. Each tier becomes one search expression, and that expression is
 * sent to each of the three databases through the injected TierSearcher. The hit counts and
 * answers are gathered into one HTML page, which is written to the report file only when the run
 * was not stopped. The stop predicate is checked after the keyword request and before each tier,
 * and the searches and keyword requests are passed in as functions.
 */
#include "client/SimilarPapers.h"

#include "client/GuidanceRequests.h"
#include "common/expr/QueryLanguage.h"
#include "common/service/MyFunIISBase.h"
#include "common/settings/InputPrompts.h"
#include "common/settings/ReportCodes.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Files.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"
#include "reportengine/run/CreatRpt.h"
#include "reportmodel/ReportFragments.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace korim {

namespace {

// Field lists that QualifyTerms attaches to keyword and class terms respectively.
constexpr const char* KeywordFields = "/(200,600,620)";
constexpr const char* ClassFields = "/(610)";
constexpr const char* SimilarLinkCode = "401&q=";
constexpr const char* SimilarFormatMarker = "@-kypj";
// The classic writer's section counter, which nothing raises on this page.
constexpr const char* SectionCounter = "0";
// With fewer keywords the 80 % tier is left out and the next tiers begin from the full count.
constexpr int FirstTierKeywordsMin = 6; // the 80 % tier needs this many

constexpr const char* NoTitle = "论文标题不能为空！";
constexpr const char* ShortAbstract = "论文摘要内容不能太少，请检查！";
constexpr const char* FewKeywords =
    "系统自动提取关键词数少于3,不能生成相似论文报告，请输入更多摘要内容。";
constexpr const char* NoKeywordAnswer = "无法从服务获取关键词与分类号，相似论文报告没有生成。";
constexpr const char* ReportFileFailed = "相似论文报告无法写入：";
constexpr const char* SearchesFailed = "次检索失败，报告中相应的结果可能不全。";
constexpr const char* RunFailed = "生成相似论文报告过程出错：";

// Measured with size(), so each byte of a multibyte character counts.
constexpr size_t ShortestAbstract = 100; // bytes of program text

bool IsItemEnd(char c, char delimiter) {
    // Any byte at or below a blank, NUL included, ends an unquoted item.
    return static_cast<unsigned char>(c) <= ' ' || c == delimiter;
}

bool IsBlankOrControl(char c) {
    // NUL is not treated as a blank here.
    return c != '\0' && static_cast<unsigned char>(c) <= ' ';
}

// The heading note of the section writer's headings; this report has none.
constexpr const char* EmptyHeadingNote = "<span class=\"numberRssMore\"></span>";

} // namespace

std::string EffectiveInput(std::string_view text, int tag) {
    std::string trimmed = Trim(text);
    // An input that still shows its placeholder prompt counts as empty.
    return trimmed == InputPrompt(tag) ? std::string() : trimmed;
}

std::string CheckSimilarPaperInputs(const SimilarPaperInputs& inputs) {
    if (Trim(inputs.Title).empty())
        return NoTitle;
    // Whitespace at the ends does not count toward the abstract's length.
    if (Trim(inputs.Abstract).size() < ShortestAbstract)
        return ShortAbstract;
    return {};
}

// For a; "b;c" ;d e the items are a, b;c, d and e; a quoted "a""b" gives a"b, and a quote left
// open takes the rest of the text.
std::vector<std::string> DelimitedItems(std::string_view text, char delimiter) {
    // An item also ends at a blank or control character, unless it is quoted
    // ("" inside quotes is one quote). The delimiters used here are never the
    // byte of a double-byte character, so bytes are safe.
    std::vector<std::string> items;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlankOrControl(text[i]))
            ++i;
        if (i >= text.size())
            break;
        std::string item;
        if (text[i] == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const size_t start = i;
            while (i < text.size() && !IsItemEnd(text[i], delimiter))
                ++i;
            item = text.substr(start, i - start);
        }
        // Empty items are dropped, so ";;" or a quoted "" adds nothing.
        if (!item.empty())
            items.push_back(item);
        while (i < text.size() && IsBlankOrControl(text[i]))
            ++i;
        // Only one delimiter is consumed here; a second one starts an empty item that the check
        // above drops.
        if (i < text.size() && text[i] == delimiter)
            ++i;
    }
    return items;
}

std::vector<std::string> SimilarPaperKeywords(std::string_view autoKey) {
    // Full-width semicolons are read as ASCII ones before splitting.
    return DelimitedItems(ReplaceAll(autoKey, "；", ";"), ';');
}

int CheckedKeywordCount(std::string_view autoKey) {
    // Unlike SimilarPaperKeywords, blanks do not split here, so "a b;c" counts 2 while the report
    // uses 3 keywords.
    return SplitText(ReplaceAll(Trim(autoKey), "；", ";"), ";").Count();
}

std::string SimilarPaperClasses(std::string_view autoClass) {
    // ASCII ";" is turned full-width first so either separator works; "A;B；C" gives "A+B".
    const TStringList codes = SplitText(ReplaceAll(Trim(autoClass), ";", "；"), "；");
    if (codes.Count() == 0)
        return {};
    if (codes.Count() == 1)
        return codes[0];
    return codes[0] + "+" + codes[1];
}

std::string SimilarityPercent(int m, int k) {
    if (k <= 0)
        return "0%";
    char buffer[32];
    // %.0f rounds, so 2 of 3 gives 66.67 and then "67%".
    std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(m) / k * 100.0);
    return std::string(buffer) + "%";
}

std::vector<SimilarPaperTier> SimilarPaperTiers(int keywordCount) {
    const int k = keywordCount;
    std::vector<SimilarPaperTier> tiers;
    if (k < 1)
        return tiers;
    // The first tier always uses every keyword and is labelled 90 % whatever k is.
    tiers.push_back({k, "90%"});
    int remaining = k;
    if (k >= FirstTierKeywordsMin) {
        tiers.push_back({5, "80%"});
        --remaining;
    }
    // Each later tier drops one keyword; below half of the keywords the report
    // ends. With five left the test is not made (it always passes there).
    if (remaining == 5) {
        tiers.push_back({4, SimilarityPercent(4, k)});
        --remaining;
    }
    // A tier is added only when the count left is exactly one above its size, so the tiers form
    // one descending chain. For k = 6 this gives 6 (90%), 5 (80%), 4 (67%), 3 (50%); for k = 4 it
    // gives 4 (90%), 3 (75%), 2 (50%); for k of 7 or more only the first two tiers.
    for (int size = 3; size >= 1; --size) {
        if (remaining != size + 1)
            continue;
        // The check happens before a tier is added, so exactly half, such as 3 of 6, is still
        // included.
        if (static_cast<double>(size) / k < 0.5)
            break;
        tiers.push_back({size, SimilarityPercent(size, k)});
        --remaining;
    }
    return tiers;
}

std::string TierKeywordExpression(size_t tierIndex, const SimilarPaperTier& tier,
                                  std::string_view autoKey,
                                  const std::vector<std::string>& keywords) {
    if (tierIndex == 0)
        return ReplaceAll(Trim(autoKey), "；", "*");
    return KeywordCombinations(keywords, tier.Size);
}

std::string TierSearchExpression(std::string_view keywordExpression, std::string_view classes) {
    std::string expr = QualifyTerms(keywordExpression, KeywordFields);
    if (!classes.empty())
        expr += "*(" + QualifyTerms(classes, ClassFields) + ")";
    return expr;
}

std::string EncodeSimilarQuery(std::string_view expression) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    static constexpr std::string_view Escaped = " #%*+<>\"'";
    const std::string utf8 = Utf8Encode(expression);
    std::string out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Every UTF-8 byte of a non-ASCII character is escaped, and a blank becomes %20 since 0x20
        // splits into the hex digits 2 and 0.
        if (byte < 32 || byte >= 128 || Escaped.find(c) != std::string_view::npos) {
            out += '%';
            out += Hex[byte >> 4];
            out += Hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string SimilarPaperLink(std::string_view expression) {
    // Quotes inside the base become %22 so that the outer quotes wrap exactly one attribute value.
    const std::string base = ReplaceAll(SearchLinkBase.Get(), "\"", "%22");
    return "\"" + base + SimilarLinkCode + EncodeSimilarQuery(expression) + "\"";
}

TierSearch SearchSimilarPapers(const std::string& dbName, const std::string& expr,
                               const StopPredicate& stop) {
    // Asks for the first page of DisplayNum records; the request budget combines the deadline with
    // the stop predicate.
    const PostOutcome outcome = SearchByKindOutcome(FormatSimilarPapers, dbName, expr, 1,
                                                    DisplayNum.load(), SimilarFormatMarker, false,
                                                    RequestBudget(RequestDeadline.load(), stop));
    TierSearch result;
    result.Ok = outcome.Succeeded;
    if (!outcome.Succeeded) {
        // A search ended by the stop is not reported as a failure.
        if (!outcome.Stopped)
            ReportFailure("相似论文检索失败（" + outcome.Failure + "）：" + dbName + "：" + expr);
        return result;
    }
    result.Answer = outcome.Answer;
    // The hit count is read from the answer's TotalHitRec meta tag; the report counts a negative
    // value as zero.
    result.Hits = IntBetween("name=\"TotalHitRec\" content=\"", "\">", outcome.Answer);
    return result;
}

SimilarPaperReport BuildSimilarPaperReport(const std::string& title, const std::string& autoKey,
                                           const std::string& autoClass, const TierSearcher& search,
                                           const StopPredicate& stop) {
    SimilarPaperReport report;
    const std::vector<std::string> keywords = SimilarPaperKeywords(autoKey);
    // k counts the parsed keywords, which split at blanks too, not the count checked at the start.
    const int k = static_cast<int>(keywords.size());
    const std::string classes = SimilarPaperClasses(autoClass);
    const std::string shownTitle = EscapeMarkup(title);
    const int displayNum = DisplayNum.load();

    std::string& page = report.Page;
    // With SectionCounter "0" the section heading reads "0." and the tier headings read "0.1",
    // "0.2" and so on.
    page = ReportPageHead(SimilarReportTitle, "<hr>");
    page += "<h2>" + std::string(SectionCounter) + ".《" + shownTitle + "》的相似论文" +
            EmptyHeadingNote + "</h2>";
    ReportStatus(StatusKind::Info, "生成论文查新报告...");

    const std::vector<SimilarPaperTier> tiers = SimilarPaperTiers(k);
    for (size_t t = 0; t < tiers.size(); ++t) {
        // A stop before a tier leaves the page closed but marked Stopped, so the run writes no
        // file.
        if (stop && stop()) {
            report.Stopped = true;
            break;
        }
        const SimilarPaperTier& tier = tiers[t];
        ReportStatus(StatusKind::Info, "生成论文相似度>" + tier.Percent + "报告...");
        const std::string expr =
            TierSearchExpression(TierKeywordExpression(t, tier, autoKey, keywords), classes);
        int hits = 0;
        int shown = 0;
        std::string content;
        for (const char* db : SimilarPaperDatabases) {
            const TierSearch found = search(db, expr);
            // A failed search still adds its empty answer and zero hits, so the tier section is
            // written anyway.
            if (!found.Ok)
                ++report.FailedSearches;
            const int dbHits = found.Hits > 0 ? found.Hits : 0;
            hits += dbHits;
            // With DisplayNum 20 and database hits of 35, 0 and 5, hits is 40 and shown is 20 + 0
            // + 5 = 25.
            shown += std::min(dbHits, displayNum);
            content += found.Answer;
        }
        // Tier index 0 becomes "0.1".
        const std::string prefix = std::string(SectionCounter) + "." + IntToStr(t + 1);
        const std::string heading = "与论文《" + shownTitle + "》相似度>" + tier.Percent + "的论文";
        page += "<h3>" +
                CountLinePapers(FormatSimilarPapers, prefix, heading,
                                Utf8Encode(SimilarPaperLink(expr)), hits, shown) +
                EmptyHeadingNote + "</h3>";
        // The service's result list is shown as it comes.
        if (!content.empty())
            page += content + "<hr>";
        ++report.Tiers;
    }
    page += "</body> </html>";
    return report;
}

std::string RequestKeywordsAndClasses(const std::string& title, const std::string& abstract) {
    return RequestAutoKeyAndClass(title, abstract, "%", 8, 5);
}

SimilarPaperOutcome RunSimilarPaperSearch(const SimilarPaperInputs& inputs,
                                          const std::string& reportFile,
                                          const KeywordRequester& requestKeywords,
                                          const TierSearcher& search, const StopPredicate& stop) {
    SimilarPaperOutcome outcome;
    try {
        ReportStatus(StatusKind::Info, "开始生成相似论文报告...");
        // A stop seen after the keyword request returns with the default Stopped status and no
        // message.
        const std::string answer = requestKeywords(inputs.Title, inputs.Abstract);
        if (stop && stop())
            return outcome;
        // The user's class numbers are put in the boxes before the answer is applied to them.
        outcome.Boxes.EdtFenLei = inputs.FenLei;
        outcome.FenLeiWritten = ApplyAutoKeyAndClass(answer, outcome.Boxes);
        // The boxes are filled before the empty-answer check, so the outcome carries them even on
        // this failure.
        if (Trim(answer).empty()) {
            outcome.Status = SimilarPaperOutcome::Result::KeywordRequestFailed;
            outcome.Message = NoKeywordAnswer;
            return outcome;
        }
        // At least three ";"-separated keywords are needed to build a report.
        if (CheckedKeywordCount(outcome.Boxes.autoKey) <= 2) {
            outcome.Status = SimilarPaperOutcome::Result::FewKeywords;
            outcome.Message = FewKeywords;
            return outcome;
        }
        const SimilarPaperReport report = BuildSimilarPaperReport(
            inputs.Title, outcome.Boxes.autoKey, outcome.Boxes.autoClass, search, stop);
        outcome.Tiers = report.Tiers;
        outcome.FailedSearches = report.FailedSearches;
        // A stopped report keeps the Stopped status and is not written.
        if (report.Stopped)
            return outcome;
        if (!WriteFileBytes(reportFile, report.Page)) {
            outcome.Status = SimilarPaperOutcome::Result::ReportNotWritten;
            outcome.Message = ReportFileFailed + reportFile;
            ReportFailure(outcome.Message);
            return outcome;
        }
        outcome.Status = SimilarPaperOutcome::Result::Done;
        // Failed searches still count as Done, with a message saying the results may be
        // incomplete.
        if (report.FailedSearches > 0)
            outcome.Message = "相似论文报告中有" + IntToStr(report.FailedSearches) + SearchesFailed;
        ReportStatus(StatusKind::Info, "生成相似论文报告完毕！");
    } catch (const std::exception& e) {
        outcome.Status = SimilarPaperOutcome::Result::ReportNotWritten;
        outcome.Message = RunFailed + std::string(e.what());
        ReportFailure(outcome.Message);
    }
    return outcome;
}

} // namespace korim
