/*
 * Answers search requests that ask for a display format, and cluster requests over four category
 * fields, passing every other request to DataFactoryReply or ClusterFactoryReply. Formatted pages
 * reuse PageOfResult, SearchHead, SearchHitCount and SearchRecordId, so their page ranges, totals
 * and ids match plain search answers for the same query. Category clusters seed each word's count
 * by the request's rmsName, cName and schStr.
 */
#include "testservice/SectionReplies.h"

#include "platform/Text.h"
#include "testservice/SearchReplies.h"
#include "testservice/SyntheticData.h"

#include <vector>

namespace korim::standin {

namespace {

using namespace korim::synthetic;

// The words of a category field; empty for any other field.
std::vector<std::string> CategoryWords(std::string_view cName) {
    // SectionClusterReply routes by whether this list is empty, so adding a field here takes it
    // away from ClusterFactoryReply.
    if (cName == Utf8(u8"学位级别"))
        return {Utf8(u8"硕士"), Utf8(u8"博士")};
    if (cName == Utf8(u8"专利类型"))
        return {"FMZL", "SYXX", "WGSJ"};
    if (cName == Utf8(u8"学科"))
        return {"T", "O", "Q", "R", "X"};
    if (cName == "171")
        return {Utf8(u8"北京"), Utf8(u8"上海"), Utf8(u8"江苏"), Utf8(u8"广东")};
    return {};
}

// word picks a Word paragraph over an HTML list item. Title and author are escaped; the id goes in
// as it is, which is only "R" and digits from SearchRecordId.
std::string RecordItem(bool word, const std::string& id, const std::string& title,
                       const std::string& author) {
    const std::string link = "http://search.example/s/R.aspx?q=" + id;
    if (word)
        return "<w:p><w:hlink w:dest=\"" + link + "\"><w:r><w:t>" + EscapeMarkup(title) +
               "</w:t></w:r></w:hlink><w:r><w:t> " + EscapeMarkup(author) + "</w:t></w:r></w:p>";
    return "<li><a href=\"" + link + "\" target=\"_blank\">" + EscapeMarkup(title) + "</a> " +
           EscapeMarkup(author) + "</li>";
}

} // namespace

bool IsWordFmtType(std::string_view fmtType) {
    return fmtType == "11" || fmtType == "12" || fmtType == "13";
}

std::string FormattedRecordTitle(std::string_view query, std::string_view dbType, int position) {
    // This seed is also the one FormattedSearchAnswer picks the author from, so a caller can
    // predict the title at any position of a page.
    return Pick(Titles(), std::string(query) + "|" + std::string(dbType) + "|" + IntToStr(position),
                0);
}

std::string FormattedSearchAnswer(std::string_view query, std::string_view dbType,
                                  std::string_view fmtType, int totalHits, int pageno,
                                  int pagerecno) {
    const SearchPage page = PageOfResult(totalHits, pageno, pagerecno);
    // The head names the database as "DB" plus dbType, not through the DbnameCount table of plain
    // searches.
    std::string answer = SearchHead("DB" + std::string(dbType), page.TotalHits, page.TotalPages);
    const bool word = IsWordFmtType(fmtType);
    for (long long record = page.First; record < page.Last; ++record) {
        const int position = static_cast<int>(record);
        const std::string seed =
            std::string(query) + "|" + std::string(dbType) + "|" + IntToStr(position);
        answer +=
            RecordItem(word, SearchRecordId(position),
                       FormattedRecordTitle(query, dbType, position), Pick(Authors(), seed, 0));
    }
    return answer;
}

std::string CategoryClusterAnswer(std::string_view cName, std::string_view seed) {
    std::string body;
    const std::vector<std::string> words = CategoryWords(cName);
    // Each word's count is seeded by the seed plus "#" and the word.
    for (size_t i = 0; i < words.size(); ++i)
        body += "<TermName><![CDATA[" + words[i] + "]]></TermName><TP><![CDATA[" +
                IntToStr(CountFor(std::string(seed) + "#" + words[i], 1, 200)) + "]]></TP>";
    // An unknown cName gives a result of 0 and an empty Termset.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><RMSCluster><result>" +
           IntToStr(static_cast<long long>(words.size())) + "</result><Termset>" + body +
           "</Termset></RMSCluster>";
}

ServiceReply SectionSearchReply(const ServiceRequest& request) {
    const std::string fmtType = request.field("fmtType");
    const std::string type = request.field("type");
    // Requests with no display format, or of type "3" or "4", go to DataFactoryReply, which also
    // answers term expansion and count summaries.
    if (fmtType.empty() || fmtType == "0" || type == "3" || type == "4")
        return DataFactoryReply(request);
    const std::string query = request.field("qstr");
    const std::string dbType = request.field("dbType");
    ServiceReply reply;
    reply.body = FormattedSearchAnswer(query, dbType, fmtType, SearchHitCount(query, dbType),
                                       StrToIntDef(request.field("pageno"), 0),
                                       StrToIntDef(request.field("pagerecno"), 0));
    return reply;
}

ServiceReply SectionClusterReply(const ServiceRequest& request) {
    const std::string cName = request.field("cName");
    if (CategoryWords(cName).empty())
        return ClusterFactoryReply(request);
    ServiceReply reply;
    reply.body = CategoryClusterAnswer(cName, request.field("rmsName") + "|" + cName + "|" +
                                                  request.field("schStr"));
    return reply;
}

} // namespace korim::standin
