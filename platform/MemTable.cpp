/*
 * Keeps field definitions and rows in parallel vectors, with every row holding one string per
 * field in field order; AddField widens the rows already there and Append fills new ones from
 * EmptyValue. Each value access finds the field with a case-ignoring linear search through
 * RequireField and checks the row through RequireRow, so bad names or rows throw instead of
 * yielding defaults. Writes pass through Stored, which rewrites integers as decimal text and cuts
 * strings. Sort and Locate read integer fields back through StrToIntDef.
 */
#include "platform/MemTable.h"

#include "platform/Text.h"

#include <algorithm>
#include <stdexcept>

namespace korim {

namespace {

// What a field holds before anything was set.
const char* EmptyValue(TFieldType type) {
    // An integer field starts as "0", so Sort and Locate read a number even from a row that was
    // never set.
    return type == TFieldType::ftInteger ? "0" : "";
}

} // namespace

void TMemTable::ClearFields() {
    fields_.clear();
    rows_.clear();
    active_ = false;
}

void TMemTable::AddField(std::string_view name, TFieldType type, int size) {
    if (name.empty())
        throw std::invalid_argument("a field needs a name");
    if (FieldIndex(name) >= 0)
        throw std::invalid_argument("field defined twice: " + std::string(name));
    // A negative size is kept as 0, which means no limit.
    fields_.push_back({std::string(name), type, std::max(size, 0)});
    // Rows appended before keep their shape.
    for (std::vector<std::string>& row : rows_)
        row.push_back(EmptyValue(type));
}

int TMemTable::FieldIndex(std::string_view name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (SameText(fields_[i].Name, name))
            return static_cast<int>(i);
    return -1;
}

void TMemTable::Close() {
    rows_.clear();
    active_ = false;
}

void TMemTable::EnableControls() {
    // Stays at zero, so an extra EnableControls cannot offset a later DisableControls.
    if (disabledControls_ > 0)
        --disabledControls_;
}

int TMemTable::Append() {
    active_ = true;
    std::vector<std::string> row;
    row.reserve(fields_.size());
    for (const TFieldDef& field : fields_)
        row.push_back(EmptyValue(field.DataType));
    rows_.push_back(std::move(row));
    // The new row is always last, so its index is the count less one.
    return RecordCount() - 1;
}

std::string TMemTable::AsString(int row, std::string_view field) const {
    const int f = RequireField(field);
    return RequireRow(row)[f];
}

int TMemTable::AsInteger(int row, std::string_view field) const {
    return StrToIntDef(AsString(row, field), 0);
}

void TMemTable::SetString(int row, std::string_view field, std::string_view value) {
    const int f = RequireField(field);
    RequireRow(row);
    rows_[row][f] = Stored(f, value);
}

void TMemTable::SetInteger(int row, std::string_view field, int value) {
    SetString(row, field, IntToStr(value));
}

void TMemTable::Sort(std::string_view field, bool descending) {
    const int f = RequireField(field);
    const bool numeric = fields_[f].DataType == TFieldType::ftInteger;
    auto less = [f, numeric](const std::vector<std::string>& a, const std::vector<std::string>& b) {
        if (numeric)
            return StrToIntDef(a[f], 0) < StrToIntDef(b[f], 0);
        return CompareText(a[f], b[f]) < 0;
    };
    // The stable sort keeps rows with equal keys in their previous order. Descending swaps the
    // arguments instead of negating the result, so equal keys still compare as not less and keep
    // that order too.
    if (descending)
        std::stable_sort(rows_.begin(), rows_.end(),
                         [&less](const auto& a, const auto& b) { return less(b, a); });
    else
        std::stable_sort(rows_.begin(), rows_.end(), less);
}

int TMemTable::Locate(std::string_view field, std::string_view value, bool ignoreCase) const {
    const int f = RequireField(field);
    if (fields_[f].DataType == TFieldType::ftInteger) {
        // Two defaults tell a number from a text that is none.
        const int wanted = StrToIntDef(value, 0);
        // "abc" parses to each default, 0 and then 1, so the two differ and nothing matches; "7"
        // gives 7 both times and is searched for.
        if (wanted != StrToIntDef(value, 1))
            return -1;
        for (size_t r = 0; r < rows_.size(); ++r)
            if (StrToIntDef(rows_[r][f], 0) == wanted)
                return static_cast<int>(r);
        return -1;
    }
    for (size_t r = 0; r < rows_.size(); ++r) {
        const std::string& held = rows_[r][f];
        if (ignoreCase ? SameText(held, value) : held == value)
            return static_cast<int>(r);
    }
    return -1;
}

std::vector<std::vector<std::string>> TMemTable::FirstRows(int n) const {
    // A negative n counts as 0, and an n above the row count is clipped, so FirstRows(5) on 3 rows
    // gives those 3.
    const size_t count = std::min(rows_.size(), static_cast<size_t>(std::max(n, 0)));
    return {rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(count)};
}

int TMemTable::RequireField(std::string_view name) const {
    const int f = FieldIndex(name);
    if (f < 0)
        throw std::invalid_argument("no field " + std::string(name));
    return f;
}

const std::vector<std::string>& TMemTable::RequireRow(int row) const {
    if (row < 0 || row >= RecordCount())
        throw std::out_of_range("no row " + std::to_string(row));
    return rows_[row];
}

std::string TMemTable::Stored(int field, std::string_view value) const {
    const TFieldDef& def = fields_[field];
    if (def.DataType == TFieldType::ftInteger)
        return IntToStr(StrToIntDef(Trim(value), 0));
    return def.Size > 0 ? CutBytes(value, static_cast<size_t>(def.Size)) : std::string(value);
}

} // namespace korim
