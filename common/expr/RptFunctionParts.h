#pragma once
// Pieces shared by the files of TRptFunction; not for other users.
#include <string>
#include <string_view>

namespace korim::rptparts {

// The frame of the database builders: before each part the expression built
// so far becomes "(" E ") AND ".
class ExprFrame {
public:
    void Open();
    void Add(const std::string& part);
    // Cuts a dangling "AND" that an Open left for a part that did not come;
    // the blank before it stays unless trimmed.
    void DropTrailingAnd(bool trim);
    std::string& Text() { return e_; }

private:
    std::string e_;
};

// The caption and result go to the trace (with loadTrace 1) and information sinks.
void SendCaption(std::string_view caption, std::string_view result, bool trace = true);

// Drops every ")" without an opener and closes every open "(", counting only
// brackets outside double quotes.
std::string BalanceParentheses(std::string_view expr);

std::string WithoutQuotes(std::string_view text);
bool Has(std::string_view text, char c);

} // namespace korim::rptparts
