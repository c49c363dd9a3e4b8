#pragma once
// Stand-in for Delphi's TStringList over program text (CP936). Lines compare
// by CompareText (Text.h): ASCII case ignored, then unsigned bytes.
//
// A list is not thread-safe for writers; const calls may run concurrently
// (THashedStringList guards its lazily built index).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

class TStringList {
public:
    TStringList();
    virtual ~TStringList();
    TStringList(const TStringList&);
    TStringList& operator=(const TStringList&);

    int Count() const;
    const std::string& operator[](int i) const; // Strings[i]; throws std::out_of_range
    std::string Get(int i) const;               // "" when out of range
    // Replaces line i; nothing when out of range. In a sorted list the line
    // moves to its sorted place (and goes when it duplicates another).
    void Put(int i, std::string_view s);

    // Adds at the end, or at the sorted place when Sorted (a duplicate is then
    // ignored and -1 returned). Returns the index.
    int Add(std::string_view s);
    // Inserts before index (clipped to 0..Count). A sorted list adds instead.
    void Insert(int index, std::string_view s);
    void Delete(int index); // nothing when out of range
    void Clear();
    void AddStrings(const TStringList& other);
    // Index of the first line equal to s ignoring ASCII case (binary search
    // when sorted); -1 when absent.
    int IndexOf(std::string_view s) const;

    // Lines joined with CR LF, each line followed by CR LF.
    std::string Text() const;
    // Replaces the lines: splits at CR, LF or CR LF; a break at the very end
    // adds no empty line ("a\r\n" is one line, "" none).
    void SetText(std::string_view text);
    // Lines joined by a delimiter, no trailing one.
    std::string Joined(std::string_view delimiter) const;

    // Program-text paths as in Files.h (letter case found on disk, "\" as
    // "/"); the bytes are CP936 as they stand. false when the file cannot be
    // read (the list is then unchanged) or written; a save replaces the file
    // atomically and does not create its folder.
    bool LoadFromFile(const std::string& fileName);
    bool SaveToFile(const std::string& fileName) const;

    // Sorted: keeps lines ordered by CompareText and ignores duplicates
    // (compared ignoring ASCII case). Turning it on sorts the list and drops
    // the later lines of each duplicate, so a sorted list never holds two.
    bool Sorted() const;
    void SetSorted(bool on);
    // Stable sort by CompareText; keeps duplicates (lines of one name keep
    // their order, and "k1=" sorts before "k1=x").
    void Sort();
    // Stable sort with a caller's comparison of two lines (negative: a before
    // b); nothing on a sorted list, which keeps its own order.
    void CustomSort(int (*compare)(const std::string&, const std::string&));

    // name=value access: the name is the text before the first "=", compared
    // ignoring ASCII case; a line without "=" has no name and no value. These
    // find the FIRST line of a name (the hashed list: the last).
    std::string Names(int i) const;
    std::string ValueFromIndex(int i) const;
    virtual int IndexOfName(std::string_view name) const;
    std::string Values(std::string_view name) const;
    // Sets the value of the line IndexOfName finds, or adds a line; an empty
    // value deletes that one line.
    void SetValue(std::string_view name, std::string_view value);

    const std::vector<std::string>& Lines() const { return lines_; }

protected:
    // Called after lines changed, moved or went.
    virtual void Changed() {}
    // Called after lines were only added at the end.
    virtual void Appended() { Changed(); }
    std::vector<std::string> lines_;
    bool sorted_ = false;

private:
    // Index where s is or would go in a sorted list; found tells which.
    int FindSorted(std::string_view s, bool& found) const;
};

// Hashed name=value list: a lookup yields the LAST line of a name in the list's
// current order. The run state's content store and the section tables rely on it.
class THashedStringList : public TStringList {
public:
    THashedStringList();
    ~THashedStringList() override;
    THashedStringList(const THashedStringList&);
    THashedStringList& operator=(const THashedStringList&);
    int IndexOfName(std::string_view name) const override;

protected:
    void Changed() override;
    void Appended() override;

private:
    struct Index;
    mutable std::unique_ptr<Index> index_;
};

} // namespace korim
