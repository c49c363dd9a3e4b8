/*
 * Rewrites users' search text into field-qualified pieces of the search expression language.
 * QualifyTerms picks by search mode between FieldQuoteTerms, which quotes blank-separated terms
 * one by one, and FieldQuoteTermsOr, which quotes one phrase or a "+" OR list. For
 * FieldQuoteTermsOr, blanks become BlankGuard before splitting and come back afterwards, so a
 * phrase survives as one term. The other functions stand alone: group suffixes, stop-word and name
 * filters, keyword combinations and prefix rewriting. Trace lines go out only while LoadTrace is
 * 1.
 */
#include "common/expr/QueryLanguage.h"

#include "common/settings/IniValues.h"
#include "common/settings/Settings.h"
#include "common/text/TextHelpers.h"
#include "platform/Text.h"

namespace korim {

namespace {

constexpr char Quote = '"';
// Stands for a blank inside a term while texts are split at blanks.
constexpr std::string_view BlankGuard = "@*@";
// A text found inside this one is an operator word or a piece of one
// ("N", "AN", "OR", ...), never a single term.
constexpr std::string_view OperatorText = "NOT\r\nOR\r\nAND\r\n";

bool Tracing() {
    return LoadTrace.load() == 1;
}

bool StartsWith(std::string_view s, char c) {
    return !s.empty() && s.front() == c;
}
bool EndsWith(std::string_view s, char c) {
    return !s.empty() && s.back() == c;
}

// FieldTerm("TI", "a") gives TI:"a"; an empty field gives the quoted term alone.
std::string FieldTerm(std::string_view field, std::string_view term) {
    std::string out;
    if (!field.empty()) {
        out += field;
        out += ':';
    }
    out += Quote;
    out += term;
    out += Quote;
    return out;
}

// Whole words only are operators: "or" inside "information" stays as it is.
// Words end at the text's ends, blanks, guarded blanks, "+" and parentheses.
bool IsWordEdgeBefore(std::string_view s, size_t at) {
    // The guard found must begin a character, because '@' (0x40) is also a valid GBK trail byte
    // and could be the second half of a double-byte character.
    if (at == 0)
        return true;
    const char c = s[at - 1];
    if (c == ' ' || c == '+' || c == '(' || c == ')')
        return true;
    return at >= BlankGuard.size() &&
           s.substr(at - BlankGuard.size(), BlankGuard.size()) == BlankGuard &&
           IsCharStart(s, at - BlankGuard.size());
}

bool IsWordEdgeAfter(std::string_view s, size_t end) {
    if (end == s.size())
        return true;
    const char c = s[end];
    return c == ' ' || c == '+' || c == '(' || c == ')' ||
           s.substr(end, BlankGuard.size()) == BlankGuard;
}

// With guarded blanks, "cats@*@or@*@dogs" becomes "cats@*@OR@*@dogs", while the "or" in
// "information" fails the edge tests and stays as it is.
std::string UpperOperatorWords(std::string_view text) {
    std::string s(text);
    for (std::string_view word :
         {std::string_view("or"), std::string_view("and"), std::string_view("not")}) {
        // Same-length replacement keeps every found offset valid.
        for (size_t at : FindAll(s, word)) {
            if (IsWordEdgeBefore(s, at) && IsWordEdgeAfter(s, at + word.size()))
                for (size_t i = at; i < at + word.size(); ++i)
                    s[i] = static_cast<char>(s[i] - 'a' + 'A');
        }
    }
    return s;
}

// One item of an OR list or one blank-separated piece, quoted with prefix
// (FIELD:" or a lone quote).
void AppendOrItem(std::string& out, std::string_view rawItem, std::string_view prefix) {
    // With prefix TI:" the cases go like this. "(a" gives (TI:"a" and leaves its group open for
    // the following items. "b)" gives TI:"b") after two blanks. "(a)" and a plain "a" both give
    // (TI:"a"). An operator word goes in bare, with two blanks on each side.
    const std::string item = Trim(rawItem);
    if (item.empty())
        return;
    if (IsOperatorWord(item)) {
        out += "  " + item + "  ";
        return;
    }
    const size_t open = item.find('(');
    const size_t close = item.find(')');
    if (open != std::string::npos && close != std::string::npos) {
        // A group of one term: its parentheses cancel out.
        const std::string term = Trim(ReplaceAll(ReplaceAll(item, "(", ""), ")", ""));
        if (!term.empty())
            out += "(" + std::string(prefix) + term + Quote + ")";
        return;
    }
    if (open != std::string::npos) {
        const std::string term = item.substr(open + 1);
        if (!term.empty()) {
            out += "(" + std::string(prefix) + term + Quote;
            return;
        }
    } else if (close != std::string::npos) {
        const std::string term = item.substr(0, close);
        if (!term.empty()) {
            out += "  " + std::string(prefix) + term + Quote + ")";
            return;
        }
    }
    out += "(" + std::string(prefix) + item + Quote + ")";
}

} // namespace

bool IsOperatorWord(std::string_view word) {
    return SameText(word, "AND") || SameText(word, "OR") || SameText(word, "NOT");
}

std::string QualifyTerms(std::string_view text, std::string_view field) {
    return QualifyTerms(text, field, SearchMode.load());
}

std::string QualifyTerms(std::string_view text, std::string_view field, int searchMode) {
    if (text.empty())
        return {};
    if (Tracing())
        TraceLine("字段限定：" + std::string(text));
    std::string s(text);
    std::string result;
    if (searchMode == 3 || searchMode == 6) {
        // A text wrapped in quotes loses them, so a quoted "a b" is still split into two terms.
        // The size test turns a lone quote, which both starts and ends the text, into "".
        if (StartsWith(s, Quote) && EndsWith(s, Quote))
            s = s.size() >= 2 ? Trim(std::string_view(s).substr(1, s.size() - 2)) : std::string();
        result = FieldQuoteTerms(field, s);
    } else {
        // Every other mode drops all quotes. A text wrapped in parentheses has all of its
        // parentheses turned into blanks.
        s = Trim(ReplaceAll(s, "\"", ""));
        if (StartsWith(s, '(') && EndsWith(s, ')'))
            s = ReplaceAll(ReplaceAll(s, "(", " "), ")", " ");
        // Guarding keeps the text one phrase: "a b" with field TI becomes a@*@b, one item, then
        // (TI:"a@*@b"), and finally (TI:"a b").
        s = ReplaceAll(s, " ", BlankGuard);
        // Class codes stay separate terms.
        if (field == "CID" || field == "DID")
            s = ReplaceAll(s, BlankGuard, " ");
        // For CID and DID the guard was undone above, so "TP3 TN9" splits into two items and gives
        // (CID:"TP3")(CID:"TN9").
        result = ReplaceAll(FieldQuoteTermsOr(field, s), BlankGuard, " ");
    }
    if (Tracing())
        TraceLine("字段限定结果：(" + result + ")");
    return result;
}

std::string FieldQuoteTerms(std::string_view field, std::string_view text) {
    // Pos(text, OperatorText) looks for the text inside the operator list. So "OR", "AN" or "N"
    // alone also takes the splitting path, where a whole operator word comes out bare.
    if (text.find(' ') == std::string_view::npos && Pos(text, OperatorText) == 0)
        return FieldTerm(field, text);
    std::string out;
    const TStringList pieces = SplitToList(text, " ");
    for (const std::string& rawPiece : pieces.Lines()) {
        const std::string piece = Trim(rawPiece);
        // Doubled blanks would otherwise ask for an empty term.
        if (piece.empty())
            continue;
        // Each piece is led by one blank: "a b" with field TI gives (TI:"a") (TI:"b") with a
        // leading blank, which TRptFunction::Part trims.
        out += ' ';
        const bool opens = StartsWith(piece, '(');
        const bool closes = EndsWith(piece, ')');
        if (IsOperatorWord(piece))
            out += piece;
        else if (opens && closes)
            out +=
                "(" + FieldTerm(field, std::string_view(piece).substr(1, piece.size() - 2)) + ")";
        else if (!opens && !closes)
            // An unfielded term needs no group: the quotes alone delimit it.
            out += field.empty() ? FieldTerm(field, piece) : "(" + FieldTerm(field, piece) + ")";
        else if (opens)
            out += ReplaceAll(piece, "(", "(\"") + Quote;
        else
            out += Quote + ReplaceAll(piece, ")", "\")");
    }
    return out;
}

std::string FieldQuoteTermsOr(std::string_view field, std::string_view text) {
    const std::string prefix = field.empty() ? std::string(1, Quote) : std::string(field) + ":\"";
    const std::string s = UpperOperatorWords(text);
    std::vector<std::string> items;
    // "a+b" gives the items a, OR, b and so (TI:"a")  OR  (TI:"b"). Without a "+", the blank-split
    // items follow one another with no operator between them.
    if (s.find('+') != std::string::npos) {
        const TStringList pieces = SplitToList(s, "+");
        for (const std::string& piece : pieces.Lines()) {
            if (!items.empty())
                items.push_back("OR");
            items.push_back(piece);
        }
    } else {
        items = SplitToList(s, " ").Lines();
    }
    std::string out;
    for (const std::string& item : items)
        AppendOrItem(out, item, prefix);
    out = ReplaceAll(out, "\"(\"", "(");
    return ReplaceAll(out, "\")\"", ")");
}

std::string QualifyGroups(std::string_view expr, std::string_view insert) {
    if (expr.empty())
        return {};
    if (insert.empty())
        return std::string(expr);
    if (!EndsWith(expr, ')'))
        return std::string(insert);
    if (Tracing())
        TraceLine("字段替换：" + std::string(expr));
    auto isGroupChar = [](char c) { return c == ')' || c == '*' || c == '+'; };
    std::string out;
    out.reserve(expr.size() * 2);
    for (size_t i = 0; i < expr.size(); ++i) {
        // With insert /(T), "(a*b)+(c)" becomes "(a/(T)*b/(T))+(c/(T))". Only the first character
        // of each run gets the insert, so ")+" gets one.
        if (isGroupChar(expr[i]) && (i == 0 || !isGroupChar(expr[i - 1])))
            out += insert;
        out += expr[i];
    }
    if (Tracing())
        TraceLine("字段替换结果：" + out);
    return out;
}

std::string RemoveStopWords(std::string_view text) {
    std::string s(text);
    if (Tracing())
        TraceLine("字段替换：" + s);
    const TStringList items = SplitText(StopWordFilter.Get(), "+");
    // Items match anywhere, inside words too and in any ASCII case, and the text is trimmed after
    // each item: filter "the+of" turns "the art of war" into "art   war".
    for (const std::string& item : items.Lines())
        s = Trim(ReplaceAll(s, item, " ", /*ignoreCase=*/true));
    if (Tracing())
        TraceLine("字段替换结果：" + s);
    return s;
}

std::string ApplyNameFilter(std::string_view name) {
    std::string s(name);
    const std::string words = ReadIniValue(AppPath.Get() + "korim.ini", "DisplayPara", "filter");
    const TStringList filter = SplitText(words, "+");
    for (const std::string& word : filter.Lines())
        s = ReplaceAll(s, word, " ");
    return s;
}

std::string KeywordCombinations(const std::vector<std::string>& items, int k) {
    if (k < 1 || k > 8 || k == 7)
        return {};
    const size_t n = items.size();
    const auto width = static_cast<size_t>(k);
    if (width > n)
        return {};
    // Indices of the current combination; the last one varies fastest.
    std::vector<size_t> at(width);
    for (size_t i = 0; i < width; ++i)
        at[i] = i;
    std::string out;
    while (true) {
        out += out.empty() ? "(" : "+(";
        for (size_t i = 0; i < width; ++i) {
            if (i > 0)
                out += '*';
            out += items[at[i]];
        }
        out += ')';
        // Finds the rightmost index not yet at its highest value (n - width + its position), steps
        // it and packs the following indices after it. For a, b, c and k = 2 the indices go {0,1},
        // {0,2}, {1,2}; then both are at their highest and the loop ends.
        size_t i = width;
        while (i > 0 && at[i - 1] == n - width + (i - 1))
            --i;
        if (i == 0)
            break;
        ++at[i - 1];
        for (size_t j = i; j < width; ++j)
            at[j] = at[j - 1] + 1;
    }
    return out;
}

std::string RewriteFieldTerm(std::string_view piece) {
    if (piece.empty())
        return {};
    const std::vector<std::string> parts = SplitToList(piece, ":").Lines();
    std::string field = Trim(parts[0]);
    std::string value = parts.size() > 1 ? Trim(parts[1]) : std::string();
    // Quotes become "*": TI:"abc" gives *abc*, and dropping the first "*" leaves abc*, a prefix
    // match.
    value = Trim(ReplaceAll(value, "\"", "*"));
    // Drops the opening quote, now "*"; a first double-byte character goes whole.
    const size_t first = value.size() > 1 && !IsCharStart(value, 1) ? 2 : 1;
    value = Trim(CopyFrom(value, static_cast<long long>(first) + 1));
    // Any field name containing CID is rewritten, so "(CID" keeps its bracket and becomes "(ZCID".
    if (field.find("CID") != std::string::npos)
        field = ReplaceAll(field, "CID", "ZCID");
    return field + ":" + value;
}

} // namespace korim
