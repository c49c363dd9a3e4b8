#pragma once
// The data endpoint's answers for the term expansion of the report's inputs.
// They share the path "/es/DataFactory.ashx" with the searches; the data
// endpoint's handler asks AnswerTermExpansion first.
#include "testservice/TestService.h"

#include <optional>
#include <string>
#include <string_view>

namespace korim::standin {

// The answer of a term-expansion request; nullopt for any other request.
// - Thesaurus look-up ("type=3" and "qstr" alone, sent to the literal path
//   "/es//DataFactory.ashx"): the equivalent term of a small Chinese-English
//   thesaurus (储能 / Energy storage, 电池 / Battery, 石墨烯 / Graphene,
//   大数据 / Big data, 清华大学 / Tsinghua University, 国家自然科学基金 /
//   National Natural Science Foundation of China); English is matched
//   ignoring case. An unknown word gets an empty answer.
// - Keyword expansion ("type=3" with the search fields): the query with each
//   word that has synonyms (储能: 蓄能, 电池: 蓄电池, 石墨烯: 单层石墨) as
//   "(word+synonym)", neighbouring words joined by " . " (AND); operator words
//   stay. Example: "储能 电池" gives "(储能+蓄能) . (电池+蓄电池)".
// - Author profiles ("type=2", dbType "19", the AU query of one name): a search
//   answer whose REC records carry "英文作者姓名" ("%"-joined spellings):
//   张三: "Zhang San%Zhang S." and "San Zhang"; 张小明: "Zhang Xiaoming";
//   王五: "Wang A" ... "Wang F" (six, with a duplicate "wang a");
//   Zhang San: "Zhang San". Any other name has no hits.
// - Organisation variants ("type=2", dbType "10", a query of (NAME:"...")
//   groups; other queries of that database get the usual records): one
//   record per variant list, its "@"-joined names in CDATA: 清华大学:
//   "清华大学@Tsinghua University" and "清华大学物理系@清华大学物理学系";
//   北京大学: "北京大学@北京大学医学部". Other names have no hits.
std::optional<ServiceReply> AnswerTermExpansion(const ServiceRequest& request);
// The thesaurus pair of a word (program text): the English of a Chinese word,
// the Chinese of an English one (its case ignored); "" for a word the
// thesaurus lacks. The look-up above answers with it, and so does the topic
// card of the report's thesaurus section.
std::string ThesaurusEquivalent(std::string_view word);
// The organisation variants alone (the data endpoint's default handler asks
// before its report answers).
std::optional<ServiceReply> AnswerOrganisationVariants(const ServiceRequest& request);

} // namespace korim::standin
