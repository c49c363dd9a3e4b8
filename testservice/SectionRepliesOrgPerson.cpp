#include "testservice/SectionRepliesOrgPerson.h"

#include "platform/Text.h"
#include "testservice/SearchReplies.h"
#include "testservice/SectionReplies.h"
#include "testservice/SectionThreadReplies.h"
#include "testservice/SyntheticData.h"

#include <algorithm>

namespace korim::standin {

namespace {

using namespace korim::synthetic;

// Paper records reach up to their times-cited child (57).
constexpr int RecChildren = 58;

// Every answer here fits on one page.
std::string MetaHead(std::string_view dbName, int totalHits) {
    return SearchHead(dbName, totalHits, totalHits > 0 ? 1 : 0);
}

bool IsDisplayFormat(std::string_view fmtType) {
    return !fmtType.empty() && fmtType != "0";
}

// A REC record of RecChildren positional children; `named` gives position 1
// another element name, `named2` position 2.
std::string Record(const std::string (&children)[RecChildren], const std::string& named = {},
                   const std::string& named2 = {}) {
    std::string rec = "<REC>";
    for (int i = 0; i < RecChildren; ++i) {
        const std::string name = i == 1 && !named.empty()    ? named
                                 : i == 2 && !named2.empty() ? named2
                                                             : "F" + IntToStr(i);
        rec += "<" + name + "><![CDATA[" + children[i] + "]]></" + name + ">";
    }
    return rec + "</REC>";
}

std::string Wrapped(std::string_view dbName, int hits, const std::string& records) {
    return MetaHead(dbName, hits) + WrapRecords(records);
}

const std::string& Nth(const std::vector<std::string>& words, int index) {
    return words[static_cast<size_t>(index) % words.size()];
}

} // namespace

std::string ProfileText(std::string_view query) {
    // An introduction names what it introduces: the organisation, or the
    // person with the organisation the query adds.
    const std::vector<std::string> named = NamedTerms(query);
    const std::string subject = named.empty() ? AskedName(query) : Join(named, Utf8(u8"，"));
    return subject + Utf8(u8"：主要研究方向为") + Pick(Keywords(), query, 0) + Utf8(u8"、") +
           Pick(Keywords(), query, 1);
}

std::string OrgProfileAnswer(std::string_view query, bool word) {
    // The names are text of the markup, in both forms.
    const std::string text = EscapeMarkup(ProfileText(query));
    // The web form: the name in large type, then the profile as a list.
    return MetaHead("MDS_MIBRA", 1) + (word ? "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"
                                            : "<font size=4>" + EscapeMarkup(AskedName(query)) +
                                                  "</font><ul><li>" + text + "</li></ul>");
}

std::vector<std::string> ExpertTexts(std::string_view query) {
    const int hits = CountFor(std::string(query) + "|experts", 1, 9);
    std::vector<std::string> texts;
    if (FieldTerm(query, "ACADE").empty()) {
        texts.push_back(ProfileText(query));
        return texts;
    }
    // The academicians of a field: persons, each with the field asked for.
    for (int i = 0; i < hits; ++i)
        texts.push_back(Pick(Authors(), query, i) + Utf8(u8"：") + AskedName(query));
    return texts;
}

std::string PersonProfileAnswer(std::string_view query, ProfileForm form) {
    std::string body;
    for (const std::string& text : ExpertTexts(query)) {
        const std::string shown = EscapeMarkup(text);
        body += form == ProfileForm::Html ? "<li>" + shown + "</li>"
                                          : "<w:p><w:r><w:t>" + shown + "</w:t></w:r></w:p>";
    }
    if (form == ProfileForm::WordWithCountCells) {
        body += "<w:p><!--RptType-->";
        for (int n = 1; n <= 9; ++n)
            body += "<w:r><w:t>{#t." + IntToStr(n) + "}</w:t></w:r>";
        body += "</w:p>";
    }
    return MetaHead("MDS_Experts", CountFor(std::string(query) + "|experts", 1, 9)) + body;
}

int CitationHitCount(std::string_view query) {
    return CountFor(std::string(query) + "|citations", 4, 12);
}

int PaperTimesCited(int record) {
    return (record * 7 + 3) % 6;
}

std::string PaperRecordsAnswer(std::string_view query) {
    const int hits = CitationHitCount(query);
    std::string records;
    for (int r = 0; r < hits; ++r) {
        std::string children[RecChildren];
        children[0] = "P" + IntToStr(r + 1);
        children[1] = children[2] = children[7] = Nth(Titles(), r);
        children[57] = IntToStr(PaperTimesCited(r));
        // The HTML report reads the title, the Word report the temporary title.
        records += Record(children, Utf8(u8"中文标题"), Utf8(u8"中文临时标题"));
    }
    // The list holds the few papers the citation figures need; its total is
    // the journals' count of the same search, as the count request gives it.
    return Wrapped("MDS_QIKAN", std::max(hits, SearchHitCount(query, "204")), records);
}

std::string CitationRecordsAnswer(std::string_view query) {
    const int hits = CitationHitCount(query);
    std::string records;
    for (int r = 0; r < hits; ++r) {
        std::string children[RecChildren];
        children[0] = children[3] = "C" + IntToStr(r + 1);
        children[4] = children[17] = Nth(Titles(), r % 3);
        children[5] = Nth(Authors(), 2 + r % 3);
        children[18] = Nth(Authors(), r % 2);
        records += Record(children);
    }
    return Wrapped("MDS_CITATION", hits, records);
}

ServiceReply OrgPersonSectionReply(const ServiceRequest& request) {
    const std::string type = request.field("type");
    const std::string dbType = request.field("dbType");
    const std::string fmtType = request.field("fmtType");
    const std::string query = request.field("qstr");
    ServiceReply reply;
    if (dbType == "11" && IsDisplayFormat(fmtType))
        reply.body = OrgProfileAnswer(query, IsWordFmtType(fmtType));
    else if (dbType == "12" && IsDisplayFormat(fmtType))
        reply.body = PersonProfileAnswer(query, !IsWordFmtType(fmtType) ? ProfileForm::Html
                                                : fmtType == "11" ? ProfileForm::WordWithCountCells
                                                                  : ProfileForm::Word);
    else if (type == "2" && dbType == "204" && fmtType == "0")
        reply.body = PaperRecordsAnswer(query);
    else if (type == "2" && dbType == "205")
        reply.body = CitationRecordsAnswer(query);
    else
        return SectionSearchReply(request);
    return reply;
}

} // namespace korim::standin
