#pragma once
// The stand-in's answers to the requests that only the report's section
// threads send, on top of the section replies (SectionRepliesOrgPerson.h):
// - a search asking for 4998 records per page: one page of an all-pages
//   fetch, its records inside the record wrapper declared gb2312, behind the
//   meta head whose TotalPage tells the fetch how many pages there are;
// - the thesaurus (dbType "18", fmtType "0"): records in the record wrapper,
//   one per subject word,
//   its fields by position: 2 Chinese word, 3 English word, 4 pinyin,
//   5 class, 6, 7 and 10 related words, 8 broader and 9 narrower words, each
//   list "%"-joined;
// - the topic trend (dbType "16", fmtType "0"): records in the record
//   wrapper, one per series, its
//   name at position 0, its year counts at 5 ("^a" year "^b" count, ";"
//   between items, for the eleven years up to this one, one of them left
//   out), the words that occur with it at 10 ("^a" word "^b" count).
// - the author information (dbType "19", fmtType "0"): PersonReplies.h.
// Texts are UTF-8.
#include "testservice/TestService.h"

#include <string>
#include <string_view>

namespace korim::standin {

// The records per page that ask for every page.
inline constexpr int AllPagesRecNo = 4998;
inline constexpr const char* RecWrapperHead =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?><Quillorbent><Searchset>";
inline constexpr const char* RecWrapperTail = "</Searchset></Quillorbent>";

// "/es/DataFactory.ashx": the answers above, everything else as
// OrgPersonSectionReply.
ServiceReply SectionThreadSearchReply(const ServiceRequest& request);
// The same with all-pages fetches of a fixed hit count, served in pages of
// recordsPerPage records (the service's own page is 4998), so a test can see
// a fetch over several pages.
ServiceReply SectionThreadSearchReplyWith(const ServiceRequest& request, int totalHits,
                                          int recordsPerPage = AllPagesRecNo);

// Page pageno (0 and 1 both the first) of an all-pages fetch.
std::string AllPagesAnswer(std::string_view query, std::string_view dbType, int totalHits,
                           int pageno, int recordsPerPage);
// The records in the record wrapper.
std::string WrapRecords(std::string_view records);

// The thesaurus records of a query: one per subject word of the stand-in's
// vocabulary that the query names, else one of the query's own word (its "CN"
// and "EN" terms, or the first term it names), at most pagerecno records.
std::string ThesaurusAnswer(std::string_view query, int pagerecno);
// The trend records of a query: at most pagerecno (and three) series, the
// first of the words the query names (as the thesaurus takes them).
std::string TrendAnswer(std::string_view query, int pagerecno);

// The stand-in's thesaurus entry of a subject word (UTF-8): the keywords'
// entries as the vocabulary gives them; any other word with its English from
// the term-expansion thesaurus ("" when that lacks it), its pinyin by the
// client's own conversion and no class.
struct ThesaurusEntry {
    std::string Chinese;
    std::string English;
    std::string Pinyin;
    std::string Class;
};
ThesaurusEntry ThesaurusEntryOf(std::string_view word);

} // namespace korim::standin
