/*
 * Text checks on written report pages. BlockBodies, BlockClass and CountBlockOpenings all scan the
 * page with one shared compiled pattern for the named block opening tag, so they agree on what
 * counts as a block. TagBalanceProblem walks the tags with a stack of open element names and
 * returns the first structural problem as text, or "" when there is none. ProgramFolder returns
 * the folder that the build defines, or "" when the build defines none.
 */
#include "tests/reportengine/HtmlPageChecks.h"

#include "platform/Regex.h"
#include "platform/Text.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

namespace korim::test {

namespace {

const Regex& OpeningTag() {
    // Group 1 is the block code and group 3 the class value. Group 2 is optional, so a tag without
    // a class still matches, and BlockClass then returns "" for it. A tag with its attributes in
    // another order, or with extra attributes, does not match.
    static const Regex opening = Regex::Compile("<div name=\"([^\"]*)\"( class=\"([^\"]*)\")?>");
    return opening;
}

bool IsVoidElement(const std::string& name) {
    static const std::set<std::string> voids = {"area",  "base",   "br",    "col",  "embed",
                                                "hr",    "img",    "input", "link", "meta",
                                                "param", "source", "wbr"};
    return voids.count(name) > 0;
}

// Elements a browser closes by itself when an enclosing element ends or the
// page ends (formatting and list elements, paragraphs, table parts).
bool ClosesImplicitly(const std::string& name) {
    static const std::set<std::string> names = {"a",  "b",    "dd",   "dt",     "font", "i",
                                                "li", "p",    "span", "td",     "th",   "tr",
                                                "u",  "body", "html", "option", "tbody"};
    return names.count(name) > 0;
}

} // namespace

std::map<std::string, std::string> BlockBodies(std::string_view page) {
    std::map<std::string, std::string> bodies;
    for (const RegexMatch& match : OpeningTag().FindAll(page)) {
        const std::string& code = match.Group(1);
        // The end tag repeats the name attribute: code "k1" gives </div name="k1">. The search
        // starts after the opening tag, so the nearest later end tag with that code closes the
        // block.
        const std::string end = "</div name=\"" + code + "\">";
        const size_t close = page.find(end, match.End());
        // A duplicated code keeps only the body of its first opening that has an end tag. An
        // opening with no end tag is passed over.
        if (close != std::string_view::npos && !bodies.count(code))
            bodies[code] = std::string(page.substr(match.End(), close - match.End()));
    }
    return bodies;
}

std::string BlockClass(std::string_view page, std::string_view code) {
    for (const RegexMatch& match : OpeningTag().FindAll(page))
        if (match.Group(1) == code)
            return match.Group(3);
    return {};
}

int CountBlockOpenings(std::string_view page, std::string_view code) {
    int n = 0;
    for (const RegexMatch& match : OpeningTag().FindAll(page))
        n += match.Group(1) == code;
    return n;
}

std::string TagBalanceProblem(std::string_view page) {
    std::vector<std::string> open;
    size_t i = 0;
    while ((i = page.find('<', i)) != std::string_view::npos) {
        if (page.substr(i, 4) == "<!--") {
            const size_t end = page.find("-->", i);
            if (end == std::string_view::npos)
                return "comment without end";
            // Resumes after "-->", so tags inside a comment are never counted.
            i = end + 3;
            continue;
        }
        const size_t close = page.find('>', i);
        if (close == std::string_view::npos)
            return "tag without '>' at " + std::to_string(i);
        const std::string_view tag = page.substr(i + 1, close - i - 1);
        i = close + 1;
        // Skips "<>", the doctype ("<!...") and XML declarations ("<?...").
        if (tag.empty() || tag[0] == '!' || tag[0] == '?')
            continue;
        const bool ending = tag[0] == '/';
        const std::string_view rest = ending ? tag.substr(1) : tag;
        size_t n = 0;
        // The name is the leading run of letters and digits, so </div name="k1"> reads as "div"
        // and its attribute is ignored.
        while (n < rest.size() && (isalnum(static_cast<unsigned char>(rest[n])) != 0))
            ++n;
        // Scanning resumes after the next '>'. In "<p>1 < 2</p>" that '>' belongs to "</p>", so
        // the end tag is consumed and p stays open. This passes only because p closes implicitly.
        if (n == 0)
            continue; // a "<" of text, as a browser reads it
        const std::string name = LowerCase(rest.substr(0, n));
        if (ending) {
            // Searches from the innermost open element outward.
            const auto at = std::find(open.rbegin(), open.rend(), name);
            if (at == open.rend())
                return "</" + name + "> without <" + name + ">";
            // Every element above the match must close by itself. With [div, table, tr, td] open,
            // "</div>" passes td and tr but stops at table and returns "</div> ends <div> inside
            // <table>".
            for (auto inner = open.rbegin(); inner != at; ++inner)
                if (!ClosesImplicitly(*inner))
                    return "</" + name + "> ends <" + name + "> inside <" + *inner + ">";
            // std::next(at).base() is the forward iterator to the matched element, so the erase
            // pops the matched element and everything opened inside it.
            open.erase(std::next(at).base(), open.end());
            continue;
        }
        // tag.back() == '/' covers self-closing tags such as "<param name=a />".
        if (IsVoidElement(name) || tag.back() == '/')
            continue;
        if (name == "script" || name == "style") {
            // Lowercasing lets "</STYLE" match. i jumps to the end tag, so "div > p" inside a
            // style is never parsed. The next turn of the loop reads the end tag and pops the name
            // pushed below.
            const size_t end = LowerCase(page.substr(i)).find("</" + name);
            if (end == std::string::npos)
                return "<" + name + "> without end";
            i += end;
        }
        open.push_back(name);
    }
    // At the end of the page, whatever is still open must be an element that closes implicitly.
    for (const std::string& name : open)
        if (!ClosesImplicitly(name))
            return "<" + name + "> not closed";
    return {};
}

std::string ProgramFolder() {
#ifdef KORIM_PROGRAM_DIR
    return KORIM_PROGRAM_DIR;
#else
    return {};
#endif
}

} // namespace korim::test
