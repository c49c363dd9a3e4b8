#pragma once
// The template of an HTML analysis report and its filling.
//
// A template is program text whose sections are blocks: an opening tag
// <div name="CODE"> and an end tag </div name="CODE"> that repeats the code,
// so a block's end is found without parsing the page. A block reaches from
// the first opening tag of its code to the last end tag of that code.
//
// Blocks are located once, on the template as loaded. Filling a block puts its
// content in place of the template's block; text that an earlier fill brought
// in (a service answer that happens to hold a block tag) is never taken for a
// block, so it can neither widen a later block nor be filled itself.
#include "reportmodel/HtmlBlockTags.h"

#include <string>
#include <string_view>
#include <vector>

namespace korim {

class THtmlReportTemplate {
public:
    explicit THtmlReportTemplate(std::string text);

    // Reads a template file as its lines joined by CR LF (without a line end
    // after the last). Throws std::runtime_error when it cannot be read: a
    // report without its template cannot be made.
    static THtmlReportTemplate Load(const std::string& fileName);

    // The codes of the template's blocks, in the order of their opening tags.
    std::vector<std::string> BlockCodes() const;
    bool HasBlock(std::string_view code) const;

    // The block of the code becomes its opening tag (with the class when one
    // is given), the content and its end tag. The content goes in as it is.
    // An empty content leaves the block as the template has it; a code
    // without a block changes nothing. A later fill of the same block
    // replaces the earlier one; a block inside a filled block is gone.
    void FillBlock(std::string_view code, std::string_view content, std::string_view cssClass = {});

    // The template with its filled blocks.
    std::string Text() const;

private:
    struct Span {
        size_t begin = 0;
        size_t end = 0; // one past the block's end tag
    };
    struct Fill {
        Span span;
        std::string text;
    };
    bool FindBlock(std::string_view code, Span& span) const;

    std::string template_;
    std::vector<Fill> fills_; // ordered by position, never overlapping
};

} // namespace korim
