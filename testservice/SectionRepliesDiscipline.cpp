/*
 * Answers display-format searches of the introduction database "14" with a single list item
 * profiling the classes the query names, and passes every other search to
 * SectionThreadSearchReply. The profile joins the quoted CID class codes to two keywords seeded by
 * the whole query.
 */
#include "testservice/SectionRepliesDiscipline.h"

#include "platform/Text.h"
#include "testservice/SearchReplies.h"
#include "testservice/SectionThreadReplies.h"
#include "testservice/SyntheticData.h"

namespace korim::standin {

namespace {

using namespace korim::synthetic;

constexpr const char* IntroductionDb = "14";
constexpr std::string_view ClassField = "CID:\"";

std::string NamedClasses(std::string_view query) {
    std::string codes;
    // After each code the scan resumes at its closing quote, and an unclosed quote ends the scan.
    for (size_t at = query.find(ClassField); at != std::string_view::npos;
         at = query.find(ClassField, at)) {
        at += ClassField.size();
        const size_t end = query.find('"', at);
        if (end == std::string_view::npos)
            break;
        // Codes are joined by "、" in query order; duplicates are kept.
        codes += (codes.empty() ? "" : Utf8(u8"、")) + std::string(query.substr(at, end - at));
        at = end;
    }
    return codes;
}

} // namespace

std::string DisciplineProfileText(std::string_view query) {
    // A query that names no class gives a text that starts with "：".
    return NamedClasses(query) + Utf8(u8"：") + Pick(Keywords(), query, 0) + Utf8(u8"、") +
           Pick(Keywords(), query, 1);
}

std::string DisciplineProfileAnswer(std::string_view query) {
    // The head always reports one hit on one page.
    return SearchHead("MDS_CLC", 1, 1) + "<li>" + EscapeMarkup(DisciplineProfileText(query)) +
           "</li>";
}

ServiceReply DisciplineSectionSearchReply(const ServiceRequest& request) {
    const std::string fmtType = request.field("fmtType");
    // Requests to other databases, or with no display format or format "0", go to the thread
    // sections' reply.
    if (request.field("dbType") != IntroductionDb || fmtType.empty() || fmtType == "0")
        return SectionThreadSearchReply(request);
    ServiceReply reply;
    reply.body = DisciplineProfileAnswer(request.field("qstr"));
    return reply;
}

} // namespace korim::standin
