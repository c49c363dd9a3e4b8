#include "platform/XmlCheck.h"

#include <expat.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace korim {

namespace {

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

} // namespace

std::string XmlWellFormedError(std::string_view utf8) {
    // Namespace processing: an element or attribute of an undeclared prefix
    // is an error, as it is for the readers of the document.
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreateNS("UTF-8", ' '));
    if (!parser)
        return "XML parser unavailable";
    // No entity of an outside DTD is ever read.
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    constexpr size_t Chunk = std::numeric_limits<int>::max() / 2;
    size_t at = 0;
    do {
        const size_t size = std::min(Chunk, utf8.size() - at);
        const bool last = at + size == utf8.size();
        if (XML_Parse(parser.get(), utf8.data() + at, static_cast<int>(size), last) ==
            XML_STATUS_ERROR) {
            return std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " (line " +
                   std::to_string(XML_GetCurrentLineNumber(parser.get())) + ", column " +
                   std::to_string(XML_GetCurrentColumnNumber(parser.get())) + ")";
        }
        at += size;
    } while (at < utf8.size());
    return {};
}

} // namespace korim
