#pragma once
// Checks on written report pages, shared by the report tests.
#include <map>
#include <string>
#include <string_view>

namespace korim::test {

// The body of every block of a page (by code), from its opening tag (with
// any attributes) to the first end tag of its code.
std::map<std::string, std::string> BlockBodies(std::string_view page);
// The class attribute of a block's opening tag; "" when it has none.
std::string BlockClass(std::string_view page, std::string_view code);
// The opening tags of a code.
int CountBlockOpenings(std::string_view page, std::string_view code);

// A lenient reading of the page's tags, as a browser makes of them: void
// elements and "/>" need no end, an end tag may carry attributes ("</div
// name=...>"), names ignore case, formatting, list and table-cell elements
// are closed by the end of an enclosing element or of the page; comments,
// the doctype and the content of script and style are skipped. "" when the
// page's structure holds; otherwise what is wrong: an end tag without its
// element, or ending one inside an element that needs its own end, or such
// an element left open.
std::string TagBalanceProblem(std::string_view page);

// The program folder of the build, where the templates are installed.
std::string ProgramFolder();

} // namespace korim::test
