/*
 * Builds and fills a run's scratch tables, renumbers section labels while joining result lists,
 * and moves a guidance answer's CDATA values into the keyword and class boxes. FillResultTable
 * defines MemTable itself before filling it; the MID_DATE table is defined and appended to
 * separately. The three label joins share RenumberFour, which takes the counter's label as
 * computed before the call.
 */
#include "common/mainwindow/ResultTables.h"

#include "platform/MemTable.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <climits>

namespace korim {

namespace {

// Children of a result record that the table takes.
constexpr size_t IdChild = 57;
constexpr size_t ValuesChild = 7;

// The text after the first marker, and the text before the end marker in it.
struct Cut {
    bool found = false;
    std::string before; // up to the end marker, when there is one
    bool ended = false;
    std::string after; // behind the end marker, or behind the start marker
};

Cut CutAfter(std::string_view text, std::string_view start, std::string_view end) {
    Cut cut;
    // A Pos of 0 means the marker is absent; positions are 1-based, so p + start.size() is the
    // first character after the marker.
    const size_t p = Pos(start, text);
    if (p == 0)
        return cut;
    cut.found = true;
    cut.after = CopyFrom(text, static_cast<long long>(p + start.size()));
    // Without an end marker, before stays empty, ended stays false, and after holds everything
    // behind the start marker.
    if (const size_t q = Pos(end, cut.after)) {
        cut.ended = true;
        cut.before = Copy(cut.after, 1, static_cast<long long>(q) - 1);
        cut.after = CopyFrom(cut.after, static_cast<long long>(q + end.size()));
    }
    return cut;
}

void RenumberFour(TStringList& target, TStringList& a, TStringList& b, TStringList& c,
                  TStringList& d, std::string_view oldLabel, std::string_view newLabel,
                  int& counter,
                  void (*renumber)(TStringList&, std::string_view, std::string_view)) {
    // Only a non-empty A renumbers the four lists and raises the counter. All four are appended
    // either way, so a B, C or D beside an empty A keeps its old label.
    if (!a.Text().empty()) {
        for (TStringList* list : {&a, &b, &c, &d})
            renumber(*list, oldLabel, newLabel);
        ++counter;
    }
    for (const TStringList* list : {&a, &b, &c, &d})
        target.AddStrings(*list);
}

} // namespace

void DefineResultTable(TMemTable& table) {
    table.ClearFields();
    table.AddField("ID", TFieldType::ftInteger);
    table.AddField("values", TFieldType::ftString, 4000);
}

TStringList FillResultTable(TMemTable& table, std::string_view xmlText, std::string_view tagName) {
    TStringList ids;
    // ClearFields drops any earlier definition, so each call starts from a fresh field list.
    DefineResultTable(table);
    if (!xmlText.empty() && !tagName.empty()) {
        XmlDocument doc;
        if (doc.LoadXml(xmlText)) {
            for (const XmlNode& record : doc.ElementsByTagName(tagName)) {
                const std::string id = Trim(record.Child(IdChild).Text());
                const int row = table.Append();
                // A non-numeric ID keeps its text in the list but is stored as 0 in the table.
                ids.Add(id.empty() ? "0" : id);
                table.SetInteger(row, "ID", id.empty() ? 0 : StrToIntDef(id, 0));
                table.SetString(row, "values", Trim(record.Child(ValuesChild).Text()));
            }
        }
    }
    // The empty first line shifts the list by one, so line i + 1 holds the ID of the i-th appended
    // record.
    ids.Insert(0, "");
    return ids;
}

void DefineMidDateTable(TMemTable& table) {
    table.ClearFields();
    table.AddField("TSWenXNum", TFieldType::ftString, 2000);
    table.AddField("tsLeiJNum", TFieldType::ftString, 2000);
    table.AddField("MID_DATE", TFieldType::ftString, 100);
}

void AppendMidDateRow(TMemTable& table, std::string_view tsWenXNum, std::string_view tsLeiJNum) {
    table.DisableControls();
    // MID_DATE is not set here.
    const int row = table.Append();
    table.SetString(row, "TSWenXNum", tsWenXNum);
    table.SetString(row, "tsLeiJNum", tsLeiJNum);
    table.EnableControls();
}

void RenumberFirstLines(TStringList& list, std::string_view oldLabel, std::string_view newLabel) {
    if (oldLabel == newLabel)
        return;
    for (int i = 0; i < list.Count() && i < 2; ++i)
        list.Put(i, ReplaceFirst(list[i], oldLabel, newLabel, true));
}

void RenumberSectionLists(TStringList& target, TStringList& a, TStringList& b, TStringList& c,
                          TStringList& d, std::string_view prefix, int& counter) {
    // The label uses the counter before the increment: prefix "3" with counter 2 turns "3.1" into
    // "3.2" and leaves the counter at 3.
    const std::string oldLabel = std::string(prefix) + ".1";
    const std::string newLabel = std::string(prefix) + "." + IntToStr(counter);
    RenumberFour(target, a, b, c, d, oldLabel, newLabel, counter, RenumberFirstLines);
}

void RenumberLabelLists(TStringList& target, TStringList& a, TStringList& b, TStringList& c,
                        TStringList& d, std::string_view label, int& counter) {
    RenumberFour(target, a, b, c, d, label, IntToStr(counter), counter, RenumberFirstLines2);
}

void RenumberAndAppend(TStringList& target, TStringList& list, int& counter,
                       std::string_view label) {
    if (!list.Text().empty()) {
        RenumberFirstLines3(list, label, IntToStr(counter));
        ++counter;
    }
    target.AddStrings(list);
}

int CompareLineValuesDesc(const std::string& line1, const std::string& line2) {
    // The subtraction is done in long long, so it cannot overflow: line2 "2000000000" minus line1
    // "-2000000000" gives 4000000000, which is returned as INT_MAX.
    const long long difference =
        static_cast<long long>(StrToIntDef(line2, 0)) - StrToIntDef(line1, 0);
    if (difference > INT_MAX)
        return INT_MAX;
    if (difference < INT_MIN)
        return INT_MIN;
    return static_cast<int>(difference);
}

int CompareValuesDesc(const TStringList& list, int index1, int index2) {
    return CompareLineValuesDesc(list.Get(index1), list.Get(index2));
}

bool ApplyAutoKeyAndClass(std::string_view answer, AutoKeyAndClassBoxes& boxes) {
    const std::string text = ReplaceAll(answer, "%", "；");
    const Cut key = CutAfter(text, "CDATA[", "]]");
    // An answer without any CDATA marker leaves all three boxes unchanged.
    if (!key.found)
        return false;
    if (key.ended)
        boxes.autoKey = key.before;
    if (!boxes.EdtFenLei.empty()) {
        boxes.autoClass = boxes.EdtFenLei;
        return false;
    }
    // The class is searched only behind the keyword's end marker, or behind its start marker when
    // that value never ended.
    const Cut cls = CutAfter(key.after, "CDATA[", "]]");
    // A class value without an end marker keeps the earlier autoClass, which is still copied into
    // EdtFenLei.
    if (cls.ended)
        boxes.autoClass = cls.before;
    boxes.EdtFenLei = boxes.autoClass;
    return true;
}

} // namespace korim
