// Term expansion: the thesaurus, the author profiles and the keyword expansion
// of the service, and the builders of the foreign databases that search the
// English forms.
#include "common/expr/RptFunction.h"

#include "common/expr/Pinyin.h"
#include "common/expr/QueryLanguage.h"
#include "common/expr/RptFunctionParts.h"
#include "common/service/MyFunIISBase.h"
#include "common/service/ServicePoster.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Http.h"
#include "platform/StatusSink.h"
#include "platform/Text.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

namespace korim {

using namespace rptparts;

namespace {

// The thesaurus is asked on this path, double slash included.
constexpr const char* ThesaurusPath = "/es//DataFactory.ashx";
constexpr int ThesaurusReadTimeoutMs = 30000;
// The longest answers taken as a thesaurus term and as a keyword expansion;
// anything longer is no answer to these questions.
constexpr size_t MaxTermReplyBytes = 512;
constexpr size_t MaxExpansionReplyBytes = 32768;

// A trimmed answer that can be a term or an expression: one line of text of
// bounded length, without control characters or tags. An error page or a
// record listing from a confused server must not become a search term.
bool IsPlainAnswer(std::string_view text, size_t maxBytes) {
    if (text.size() > maxBytes)
        return false;
    // None of these bytes is ever the trail byte of a double-byte character.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            return false;
        if (c == '<' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if ((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') || next == '/' ||
                next == '!' || next == '?')
                return false;
        }
    }
    return true;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The "+", "*" and "^" joined terms of a text, each replaced by `change`; a
// separator stands where it stood, except at the very end. "^" may be the
// trail byte of a double-byte character, so the walk goes by characters.
template <typename Change> std::string MapJoinedTerms(std::string_view text, Change change) {
    std::string out;
    std::string term;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsGbkLeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size() &&
            IsGbkTrailByte(static_cast<unsigned char>(text[i + 1]))) {
            term += text.substr(i, 2);
            ++i;
            continue;
        }
        if (c != '+' && c != '*' && c != '^') {
            term += c;
            continue;
        }
        const std::string name = Trim(term);
        term.clear();
        if (!name.empty()) {
            out += change(name);
            if (i + 1 < text.size())
                out += c;
        } else {
            out += c;
        }
    }
    const std::string name = Trim(term);
    if (!name.empty())
        out += change(name);
    return out;
}

// ", "OR (EN:\"E\")" for a Chinese term whose equivalent E is known.
std::string EnglishAlternativeOf(TRptFunction& self, const std::string& term) {
    if (!HasDoubleByteChars(term))
        return {};
    const std::string english = Trim(self.LookupTerm(term));
    return english.empty() ? std::string() : " OR (EN:" + Quoted(english) + ")";
}

// E := "(" E ")" in upper case, ORed with the enclosed English pieces when
// they say something else.
std::string OrWithEnglish(std::string expr, const std::string& english) {
    if (!expr.empty())
        expr = Trim(UpperCase("(" + Trim(expr) + ")"));
    if (!Trim(english).empty()) {
        const std::string enclosed = "(" + Trim(english) + ")";
        if (enclosed != expr)
            expr = expr.empty() ? enclosed : expr + " OR " + enclosed;
    }
    return expr;
}

} // namespace

std::string TRptFunction::LookupTerm(std::string_view word) {
    return TryLookupTerm(word).value_or(std::string());
}

std::optional<std::string> TRptFunction::TryLookupTerm(std::string_view word) {
    std::string w = ReplaceAll(ReplaceAll(ReplaceAll(word, "(", ""), ")", ""), "\"", "");
    // The capital goes to the first character as typed, before the trim: a
    // word typed after a blank is asked as it was typed.
    if (!HasDoubleByteChars(w) && !w.empty() && w[0] >= 'a' && w[0] <= 'z')
        w[0] = static_cast<char>(w[0] - 'a' + 'A');
    w = Trim(w);
    if (w.empty())
        return std::string();
    // The retries of every request, but no request mutex, so look-ups of
    // several threads overlap. An answer that is no term is asked again too.
    TStringList lines;
    lines.Add("type=3");
    lines.Add("qstr=" + Utf8Encode(w));
    const std::string body = FormBody(lines);
    const RequestBudget budget = ServiceRequestBudget();
    try {
        return RetryingRequest(budget, [&] {
            HttpClient client;
            PrepareServiceClient(client, ThesaurusReadTimeoutMs, budget);
            const std::string reply =
                client.Post("http://" + ServiceHost.Get() + ThesaurusPath, body, FormContentType);
            // Not the empty answer of "no translation", though it decodes to one.
            if (!IsValidUtf8(reply))
                throw std::runtime_error("应答不是UTF-8文本");
            std::string answer = Utf8Decode(reply);
            if (!IsPlainAnswer(Trim(answer), MaxTermReplyBytes))
                throw std::runtime_error("应答无法识别");
            return answer;
        });
    } catch (const std::exception& e) {
        LookupFailed(w, budget.Spent() ? budget.SpentReason() : std::string(e.what()));
        return std::nullopt;
    }
}

void TRptFunction::LookupFailed(const std::string& term, const std::string& why) {
    bool first = false;
    FailedLookups.Update([&](std::vector<std::string>& terms) {
        first = std::find(terms.begin(), terms.end(), term) == terms.end();
        if (first)
            terms.push_back(term);
    });
    // The builders ask for a term again and again; it is told once.
    if (first)
        ReportFailure("主题词对照查询失败，检索式缺少其对照词：" + term + "（" + why + "）");
    else
        TraceLine("主题词对照查询失败：" + term + "（" + why + "）");
}

std::optional<std::string> TRptFunction::RestrictionTerm(std::string_view term) {
    const std::string source = Trim(WithoutQuotes(std::string(term)));
    std::optional<std::string> english = TryLookupTerm(source);
    if (english)
        return Trim(*english);
    TraceLine("外文检索式保留原词：" + source);
    return std::nullopt;
}

std::string TRptFunction::PairQuery(std::string_view word, bool bareChinese) {
    const std::string w(word);
    const std::string found = Trim(LookupTerm(Trim(WithoutQuotes(w))));
    const std::string other = found.empty() ? std::string() : Quoted(found);
    const bool chinese = HasDoubleByteChars(w);
    const std::string cn = bareChinese ? WithoutQuotes(chinese ? w : other) : (chinese ? w : other);
    const std::string en = chinese ? other : w;
    std::string result;
    if (!cn.empty())
        result = "(CN:" + cn + ")";
    if (!en.empty())
        result += (result.empty() ? "" : " OR ") + ("(EN:" + en + ")");
    return result;
}

std::string TRptFunction::ThesaurusTermExpr(std::string_view word) {
    const std::string result = PairQuery(Trim(word), false);
    SendCaption("获取主题词之用代属参分相关词检索式：", result);
    return result;
}

std::string TRptFunction::TopicTrendExpr(std::string_view) {
    const std::string input = TopicInputText();
    // Operator words in upper case; "or" inside "information" is no operator.
    std::vector<std::string> words = Split(input, " ");
    bool hasOperator = false;
    for (std::string& word : words) {
        if (IsOperatorWord(word)) {
            word = UpperCase(word);
            hasOperator = true;
        }
    }
    const std::string t = Join(words, " ");
    std::string x;
    if (hasOperator) {
        x = AddEnglishTerms(t);
    } else {
        x = PairQuery(Trim(ReplaceAll(ReplaceAll(t, "(", ""), ")", "")), true);
    }
    // The terms already carry the topic's groups; putting them into the typed
    // topic's brackets would only glue raw text to the query.
    const std::string result = Trim(BalanceParentheses(x));
    SendCaption("主题趋势检索式：", result);
    return result;
}

std::string TRptFunction::AddEnglishTerms(std::string_view text) {
    std::string out;
    const TStringList pieces = SplitToList(WithoutQuotes(text), " ");
    for (const std::string& piece : pieces.Lines()) {
        const std::string t = Trim(piece);
        if (t.empty())
            continue;
        if (IsOperatorWord(t)) {
            out += "  " + t + "  ";
            continue;
        }
        const size_t open = t.find('(');
        const size_t close = t.find(')');
        if (open == std::string::npos && close == std::string::npos) {
            out += Quoted(t);
            continue;
        }
        // lead: the opening brackets; tail: the closing ones. A term between
        // both (no blanks inside the group) is one group with its alternative.
        std::string lead;
        std::string term;
        std::string tail;
        if (open != std::string::npos) {
            lead = t.substr(0, open + 1);
            term = t.substr(open + 1);
            const size_t end = term.find(')');
            if (end != std::string::npos) {
                tail = term.substr(end);
                term = term.substr(0, end);
            }
            term = Trim(term);
        } else {
            out += "  ";
            term = t.substr(0, close);
            tail = t.substr(close);
        }
        if (term.empty()) {
            out += lead + tail;
            continue;
        }
        // The alternative stays inside the term's own group.
        out += lead + "(" + Quoted(term) + ")" + EnglishAlternativeOf(*this, term) + tail;
    }
    return out;
}

std::string TRptFunction::ExpandEnglishTerms(std::string_view text) {
    const std::string cached = EnglishTermExpansion.Get();
    if (!cached.empty() || text.empty())
        return cached;
    const std::string result = AddEnglishTerms(text);
    EnglishTermExpansion.Set(result);
    return result;
}

std::string TRptFunction::ExpandExpr(std::string_view text) {
    if (AutoKeyExt.load() != 1) {
        KeywordExpansion.Set(std::string(text));
        SendCaption("关键词扩展：", text);
        return std::string(text);
    }
    std::string expansion = KeywordExpansion.Get();
    if (expansion.empty() && !text.empty()) {
        if (LoadTrace.load() == 1)
            TraceLine("检索式扩展：" + std::string(text));
        const std::string answer = Trim(SearchType3Short(std::string(text)));
        if (!IsPlainAnswer(answer, MaxExpansionReplyBytes)) {
            // Not kept for the run: a later builder asks again.
            ReportFailure("关键词扩展的应答无法识别，未扩展：" + std::string(text));
            SendCaption("关键词扩展：", text);
            return std::string(text);
        }
        expansion = ReplaceAll(answer, " . ", " AND ");
        // Without an answer the topic is searched as typed, never dropped.
        if (Trim(expansion).empty())
            expansion = std::string(text);
        KeywordExpansion.Set(expansion);
        if (LoadTrace.load() == 1)
            TraceLine("检索式扩展结果：" + expansion);
    }
    SendCaption("关键词扩展：", expansion);
    return expansion;
}

std::string TRptFunction::EnglishAuthorNames(const std::string& term) {
    const std::string reply =
        RawSearchWithRecord("2", "mds_authinfo", QualifyTerms(term, "AU"), 0, 100, "@-XML", true);
    const std::string values = GetXmlTagValues(StripDbnameCountMeta(reply), "英文作者姓名");
    TStringList names;
    names.SetSorted(true);
    const TStringList pieces = SplitText(values, "%");
    for (const std::string& piece : pieces.Lines()) {
        const std::string name = RemoveStopWords(Trim(piece));
        if (!name.empty())
            names.Add(name);
    }
    std::string list;
    for (int i = 0; i < names.Count() && i < 5; ++i)
        list += (i == 0 ? "" : "+") + names[i];
    return list;
}

std::string TRptFunction::ExpandAuthorTerm(const std::string& term) {
    const std::string english = AutoEnPersonExtInt.load() == 1 ? EnglishAuthorNames(term) : "";
    const bool termQuoted = Has(term, '"');
    const std::string quotedTerm = termQuoted ? term : Quoted(term);
    auto braced = [](std::string_view s) { return Has(s, '{') && Has(s, '}'); };
    if (english.empty())
        return braced(term) || termQuoted || AutoKeyExt.load() == 0 ? term : Quoted(term);
    const bool same = SameText(english, term) || SameText(Quoted(english), term);
    if (braced(term) && braced(english))
        return same ? term : "(" + english + "+" + term + ")";
    // The separator before the name is already written: a "+" here would
    // leave an empty OR item.
    if (same)
        return quotedTerm;
    const std::string englishTerms =
        Has(english, '"') ? english : Quoted(ReplaceAll(english, "+", "\"+\""));
    return "(" + englishTerms + "+" + quotedTerm + ")";
}

std::string TRptFunction::ExpandEnglishAuthor(std::string_view person) {
    const std::string cached = EnglishAuthorExpansion.Get();
    if (!cached.empty())
        return cached;
    if (person.empty())
        return {};
    if (LoadTrace.load() == 1)
        TraceLine("英文作者扩展：" + std::string(person));
    std::string result = Trim(
        MapJoinedTerms(person, [this](const std::string& term) { return ExpandAuthorTerm(term); }));
    if (!result.empty() && result.front() == '+')
        result.erase(0, 1);
    EnglishAuthorExpansion.Set(result);
    if (LoadTrace.load() == 1)
        TraceLine("英文作者扩展结果：" + result);
    SendCaption("英文作者扩展：", result, false);
    return result;
}

std::string TRptFunction::EnglishPieces(std::string_view text) {
    std::string out;
    const TStringList pieces = SplitToList(text, " ");
    for (const std::string& raw : pieces.Lines()) {
        const std::string piece = Trim(UpperCase(raw));
        if (piece.empty())
            continue;
        if (piece == "AND" || piece == "NOT" || piece == "OR") {
            out += " " + piece;
            continue;
        }
        // The brackets of a group stay outside the quotes of its first and
        // last term. "(" and ")" are never trail bytes.
        const size_t leadEnd = std::min(piece.find_first_not_of('('), piece.size());
        const size_t coreEnd = piece.find_last_not_of(')') + 1;
        if (coreEnd <= leadEnd) {
            out += " " + piece;
            continue;
        }
        const std::string core = piece.substr(leadEnd, coreEnd - leadEnd);
        std::string term = core;
        if (HasDoubleByteChars(core)) {
            const std::string english = Trim(LookupTerm(core));
            if (!english.empty())
                term = english;
        }
        out += " " + piece.substr(0, leadEnd) + Quoted(term) + piece.substr(coreEnd);
    }
    return out;
}

std::string TRptFunction::AddEnglishAlternative(const std::string& expr) {
    if (SearchMode.load() != 3)
        return expr;
    return OrWithEnglish(expr, EnglishPieces(Trim(WithoutQuotes(expr))));
}

std::string TRptFunction::ForeignExpr(bool journal, std::string_view org, std::string_view person,
                                      std::string_view topic, std::string_view fund,
                                      std::string_view discipline) {
    ExprFrame e;
    if (!person.empty()) {
        // The names as typed, each in pinyin: the expanded author expression
        // would run the names together.
        std::string names = ForeignPerson.Get();
        if (names.empty())
            names = std::string(person);
        names = ReplaceAll(ReplaceAll(WithoutQuotes(names), "{", ""), "}", "");
        names = ReplaceAll(ReplaceAll(names, "(", ""), ")", "");
        const std::string pinyin = MapJoinedTerms(names, [](const std::string& name) {
            return HasDoubleByteChars(name) ? korim::NameToPinyin(name) : name;
        });
        if (!pinyin.empty())
            e.Add(Part(pinyin, "AU"));
    }
    if (!org.empty()) {
        std::string value;
        if (Has(org, '+')) {
            const TStringList items = SplitText(org, "+");
            for (const std::string& item : items.Lines()) {
                const std::string name = Trim(item);
                if (!name.empty() && !HasDoubleByteChars(name))
                    value += (value.empty() ? "" : "+") + name;
            }
        } else if (HasDoubleByteChars(org)) {
            value = Trim(LookupTerm(Trim(WithoutQuotes(org))));
            if (value.empty())
                value = std::string(org);
        } else {
            value = std::string(org);
        }
        e.Open();
        if (!value.empty())
            e.Text() += Part(value, "ORG");
        e.DropTrailingAnd(false);
    }
    if (!topic.empty()) {
        if (SearchMode.load() != 3) {
            const std::string source = journal ? TopicInputText() : TopicText();
            // Only an answer of "no translation" drops the topic; a failed
            // look-up keeps it as typed, so the count never grows unnoticed.
            const std::optional<std::string> english = RestrictionTerm(source);
            const std::string term = english ? *english : Trim(WithoutQuotes(source));
            e.Open();
            if (!term.empty())
                e.Text() += QualifyTerms(Quoted(term), TopicFieldScope());
            else
                e.DropTrailingAnd(true);
        } else {
            e.Text() =
                OrWithEnglish(e.Text(), EnglishPieces(Trim(WithoutQuotes(TopicInputText()))));
        }
        if (journal)
            e.Text() = ReplaceAll(e.Text(), "\"\"", "\"");
    }
    if (journal && !fund.empty()) {
        const std::optional<std::string> english = RestrictionTerm(fund);
        const std::string term = english ? *english : Trim(WithoutQuotes(std::string(fund)));
        e.Open();
        if (!term.empty())
            e.Text() += Part(Quoted(term), "FUND");
        else
            e.DropTrailingAnd(true);
    }
    if (!discipline.empty()) {
        e.Add(Part(discipline, "CID"));
        e.Text() = ExpandCidTerms(e.Text());
    }
    return e.Text();
}

std::string TRptFunction::ForeignJournalExpr(std::string_view org, std::string_view person,
                                             std::string_view topic, std::string_view fund,
                                             std::string_view discipline, std::string_view) {
    const std::string result = ForeignExpr(true, org, person, topic, fund, discipline);
    SendCaption("外文期刊检索式：", result);
    return result;
}

std::string TRptFunction::ForeignConferenceExpr(std::string_view org, std::string_view person,
                                                std::string_view topic, std::string_view,
                                                std::string_view discipline, std::string_view) {
    const std::string result = ForeignExpr(false, org, person, topic, {}, discipline);
    SendCaption("外文会议检索式：", result);
    return result;
}

} // namespace korim
