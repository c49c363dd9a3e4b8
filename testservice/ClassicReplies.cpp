/*
 * Answers the data endpoint's search requests in a fixed order. Novelty searches come first, then
 * organisation variants, then three cases chosen by dbType and fmtType: the organisation
 * introduction, fund items and class explanations. Any other request falls to the discipline
 * section replies. The generated texts are seeded with the query text.
 */
#include "testservice/ClassicReplies.h"
#include "testservice/ExpansionEndpoints.h"

#include "platform/Text.h"
#include "testservice/NoveltyReplies.h"
#include "testservice/SearchReplies.h"
#include "testservice/SectionRepliesDiscipline.h"
#include "testservice/SyntheticData.h"

namespace korim::standin {

namespace {

using namespace korim::synthetic;

ServiceReply Answer(std::string body) {
    ServiceReply reply;
    reply.body = std::move(body);
    return reply;
}

// The value goes inside CDATA, so markup characters in it need no escaping.
std::string Element(const std::string& name, const std::string& value) {
    return "<" + name + "><![CDATA[" + value + "]]></" + name + ">";
}

// A display answer of a few list items about the query.
std::string ItemsAnswer(std::string_view dbName, std::string_view query, const char8_t* what) {
    const std::string seed(query);
    std::string items;
    // The count is seeded with the query plus "#items", kept apart from the title picks, which use
    // the bare query with the item index.
    const int n = CountFor(seed + "#items", 1, 3);
    for (int i = 0; i < n; ++i)
        items +=
            "<li>" + Utf8(what) + " " + IntToStr(i + 1) + ": " + Pick(Titles(), seed, i) + "</li>";
    // The head reports n hits on one page, and the list items follow it directly with no REC
    // wrapper.
    return SearchHead(dbName, n, 1) + items;
}

} // namespace

// The fields are listed in record order. The research direction joins two keyword picks with the
// "^a" and "^b%" markers. The introduction text is picked under its own "#intro" seed.
std::vector<IntroField> OrgIntroductionFields(std::string_view query) {
    const std::string seed(query);
    return {
        {Utf8(u8"机构名称"), AskedName(query)},
        {Utf8(u8"所在地"), Utf8(u8"北京市")},
        {Utf8(u8"简介"), Pick(Titles(), seed + "#intro", 0)},
        {Utf8(u8"研究方向"), "^a" + Pick(Keywords(), seed, 0) + "^b%" + Pick(Keywords(), seed, 1)},
    };
}

ServiceReply ClassicSearchReply(const ServiceRequest& request) {
    // Novelty and organisation-variant requests share this path, so they are tried before the
    // dbType cases; each returns nullopt for a request of another kind.
    if (std::optional<ServiceReply> novelty = NoveltySearchReply(request))
        return *novelty;
    if (std::optional<ServiceReply> variants = AnswerOrganisationVariants(request))
        return *variants;
    const std::string query = request.field("qstr");
    const std::string dbType = request.field("dbType");
    const std::string fmtType = request.field("fmtType");
    if (dbType == "11" && fmtType == "0") {
        std::string record = "<REC>";
        for (const IntroField& field : OrgIntroductionFields(query))
            record += Element(field.Name, field.Value);
        return Answer(SearchHead("MDS_MIBRA", 1, 1) + record + "</REC>");
    }
    // The fund introduction answers every display format except "0".
    if (dbType == "13" && fmtType != "0")
        return Answer(ItemsAnswer("MDS_FUND", query, u8"基金"));
    // The classic generators ask the class explanation in a display format
    // ("@-..."); the discipline reports ask it in list form.
    if (dbType == "14" && fmtType.starts_with('@'))
        return Answer(ItemsAnswer("MDS_ZHONGTUFENLEI", query, u8"分类"));
    return DisciplineSectionSearchReply(request);
}

// Wraps the content of the first TotalHitRec meta; a body lacking the marker or its closing quote
// comes back unchanged. Example: content="12" becomes content="<![CDATA[12]]>".
ServiceReply WithCDataTotal(ServiceReply reply) {
    const std::string marker = "name=\"TotalHitRec\" content=\"";
    const size_t start = reply.body.find(marker);
    if (start == std::string::npos)
        return reply;
    const size_t value = start + marker.size();
    const size_t end = reply.body.find('"', value);
    if (end == std::string::npos)
        return reply;
    reply.body = reply.body.substr(0, value) + "<![CDATA[" + reply.body.substr(value, end - value) +
                 "]]>" + reply.body.substr(end);
    return reply;
}

} // namespace korim::standin
