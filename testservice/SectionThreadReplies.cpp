#include "testservice/SectionThreadReplies.h"

#include "common/expr/Pinyin.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "testservice/ExpansionEndpoints.h"
#include "testservice/PersonReplies.h"
#include "testservice/SearchReplies.h"
#include "testservice/SectionRepliesOrgPerson.h"
#include "testservice/SyntheticData.h"

#include <algorithm>
#include <vector>

namespace korim::standin {

namespace {

using namespace korim::synthetic;

// The thesaurus of the stand-in's keywords (Keywords(), same order).
const std::vector<ThesaurusEntry>& Thesaurus() {
    static const std::vector<ThesaurusEntry> entries = [] {
        struct Row {
            const char8_t* chinese;
            const char* english;
            const char* pinyin;
            const char* cls;
        };
        const Row rows[] = {
            {u8"机器学习", "Machine learning", "ji qi xue xi", "TP181"},
            {u8"数据挖掘", "Data mining", "shu ju wa jue", "TP311.13"},
            {u8"神经网络", "Neural networks", "shen jing wang luo", "TP183"},
            {u8"遥感", "Remote sensing", "yao gan", "TP7"},
            {u8"重金属", "Heavy metals", "zhong jin shu", "X5"},
            {u8"锂离子电池", "Lithium-ion batteries", "li li zi dian chi", "TM912"},
            {u8"光催化", "Photocatalysis", "guang cui hua", "O643.36"},
            {u8"水资源", "Water resources", "shui zi yuan", "TV213"},
            {u8"数值模拟", "Numerical simulation", "shu zhi mo ni", "O242.1"},
            {u8"技术创新", "Technological innovation", "ji shu chuang xin", "F273.1"},
        };
        std::vector<ThesaurusEntry> out;
        for (const Row& row : rows)
            out.push_back({Utf8(row.chinese), row.english, row.pinyin, row.cls});
        return out;
    }();
    return entries;
}

// The subject words of the vocabulary a query names, in vocabulary order.
std::vector<std::string> VocabularyWordsOf(std::string_view query) {
    std::vector<std::string> words;
    for (const std::string& word : Keywords())
        if (query.find(word) != std::string_view::npos)
            words.push_back(word);
    return words;
}

// The pinyin of a Chinese word (UTF-8) as the vocabulary's rows spell it: a
// syllable per character, blanks between ("chu neng"); a run of Latin
// letters or digits stays one piece. "" for a word without Chinese.
std::string PinyinOf(std::string_view word) {
    const std::string text = Utf8Decode(word);
    if (!HasDoubleByteChars(text))
        return {};
    std::vector<std::string> pieces;
    bool inRun = false;
    for (size_t i = 0; i < text.size();) {
        const bool doubleByte = IsGbkLeadByte(static_cast<unsigned char>(text[i])) &&
                                i + 1 < text.size() &&
                                IsGbkTrailByte(static_cast<unsigned char>(text[i + 1]));
        const size_t width = doubleByte ? 2 : 1;
        const std::string piece =
            GbkToPinyin(std::string_view(text).substr(i, width), PinyinWholeSyllables, 255);
        i += width;
        if (piece.empty() || piece == " ") {
            inRun = false;
            continue;
        }
        if (inRun && !doubleByte)
            pieces.back() += piece;
        else
            pieces.push_back(piece);
        inRun = !doubleByte;
    }
    return Join(pieces, " ");
}

// A query's own subject word, in Chinese and English, as the thesaurus and
// trend queries pair them ("(CN:储能) OR (EN:\"Energy storage\")"); a query
// without those fields stands for the first term it names.
ThesaurusEntry QueryWord(std::string_view query) {
    ThesaurusEntry entry{FieldTerm(query, "CN"), FieldTerm(query, "EN"), "", ""};
    if (entry.Chinese.empty() && entry.English.empty())
        entry.Chinese = AskedName(query);
    return entry;
}

// The thesaurus card of a query's own word, whichever form the query takes
// (its Chinese, its English, or both): the word as the thesaurus knows it,
// both languages from the vocabulary when it has the word.
ThesaurusEntry QueryWordEntry(std::string_view query) {
    ThesaurusEntry asked = QueryWord(query);
    if (asked.Chinese.empty())
        asked.Chinese = Utf8Encode(ThesaurusEquivalent(asked.English));
    if (asked.Chinese.empty())
        return asked;
    ThesaurusEntry known = ThesaurusEntryOf(asked.Chinese);
    if (known.English.empty())
        known.English = asked.English;
    return known;
}

// The subject words a query names: those of the vocabulary, else its own.
std::vector<std::string> WordsOf(std::string_view query) {
    std::vector<std::string> words = VocabularyWordsOf(query);
    if (words.empty()) {
        const ThesaurusEntry own = QueryWord(query);
        words.push_back(own.Chinese.empty() ? own.English : own.Chinese);
    }
    return words;
}

// Other words of the vocabulary, joined by "%".
std::string RelatedWords(const std::string& seed, int first, int count) {
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i)
        words.push_back(Pick(Keywords(), seed, first + i));
    return Join(words, "%");
}

std::string Record(const std::vector<std::string>& children) {
    std::string rec = "<REC>";
    for (size_t i = 0; i < children.size(); ++i) {
        const std::string name = "F" + IntToStr(static_cast<long long>(i));
        rec += "<" + name + "><![CDATA[" + children[i] + "]]></" + name + ">";
    }
    return rec + "</REC>";
}

// The thesaurus and trend records come in the record wrapper, as the client's
// readers take them from between its Quillorbent tags.
std::string RecordsAnswer(std::string_view dbName, const std::vector<std::string>& records) {
    const int hits = static_cast<int>(records.size());
    return SearchHead(dbName, hits, hits > 0 ? 1 : 0) + WrapRecords(Join(records, ""));
}

std::string ThesaurusRecord(const ThesaurusEntry& entry) {
    const std::string word = entry.Chinese.empty() ? entry.English : entry.Chinese;
    std::vector<std::string> children(11);
    children[0] = "T" + IntToStr(static_cast<long long>(StableHash(word) % 100000));
    children[1] = entry.Chinese;
    children[2] = entry.Chinese;
    children[3] = entry.English;
    children[4] = entry.Pinyin;
    children[5] = entry.Class;
    children[6] = RelatedWords(word + "#6", 0, 2);
    children[7] = RelatedWords(word + "#7", 0, 1);
    children[8] = RelatedWords(word + "#8", 0, 1);
    children[9] = RelatedWords(word + "#9", 0, 2);
    children[10] = RelatedWords(word + "#10", 0, 1);
    return Record(children);
}

std::string TrendRecord(const std::string& series) {
    const int thisYear = Now().Year;
    const int skipped = thisYear - CountFor(series + "#skip", 0, 10);
    std::vector<std::string> years;
    for (int year = thisYear - 10; year <= thisYear; ++year) {
        if (year != skipped)
            years.push_back("^a" + IntToStr(year) + "^b" +
                            IntToStr(CountFor(series + "#" + IntToStr(year), 1, 90)));
    }
    std::vector<std::string> coWords;
    for (int i = 0; i < 5; ++i) {
        const std::string& word = Pick(Keywords(), series + "#co", i);
        coWords.push_back("^a" + word + "^b" + IntToStr(CountFor(series + "#co" + word, 1, 60)));
    }
    std::vector<std::string> children(11);
    children[0] = series;
    children[5] = Join(years, ";");
    children[10] = Join(coWords, ";");
    return Record(children);
}

} // namespace

ThesaurusEntry ThesaurusEntryOf(std::string_view word) {
    for (const ThesaurusEntry& entry : Thesaurus())
        if (entry.Chinese == word)
            return entry;
    ThesaurusEntry entry{std::string(word), "", PinyinOf(word), ""};
    // The thesaurus pairs a Chinese word with its English.
    if (HasDoubleByteChars(word))
        entry.English = Utf8Encode(ThesaurusEquivalent(Utf8Decode(word)));
    return entry;
}

std::string WrapRecords(std::string_view records) {
    return RecWrapperHead + std::string(records) + RecWrapperTail;
}

std::string AllPagesAnswer(std::string_view query, std::string_view dbType, int totalHits,
                           int pageno, int recordsPerPage) {
    const std::string answer = SearchAnswer(query, dbType, totalHits, pageno, recordsPerPage);
    // The head ends where the first record starts (at the end without records).
    const size_t records = std::min(answer.find("<REC>"), answer.size());
    return answer.substr(0, records) + WrapRecords(std::string_view(answer).substr(records));
}

std::string ThesaurusAnswer(std::string_view query, int pagerecno) {
    std::vector<ThesaurusEntry> entries;
    for (const std::string& word : VocabularyWordsOf(query))
        entries.push_back(ThesaurusEntryOf(word));
    // A word the stand-in does not know is described as the query gives it.
    if (entries.empty())
        entries.push_back(QueryWordEntry(query));
    std::vector<std::string> records;
    for (const ThesaurusEntry& entry : entries)
        if (static_cast<int>(records.size()) < pagerecno)
            records.push_back(ThesaurusRecord(entry));
    return RecordsAnswer("MDS_THESAURUS", records);
}

std::string TrendAnswer(std::string_view query, int pagerecno) {
    std::vector<std::string> series = WordsOf(query);
    // Related words of the first series follow as further series.
    for (int i = 0; series.size() < 3; ++i) {
        const std::string& word = Pick(Keywords(), series.front() + "#trend", i);
        if (std::find(series.begin(), series.end(), word) == series.end())
            series.push_back(word);
    }
    std::vector<std::string> records;
    for (const std::string& name : series)
        if (static_cast<int>(records.size()) < std::min(pagerecno, 3))
            records.push_back(TrendRecord(name));
    return RecordsAnswer("MDS_DICT", records);
}

ServiceReply SectionThreadSearchReplyWith(const ServiceRequest& request, int totalHits,
                                          int recordsPerPage) {
    const std::string query = request.field("qstr");
    const std::string dbType = request.field("dbType");
    const std::string fmtType = request.field("fmtType");
    const int pageno = StrToIntDef(request.field("pageno"), 0);
    const int pagerecno = StrToIntDef(request.field("pagerecno"), 0);
    const bool search = request.field("type") == "1" || request.field("type") == "2";
    ServiceReply reply;
    if (search && pagerecno == AllPagesRecNo)
        reply.body = AllPagesAnswer(query, dbType, totalHits, pageno, recordsPerPage);
    else if (search && fmtType == "0" && dbType == "18")
        reply.body = ThesaurusAnswer(query, pagerecno);
    else if (search && fmtType == "0" && dbType == "16")
        reply.body = TrendAnswer(query, pagerecno);
    else if (search && fmtType == "0" && dbType == "19")
        reply.body = AuthorInfoAnswer(query);
    else
        return OrgPersonSectionReply(request);
    return reply;
}

ServiceReply SectionThreadSearchReply(const ServiceRequest& request) {
    return SectionThreadSearchReplyWith(
        request, SearchHitCount(request.field("qstr"), request.field("dbType")));
}

} // namespace korim::standin
