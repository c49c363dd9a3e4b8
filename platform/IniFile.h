#pragma once
// Stand-in for Delphi's TIniFile with the Windows profile-file rules, over
// CP936 files named by program-text paths (Files.h: letter case found on disk,
// "\" as "/").
//
// Every call reads (and a write rewrites) the file itself, so two objects on one
// file see each other's writes at once. A write goes to a temporary file that
// then replaces the file, so a reader never sees half a file; one process-wide
// lock serialises all calls, so concurrent writers lose nothing.
//
// File rules: a line "[name]" opens a section; "key=value" lines belong to the
// section above them; lines starting with ";" are comments; other lines are
// kept but mean nothing. Sections and keys compare ignoring ASCII case and the
// first of duplicates wins (a later duplicate section is never read). Values
// are read trimmed, without one pair of enclosing double or single quotes.
//
// Failures: reads give the default (missing file, section or key). Writes
// return false when the file cannot be read or written (for example, its folder
// is missing: it is not created) and then leave the file as it was; they never
// throw.
#include <string>
#include <string_view>

namespace korim {

class TStringList;

class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    // The default only when the key is missing; a key with an empty value
    // reads as "".
    std::string ReadString(std::string_view section, std::string_view ident,
                           std::string_view def) const;
    // StrToIntDef of the value, "0x" counting as hex; the default when the key
    // is missing or not a number.
    int ReadInteger(std::string_view section, std::string_view ident, int def) const;
    // ReadInteger(..., def ? 1 : 0) != 0.
    bool ReadBool(std::string_view section, std::string_view ident, bool def) const;

    // Replaces the value of the key's first line (keeping the key's spelling),
    // else adds the key at the end of the first section of that name, else adds
    // the section at the end of the file. Other lines and their order stay.
    // Line breaks in the value become blanks, so a value cannot add lines.
    // false also for an empty key or one holding "=", or names with breaks.
    bool WriteString(std::string_view section, std::string_view ident, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view ident, int value);
    bool WriteBool(std::string_view section, std::string_view ident, bool value); // "1"/"0"

    // The section's keys in file order, each once (first spelling); the list
    // is cleared first.
    void ReadSection(std::string_view section, TStringList& idents) const;
    // "key=value" per key of ReadSection, values as ReadString reads them.
    void ReadSectionValues(std::string_view section, TStringList& values) const;
    // True when a line "[section]" exists, also without keys.
    bool SectionExists(std::string_view section) const;
    // True when the key has a line in the section, also with an empty value.
    bool ValueExists(std::string_view section, std::string_view ident) const;

    // Removes every section of that name with its lines. true when the file no
    // longer holds it (also when it never did).
    bool EraseSection(std::string_view section);
    // Removes the key's lines from the first section of that name. true when
    // the key is gone (also when it never was there).
    bool DeleteKey(std::string_view section, std::string_view ident);

private:
    std::string fileName_;
};

} // namespace korim
