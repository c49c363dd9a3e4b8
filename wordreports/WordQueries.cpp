#include "wordreports/WordQueries.h"

#include "platform/Text.h"

namespace korim {

namespace {

bool IsWordChar(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

std::string LongAuthorField(std::string_view expr) {
    std::string out;
    bool quoted = false;
    // The byte before the current one when it ends a field name's left edge
    // (no letter, digit or double-byte character precedes).
    bool edge = true;
    for (size_t i = 0; i < expr.size();) {
        const unsigned char c = static_cast<unsigned char>(expr[i]);
        if (IsGbkLeadByte(c) && i + 1 < expr.size()) {
            // A double-byte character: its trail byte is never a field's start.
            out.append(expr.substr(i, 2));
            i += 2;
            edge = false;
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (!quoted && edge && expr.substr(i, 3) == "AU:") {
            out += "AUTHOR:";
            i += 3;
            edge = true;
            continue;
        }
        out += static_cast<char>(c);
        edge = !IsWordChar(c);
        ++i;
    }
    return out;
}

std::string WithoutEmptyAndPart(std::string_view expr) {
    constexpr std::string_view EmptyPart = "AND ()";
    if (expr.size() >= EmptyPart.size() && expr.substr(expr.size() - EmptyPart.size()) == EmptyPart)
        return Trim(expr.substr(0, expr.size() - EmptyPart.size()));
    return std::string(expr);
}

std::string WordPlanQuery(TRptFunction&, std::string_view, PlanQuery query, std::string built,
                          const TFiveElement&) {
    if (query == PlanQuery::Law)
        return LongAuthorField(built);
    if (query == PlanQuery::FundJournal)
        return WithoutEmptyAndPart(built);
    return built;
}

} // namespace korim
