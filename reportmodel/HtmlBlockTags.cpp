/*
 * Builds the two tags that bound a report block, placing the block code, and a class when one is
 * given, into the attributes exactly as passed.
 */
#include "reportmodel/HtmlBlockTags.h"

namespace korim {

std::string BlockOpeningTag(std::string_view code, std::string_view cssClass) {
    std::string tag = "<div name=\"" + std::string(code) + "\"";
    // An empty class leaves out the attribute entirely rather than writing an empty class="".
    if (!cssClass.empty())
        tag += " class=\"" + std::string(cssClass) + "\"";
    return tag + ">";
}

std::string BlockEndTag(std::string_view code) {
    return "</div name=\"" + std::string(code) + "\">";
}

} // namespace korim
