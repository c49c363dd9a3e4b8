#pragma once
// The two in-memory scratch tables of a report run (ReportRunBase::MemTable and
// ReportRunBase::MemT_MID_Date), the renumbering of section labels when result
// lists are joined, and the transfer of a guidance answer's automatic keywords
// and classes.
//
// MemT_MID_Date is the scratch table of the run's cluster workers' ten-year
// steps, which run on worker threads: the caller holds the run's
// ClusterTrendLock around the whole step, filling and reading (TrendChartXml)
// included. MemTable belongs to the thread that fills it for the whole
// fill-and-read step.
#include "platform/StringList.h"

#include <string>
#include <string_view>

namespace korim {

class TMemTable;

// --- MemTable: "ID" (integer) and "values" (string of 4000) ---
void DefineResultTable(TMemTable& table);
// Defines MemTable anew and appends one row per element with the tag name in
// the XML text (read from its first "<?" on): "ID" from the text of the
// element's child 57, "values" from its child 7, both trimmed. The result holds
// an empty line, then each row's ID text ("0" for an empty one); a text that
// is not XML leaves only the empty line.
TStringList FillResultTable(TMemTable& table, std::string_view xmlText, std::string_view tagName);

// --- MemT_MID_Date: "TSWenXNum", "tsLeiJNum" (strings of 2000), "MID_DATE" (100) ---
void DefineMidDateTable(TMemTable& table);
void AppendMidDateRow(TMemTable& table, std::string_view tsWenXNum, std::string_view tsLeiJNum);

// --- section labels ---
// In the first line, and in the second when there is one, the first
// occurrence of oldLabel (ignoring ASCII case) becomes newLabel. Nothing when
// the two are equal.
void RenumberFirstLines(TStringList& list, std::string_view oldLabel, std::string_view newLabel);
// The same operation under the names the label joins use (RenumberLabelLists,
// RenumberAndAppend).
inline void RenumberFirstLines2(TStringList& list, std::string_view oldLabel,
                                std::string_view newLabel) {
    RenumberFirstLines(list, oldLabel, newLabel);
}
inline void RenumberFirstLines3(TStringList& list, std::string_view oldLabel,
                                std::string_view newLabel) {
    RenumberFirstLines(list, oldLabel, newLabel);
}
// When A holds text, renumbers prefix + ".1" to prefix + "." + counter in the
// first lines of A, B, C and D and raises the counter; then appends A, B, C
// and D to the target.
void RenumberSectionLists(TStringList& target, TStringList& a, TStringList& b, TStringList& c,
                          TStringList& d, std::string_view prefix, int& counter);
// The same with a fixed label replaced by the counter's decimal text.
void RenumberLabelLists(TStringList& target, TStringList& a, TStringList& b, TStringList& c,
                        TStringList& d, std::string_view label, int& counter);
// The same for one list.
void RenumberAndAppend(TStringList& target, TStringList& list, int& counter,
                       std::string_view label);

// Sort comparison: the integer value (0 when none) of line index2 minus that of
// line index1, so a sort with it puts the larger values first. Values far apart
// give the limit of int with the right sign instead of overflowing.
int CompareValuesDesc(const TStringList& list, int index1, int index2);
// The same on two lines, for TStringList::CustomSort.
int CompareLineValuesDesc(const std::string& line1, const std::string& line2);

// --- automatic keywords and classes ---
// The main window's boxes that a keyword guidance answer fills.
struct AutoKeyAndClassBoxes {
    std::string autoKey;
    std::string autoClass;
    std::string EdtFenLei;
};
// Fills the boxes from the answer (its "%" read as "；"): autoKey from the first
// CDATA value; autoClass from EdtFenLei when that box holds text, otherwise
// from the next CDATA value, which then goes to EdtFenLei as well. True when
// EdtFenLei was written, so its placeholder colouring is to be updated.
bool ApplyAutoKeyAndClass(std::string_view answer, AutoKeyAndClassBoxes& boxes);

} // namespace korim
