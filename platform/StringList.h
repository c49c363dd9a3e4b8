#pragma once
// Stand-in for Delphi's TStringList over program text (CP936).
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
    void Put(int i, std::string_view s);

    // Adds at the end, or at the sorted place when Sorted (a duplicate is then
    // ignored and -1 returned). Returns the index.
    int Add(std::string_view s);
    void Insert(int index, std::string_view s);
    void Delete(int index);
    void Clear();
    void AddStrings(const TStringList& other);
    // Exact match when not sorted; ignoring ASCII case in a sorted list (as the
    // original's Find). -1 when absent.
    int IndexOf(std::string_view s) const;

    // Lines joined with CR LF, each line followed by CR LF.
    std::string Text() const;
    // Splits at CR, LF or CR LF.
    void SetText(std::string_view text);
    // Lines joined by a delimiter, no trailing one.
    std::string Joined(std::string_view delimiter) const;

    bool LoadFromFile(const std::string& fileName); // program-text path; false on failure
    bool SaveToFile(const std::string& fileName) const;

    // Sorted: keeps lines ordered by CompareText and ignores duplicates
    // (compared ignoring ASCII case). Turning it on sorts the list.
    bool Sorted() const;
    void SetSorted(bool on);
    void Sort();
    // Sort with a caller's comparison of two lines (negative: a before b).
    void CustomSort(int (*compare)(const std::string&, const std::string&));

    // name=value access: the name is the text before the first "=", compared
    // ignoring ASCII case. These find the FIRST line of a name.
    std::string Names(int i) const;
    std::string ValueFromIndex(int i) const;
    virtual int IndexOfName(std::string_view name) const;
    std::string Values(std::string_view name) const;
    // Sets the value of the first line of the name, or adds a line; an empty
    // value deletes the line.
    void SetValue(std::string_view name, std::string_view value);

    const std::vector<std::string>& Lines() const { return lines_; }

protected:
    virtual void Changed() {}
    std::vector<std::string> lines_;
    bool sorted_ = false;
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

private:
    struct Index;
    mutable std::unique_ptr<Index> index_;
};

} // namespace korim
