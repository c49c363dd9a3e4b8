#pragma once
// The tags that bound a block of an HTML report page or section document: an
// opening tag <div name="CODE"> and an end tag </div name="CODE"> that repeats
// the code, so a block's end is found without parsing the page.
#include <string>
#include <string_view>

namespace korim {

// <div name="CODE"> or, with a class, <div name="CODE" class="CLASS">.
std::string BlockOpeningTag(std::string_view code, std::string_view cssClass = {});
// </div name="CODE">
std::string BlockEndTag(std::string_view code);

} // namespace korim
