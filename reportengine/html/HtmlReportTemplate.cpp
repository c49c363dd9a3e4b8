#include "reportengine/html/HtmlReportTemplate.h"

#include "platform/Files.h"
#include "platform/Regex.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace korim {

THtmlReportTemplate::THtmlReportTemplate(std::string text) : template_(std::move(text)) {}

THtmlReportTemplate THtmlReportTemplate::Load(const std::string& fileName) {
    std::optional<std::string> bytes = ReadFileBytes(fileName);
    if (!bytes)
        throw std::runtime_error("report template not readable: " + fileName);
    // Read as lines (ended by CR LF, LF or CR) and joined by CR LF, so a
    // template saved with other line ends gives the same report.
    std::string text;
    text.reserve(bytes->size() + bytes->size() / 16);
    for (size_t i = 0; i < bytes->size(); ++i) {
        const char c = (*bytes)[i];
        if (c != '\r' && c != '\n') {
            text += c;
            continue;
        }
        if (c == '\r' && i + 1 < bytes->size() && (*bytes)[i + 1] == '\n')
            ++i;
        if (i + 1 < bytes->size())
            text += "\r\n";
    }
    return THtmlReportTemplate(std::move(text));
}

bool THtmlReportTemplate::FindBlock(std::string_view code, Span& span) const {
    // Greedy: from the code's first opening tag to its last end tag.
    const Regex block = Regex::Compile(QuoteMeta(BlockOpeningTag(code)) + "[\\s\\S]*" +
                                       QuoteMeta(BlockEndTag(code)));
    const std::optional<RegexMatch> match = block.Find(template_);
    if (!match)
        return false;
    span = {match->Offset(), match->End()};
    return true;
}

std::vector<std::string> THtmlReportTemplate::BlockCodes() const {
    static const Regex opening = Regex::Compile("<div name=\"([^\"]*)\">");
    std::vector<std::string> codes;
    for (const RegexMatch& match : opening.FindAll(template_)) {
        const std::string& code = match.Group(1);
        if (std::find(codes.begin(), codes.end(), code) == codes.end() && HasBlock(code))
            codes.push_back(code);
    }
    return codes;
}

bool THtmlReportTemplate::HasBlock(std::string_view code) const {
    Span span;
    return FindBlock(code, span);
}

void THtmlReportTemplate::FillBlock(std::string_view code, std::string_view content,
                                    std::string_view cssClass) {
    Span span;
    if (content.empty() || !FindBlock(code, span))
        return;
    std::string text = BlockOpeningTag(code, cssClass);
    text.append(content).append(BlockEndTag(code));

    auto at = fills_.begin();
    while (at != fills_.end() && at->span.end <= span.begin)
        ++at;
    if (at != fills_.end() && at->span.begin <= span.begin && span.end <= at->span.end) {
        // The same block again takes the new content; a block inside an
        // earlier fill no longer exists.
        if (at->span.begin == span.begin && at->span.end == span.end)
            at->text = std::move(text);
        return;
    }
    // Earlier fills inside this block go with it. Blocks that cross each other
    // (a template fault) keep the fill made first.
    auto last = at;
    while (last != fills_.end() && last->span.begin < span.end) {
        if (last->span.begin < span.begin || last->span.end > span.end)
            return;
        ++last;
    }
    at = fills_.erase(at, last);
    fills_.insert(at, Fill{span, std::move(text)});
}

std::string THtmlReportTemplate::Text() const {
    std::string text;
    size_t from = 0;
    for (const Fill& fill : fills_) {
        text.append(template_, from, fill.span.begin - from);
        text += fill.text;
        from = fill.span.end;
    }
    text.append(template_, from, std::string::npos);
    return text;
}

} // namespace korim
