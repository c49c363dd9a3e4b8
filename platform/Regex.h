#pragma once
// Perl-compatible regular expressions on bytes.
//
// Patterns and subjects are byte strings: program text (CP936) or UTF-8, matched
// byte by byte without any Unicode mode, so "." is one byte and case folding
// touches ASCII letters only. Offsets are 0-based byte offsets.
//
// Replacement text is inserted literally: "$1" or "\" inside it is content, never
// a group reference. ReplaceAllWithGroups is the one call that reads "$n".
// A pattern that does not compile is a failure of that call (false or an error
// text), never an exception.
//
// `Regex` is a compiled pattern: immutable, cheap to copy, and usable from many
// threads at once. `PerlRegEx` is the stateful match-and-continue object, one per
// user.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korim {

enum RegexOption : unsigned {
    RegexCaseLess = 1u << 0,   // ASCII letters match either case
    RegexMultiLine = 1u << 1,  // "^" and "$" also at line breaks
    RegexSingleLine = 1u << 2, // "." also matches a line break
    RegexExtended = 1u << 3,   // blanks and "#" comments in the pattern are ignored
    RegexUnGreedy = 1u << 4,   // quantifiers are lazy unless followed by "?"
};

struct RegexGroup {
    bool matched = false;
    size_t offset = std::string::npos; // npos when the group took no part
    std::string text;
};

struct RegexMatch {
    std::vector<RegexGroup> groups; // [0] is the whole match, then each group

    size_t Offset() const { return groups[0].offset; }
    size_t Length() const { return groups[0].text.size(); }
    size_t End() const { return Offset() + Length(); }
    // "" for a group that took no part or does not exist.
    const std::string& Group(size_t index) const;
};

struct RegexReplaceResult {
    std::string text;  // the subject, unchanged on failure
    size_t count = 0;  // replaced matches
    std::string error; // "" on success
    bool ok() const { return error.empty(); }
};

class Regex {
public:
    Regex(); // matches nothing; ErrorText() says it has no pattern
    static Regex Compile(std::string_view pattern, unsigned options = 0);

    bool IsValid() const;
    const std::string& ErrorText() const;
    int CaptureCount() const;

    // The first match starting at or after `start`. A failing match (invalid
    // pattern, resource limits) gives no match and, when `error` is given, says why.
    std::optional<RegexMatch> Find(std::string_view subject, size_t start = 0,
                                   std::string* error = nullptr) const;
    // The match after `previous` (which came from this subject); after an empty
    // match the search moves on, so loops always end.
    std::optional<RegexMatch> FindNext(std::string_view subject, const RegexMatch& previous,
                                       std::string* error = nullptr) const;
    // Every non-overlapping match, left to right.
    std::vector<RegexMatch> FindAll(std::string_view subject, std::string* error = nullptr) const;

    // Every match replaced by `replacement`, inserted as it is.
    RegexReplaceResult ReplaceAll(std::string_view subject, std::string_view replacement) const;
    // Every match replaced by `replacement` in which "$n" and "${n}" stand for
    // group n (0 to 99; a group that took no part gives "") and "$$" for "$".
    // Use only where a replacement really refers to groups.
    RegexReplaceResult ReplaceAllWithGroups(std::string_view subject,
                                            std::string_view replacement) const;

private:
    struct Impl;
    bool Ready(std::string* error) const;
    template <class Insert>
    RegexReplaceResult Replace(std::string_view subject, Insert insert) const;
    std::shared_ptr<const Impl> impl_;
};

// The text with every byte that could mean something in a pattern escaped, so
// that outside text matches itself (GBK trail bytes such as "\" included).
std::string QuoteMeta(std::string_view text);

// Pattern and subject set one by one, then Match and MatchAgain walk
// the matches; ReplaceAll rewrites the subject.
class PerlRegEx {
public:
    void SetRegEx(std::string_view pattern);
    void SetSubject(std::string subject);
    const std::string& Subject() const { return subject_; }

    // False for a pattern that does not compile; ErrorText() says why. Match
    // and the replacements compile on demand.
    bool Compile();
    // Why the last compile, match or replacement failed; "" otherwise.
    const std::string& ErrorText() const { return error_; }

    bool Match(); // the first match in the subject
    bool Match(std::string subject);
    bool MatchAgain(); // the match after the last one; false when there is none
    bool FoundMatch() const { return match_.has_value(); }

    int GroupCount() const; // capture groups of the pattern
    // Text, offset and length of group i (0: the whole match); "" / npos / 0
    // when there is no match or the group took no part.
    std::string Groups(int index) const;
    size_t GroupOffset(int index) const;
    size_t GroupLength(int index) const;
    std::string MatchedText() const { return Groups(0); }
    size_t MatchedOffset() const { return GroupOffset(0); }

    // Replaces every match in the subject, literally; true when something was
    // replaced. On failure the subject stays as it was.
    bool ReplaceAll(std::string_view replacement);
    // The same with "$n" group references (see Regex::ReplaceAllWithGroups).
    bool ReplaceAllWithGroups(std::string_view replacement);

private:
    bool Apply(const RegexReplaceResult& result);

    std::string pattern_;
    std::string subject_;
    std::optional<Regex> regex_; // compiled form of pattern_
    std::optional<RegexMatch> match_;
    std::string error_;
};

} // namespace korim
