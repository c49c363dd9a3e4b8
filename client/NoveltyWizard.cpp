/*
 * Logic behind the novelty wizard and the quick search, with no window. It resets and copies the
 * gathered values, translates scope-list ticks to codes and captions and back, builds strategies
 * term by term, forms the service's search paths and vets steps before a search or a report. The
 * scope helpers index NoveltyDatabases by list position, and the static_assert ties that table's
 * size to NoveltyDatabaseCount. NoveltyWizardValues is the shared state: the steps fill it,
 * ResetNoveltyGlobals clears it for a new run and NoveltyReportValues copies it for the Word
 * report.
 */
#include "client/NoveltyWizard.h"

#include "client/NoveltyCodes.h"
#include "client/SimilarPapers.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"
#include "reportengine/novelty/NoveltyDatabases.h"
#include "wordreports/NoveltyWordReport.h"

namespace korim {

namespace {

static_assert(NoveltyDatabaseCount == NoveltyDatabases.size());
// Captions shorter than this are padded with spaces up to it, and longer ones stay whole. Because
// the width is counted in bytes, multi-byte captions line up differently on screen.
constexpr size_t CaptionWidth = 37; // bytes of program text

// The number of empty builds NoveltyExpressionLoop passes over before it starts asking retry().
constexpr int QuietEmptyResults = 10;

bool Ticked(const std::vector<bool>& ticked, int i) {
    return i < static_cast<int>(ticked.size()) && ticked[static_cast<size_t>(i)];
}

std::string JoinTicked(const std::vector<bool>& ticked, const char* separator,
                       const std::function<std::string(int)>& item) {
    std::string joined;
    // The loop always covers NoveltyDatabaseCount items whatever the size of ticked. Ticks beyond
    // it are ignored and missing ones count as unticked.
    for (int i = 0; i < NoveltyDatabaseCount; ++i) {
        if (Ticked(ticked, i))
            joined += (joined.empty() ? "" : separator) + item(i);
    }
    return joined;
}

// A year field of step 4: empty, or four characters naming a non-zero number.
bool ValidYearText(const std::string& text) {
    // "2015" passes; "0000", "abcd" and "201" fail. An empty field passes and later becomes year
    // 0.
    return text.empty() || (text.size() == 4 && StrToIntDef(text, 0) != 0);
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string FieldClause(const char* field, std::string_view term) {
    return std::string(" OR (") + field + ":" + Quoted(term) + ")";
}

} // namespace

void ResetNoveltyGlobals(NoveltyWizardValues& values) {
    values.KjcxStartYear = 0;
    values.KjcxEndYear = 0;
    for (std::string* text :
         {&values.KjcxTitleCN, &values.KjcxTitleEN, &values.KjcxPurpose, &values.KjcxTechPoints,
          &values.KjcxKeyPoints, &values.KjcxRequirements, &values.KjcxStrategies,
          &values.KjcxDatabaseText, &values.KjcxAllMfn, &values.KjcxWordFile})
        text->clear();
}

NoveltyValues NoveltyReportValues(const NoveltyWizardValues& values) {
    // The braced list fills NoveltyValues' members in their declaration order, so these entries
    // must keep that order.
    return {values.KjcxTitleCN,    values.KjcxTitleEN,      values.KjcxPurpose,
            values.KjcxTechPoints, values.KjcxKeyPoints,    values.KjcxRequirements,
            values.KjcxStrategies, values.KjcxDatabaseText, values.KjcxAllMfn,
            values.KjcxWordFile};
}

std::string BuildDatabaseListText(const std::set<std::string>& codes, int currentYear) {
    std::string text;
    for (const std::string& code : codes) {
        // Codes the table does not know are skipped, so they leave no empty line.
        const NoveltyDatabase* database = FindNoveltyDatabase(code);
        if (!database)
            continue;
        std::string line = database->longCaption;
        // A 20-byte caption gets 17 spaces before "(", while a 40-byte caption gets none.
        line.resize(std::max(line.size(), CaptionWidth), ' ');
        line += std::string("(") + database->firstYear + "~" + IntToStr(currentYear) + ")";
        // CR LF goes only between lines, never after the last.
        text += (text.empty() ? "" : "\r\n") + line;
    }
    return text;
}

std::string TickedDatabaseCodes(const std::vector<bool>& ticked) {
    // These codes are joined with ",", whereas the form page joins database codes with "+".
    return JoinTicked(ticked, ",", [](int i) { return DatabaseIndexToCode(i); });
}

std::string TickedDatabaseText(const std::vector<bool>& ticked) {
    return JoinTicked(ticked, "+", [](int i) {
        return std::string(NoveltyDatabases[static_cast<size_t>(i)].caption);
    });
}

std::vector<bool> TicksOfText(std::string_view text, std::vector<bool> ticked) {
    // The given ticks are kept and only added to. The vector is sized to the full list first, so
    // indexing below stays in range.
    ticked.resize(NoveltyDatabaseCount, false);
    for (const std::string& part : Split(text, "+")) {
        for (int i = 0; i < NoveltyDatabaseCount; ++i) {
            if (part == NoveltyDatabases[static_cast<size_t>(i)].caption)
                ticked[static_cast<size_t>(i)] = true;
        }
    }
    return ticked;
}

void AddNoveltyStrategy(std::string& strategies, std::string_view strategy) {
    // Both sides are lowered before comparing, so only letter case is ignored. Any difference in
    // spacing makes a separate strategy.
    const std::string wanted = LowerCase(strategy);
    for (const std::string& line : Split(strategies, "\r\n")) {
        if (LowerCase(line) == wanted)
            return;
    }
    // Each strategy ends with CR LF, so the next call's Split sees it as its own line.
    strategies += std::string(strategy) + "\r\n";
}

std::string ProfessionalStrategy(std::string_view text) {
    std::string strategy = Trim(text);
    // Trimmed first, then replaced. "a*b+c^d" becomes "a AND b OR c NOT d".
    strategy = ReplaceAll(strategy, "*", " AND ");
    strategy = ReplaceAll(strategy, "+", " OR ");
    return ReplaceAll(strategy, "^", " NOT ");
}

ScopeStepResult CheckScopeStep(std::string_view databaseText, std::string_view startYearText,
                               std::string_view endYearText) {
    ScopeStepResult result;
    // An empty scope is refused before the years are looked at.
    if (Trim(databaseText).empty()) {
        result.Refusal = "必须设置查新检索范围！";
        return result;
    }
    const std::string start = Trim(startYearText);
    const std::string end = Trim(endYearText);
    if (!ValidYearText(start) || !ValidYearText(end)) {
        result.Refusal = "请设置有效的检索年代！";
        return result;
    }
    // Both years empty pass as 0 and 0. A start year with an empty end gives end 0 < start and is
    // refused.
    result.StartYear = StrToIntDef(start, 0);
    result.EndYear = StrToIntDef(end, 0);
    if (result.EndYear < result.StartYear)
        result.Refusal = "检索年限起始年代不能大于结束年代！";
    return result;
}

std::string NoveltyTermExpression(std::string_view term, int field) {
    const std::string t(term);
    switch (field) {
    case 0:
        return t;
    case 1:
        return t + FieldClause("TITLE", t);
    case 2:
        return t + FieldClause("KEYWORD", t);
    case 3:
        return t + FieldClause("CID", t);
    case 4:
        // Term "x" in field 4 gives (x OR (TITLE:"x") OR (KEYWORD:"x")). Only the combined fields
        // are wrapped in parentheses.
        return "(" + t + FieldClause("TITLE", t) + FieldClause("KEYWORD", t) + ")";
    case 5:
        return "(" + t + FieldClause("TITLE", t) + FieldClause("KEYWORD", t) +
               FieldClause("CID", t) + ")";
    default:
        return {};
    }
}

StrategyEdit AddStrategyTerm(std::string_view current, std::string_view term, int field, int op) {
    StrategyEdit edit;
    const std::string t = Trim(term);
    const std::string now = Trim(current);
    if (t.empty()) {
        edit.Refusal = "请输入检索词！";
        edit.FocusOn = StrategyEdit::Focus::Term;
        return edit;
    }
    // NOT needs an existing strategy to negate from. AND and OR on an empty strategy simply start
    // it.
    if (now.empty() && op == 2) {
        edit.Refusal = "检索策略中还没有检索词，不能添加逻辑非条件！";
        edit.FocusOn = StrategyEdit::Focus::Operator;
        return edit;
    }
    const std::string expression = NoveltyTermExpression(t, field);
    static constexpr const char* Operators[] = {"AND", "OR", "NOT"};
    // On an empty strategy the operator is ignored. With current "a", term "b", field 0 and op 1,
    // the result is ("a") OR ("b").
    if (now.empty())
        edit.Strategy = expression;
    else if (op >= 0 && op <= 2)
        edit.Strategy = "(" + Quoted(now) + ") " + Operators[op] + " (" + Quoted(expression) + ")";
    else
        edit.Strategy = now;
    return edit;
}

std::string QuickSearchPath(std::string_view expr) {
    std::string utf8 = Utf8Encode(expr);
    // Only the ASCII letters change; every byte of a multi-byte character is
    // above them.
    for (char& c : utf8) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return std::string("/cx/chaxin.aspx?c=&ac=") + QuickSearchCodes +
           "&n=10&q=" + UrlEncode(utf8, false);
}

std::string ProfessionalSearchPath(std::string_view codes, std::string_view expr) {
    // Unlike the quick search, this path keeps letter case and sets no page size. The caller
    // supplies the codes.
    return "/cx/chaxin.aspx?c=&ac=" + std::string(codes) +
           "&q=" + UrlEncode(Utf8Encode(expr), false);
}

std::string NoveltyExpressionLoop(const std::function<std::string()>& build,
                                  const std::function<bool()>& retry) {
    // The counter never resets. Builds 1 to 10 that come back empty loop silently, and every empty
    // build from the 11th on asks retry().
    for (int empty = 0;;) {
        std::string expr = Trim(build());
        if (!expr.empty())
            return expr;
        if (++empty > QuietEmptyResults && !retry())
            return {};
    }
}

std::string NoveltyCookieValue(std::string_view cookieText, std::string_view name) {
    for (const std::string& piece : Split(cookieText, ";")) {
        // Spaces after ";" are trimmed. Names compare exactly and case-sensitively, the first
        // match wins and a piece without "=" is skipped. The value is everything after the first
        // "=".
        const std::string pair = TrimLeft(piece);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos && std::string_view(pair).substr(0, eq) == name)
            return pair.substr(eq + 1);
    }
    return {};
}

int NoveltySearchProgress(int progress, int maximum) {
    // Hidden before loading starts and once it reaches maximum. Any value from 100 up to below
    // maximum shows as 98, so progress 150 of 200 shows 98.
    if (progress <= 0 || progress >= maximum)
        return -1;
    return progress < 100 ? progress : 98;
}

std::string CheckReportOutput(bool searching, bool reportRunning, std::string_view selection,
                              std::string_view allMfn) {
    // A running report is reported before a running search. The selection and hit-total checks
    // follow only when nothing is busy.
    if (reportRunning)
        return "查新报告正在生成，请稍候再输出报告！";
    if (searching)
        return "正在检索，不能输出报告！";
    if (selection.empty())
        return "请先从检索结果列表中勾选要输出的文献条目！";
    if (allMfn.empty())
        return "没有检测到检索结果的相关信息，请确保系统支持Cookie！";
    return {};
}

std::vector<std::string> AutoKeywordItems(std::string_view reply) {
    std::vector<std::string> items;
    // The autokey text is trimmed as a whole, split on "%" and each item trimmed, with empty items
    // dropped. " a%%b " gives "a" and "b".
    for (const std::string& item : DelimitedItems(Trim(GetXmlTagValues(reply, "autokey")), '%')) {
        std::string trimmed = Trim(item);
        if (!trimmed.empty())
            items.push_back(std::move(trimmed));
    }
    return items;
}

} // namespace korim
