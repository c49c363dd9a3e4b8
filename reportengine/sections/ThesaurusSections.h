#pragma once
// What the topic thesaurus thread makes of its two search replies: the
// thesaurus card of the subject word (section "k1.1"), the ten-year chart of
// the subject's trend series (section "k2.2") and the table of the words that
// occur with the subject (section "k8.1"), each in the HTML or the Word form.
//
// Both replies are REC records in the record wrapper; their fields are read
// by position. A reply that cannot be read tells the information sink so and
// gives no records: an empty card, an item XML without groups, a table without
// entries.
#include "reportmodel/TermItems.h"

#include <string>
#include <string_view>
#include <vector>

namespace korim {

// The records of a reply, each as the trimmed texts of its children in order;
// false (and no records) when the reply is no XML. recordPath selects the
// records below the reply's root, wrapped again in its Quillorbent element.
bool ReadThesaurusRecords(std::string_view reply, std::vector<std::vector<std::string>>& records,
                          std::string_view recordPath = "Quillorbent/Searchset/REC");

// The card: one table (HTML) or seven paragraphs (WordML) per record, with the
// Chinese word, English word, pinyin, class, related, broader and narrower
// words. Record texts are escaped as the form needs.
std::string ThesaurusCardHtml(std::string_view reply);
std::string ThesaurusCardWord(std::string_view reply);

// The chart item XML of the trend records: one group of ten items per record
// (its name as series, the years from baseYear on as categories, the record's
// count of each year, "0" when it has none); baseYear empty or no number:
// this year - 10. seriesNames receives the record names joined by "##".
std::string TopicTrendChartXml(std::string_view reply, std::string_view baseYear,
                               std::string& seriesNames);

// The co-occurring words of the trend records (terms of three characters and
// more, equal terms summed, largest count first), at most 20, each linked to
// the service's search of the term.
std::string CoWordTableHtml(std::string_view reply);
std::string CoWordTableWord(std::string_view reply);

// The first 20 terms of a list with their counts, each linked to the
// service's search of the term (SearchLinkBase): HTML links side by side in
// one table cell, the link address in quotes when quoted is set; or a WordML
// ranking table of the layout.
std::string TermLinkTableHtml(const TClusterTermList& terms, bool quoted);
std::string TermLinkTableWord(const TClusterTermList& terms, const RankingTableLayout& layout);

} // namespace korim
