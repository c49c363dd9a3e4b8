/*
 * A list of byte-string lines with an optional sorted mode. While sorted_ is on, lines stay in
 * CompareText order with no duplicates: Add inserts at the binary-search position, and Put and
 * Insert turn into Add. An append calls the Appended hook and every other edit calls Changed;
 * THashedStringList defines both to keep its name index valid. Lines of the form "name=value"
 * support lookup by name. Text ends each line with CRLF, and SetText splits on CR, LF or CRLF.
 */
#include "platform/StringList.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unordered_map>

namespace korim {
namespace {

bool LessByText(const std::string& a, const std::string& b) {
    return CompareText(a, b) < 0;
}

// The name of a line, or nothing when it has no "=" ("=" is never a trail byte).
bool LineName(std::string_view line, std::string_view& name) {
    // Splits at the first "=", so "a=b=c" has the name "a" and the value "b=c".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    name = line.substr(0, eq);
    return true;
}

} // namespace

TStringList::TStringList() = default;
TStringList::~TStringList() = default;
TStringList::TStringList(const TStringList&) = default;

// Changed runs so that a derived list drops whatever it built from the old lines.
TStringList& TStringList::operator=(const TStringList& other) {
    if (this != &other) {
        lines_ = other.lines_;
        sorted_ = other.sorted_;
        Changed();
    }
    return *this;
}

int TStringList::Count() const {
    return static_cast<int>(lines_.size());
}

const std::string& TStringList::operator[](int i) const {
    if (i < 0 || i >= Count())
        throw std::out_of_range("string list index out of range");
    return lines_[i];
}

std::string TStringList::Get(int i) const {
    return i >= 0 && i < Count() ? lines_[i] : "";
}

// In sorted mode the line is removed and added again at its sorted place. If it then equals
// another line, Add drops it and the list shrinks by one.
void TStringList::Put(int i, std::string_view s) {
    if (i < 0 || i >= Count())
        return;
    if (sorted_) {
        Delete(i);
        Add(s);
        return;
    }
    lines_[i] = std::string(s);
    Changed();
}

// Returns the index of the first line not less than s; found is set when that line compares equal.
// For lines "a" and "c", searching "b" gives 1 with found false.
int TStringList::FindSorted(std::string_view s, bool& found) const {
    const auto it = std::lower_bound(
        lines_.begin(), lines_.end(), s,
        [](const std::string& line, std::string_view v) { return CompareText(line, v) < 0; });
    found = it != lines_.end() && CompareText(*it, s) == 0;
    return static_cast<int>(it - lines_.begin());
}

// In sorted mode a duplicate returns -1 and changes nothing. Otherwise a plain append fires only
// Appended.
int TStringList::Add(std::string_view s) {
    if (!sorted_) {
        lines_.emplace_back(s);
        Appended();
        return Count() - 1;
    }
    bool found = false;
    const int at = FindSorted(s, found);
    if (found)
        return -1;
    lines_.emplace(lines_.begin() + at, s);
    Changed();
    return at;
}

// An index at or past the end appends, a negative index inserts at the front, and sorted mode
// ignores the index.
void TStringList::Insert(int index, std::string_view s) {
    if (sorted_ || index >= Count()) {
        Add(s);
        return;
    }
    lines_.emplace(lines_.begin() + std::max(index, 0), s);
    Changed();
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    lines_.erase(lines_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    lines_.clear();
    Changed();
}

void TStringList::AddStrings(const TStringList& other) {
    // Adding to itself works from a copy, because Add grows lines_ while the loop would still be
    // walking it.
    if (&other == this) {
        const TStringList copy(other);
        AddStrings(copy);
        return;
    }
    for (const std::string& line : other.lines_)
        Add(line);
}

// Sorted lists use binary search with CompareText; unsorted lists return the first line that
// SameText matches.
int TStringList::IndexOf(std::string_view s) const {
    if (sorted_) {
        bool found = false;
        const int at = FindSorted(s, found);
        return found ? at : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (SameText(lines_[i], s))
            return i;
    return -1;
}

// Every line ends with CRLF, the last one too: "a" gives "a\r\n", and an empty list gives "".
std::string TStringList::Text() const {
    std::string out;
    for (const std::string& line : lines_)
        out.append(line).append("\r\n");
    return out;
}

// Each break is CR, LF or CR followed by LF. "a\r\n\nb" gives "a", "" and "b", and a trailing
// break adds no empty line. Lines go through Add, so a sorted list sorts them and drops
// duplicates. Changed runs at the end because clear() fired no hook.
void TStringList::SetText(std::string_view text) {
    lines_.clear();
    size_t i = 0;
    while (i < text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", i), text.size());
        const std::string_view line = text.substr(i, end - i);
        i = end;
        if (i < text.size() && text[i] == '\r')
            ++i;
        if (i < text.size() && text[i] == '\n')
            ++i;
        Add(line);
    }
    Changed();
}

std::string TStringList::Joined(std::string_view delimiter) const {
    return Join(lines_, delimiter);
}

bool TStringList::LoadFromFile(const std::string& fileName) {
    const std::optional<std::string> bytes = ReadFileBytes(fileName);
    // On a read failure the list keeps its lines.
    if (!bytes)
        return false;
    SetText(*bytes);
    return true;
}

bool TStringList::SaveToFile(const std::string& fileName) const {
    return WriteFileBytes(fileName, Text());
}

bool TStringList::Sorted() const {
    return sorted_;
}

// Turning the mode on stable-sorts the lines and keeps the first of each run of equal lines.
// Turning it off keeps the order and fires nothing.
void TStringList::SetSorted(bool on) {
    if (on == sorted_)
        return;
    sorted_ = on;
    if (!on)
        return;
    std::stable_sort(lines_.begin(), lines_.end(), LessByText);
    lines_.erase(std::unique(lines_.begin(), lines_.end(),
                             [](const std::string& a, const std::string& b) {
                                 return CompareText(a, b) == 0;
                             }),
                 lines_.end());
    Changed();
}

// Unlike SetSorted, this keeps duplicates and leaves sorted_ off.
void TStringList::Sort() {
    if (sorted_)
        return;
    std::stable_sort(lines_.begin(), lines_.end(), LessByText);
    Changed();
}

void TStringList::CustomSort(int (*compare)(const std::string&, const std::string&)) {
    // Ignored in sorted mode, where another order would break FindSorted.
    if (sorted_ || !compare)
        return;
    std::stable_sort(
        lines_.begin(), lines_.end(),
        [compare](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
    Changed();
}

std::string TStringList::Names(int i) const {
    std::string_view name;
    return i >= 0 && i < Count() && LineName(lines_[i], name) ? std::string(name) : "";
}

std::string TStringList::ValueFromIndex(int i) const {
    std::string_view name;
    if (i < 0 || i >= Count() || !LineName(lines_[i], name))
        return "";
    // Everything after the first "=".
    return lines_[i].substr(name.size() + 1);
}

// A linear scan that returns the first line with a matching name.
int TStringList::IndexOfName(std::string_view name) const {
    std::string_view lineName;
    for (int i = 0; i < Count(); ++i)
        if (LineName(lines_[i], lineName) && SameText(lineName, name))
            return i;
    return -1;
}

std::string TStringList::Values(std::string_view name) const {
    return ValueFromIndex(IndexOfName(name));
}

// An empty value deletes the line found, which is a no-op when the name is absent. Otherwise the
// found line is replaced, or "name=value" is appended.
void TStringList::SetValue(std::string_view name, std::string_view value) {
    const int i = IndexOfName(name);
    if (value.empty()) {
        Delete(i);
        return;
    }
    std::string line;
    line.reserve(name.size() + 1 + value.size());
    line.append(name).append("=").append(value);
    if (i < 0)
        Add(line);
    else
        Put(i, line);
}

// --- THashedStringList ---

// Folded name -> index of its last line. Lines appended at the end are taken
// in on the next lookup; any other change rebuilds the index then.
struct THashedStringList::Index {
    std::mutex lock;
    std::unordered_map<std::string, int> lastLine;
    // Grows only in IndexOfName and drops to 0 on any Changed.
    size_t indexed = 0; // lines_[0, indexed) are in lastLine

    void Reset() {
        std::lock_guard<std::mutex> hold(lock);
        lastLine.clear();
        indexed = 0;
    }
};

THashedStringList::THashedStringList() : index_(std::make_unique<Index>()) {}
THashedStringList::~THashedStringList() = default;

// A copy starts with an empty index and builds it on its first lookup.
THashedStringList::THashedStringList(const THashedStringList& other)
    : TStringList(other), index_(std::make_unique<Index>()) {}

THashedStringList& THashedStringList::operator=(const THashedStringList& other) {
    TStringList::operator=(other); // resets the index through Changed()
    return *this;
}

void THashedStringList::Changed() {
    index_->Reset();
}

// Nothing to do here: appended lines lie past indexed, and the next lookup takes them in.
void THashedStringList::Appended() {}

// Under the index lock, lines from indexed to the end go into the map, and later lines overwrite
// earlier ones. With "x=1" and then "x=2" the result is 1, where TStringList::IndexOfName gives 0.
// The index lives behind a pointer, so this const method can update it.
int THashedStringList::IndexOfName(std::string_view name) const {
    std::lock_guard<std::mutex> hold(index_->lock);
    std::string_view lineName;
    for (; index_->indexed < lines_.size(); ++index_->indexed) {
        const size_t i = index_->indexed;
        if (LineName(lines_[i], lineName))
            index_->lastLine[UpperCase(lineName)] = static_cast<int>(i);
    }
    const auto it = index_->lastLine.find(UpperCase(name));
    return it == index_->lastLine.end() ? -1 : it->second;
}

} // namespace korim
