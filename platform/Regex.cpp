/*
 * Wraps PCRE2's 8-bit library with byte semantics. A Regex holds a shared Impl with the compiled
 * code, its compile error and its capture count, so copies of one Regex share a compiled pattern.
 * Each search makes its own MatchData. Run turns one pcre2_match into a RegexMatch of byte offsets
 * and group texts, and Next steps from one match to the following one under the empty-match rule
 * that FindNext, FindAll and Replace rely on. PerlRegEx keeps a pattern, a subject, a lazily
 * compiled Regex and the last match; its setters drop whatever depends on what they change.
 */
#include "platform/Regex.h"

#include "platform/Text.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace korim {

struct Regex::Impl {
    std::string error;
    pcre2_code* code = nullptr;
    int captures = 0;

    Impl() = default;
    // Copying is deleted because the destructor frees code; sharing goes through the shared_ptr
    // instead.
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { pcre2_code_free(code); }
};

namespace {

// Group returns a reference, so a missing group needs an object that outlives the call.
const std::string kEmpty;

std::string Pcre2Message(int code) {
    PCRE2_UCHAR buffer[256];
    // The call returns the message length, or a negative value for an unknown code; that case
    // shows the code number itself.
    int n = pcre2_get_error_message(code, buffer, sizeof buffer);
    if (n < 0)
        return "error " + IntToStr(code);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

// PCRE2 wants a non-null pointer even for empty texts.
PCRE2_SPTR Bytes(std::string_view s) {
    return reinterpret_cast<PCRE2_SPTR>(s.empty() ? "" : s.data());
}

// Match data belongs to one call, so one compiled pattern serves many threads.
struct MatchData {
    explicit MatchData(const pcre2_code* code)
        : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    pcre2_match_data* data;
};

std::optional<RegexMatch> Run(const pcre2_code* code, std::string_view subject, size_t start,
                              uint32_t flags, MatchData& md, std::string* error) {
    if (!md.data) {
        if (error)
            *error = "out of memory for a regular-expression match";
        return std::nullopt;
    }
    int rc = pcre2_match(code, Bytes(subject), subject.size(), start, flags, md.data, nullptr);
    if (rc == PCRE2_ERROR_NOMATCH)
        return std::nullopt;
    if (rc < 0) {
        if (error)
            *error = "regular-expression match failed: " + Pcre2Message(rc);
        return std::nullopt;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(md.data);
    uint32_t pairs = pcre2_get_ovector_count(md.data);
    RegexMatch match;
    // The match data was made from the pattern, so there is one pair for each capture group plus
    // the whole match. Groups that took no part stay unmatched, with empty text.
    match.groups.resize(pairs);
    for (uint32_t i = 0; i < pairs; ++i) {
        PCRE2_SIZE from = ovector[2 * i];
        PCRE2_SIZE to = ovector[2 * i + 1];
        // Groups past the returned count, and unset ones, carry PCRE2_UNSET.
        if (static_cast<int>(i) >= rc || from == PCRE2_UNSET || to < from)
            continue;
        match.groups[i].matched = true;
        match.groups[i].offset = from;
        match.groups[i].text.assign(subject.substr(from, to - from));
    }
    return match;
}

// The match after `previous` (or the first one): after an empty match, first a
// non-empty match at the same place, else the search moves on by one byte.
std::optional<RegexMatch> Next(const pcre2_code* code, std::string_view subject,
                               const RegexMatch* previous, MatchData& md, std::string* error) {
    // For "a*" on "ba", the first call finds "" at 0. The next call tries a non-empty anchored
    // match at 0, fails on "b", then searches from 1 and finds "a". After that a search from 2
    // finds "" at 2, and once that empty match sits at the end, nothing follows.
    size_t start = previous ? previous->End() : 0;
    if (start > subject.size())
        return std::nullopt;
    if (previous && previous->Length() == 0) {
        if (start >= subject.size())
            return std::nullopt;
        // The local failure string tells a match error, which is passed on, from plain no match,
        // which falls through to the one-byte step.
        std::string failure;
        auto m = Run(code, subject, start, PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED, md, &failure);
        if (m || !failure.empty()) {
            if (error && !failure.empty())
                *error = failure;
            return m;
        }
        ++start;
    }
    return Run(code, subject, start, 0, md, error);
}

// "$n", "${n}" and "$$" of a replacement that refers to groups.
void AppendWithGroups(std::string_view replacement, const RegexMatch& m, std::string& out) {
    // Reads at most two digits after "$" or "${". "$12" inserts group 12, "$123" inserts group 12
    // then "3", and "${1}x" inserts group 1 then "x". "$x", a trailing "$" and an unclosed "${1"
    // stay literal, and a group the match lacks inserts "".
    size_t i = 0;
    while (i < replacement.size()) {
        char c = replacement[i];
        if (c != '$' || i + 1 >= replacement.size()) {
            out += c;
            ++i;
            continue;
        }
        char next = replacement[i + 1];
        if (next == '$') {
            out += '$';
            i += 2;
            continue;
        }
        size_t digitsFrom = i + 1;
        bool braced = next == '{';
        if (braced)
            ++digitsFrom;
        size_t digitsTo = digitsFrom;
        while (digitsTo < replacement.size() && digitsTo - digitsFrom < 2 &&
               replacement[digitsTo] >= '0' && replacement[digitsTo] <= '9')
            ++digitsTo;
        bool closed = !braced || (digitsTo < replacement.size() && replacement[digitsTo] == '}');
        if (digitsTo == digitsFrom || !closed) {
            out += c;
            ++i;
            continue;
        }
        size_t group = static_cast<size_t>(
            StrToIntDef(replacement.substr(digitsFrom, digitsTo - digitsFrom), 0));
        out += m.Group(group);
        i = digitsTo + (braced ? 1 : 0);
    }
}

} // namespace

const std::string& RegexMatch::Group(size_t index) const {
    return index < groups.size() ? groups[index].text : kEmpty;
}

Regex::Regex() {
    // A default Regex still has an Impl, so IsValid and ErrorText have something to read and
    // report the Regex as not compiled.
    auto impl = std::make_shared<Impl>();
    impl->error = "no regular expression compiled";
    impl_ = std::move(impl);
}

Regex Regex::Compile(std::string_view pattern, unsigned options) {
    auto impl = std::make_shared<Impl>();
    // Byte semantics always: a "(*UTF)" in a pattern must not switch it off.
    uint32_t flags = PCRE2_NEVER_UTF | PCRE2_NEVER_UCP;
    if (options & RegexCaseLess)
        flags |= PCRE2_CASELESS;
    if (options & RegexMultiLine)
        flags |= PCRE2_MULTILINE;
    if (options & RegexSingleLine)
        flags |= PCRE2_DOTALL;
    if (options & RegexExtended)
        flags |= PCRE2_EXTENDED;
    if (options & RegexUnGreedy)
        flags |= PCRE2_UNGREEDY;
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    // With LF as the only newline, "^" and "$" in multi-line mode and "." treat only "\n" as a
    // line end. Without a context, PCRE2's built-in newline setting applies.
    if (context)
        pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    impl->code =
        pcre2_compile(Bytes(pattern), pattern.size(), flags, &errorCode, &errorOffset, context);
    pcre2_compile_context_free(context);
    if (!impl->code) {
        // errorOffset is a byte offset into the pattern.
        impl->error = "invalid regular expression at offset " + IntToStr(errorOffset) + ": " +
                      Pcre2Message(errorCode);
    } else {
        uint32_t captures = 0;
        pcre2_pattern_info(impl->code, PCRE2_INFO_CAPTURECOUNT, &captures);
        impl->captures = static_cast<int>(captures);
    }
    Regex regex;
    regex.impl_ = std::move(impl);
    return regex;
}

bool Regex::IsValid() const {
    return impl_->code != nullptr;
}
const std::string& Regex::ErrorText() const {
    return impl_->error;
}
int Regex::CaptureCount() const {
    return impl_->captures;
}

bool Regex::Ready(std::string* error) const {
    if (!IsValid() && error)
        *error = ErrorText();
    return IsValid();
}

std::optional<RegexMatch> Regex::Find(std::string_view subject, size_t start,
                                      std::string* error) const {
    if (!Ready(error))
        return std::nullopt;
    if (start > subject.size())
        return std::nullopt;
    MatchData md(impl_->code);
    return Run(impl_->code, subject, start, 0, md, error);
}

std::optional<RegexMatch> Regex::FindNext(std::string_view subject, const RegexMatch& previous,
                                          std::string* error) const {
    if (!Ready(error))
        return std::nullopt;
    MatchData md(impl_->code);
    return Next(impl_->code, subject, &previous, md, error);
}

std::vector<RegexMatch> Regex::FindAll(std::string_view subject, std::string* error) const {
    std::vector<RegexMatch> all;
    if (!Ready(error))
        return all;
    MatchData md(impl_->code);
    // Each step passes the last stored match as previous, so Next's empty-match rule applies
    // between items; one MatchData serves the whole loop.
    for (auto m = Next(impl_->code, subject, nullptr, md, error); m;
         m = Next(impl_->code, subject, &all.back(), md, error))
        all.push_back(std::move(*m));
    return all;
}

template <class Insert>
RegexReplaceResult Regex::Replace(std::string_view subject, Insert insert) const {
    RegexReplaceResult result;
    if (!IsValid()) {
        result.text = subject;
        result.error = ErrorText();
        return result;
    }
    MatchData md(impl_->code);
    std::string out;
    size_t copied = 0;
    std::optional<RegexMatch> m = Next(impl_->code, subject, nullptr, md, &result.error);
    while (m) {
        // copied is the end of the last match, so each gap is copied through unchanged and an
        // empty match inserts without consuming. For "a*" and "-" on "ba", matches at 0, 1 and 2
        // give "-b--" with count 3.
        out.append(subject.substr(copied, m->Offset() - copied));
        insert(*m, out);
        copied = m->End();
        ++result.count;
        RegexMatch previous = std::move(*m);
        m = Next(impl_->code, subject, &previous, md, &result.error);
    }
    // A match error partway through discards every replacement: the subject comes back unchanged
    // with count 0.
    if (!result.error.empty()) {
        result.text = subject;
        result.count = 0;
        return result;
    }
    out.append(subject.substr(copied));
    result.text = std::move(out);
    return result;
}

RegexReplaceResult Regex::ReplaceAll(std::string_view subject, std::string_view replacement) const {
    return Replace(subject, [&](const RegexMatch&, std::string& out) { out += replacement; });
}

RegexReplaceResult Regex::ReplaceAllWithGroups(std::string_view subject,
                                               std::string_view replacement) const {
    return Replace(subject, [&](const RegexMatch& m, std::string& out) {
        AppendWithGroups(replacement, m, out);
    });
}

std::string QuoteMeta(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, so multibyte characters keep their bytes. Every other
        // byte except letters, digits and underscore gets a backslash, which PCRE2 reads as a
        // literal for non-alphanumerics; "a.b" becomes "a\.b".
        bool plain = u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
                     (u >= 'a' && u <= 'z') || u == '_';
        if (u == 0) {
            out += "\\x00"; // keeps the pattern free of zero bytes for C-string callers
            continue;
        }
        if (!plain)
            out += '\\';
        out += c;
    }
    return out;
}

// --- PerlRegEx ---

void PerlRegEx::SetRegEx(std::string_view pattern) {
    pattern_ = pattern;
    // The compiled pattern and the last match belong to the old pattern, so the next Compile
    // builds anew.
    regex_.reset();
    match_.reset();
}

void PerlRegEx::SetSubject(std::string subject) {
    subject_ = std::move(subject);
    match_.reset();
}

bool PerlRegEx::Compile() {
    // Compiles once per pattern. An invalid result is cached too, and its error is set again on
    // each call.
    if (!regex_)
        regex_ = Regex::Compile(pattern_);
    error_ = regex_->IsValid() ? std::string() : regex_->ErrorText();
    return error_.empty();
}

bool PerlRegEx::Match() {
    // Cleared first, so a failed or erroring match leaves no match behind and MatchAgain returns
    // false.
    match_.reset();
    if (!Compile())
        return false;
    match_ = regex_->Find(subject_, 0, &error_);
    return match_.has_value();
}

bool PerlRegEx::Match(std::string subject) {
    SetSubject(std::move(subject));
    return Match();
}

bool PerlRegEx::MatchAgain() {
    // A match is kept only after Compile succeeded, so regex_ is valid here.
    if (!match_)
        return false;
    error_.clear();
    RegexMatch previous = std::move(*match_);
    match_ = regex_->FindNext(subject_, previous, &error_);
    return match_.has_value();
}

int PerlRegEx::GroupCount() const {
    return regex_ && regex_->IsValid() ? regex_->CaptureCount() : 0;
}

std::string PerlRegEx::Groups(int index) const {
    // An unset group, a negative index or one past the groups reads as "".
    return match_ && index >= 0 ? match_->Group(static_cast<size_t>(index)) : std::string();
}

size_t PerlRegEx::GroupOffset(int index) const {
    if (!match_ || index < 0 || static_cast<size_t>(index) >= match_->groups.size())
        return std::string::npos;
    return match_->groups[static_cast<size_t>(index)].offset;
}

size_t PerlRegEx::GroupLength(int index) const {
    return Groups(index).size();
}

bool PerlRegEx::Apply(const RegexReplaceResult& result) {
    if (!result.ok()) {
        error_ = result.error;
        return false;
    }
    // The subject takes the new text even when nothing was replaced; the return value tells
    // whether anything was.
    subject_ = result.text;
    return result.count > 0;
}

bool PerlRegEx::ReplaceAll(std::string_view replacement) {
    // The last match is dropped because its offsets refer to the subject as it was before the
    // replacement.
    match_.reset();
    return Compile() && Apply(regex_->ReplaceAll(subject_, replacement));
}

bool PerlRegEx::ReplaceAllWithGroups(std::string_view replacement) {
    match_.reset();
    return Compile() && Apply(regex_->ReplaceAllWithGroups(subject_, replacement));
}

} // namespace korim
