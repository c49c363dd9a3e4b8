#pragma once
// Whether a text is XML that any conforming reader takes: well-formed, with
// every namespace prefix declared, as a word processor requires of a
// document before it opens it. The small DOM of Xml.h forgives some faults
// (a stray "&", an undeclared prefix); this check forgives none.
#include <string>
#include <string_view>

namespace korim {

// "" when the UTF-8 text is one well-formed XML document; otherwise why not,
// with the line and column of the first fault.
std::string XmlWellFormedError(std::string_view utf8);

} // namespace korim
