#pragma once
// A small in-memory table standing in for the main window's in-memory dataset
// components: field definitions, appended rows, sorting by a field, locating a
// value and reading the first rows.
//
// Values are program text. An integer field keeps its value as decimal text; a
// string field keeps at most Size bytes (0: no limit), cut without leaving half
// a double-byte character.
//
// Not thread-safe: the table carries no lock, so its owner's lock guards every
// use, reads included (a report run's MemT_MID_Date is used only inside the
// run's ClusterTrendLock).
#include <string>
#include <string_view>
#include <vector>

namespace korim {

enum class TFieldType { ftString, ftInteger };

struct TFieldDef {
    std::string Name;
    TFieldType DataType = TFieldType::ftString;
    int Size = 0; // bytes a string field keeps; 0: no limit
};

class TMemTable {
public:
    // --- field definitions ---
    // Drops every field and row and closes the table.
    void ClearFields();
    // Adds a field at the end. A name that is already defined (ignoring ASCII
    // case) throws std::invalid_argument, as does an empty one.
    void AddField(std::string_view name, TFieldType type, int size = 0);
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    const std::vector<TFieldDef>& FieldDefs() const { return fields_; }
    // Index of a field (ignoring ASCII case); -1 when there is none.
    int FieldIndex(std::string_view name) const;

    // --- state ---
    bool Active() const { return active_; }
    void Open() { active_ = true; }
    // Closing an in-memory table drops its rows.
    void Close();
    // A view bound to the table does not follow it between these two (they
    // nest); the table itself behaves the same either way.
    void DisableControls() { ++disabledControls_; }
    void EnableControls();
    bool ControlsDisabled() const { return disabledControls_ > 0; }

    // --- rows ---
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    // Opens the table when it is closed and appends a row of empty strings and
    // zero integers; returns its index.
    int Append();
    // Removes every row; fields and state stay.
    void EmptyTable() { rows_.clear(); }

    // Values by row and field name. An unknown field name throws
    // std::invalid_argument, a row outside the table std::out_of_range.
    std::string AsString(int row, std::string_view field) const;
    int AsInteger(int row, std::string_view field) const; // a string field: 0 unless a number
    // Writing text to an integer field keeps its number (0 unless a number).
    void SetString(int row, std::string_view field, std::string_view value);
    void SetInteger(int row, std::string_view field, int value);

    // Stable sort on one field: integers by value, strings by CompareText.
    void Sort(std::string_view field, bool descending = false);
    // Index of the first row whose field holds the value, or -1. Integer fields
    // compare by value (a value that is no number matches nothing); string
    // fields byte for byte, or ignoring ASCII case when asked.
    int Locate(std::string_view field, std::string_view value, bool ignoreCase = false) const;
    // The first n rows (all when there are fewer), each as its values in field
    // order.
    std::vector<std::vector<std::string>> FirstRows(int n) const;

private:
    int RequireField(std::string_view name) const;
    const std::vector<std::string>& RequireRow(int row) const;
    std::string Stored(int field, std::string_view value) const;

    std::vector<TFieldDef> fields_;
    std::vector<std::vector<std::string>> rows_;
    bool active_ = false;
    int disabledControls_ = 0;
};

} // namespace korim
