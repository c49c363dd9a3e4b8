#pragma once
// What the person section thread makes of the author records of its person:
// the profile list (section "p1.1AA"), the co-author table ("p6.1", Word
// only), the keywords ("p8.1") and the subject spread as chart data ("p7.1").
//
// The reply's REC records are read by position: 4 unit, 5 title, 6 profile
// (an element named 简介), 18 years in post, 21 keywords, 23 co-authors and
// 24 classification codes, the last three as items "^a" term "^b" count.
// A reply that is empty or no XML gives no records.
#include "reportmodel/TermItems.h"

#include <string>
#include <string_view>
#include <vector>

namespace korim {

// One author record: the trimmed texts of its children in order.
using AuthorRecord = std::vector<std::string>;

// The records of a reply; withProfile: only those whose profile is not empty.
std::vector<AuthorRecord> ReadAuthorRecords(std::string_view reply, bool withProfile);

// The profile list: HTML tables of unit (with the years in post), title and
// profile per record, service texts escaped; the "空" table without records.
std::string ProfileListHtml(std::string_view reply);
// The same as WordML paragraphs; "" without records.
std::string ProfileListWord(std::string_view reply);

// How short a term is that AddTermCounts skips: keywords of two characters or
// fewer ("数据", "A数"), co-author names of two bytes of program text or fewer
// (a one-character Chinese name, a two-letter word).
enum class ShortTerms { TwoCharacters, TwoBytes };
// Adds term items of a field, skipping the short ones; false when a count to
// add is not a number.
[[nodiscard]] bool AddTermCounts(TClusterTermList& list, std::string_view field,
                                 ShortTerms skip = ShortTerms::TwoBytes);
// Adds classification items counted by the first character of the trimmed
// code (the top class); empty codes are skipped.
[[nodiscard]] bool AddClassLetterCounts(TClusterTermList& list, std::string_view field);

// The terms of one field of every record, summed and ranked by count; false
// when a count is not a number (the list then holds what was gathered).
enum class AuthorField { Keywords = 21, Coauthors = 23, ClassCodes = 24 };
[[nodiscard]] bool RankAuthorTerms(std::string_view reply, AuthorField field,
                                   TClusterTermList& list);

// The co-author table of the Word edition: the 20 most frequent co-authors,
// leaving out every name that occurs in the report's person text.
std::string CoauthorSection(std::string_view reply, std::string_view personText);
// The person's 20 most frequent keywords, linked to their searches.
std::string KeywordSectionHtml(std::string_view reply);
std::string KeywordSectionWord(std::string_view reply);
// The chart item XML of the top classes with their counts.
std::string SubjectSection(std::string_view reply);

} // namespace korim
