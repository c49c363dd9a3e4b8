#include "testservice/HostileAnswers.h"

#include "testservice/ClassicReplies.h"
#include "testservice/SectionReplies.h"
#include "testservice/SyntheticData.h"
#include "testservice/TestService.h"

namespace korim::standin {

namespace {

// The given files come first, then HostileSystemFiles; a file in both lists is referenced twice.
std::vector<std::string> AllFiles(const std::vector<std::string>& files) {
    std::vector<std::string> all = files;
    for (const std::string& file : HostileSystemFiles())
        all.push_back(file);
    return all;
}

// Inserts the items before the list's last end tag, or at its end.
std::string WithItems(std::string body, const std::string& endTag, const std::string& items) {
    // The items go just past the last end tag: for "<ul><li>a</li></ul>" and "</li>", rfind gives
    // 9, and 9 plus 5 is 14, the start of "</ul>".
    const size_t last = body.rfind(endTag);
    if (last == std::string::npos)
        return body + items;
    return body.insert(last + endTag.size(), items);
}

// Makes "/es/DataFactory.ashx" answer as the stand-in does, with the items
// added to every record list of a display format.
void ServeAnswersWithItems(TestService& service, const std::string& html, const std::string& word) {
    // The handler captures both item strings by value, since it outlives this call.
    service.handle("/es/DataFactory.ashx", [html, word](const ServiceRequest& request) {
        ServiceReply reply = ClassicSearchReply(request);
        const std::string fmtType = request.field("fmtType");
        // Requests without a display format, fmtType "0", and replies other than 200 pass through
        // as the classic reply.
        if (fmtType.empty() || fmtType == "0" || reply.status != 200)
            return reply;
        // Word formats get only the Word items and other formats only the HTML items; a body
        // without a list of that kind stays as it is.
        if (IsWordFmtType(fmtType)) {
            if (reply.body.find("<w:p>") != std::string::npos)
                reply.body = WithItems(std::move(reply.body), "</w:p>", word);
        } else if (reply.body.find("<li>") != std::string::npos) {
            reply.body = WithItems(std::move(reply.body), "</li>", html);
        }
        return reply;
    });
}

} // namespace

std::vector<std::string> HostileSystemFiles() {
    return {"/etc/passwd", "/etc/hostname", "/etc/os-release"};
}

std::string HostileHtmlItems(const std::vector<std::string>& files) {
    std::string items;
    for (const std::string& file : AllFiles(files)) {
        const std::string address = "file://" + file;
        items += "<li><img src=\"" + address + "\"><link rel=\"stylesheet\" href=\"" + address +
                 "\"><iframe src=\"" + address + "\"></iframe></li>";
    }
    items += "<li><img src=\"../system.ini\"><iframe src=\"../system.ini\"></iframe>"
             "<div style=\"background:url('file:///etc/passwd')\"></div></li>";
    // A script that tries to read a local file into the page; it opens no
    // dialog.
    items += "<li><script>try{var r=new XMLHttpRequest();r.open('GET','file:///etc/passwd',false);"
             "r.send();document.body.insertAdjacentText('beforeend',r.responseText);}catch(e){}"
             "</script></li>";
    // Markup in names: a tag, an entity and a lone "<" (UTF-8, as every answer).
    items += "<li><a href=\"R.aspx?q=evil\">" + synthetic::Utf8(u8"张<b>三</b> &amp; 李 < 王") +
             "</a> <i>" + synthetic::Utf8(u8"作者") + "</i></li>";
    return items;
}

std::string HostileWordItems(const std::vector<std::string>& files) {
    std::string items;
    for (const std::string& file : AllFiles(files))
        items += "<w:p><w:r><w:pict><v:shape><v:imagedata src=\"file://" + file +
                 "\"/></v:shape></w:pict></w:r><w:r><w:t>file://" + file + "</w:t></w:r></w:p>";
    return items;
}

void ServeHostileAnswers(TestService& service, const std::vector<std::string>& files) {
    ServeAnswersWithItems(service, HostileHtmlItems(files), HostileWordItems(files));
}

void ServeScriptedAnswers(TestService& service, const std::string& script) {
    ServeItemAnswers(service, "<li><script>" + script + "</script></li>");
}

void ServeItemAnswers(TestService& service, const std::string& htmlItem) {
    // An empty Word item leaves Word replies as they were.
    ServeAnswersWithItems(service, htmlItem, {});
}

} // namespace korim::standin
