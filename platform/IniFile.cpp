/*
 * Implements an INI-style profile over a text file of "[section]" headers and "key=value" lines.
 * Each call reads the whole file fresh under one process-wide lock and locates sections and keys
 * with SameText. Lookups go through QueryProfile, where a missing or unreadable file simply yields
 * the defaults. Changes go through EditProfile, which refuses a file that exists but cannot be
 * read, and writes the whole text back only when the change reports one.
 */
#include "platform/IniFile.h"

#include "platform/Files.h"
#include "platform/StringList.h"
#include "platform/Text.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace korim {
namespace {

// Serialises every profile call of the process, so a read-modify-write is never
// interleaved with another.
std::mutex& ProfileLock() {
    // A function-local static is built once, and this way is shared by every TIniFile object, so
    // calls on different files also wait for each other.
    static std::mutex lock;
    return lock;
}

// Missing lets an edit create the file; Failed makes EditProfile give up.
enum class Load { Ok, Missing, Failed };

// The section name of a "[name]" line (the last "]" closes it).
bool SectionLine(std::string_view line, std::string& name) {
    const std::string t = TrimLeft(line);
    if (t.empty() || t[0] != '[')
        return false;
    // The last "]" closes the name, so "[ a ] x ]" gives the name "a ] x", and a "[" line with no
    // "]" is not a header.
    const std::vector<size_t> closes = FindAll(t, "]");
    if (closes.empty())
        return false;
    name = Trim(std::string_view(t).substr(1, closes.back() - 1));
    return true;
}

// Key and raw value of a "key=value" line; comments and other lines have none.
bool KeyLine(std::string_view line, std::string& key, std::string& value) {
    const std::string t = TrimLeft(line);
    if (t.empty() || t[0] == ';' || t[0] == '[')
        return false;
    // Split at the first "=", so "a=b=c" gives key "a" and raw value "b=c". The value keeps its
    // spaces until ReadValue trims them.
    const size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = TrimRight(std::string_view(t).substr(0, eq));
    value = t.substr(eq + 1);
    return true;
}

std::string ReadValue(std::string_view raw) {
    std::string v = Trim(raw);
    // Only matching outer quotes are stripped: "'x'" reads as x, while "\"x'" and a lone quote
    // stay as they are.
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\''))
        v = v.substr(1, v.size() - 2);
    return v;
}

// A section's lines: the header at `header`, its body in [header + 1, end).
struct SectionRange {
    int header = -1;
    int end = -1;
    bool found() const { return header >= 0; }
};

// The body ends at the next header of any name. With ["[a]","k=1","[b]"], searching "a" gives
// header 0 and end 2; later sections of the same name are not part of the range.
SectionRange FindSection(const TStringList& lines, std::string_view section, int from = 0) {
    SectionRange range;
    std::string name;
    for (int i = from; i < lines.Count(); ++i) {
        if (!SectionLine(lines[i], name))
            continue;
        if (range.found()) {
            range.end = i;
            return range;
        }
        if (SameText(name, section))
            range.header = i;
    }
    if (range.found())
        range.end = lines.Count();
    return range;
}

// Index of the first line of the key in the range; -1 when none.
int FindKey(const TStringList& lines, SectionRange range, std::string_view ident) {
    std::string key, value;
    for (int i = range.header + 1; i < range.end; ++i)
        if (KeyLine(lines[i], key, value) && SameText(key, ident))
            return i;
    return -1;
}

bool ValidName(std::string_view name) {
    // A CR or LF would split the written line in two.
    return name.find_first_of("\r\n") == std::string_view::npos;
}

bool ValidIdent(std::string_view ident) {
    // A "=" would move the key/value split, and a leading ";" or "[" would make the line read back
    // as a comment or a header.
    return !ident.empty() && ValidName(ident) && ident.find('=') == std::string_view::npos &&
           ident[0] != ';' && ident[0] != '[';
}

// The file's lines; a write replaces the file atomically (WriteFileBytes).
class ProfileFile {
public:
    explicit ProfileFile(const std::string& fileName) : path_(fileName) {}

    Load Read() {
        const std::optional<std::string> bytes = ReadFileBytes(path_);
        // On a failed read the lines are emptied, so nothing stale from another file remains.
        lines_.SetText(bytes ? *bytes : std::string());
        if (bytes)
            return Load::Ok;
        // A file that exists but cannot be read must not be overwritten.
        return FileExists(path_) ? Load::Failed : Load::Missing;
    }
    bool Write() const { return WriteFileBytes(path_, lines_.Text()); }
    TStringList& lines() { return lines_; }

private:
    std::string path_;
    TStringList lines_;
};

// Runs a query on the file's lines under the lock; a missing or unreadable
// file has no lines, so every lookup falls back to its default.
template <typename Query> auto QueryProfile(const std::string& fileName, Query query) {
    std::lock_guard<std::mutex> hold(ProfileLock());
    ProfileFile file(fileName);
    // The load result is ignored on purpose: a failed read leaves no lines, and every lookup
    // returns its default.
    file.Read();
    return query(std::as_const(file.lines()));
}

// Runs a change on the file's lines under the lock and writes them back when
// it reports a change. false when the file cannot be read or written.
template <typename Change> bool EditProfile(const std::string& fileName, Change change) {
    std::lock_guard<std::mutex> hold(ProfileLock());
    ProfileFile file(fileName);
    if (file.Read() == Load::Failed)
        return false;
    // No change means success without a write. A missing file starts empty, so its first write
    // creates it.
    return !change(file.lines()) || file.Write();
}

} // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 std::string_view def) const {
    return QueryProfile(fileName_, [&](const TStringList& lines) {
        const SectionRange range = FindSection(lines, Trim(section));
        const int at = range.found() ? FindKey(lines, range, Trim(ident)) : -1;
        std::string key, value;
        // The key line is split again to get its raw value; FindKey returns only the index.
        if (at < 0 || !KeyLine(lines[at], key, value))
            return std::string(def);
        return ReadValue(value);
    });
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident, int def) const {
    // A missing key reads as "" and is passed to StrToIntDef together with def.
    return StrToIntDef(ReadString(section, ident, ""), def);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
    // Any stored integer other than 0 reads as true; the default travels as 1 or 0.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

bool TIniFile::WriteString(std::string_view section, std::string_view ident,
                           std::string_view value) {
    const std::string sectionName = Trim(section);
    const std::string key = Trim(ident);
    if (!ValidName(sectionName) || !ValidIdent(key))
        return false;
    std::string text(value);
    // Line breaks in the value become spaces, so "a\r\nb" is stored as "a  b" on one line.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return EditProfile(fileName_, [&](TStringList& lines) {
        const SectionRange range = FindSection(lines, sectionName);
        if (!range.found()) {
            // An absent section is appended at the end of the file, together with its first key.
            lines.Add("[" + sectionName + "]");
            lines.Add(key + "=" + text);
            return true;
        }
        const int at = FindKey(lines, range, key);
        if (at >= 0) {
            std::string oldKey, oldValue;
            // The stored spelling of the key is kept; only the value after "=" is replaced.
            KeyLine(lines[at], oldKey, oldValue);
            lines.Put(at, oldKey + "=" + text);
            return true;
        }
        // After the section's last non-blank line, so blank lines that part it
        // from the next section stay between them.
        int after = range.end;
        // With header 0, "k=1" at 1, "" at 2 and "[b]" at 3, end is 3 and after steps back to 2,
        // so the new key lands before the blank line.
        while (after > range.header + 1 && Trim(lines[after - 1]).empty())
            --after;
        lines.Insert(after, key + "=" + text);
        return true;
    });
}

bool TIniFile::WriteInteger(std::string_view section, std::string_view ident, int value) {
    return WriteString(section, ident, IntToStr(value));
}

bool TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
    return WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::ReadSection(std::string_view section, TStringList& idents) const {
    const std::vector<std::string> keys = QueryProfile(fileName_, [&](const TStringList& lines) {
        std::vector<std::string> found;
        const SectionRange range = FindSection(lines, Trim(section));
        std::string key, value;
        for (int i = range.header + 1; range.found() && i < range.end; ++i) {
            // Keys that SameText treats as equal are listed once, in their first spelling and in
            // file order.
            if (KeyLine(lines[i], key, value) &&
                std::none_of(found.begin(), found.end(),
                             [&](const std::string& k) { return SameText(k, key); }))
                found.push_back(key);
        }
        return found;
    });
    idents.Clear();
    for (const std::string& key : keys)
        idents.Add(key);
}

void TIniFile::ReadSectionValues(std::string_view section, TStringList& values) const {
    TStringList keys;
    ReadSection(section, keys);
    values.Clear();
    // Each value is read by its own ReadString under its own lock, so the file may change between
    // the listing and the reads.
    for (const std::string& key : keys.Lines())
        values.Add(key + "=" + ReadString(section, key, ""));
}

bool TIniFile::SectionExists(std::string_view section) const {
    return QueryProfile(fileName_, [&](const TStringList& lines) {
        return FindSection(lines, Trim(section)).found();
    });
}

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const {
    return QueryProfile(fileName_, [&](const TStringList& lines) {
        const SectionRange range = FindSection(lines, Trim(section));
        return range.found() && FindKey(lines, range, Trim(ident)) >= 0;
    });
}

bool TIniFile::EraseSection(std::string_view section) {
    return EditProfile(fileName_, [&](TStringList& lines) {
        bool changed = false;
        // The search resumes at the erased header's index, where the next line now sits, so every
        // section of that name is removed.
        for (SectionRange range = FindSection(lines, Trim(section)); range.found();
             range = FindSection(lines, Trim(section), range.header)) {
            // Deleting from the back keeps the lower indices of the range valid.
            for (int i = range.end - 1; i >= range.header; --i)
                lines.Delete(i);
            changed = true;
        }
        return changed;
    });
}

bool TIniFile::DeleteKey(std::string_view section, std::string_view ident) {
    return EditProfile(fileName_, [&](TStringList& lines) {
        SectionRange range = FindSection(lines, Trim(section));
        bool changed = false;
        for (int at = range.found() ? FindKey(lines, range, Trim(ident)) : -1; at >= 0;
             at = FindKey(lines, {at - 1, range.end}, Trim(ident))) {
            lines.Delete(at);
            --range.end;
            changed = true;
        }
        return changed;
    });
}

} // namespace korim
