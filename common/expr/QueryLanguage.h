#pragma once
// The user's inputs as field-qualified terms of the search service's expression
// language: FIELD:"term" pieces, "(" ")" groups, " AND "/" OR "/" NOT " between
// groups, "*" and "+" inside compact groups, and "/(fields)" suffixes. Free
// functions without state; they read StopWordFilter and AppPath
// (common/Settings.h). Whether a text holds Chinese is HasDoubleByteChars
// (platform/Text.h).
#include <string>
#include <string_view>
#include <vector>

namespace korim {

// "AND", "OR" or "NOT" in any letter case.
bool IsOperatorWord(std::string_view word);

// Qualifies a user's term list with a field ("" for none) for a kind of
// search: topic and novelty searches (3, 6) quote blank-separated terms one by
// one; every other kind takes the text as one phrase or a "+"-separated OR
// list. A report run passes the mode of its own request; the two-argument
// form is for searches outside a run and takes the window's SearchMode.
std::string QualifyTerms(std::string_view text, std::string_view field, int searchMode);
std::string QualifyTerms(std::string_view text, std::string_view field);

// Quotes blank-separated terms one by one: " (F:\"a\") (F:\"b\")", or
// " \"a\" \"b\"" without a field; operator words as written, "(" and ")" of
// groups kept. A single term is F:"a" ("a" without a field).
std::string FieldQuoteTerms(std::string_view field, std::string_view text);

// Quotes a text as one phrase (F:"a b") or a "+"-separated OR list
// ((F:"a")  OR  (F:"b")).
std::string FieldQuoteTermsOr(std::string_view field, std::string_view text);

// Puts insert in front of every run of ")", "*", "+" in expr. An expr that does
// not end with ")" (no groups) gives insert alone.
std::string QualifyGroups(std::string_view expr, std::string_view insert);

// Replaces each item of StopWordFilter (ignoring ASCII case) by a blank; trims.
std::string RemoveStopWords(std::string_view text);

// Replaces each word of korim.ini [DisplayPara] filter (read at every call) by
// a blank. Not trimmed.
std::string ApplyNameFilter(std::string_view name);

// Every k-element combination of the items, in index order, as one compact OR
// expression: a, b, c and k = 2 give "(a*b)+(a*c)+(b*c)". Only k = 1..6 and
// k = 8 give anything.
std::string KeywordCombinations(const std::vector<std::string>& items, int k);

// One FIELD:"value" piece as a prefix match FIELD:value*; a CID field becomes
// ZCID.
std::string RewriteFieldTerm(std::string_view piece);

} // namespace korim
