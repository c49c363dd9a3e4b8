/*
 * Builds each database's search expression for a report. Most builders hand a constant
 * DatabaseRule to BuildDatabaseExpr, which adds up to five parts through an ExprFrame; the frame
 * groups what it already holds and appends " AND " before each new part. The discipline part comes
 * last, because ExpandClassTerms then rewrites the frame's text from the first class-code marker
 * to its end as ORed prefix matches. The finished text may get a closing clause, and every ...Expr
 * builder shows its result in the main window's info memo through SendCaption. The published
 * instance is swapped and fetched under a lock.
 */
#include "common/expr/RptFunction.h"

#include "common/expr/Pinyin.h"
#include "common/expr/QueryLanguage.h"
#include "common/expr/RptFunctionParts.h"
#include "common/mainwindow/MainWindow.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

namespace korim {

namespace rptparts {

// Grouping nests to the left: after Add("P"), Add("O") and Add("T") the text is ((P) AND O) AND T.
// The first part goes in without a group.
void ExprFrame::Open() {
    if (!e_.empty())
        e_ = "(" + e_ + ") AND ";
}

void ExprFrame::Add(const std::string& part) {
    Open();
    e_ += part;
}

// Removing the last four bytes leaves "x" from "x AND" and "x " from "x AND "; trim turns the
// latter into "x".
void ExprFrame::DropTrailingAnd(bool trim) {
    if (e_.size() >= 4 && Trim(std::string_view(e_).substr(e_.size() - 4)) == "AND") {
        e_.resize(e_.size() - 4);
        if (trim)
            e_ = Trim(e_);
    }
}

// The info line is added even when result is empty. Tracing also needs LoadTrace to be 1.
void SendCaption(std::string_view caption, std::string_view result, bool trace) {
    const std::string line = std::string(caption) + std::string(result);
    if (trace && LoadTrace.load() == 1)
        TraceLine(line);
    const std::shared_ptr<MainWindow> window = CurrentMainWindow();
    window->AddInfoLine(window->InfoMemo, line);
}

// Brackets inside quotes are copied as they are. A ")" with nothing open is dropped, and every "("
// still open is closed at the end, so a)(b becomes a(b).
std::string BalanceParentheses(std::string_view expr) {
    // '"', '(' and ')' are never trail bytes of a double-byte character.
    std::string out;
    out.reserve(expr.size() + 4);
    int depth = 0;
    bool quoted = false;
    for (const char c : expr) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '(') {
            ++depth;
        } else if (!quoted && c == ')') {
            if (depth == 0)
                continue;
            --depth;
        }
        out += c;
    }
    out.append(static_cast<size_t>(depth), ')');
    return out;
}

std::string WithoutQuotes(std::string_view text) {
    return ReplaceAll(text, "\"", "");
}

bool Has(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

// AuthorExpr takes the window's author expression, Argument the person argument itself. Either
// way, an empty person argument leaves the part out.
enum class PersonFrom { None, AuthorExpr, Argument };
enum class TopicForm {
    None,
    Part,             // P(TopicExpr, scope)
    TrimmedTerms,     // Trim(Q(TopicExpr, scope))
    Terms,            // Q(TopicExpr, scope)
    ScopedTypedTopic, // "(\"" QualifyGroups(TopicInput, scope) "\")"
    ExpandedTerms,    // Q(ExpandExpr(topic argument), scope)
    OrganiserName     // Q(TopicExpr, "(NAME:\"" TopicExpr "\")")
};
// Terms brackets the untrimmed QualifyTerms result, and Part brackets the trimmed one.
// PartOrEmptyGroup works like Part when a fund is given.
enum class FundForm { None, Part, Terms, PartOrEmptyGroup };
// CidTerms brackets QualifyTerms(discipline, "CID"). CidPart and DidPart use Part with CID or DID.
// Each result is then expanded by its marker.
enum class ClassForm { None, CidPart, CidTerms, DidPart };
// EnglishAlternative passes the text to AddEnglishAlternative. InvalidMark ANDs the text with an
// INVPAT test that accepts either letter case.
enum class Finish { None, EnglishAlternative, InvalidMark };

// One database's rule: the fields and forms of the parts, taken in the order
// person, organisation, topic, fund, discipline.
struct DatabaseRule {
    // The prefix of the info line; the expression follows it directly.
    std::string_view caption;
    PersonFrom person;
    std::string_view personField;
    std::string_view orgField;
    TopicForm topic;
    FundForm fund;
    std::string_view fundField;
    ClassForm discipline;
    std::string_view restriction; // traced only; "" none
    Finish finish = Finish::None;
    // False: the line is shown but never traced.
    bool traceCaption = true;
};

} // namespace rptparts

using namespace rptparts;

namespace {

std::mutex publishedLock;
// RptFunction hands out a copy of this pointer, so a builder stays alive for its caller even while
// another one is published.
std::shared_ptr<TRptFunction> published;

constexpr std::string_view CidMarker = "CID:\"";
constexpr std::string_view DidMarker = "DID:\"";

// The class-code terms from the first marker on, each as an ORed prefix match.
std::string ExpandClassTerms(std::string_view expr, std::string_view marker, bool didForm) {
    // Pos is 1-based, with 0 for none. Position first - 1 holds the "(" before the marker, so
    // prefix is everything before that bracket, trimmed. For example, ((AU:"x")) AND ((CID:"TP3"))
    // gives prefix ((AU:"x")) AND ( and rest CID:"TP3")).
    const size_t first = Pos(marker, expr);
    if (first == 0)
        return std::string(expr);
    // The "(" that opens the first term goes; the terms get groups of their own.
    const std::string prefix = Trim(Copy(expr, 1, static_cast<long long>(first) - 2));
    std::string rest = CopyFrom(expr, static_cast<long long>(first));
    std::string list;
    // Each pass copies one marker's term up to its first ")" and rewrites it: CID:"TP3" becomes
    // (ZCID:TP3*), and CID:"A")(CID:"B")) yields " OR (ZCID:A*) OR (ZCID:B*)". Text that is not a
    // term is not carried over.
    while (!rest.empty() && rest.back() == ')') {
        const size_t at = Pos(marker, rest);
        if (at == 0)
            break;
        const size_t close = Pos(")", rest, at);
        list += " OR (" +
                RewriteFieldTerm(
                    Copy(rest, static_cast<long long>(at), static_cast<long long>(close - at))) +
                ")";
        // Past the term just taken, so no term is taken twice.
        rest = CopyFrom(rest, static_cast<long long>(at + marker.size()));
    }
    if (list.empty())
        return std::string(expr);
    // substr(3) skips the first " OR", leaving (ZCID:A*) OR (ZCID:B*).
    const std::string terms = Trim(std::string_view(list).substr(3));
    // The prefix decides the brackets. ((AU:"x")) AND ( gives ((AU:"x")) AND ( (ZCID:TP3*)). A
    // bare "(" gives ((ZCID:TP3*)). A prefix that does not end in "(", such as ((AU:"x")) AND,
    // gives ((AU:"x")) AND ((ZCID:TP3*)).
    const bool opens = !prefix.empty() && prefix.back() == '(';
    if (!opens)
        return prefix + " (" + terms + ")";
    if (prefix == "(" && !didForm)
        return prefix + terms + ")";
    return prefix + " " + terms + ")";
}

// Blanks and operator words between two groups.
bool IsConnector(std::string_view text) {
    // A text of blanks only, or of operator words only such as " OR ", counts as a connector.
    for (const std::string& word : Split(Trim(text), " ")) {
        if (!word.empty() && !IsOperatorWord(word))
            return false;
    }
    return true;
}

constexpr std::array<std::string_view, 9> ExpertFields = {
    "PROF", "RD", "RDACH", "HONOR", "PATENT", "PAPERS", "JOBS", "IND", "DIS"};

// The longest year range a novelty search lists, and the years it knows.
constexpr int MaxNoveltyYears = 200;
constexpr int FirstNoveltyYear = 1000;
constexpr int LastNoveltyYear = 9999;

// How each database names the report's elements. A field "" or a form None:
// the database does not know the element.
using PF = PersonFrom;
using TF = TopicForm;
using FF = FundForm;
using CF = ClassForm;
// clang-format off
constexpr DatabaseRule JournalRule =             {"中文期刊检索式：", PF::AuthorExpr, "AU", "ORG", TF::Part, FF::Part, "FUND", CF::CidPart, "(ORG:"};
// The restriction column only reaches RestrictByIndex, which traces it. The organisation field
// alone decides where the organisation goes in the text.
constexpr DatabaseRule FirstAuthorJournalRule =  {"中文期刊检索式：", PF::AuthorExpr, "AU", "ORG", TF::TrimmedTerms, FF::Part, "FUND", CF::CidPart, "(ORG:\""};
constexpr DatabaseRule FundJournalRule =         {"中文期刊检索式：", PF::AuthorExpr, "AU", "ORG", TF::ScopedTypedTopic, FF::PartOrEmptyGroup, "FUND", CF::CidPart, "(ORG:\""};
constexpr DatabaseRule ThesisRule =              {"学位论文检索式：", PF::Argument, "TEA", "ORG", TF::Terms, FF::Terms, "FUND", CF::CidTerms, "(ORG:"};
constexpr DatabaseRule ConferenceRule =          {"会议论文检索式：", PF::AuthorExpr, "AU", "ORG", TF::Terms, FF::Part, "FUND", CF::CidPart, "(ORG:"};
constexpr DatabaseRule AchievementRule =         {"科技成果检索式：", PF::AuthorExpr, "AU", "ORG", TF::Terms, FF::Part, "INTRO", CF::CidPart, "(ORG:\""};
constexpr DatabaseRule StandardRule =            {"中文标准检索式：", PF::AuthorExpr, "AU", "ORG", TF::Terms, FF::None, "", CF::CidPart, "(ORG:\"", Finish::EnglishAlternative};
constexpr DatabaseRule PatentRule =              {"专利数据检索式：", PF::AuthorExpr, "AU", "REQPEP", TF::Terms, FF::None, "", CF::None, "(ORG:\"", Finish::EnglishAlternative};
constexpr DatabaseRule InvalidPatentRule =       {"失效专利数据检索式：", PF::AuthorExpr, "AU", "REQPEP", TF::Terms, FF::None, "", CF::None, "(REQPEP:", Finish::InvalidMark};
constexpr DatabaseRule LawRule =                 {"法律法规检索式：", PF::AuthorExpr, "AU", "ORG", TF::ExpandedTerms, FF::None, "", CF::None, "(ORG:\""};
constexpr DatabaseRule MediaRule =               {"媒体报道检索式：", PF::Argument, "ABSTRACT", "ABSTRACT", TF::Terms, FF::None, "", CF::DidPart, "(ABSTRACT:\""};
constexpr DatabaseRule ConferenceOrganizerRule = {"会议主办单位检索式：", PF::AuthorExpr, "COMPUNIT", "COMPUNIT", TF::OrganiserName, FF::None, "", CF::CidPart, "(COMPUNIT:\""};
constexpr DatabaseRule NationalProjectRule =     {"国家科技项目检索式：", PF::AuthorExpr, "AU", "COMUNIT", TF::Terms, FF::None, "", CF::None, "(ORG:\""};
constexpr DatabaseRule AuthorInfoRule =          {"作者信息检索式：", PF::AuthorExpr, "AU", "ORG", TF::None, FF::None, "", CF::None, "", Finish::None, false};
// clang-format on

} // namespace

std::shared_ptr<TRptFunction> RptFunction() {
    std::lock_guard<std::mutex> lock(publishedLock);
    return published;
}

void PublishRptFunction(std::shared_ptr<TRptFunction> builder) {
    std::lock_guard<std::mutex> lock(publishedLock);
    published = std::move(builder);
}

TStringList TRptFunction::SplitToList(std::string_view text, std::string_view separator) {
    return korim::SplitToList(text, separator);
}

std::string TRptFunction::NameToPinyin(std::string_view name) {
    return korim::NameToPinyin(name);
}

// Outside modes 3 and 6, Part("a b", "AU") gives ((AU:"a b")): QualifyTerms' own group inside
// Part's.
std::string TRptFunction::Part(std::string_view text, std::string_view field) const {
    return "(" + Trim(QualifyTerms(text, field)) + ")";
}

// SearchMode is read at each call, so each part follows the mode in force at the moment it is
// built.
std::string TRptFunction::QualifyTerms(std::string_view text, std::string_view field) const {
    return korim::QualifyTerms(text, field, SearchMode.load());
}

std::string TRptFunction::AuthorText() const {
    return AuthorExpr.Get();
}

std::string TRptFunction::TopicText() const {
    return TopicExpr.Get();
}

std::string TRptFunction::TopicInputText() const {
    return TopicInput.Get();
}

// Sorting puts an item "0" ahead of "1", "2" and "3", so a 0 anywhere in the list means all
// fields.
std::string TRptFunction::TopicFieldScope() {
    TStringList items;
    items.SetSorted(true);
    const TStringList pieces = SplitText(ZtSearchFld.Get(), ",");
    for (const std::string& piece : pieces.Lines()) {
        const std::string item = Trim(piece);
        if (!item.empty())
            items.Add(item);
    }
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> Scopes = {
        {{"TITLE", "标题"}, {"KEYWORD", "关键词"}, {"ABSTRACT", "摘要"}}};
    std::string fields;
    std::string caption;
    for (const std::string& item : items.Lines()) {
        // Non-numbers give -1; they and numbers outside 1..3 are skipped. "3,1" gives
        // /(TITLE,ABSTRACT) and the caption 标题、摘要.
        const int n = StrToIntDef(item, -1);
        if (n == 0) {
            // All fields: nothing else counts.
            fields.clear();
            caption.clear();
            break;
        }
        if (n < 1 || n > static_cast<int>(Scopes.size()))
            continue;
        const auto& [field, word] = Scopes[static_cast<size_t>(n - 1)];
        fields += (fields.empty() ? "" : ",") + std::string(field);
        caption += (caption.empty() ? "" : "、") + std::string(word);
    }
    // Every call sets TopicScopeCaption as a side effect; NoveltySearchExpr reads it right after
    // calling.
    TopicScopeCaption.Set(caption.empty() ? "全部" : caption);
    return fields.empty() ? std::string() : "/(" + fields + ")";
}

std::string TRptFunction::ExpandCidTerms(std::string_view expr) {
    return ExpandClassTerms(expr, CidMarker, false);
}

std::string TRptFunction::ExpandDidTerms(std::string_view expr) {
    return ExpandClassTerms(expr, DidMarker, true);
}

std::string TRptFunction::QuoteExprTerms(std::string_view expr) {
    // With AutoKeyExt at 0, every term is kept. Otherwise a term survives only if it holds both
    // "{" and "}" or a quote; a dropped term still leaves its closing brackets.
    const bool keepAll = AutoKeyExt.load() == 0;
    std::string result;
    std::string term; // pending term
    std::string tail; // its field-group suffix and closing bracket
    bool inSuffix = false;
    // The ending character follows the term unless it is ")" (already in the tail), the final
    // flush's '\0', or the expression's last character.
    auto flush = [&](char ending, bool last) {
        if (term.empty())
            return;
        const bool keep = keepAll || (Has(term, '{') && Has(term, '}')) || Has(term, '"');
        if (keep)
            result += term + tail;
        else // the closing brackets stay, for the groups already opened
            result.append(static_cast<size_t>(std::count(tail.begin(), tail.end(), ')')), ')');
        if (ending != ')' && ending != '\0' && !last)
            result += ending;
        term.clear();
        tail.clear();
    };
    for (size_t i = 0; i < expr.size(); ++i) {
        const char c = expr[i];
        const bool last = i + 1 == expr.size();
        // Taking both bytes together keeps a trail byte equal to '^', which GBK allows, from
        // ending the term.
        if (IsGbkLeadByte(static_cast<unsigned char>(c)) && !last &&
            IsGbkTrailByte(static_cast<unsigned char>(expr[i + 1]))) {
            // A double-byte character belongs to the term, whatever its trail byte.
            if (inSuffix) {
                (term.empty() ? result : tail) += expr.substr(i, 2);
            } else {
                term += expr.substr(i, 2);
                tail.clear();
            }
            ++i;
            continue;
        }
        const bool ends = c == ')' || c == '*' || c == '+' || c == '^';
        // A "/" starts a field-group suffix. Its characters go to the pending term's tail, or
        // straight to result after a group, until an ending character.
        if (c == '/' && !inSuffix) {
            inSuffix = true;
            (term.empty() ? result : tail) += c;
        } else if (inSuffix && !ends) {
            // A suffix after a group (no pending term) stays where it stands.
            (term.empty() ? result : tail) += c;
        } else if (ends) {
            inSuffix = false;
            if (term.empty()) {
                result += c;
            } else {
                if (c == ')')
                    tail += c;
                flush(c, last);
            }
        } else if (c == '(') {
            if (term.empty()) {
                result += c;
            } else if (IsConnector(term)) {
                // " OR " between two groups is no term: it and the next group stay.
                result += term + c;
                term.clear();
                tail.clear();
            }
        } else {
            term += c;
            tail.clear();
        }
    }
    // With AutoKeyExt set, (AU:"x") is copied through, since it holds a quote, and loses its outer
    // group to give AU:"x". In the same setting, (abc) leaves "()" and finally "".
    flush('\0', true);
    result = BalanceParentheses(result);
    // Only a single outer group is removed: (a)(b) keeps its brackets, since its first ")" is not
    // the last character.
    if (!result.empty() && result.front() == '(' && result.find(')') == result.size() - 1)
        result = Trim(std::string_view(result).substr(1, result.size() - 2));
    return result;
}

std::string TRptFunction::BuildDatabaseExpr(const DatabaseRule& rule, std::string_view org,
                                            std::string_view person, std::string_view topic,
                                            std::string_view fund, std::string_view discipline) {
    ExprFrame e;
    if (!person.empty() && rule.person != PersonFrom::None)
        e.Add(Part(rule.person == PersonFrom::AuthorExpr ? AuthorText() : std::string(person),
                   rule.personField));
    if (!org.empty() && !rule.orgField.empty())
        e.Add(Part(org, rule.orgField));
    // The topic argument only decides whether the part appears, except for ExpandedTerms, which
    // expands the argument itself.
    if (!topic.empty()) {
        switch (rule.topic) {
        case TopicForm::None:
            break;
        case TopicForm::Part:
            e.Add(Part(TopicText(), TopicFieldScope()));
            break;
        case TopicForm::TrimmedTerms:
            e.Add(Trim(QualifyTerms(TopicText(), TopicFieldScope())));
            break;
        case TopicForm::Terms:
            e.Add(QualifyTerms(TopicText(), TopicFieldScope()));
            break;
        case TopicForm::ScopedTypedTopic:
            e.Add("(\"" + QualifyGroups(TopicInputText(), TopicFieldScope()) + "\")");
            break;
        case TopicForm::ExpandedTerms: {
            // The expansion may ask the service: not while the frame is half built.
            const std::string expanded = ExpandExpr(topic);
            e.Add(QualifyTerms(expanded, TopicFieldScope()));
            break;
        }
        case TopicForm::OrganiserName: {
            const std::string topicExpr = TopicText();
            e.Add(QualifyTerms(topicExpr, "(NAME:\"" + topicExpr + "\")"));
            break;
        }
        }
    }
    // With PartOrEmptyGroup and no fund, "()" is added only after earlier parts, so an expression
    // never consists of "()" alone.
    if (rule.fund != FundForm::None) {
        if (!fund.empty())
            e.Add(rule.fund == FundForm::Terms ? "(" + QualifyTerms(fund, rule.fundField) + ")"
                                               : Part(fund, rule.fundField));
        else if (rule.fund == FundForm::PartOrEmptyGroup && !e.Text().empty())
            e.Add("()");
    }
    if (!discipline.empty() && rule.discipline != ClassForm::None) {
        switch (rule.discipline) {
        case ClassForm::CidTerms:
            e.Add("(" + QualifyTerms(discipline, "CID") + ")");
            // e.Text() is the frame's own text, so the expansion replaces it in place and the
            // result below reads the expanded form.
            e.Text() = ExpandCidTerms(e.Text());
            break;
        case ClassForm::DidPart:
            e.Add(Part(discipline, "DID"));
            e.Text() = ExpandDidTerms(e.Text());
            break;
        default:
            e.Add(Part(discipline, "CID"));
            e.Text() = ExpandCidTerms(e.Text());
            break;
        }
    }
    std::string result = e.Text();
    if (!rule.restriction.empty())
        result = RestrictByIndex(result, rule.restriction);
    // The invalid-patent clause is added only to a non-empty expression, so an empty result stays
    // empty.
    if (rule.finish == Finish::EnglishAlternative)
        result = AddEnglishAlternative(result);
    else if (rule.finish == Finish::InvalidMark && !result.empty())
        result = "( " + result + " ) AND ((INVPAT:\"y\") OR (INVPAT:\"Y\"))";
    SendCaption(rule.caption, result, rule.traceCaption);
    return result;
}

// The index restriction only traces: a non-empty expression is never changed,
// and no builder reaches it with an empty one.
std::string TRptFunction::RestrictByIndex(const std::string& expr, std::string_view restriction) {
    if (LoadTrace.load() == 1) {
        TraceLine("检索式索引限定：" + std::string(restriction) + expr);
        TraceLine("机构名称扩展：" + OrgRestriction.Get());
        TraceLine("检索式索引限定结果：" + expr);
    }
    return expr;
}

// The builders share one signature and differ only in their rule; the sixth argument is unnamed
// and ignored.
#define KORIM_DATABASE_BUILDER(name, rule)                                                         \
    std::string TRptFunction::name(std::string_view org, std::string_view person,                  \
                                   std::string_view topic, std::string_view fund,                  \
                                   std::string_view discipline, std::string_view) {                \
        return BuildDatabaseExpr(rule, org, person, topic, fund, discipline);                      \
    }

KORIM_DATABASE_BUILDER(JournalExpr, JournalRule)
KORIM_DATABASE_BUILDER(FirstAuthorJournalExpr, FirstAuthorJournalRule)
KORIM_DATABASE_BUILDER(FundJournalExpr, FundJournalRule)
KORIM_DATABASE_BUILDER(ThesisExpr, ThesisRule)
KORIM_DATABASE_BUILDER(ConferenceExpr, ConferenceRule)
KORIM_DATABASE_BUILDER(AchievementExpr, AchievementRule)
KORIM_DATABASE_BUILDER(StandardExpr, StandardRule)
KORIM_DATABASE_BUILDER(PatentExpr, PatentRule)
KORIM_DATABASE_BUILDER(InvalidPatentExpr, InvalidPatentRule)
KORIM_DATABASE_BUILDER(LawExpr, LawRule)
KORIM_DATABASE_BUILDER(MediaExpr, MediaRule)
KORIM_DATABASE_BUILDER(ConferenceOrganizerExpr, ConferenceOrganizerRule)

#undef KORIM_DATABASE_BUILDER

std::string TRptFunction::NationalProjectExpr(std::string_view org, std::string_view person,
                                              std::string_view topic, std::string_view) {
    // Fund and discipline are passed empty, so only organisation, person and topic parts can
    // appear.
    return BuildDatabaseExpr(NationalProjectRule, org, person, topic, {}, {});
}

std::string TRptFunction::AuthorInfoExpr(std::string_view org, std::string_view person) {
    // With no topic, fund or discipline, only person and organisation parts appear, and the rule
    // turns off tracing of the caption.
    return BuildDatabaseExpr(AuthorInfoRule, org, person, {}, {}, {});
}

std::string TRptFunction::CitingExpr(std::string_view, std::string_view person, std::string_view,
                                     std::string_view, std::string_view, std::string_view) {
    std::string result;
    // The window's author expression goes through QualifyTerms with AU and then QuoteExprTerms,
    // which may drop unquoted terms when AutoKeyExt is set. The result is then bracketed once
    // more.
    if (!person.empty())
        result = "(" + Trim(QuoteExprTerms(QualifyTerms(AuthorText(), "AU"))) + ")";
    SendCaption("引文引用检索式：", result);
    return result;
}

// Works like CitingExpr, on the cited-author field QUOTAU.
std::string TRptFunction::CitedExpr(std::string_view, std::string_view person, std::string_view,
                                    std::string_view, std::string_view, std::string_view) {
    std::string result;
    if (!person.empty())
        result = "(" + Trim(QuoteExprTerms(QualifyTerms(AuthorText(), "QUOTAU"))) + ")";
    SendCaption("引文被引检索式：", result);
    return result;
}

// The topic argument only decides whether the part appears; the second argument is ignored and the
// window's topic expression is used.
std::string TRptFunction::JournalTopicExpr(std::string_view topic, int) {
    std::string result;
    if (!topic.empty())
        result = QualifyTerms(TopicText(), TopicFieldScope());
    SendCaption("中文期刊主题词检索式：", result);
    return result;
}

std::string TRptFunction::EnterpriseProductExpr(std::string_view topic) {
    std::string result;
    if (!topic.empty()) {
        // The expansion works on the topic argument, not on the window's topic expression.
        const std::string expanded = ExpandExpr(topic);
        result = Trim(QualifyTerms(expanded, TopicFieldScope()));
    }
    SendCaption("企业产品检索式：", result);
    return result;
}

std::string TRptFunction::TopicExpertExpr(std::string_view) {
    const std::string t = TopicInputText();
    std::string result;
    if (!t.empty()) {
        // A blank in the typed topic makes it a list of terms quoted one by one; otherwise it is a
        // phrase or a "+" OR list. Each expert field gets its own group: "a" gives ((PROF:"a")) OR
        // ((RD:"a")) … OR (ACADE:"院士").
        const bool phrase = Has(t, ' ');
        const std::string text = Trim(WithoutQuotes(t));
        for (const std::string_view field : ExpertFields) {
            result += result.empty() ? "(" : ") OR (";
            result += phrase ? FieldQuoteTerms(field, text) : FieldQuoteTermsOr(field, text);
        }
        result += ") OR (ACADE:\"院士\")";
    }
    SendCaption("主题专家(院士)检索式：", result, false);
    return result;
}

std::string TRptFunction::NoveltySearchExpr(std::string_view, std::string_view fields,
                                            std::string_view terms, std::string_view startYear,
                                            std::string_view endYear) {
    std::string scope;
    // Terms that carry their own "/(" suffix get no scope. Otherwise explicit fields win over the
    // topic scope, and the default scope is announced in the info memo.
    if (Pos("/(", terms) == 0) {
        if (!fields.empty()) {
            scope = "/(" + std::string(fields) + ")";
        } else {
            scope = TopicFieldScope();
            SendCaption("提示：默认检索范围：" + TopicScopeCaption.Get(),
                        "字段，关闭模糊检索扩展功能。", false);
        }
    }
    const std::string query = terms.empty() ? std::string() : Trim(QualifyTerms(terms, scope));
    // A non-numeric year gives 0, which fails the checks below and leaves out the year list.
    const int first = StrToIntDef(Trim(startYear), 0);
    const int last = StrToIntDef(Trim(endYear), 0);
    std::string years;
    // A mistyped year must not make a list of millions of items.
    if (first > 0 && last >= first && first >= FirstNoveltyYear && last <= LastNoveltyYear &&
        last - first + 1 <= MaxNoveltyYears) {
        for (int year = first; year <= last; ++year)
            years += (years.empty() ? "" : "+") + IntToStr(year) + "/(440)";
    }
    // Years are added only to a non-empty query, as (query)*(years). Without a query the result is
    // empty, whatever the years.
    const std::string result =
        !query.empty() && !years.empty() ? "(" + query + ")*(" + years + ")" : query;
    SendCaption("科技查新检索式：", result);
    return result;
}

} // namespace korim
