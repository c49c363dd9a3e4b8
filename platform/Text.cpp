#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <iconv.h>
#include <limits>
#include <optional>

namespace korim {
namespace {

// --- code pages ---

// One conversion descriptor per thread and direction: iconv_open is costly and
// a descriptor must not be shared between threads.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (valid())
            iconv_close(cd_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

size_t CharSize(std::string_view s, size_t i) {
    return IsGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
                   IsGbkTrailByte(static_cast<unsigned char>(s[i + 1]))
               ? 2
               : 1;
}

// Bytes to skip after an input character that cannot be converted.
size_t BadCharSize(std::string_view rest, bool fromUtf8) {
    if (!fromUtf8)
        return CharSize(rest, 0);
    const unsigned char c = static_cast<unsigned char>(rest[0]);
    return std::min<size_t>(c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1, rest.size());
}

// Converts leniently: an input character the target lacks (or a damaged one)
// becomes "?".
std::string Convert(const IconvHandle& handle, std::string_view in, bool fromUtf8) {
    std::string out;
    if (!handle.valid())
        return out;
    iconv_t cd = handle.get();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[4096];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        if (r != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // EILSEQ (no such character) or EINVAL (cut off at the end).
        out.push_back('?');
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const size_t skip = BadCharSize(std::string_view(src, srcLeft), fromUtf8);
        src += skip;
        srcLeft -= skip;
    }
    return out;
}

// --- GBK-aware scanning ---

char FoldUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char FoldLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

template <typename Fold> std::string FoldCase(std::string_view s, Fold fold) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); i += CharSize(out, i))
        out[i] = fold(out[i]);
    return out;
}

bool IsLeadRange(char c) {
    return IsGbkLeadByte(static_cast<unsigned char>(c));
}

// The character start at or before byte i (i <= size), found without walking
// from byte 0. A byte that is no lead byte always ends a character, so the
// byte after it starts one; behind it only lead-range bytes follow, and those
// pair up two by two. `known` is a character start at or before i where the
// backward look may stop, so a caller that moves forwards reads every byte
// about once.
size_t CharStartAtOrBefore(std::string_view s, size_t i, size_t known = 0) {
    const char* data = s.data();
    size_t run = i;
    while (run > known && IsLeadRange(data[run - 1]))
        --run;
    if ((i - run) % 2 == 0)
        return i;
    // An odd run: byte i - 1 stands at a character start as a lead byte.
    return i < s.size() && IsGbkTrailByte(static_cast<unsigned char>(data[i])) ? i - 1 : i;
}

// Finds a marker at character starts only, left to right, without overlaps
// when the caller continues behind each match.
class MarkerSearch {
public:
    // `known` is a character start found earlier; a start asked for before it
    // makes the search find its bearings without it.
    MarkerSearch(std::string_view text, std::string_view marker, bool ignoreCase, size_t known = 0)
        : text_(text), marker_(marker), ignoreCase_(ignoreCase), known_(known) {
        // A marker whose last character is a lone lead byte would cut a text
        // character in two where a trail byte follows the match.
        size_t i = 0;
        while (i < marker.size() && i + CharSize(marker, i) < marker.size())
            i += CharSize(marker, i);
        endsWithLoneLead_ = !marker.empty() && CharSize(marker, i) == 1 &&
                            IsGbkLeadByte(static_cast<unsigned char>(marker[i]));
    }

    // 0-based offset of the next occurrence at or after `from`; npos when none.
    size_t Next(size_t from) {
        const size_t m = marker_.size();
        if (m == 0 || from + m > text_.size())
            return std::string_view::npos;
        size_t p = StartAtOrAfter(from);
        while (p + m <= text_.size()) {
            size_t c = p;
            if (!ignoreCase_) {
                // The byte search runs ahead; only the bytes just before a
                // hit are looked at again to tell whether it starts a character.
                c = text_.find(marker_, p);
                if (c == std::string_view::npos)
                    return c;
                known_ = CharStartAtOrBefore(text_, c, p);
                if (known_ != c) { // starts at a trail byte
                    p = known_ + CharSize(text_, known_);
                    continue;
                }
            } else if (CompareText(text_.substr(c, m), marker_) != 0) {
                p += CharSize(text_, p);
                continue;
            }
            known_ = c;
            if (!CutsCharAtEnd(c + m))
                return c;
            p = c + CharSize(text_, c);
        }
        return std::string_view::npos;
    }

    // A character start the search has reached; later searches may resume there.
    size_t Reached() const { return known_; }

private:
    // The first character start at or after `from`.
    size_t StartAtOrAfter(size_t from) {
        known_ = CharStartAtOrBefore(text_, from, known_ <= from ? known_ : 0);
        return known_ == from ? from : known_ + CharSize(text_, known_);
    }

    bool CutsCharAtEnd(size_t end) const {
        return endsWithLoneLead_ && end < text_.size() &&
               IsGbkTrailByte(static_cast<unsigned char>(text_[end]));
    }

    std::string_view text_;
    std::string_view marker_;
    bool ignoreCase_;
    bool endsWithLoneLead_ = false;
    size_t known_;
};

std::string Replace(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase,
                    bool all) {
    MarkerSearch search(s, from, ignoreCase);
    std::string out;
    size_t done = 0;
    for (size_t p = search.Next(0); p != std::string_view::npos; p = search.Next(done)) {
        out.append(s.substr(done, p - done)).append(to);
        done = p + from.size();
        if (!all)
            break;
    }
    out.append(s.substr(done));
    return out;
}

// One search of Pos and PosI; `known` is a character start an earlier search
// of the same text reached (0 at first), and on return the one this reached.
size_t PosImpl(std::string_view sub, std::string_view s, size_t from, bool ignoreCase,
               size_t& known) {
    from = std::max<size_t>(from, 1);
    if (sub.empty() || from > s.size())
        return 0;
    MarkerSearch search(s, sub, ignoreCase, known);
    const size_t p = search.Next(from - 1);
    known = search.Reached();
    return p == std::string_view::npos ? 0 : p + 1;
}

// --- numbers ---

// Delphi's Val for a signed integer of `bits` bits.
std::optional<long long> ParseInteger(std::string_view s, int bits) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == s.size())
        return std::nullopt;
    const unsigned long long hexLimit =
        bits == 64 ? std::numeric_limits<unsigned long long>::max() : (1ULL << bits) - 1;
    const unsigned long long decLimit = (1ULL << (bits - 1)) - (negative ? 0 : 1);
    const unsigned long long limit = base == 16 ? hexLimit : decLimit;
    unsigned long long value = 0;
    for (; i < s.size(); ++i) {
        const int d =
            base == 16 ? HexDigitValue(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
        if (d < 0 || value > (limit - d) / base)
            return std::nullopt;
        value = value * base + d;
    }
    if (base == 16 && bits < 64 && value >= (1ULL << (bits - 1))) // sign bit set: wraps
        value |= ~hexLimit;
    if (negative)
        value = 0 - value;
    return static_cast<long long>(value);
}

// A finite value's 18 significant decimal digits (as Delphi's extended
// conversion gives them) and its decimal exponent: v = 0.d1d2... * 10^(exp+1).
struct Decimal {
    std::string digits; // 18 digits, first non-zero unless the value is 0
    int exponent = 0;
    bool negative = false;
};

Decimal ToDecimal(double v) {
    // to_chars ignores the locale (Qt sets one from the environment).
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v),
                                 std::chars_format::scientific, 17);
    const std::string_view text(buffer, r.ptr - buffer); // "d.ddddde+xx"
    const size_t e = text.find('e');
    Decimal d;
    d.negative = std::signbit(v);
    d.digits = std::string(1, text[0]) + std::string(text.substr(2, e - 2));
    const size_t expStart = e + 1 + (text[e + 1] == '+' ? 1 : 0);
    std::from_chars(text.data() + expStart, text.data() + text.size(), d.exponent);
    return d;
}

// Keeps `keep` leading digits, rounding half away from zero; a carry raises the
// exponent. keep <= 0 rounds to nothing or to a single 1 at that place.
void RoundDigits(Decimal& d, int keep) {
    if (keep < 0 || d.digits.empty()) {
        d.digits.clear();
        return;
    }
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (!up)
        return;
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9')
        d.digits[i--] = '0';
    if (i >= 0) {
        ++d.digits[i];
    } else {
        d.digits.insert(d.digits.begin(), '1');
        d.digits.pop_back(); // keeps `keep` digits; the dropped one is a 0
        if (keep == 0)
            d.digits = "1";
        ++d.exponent;
    }
}

bool IsZero(const Decimal& d) {
    return d.digits.find_first_not_of('0') == std::string::npos;
}

std::string NonFinite(double v) {
    return std::isnan(v) ? "NAN" : v < 0 ? "-INF" : "INF";
}

} // namespace

// --- code pages ---

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (c < 0x80) {
            n = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            if (c == 0xE0)
                low = 0xA0; // overlong
            if (c == 0xED)
                high = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            if (c == 0xF0)
                low = 0x90;
            if (c == 0xF4)
                high = 0x8F; // beyond U+10FFFF
        } else {
            return false;
        }
        if (i + n >= s.size() && n > 0)
            return false;
        for (size_t k = 1; k <= n; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if (k == 1 ? (t < low || t > high) : (t & 0xC0) != 0x80)
                return false;
        }
        i += n + 1;
    }
    return true;
}

std::string Utf8Encode(std::string_view gbk) {
    thread_local IconvHandle handle("UTF-8", "CP936");
    return Convert(handle, gbk, false);
}

std::string Utf8Decode(std::string_view utf8) {
    if (!IsValidUtf8(utf8))
        return {};
    thread_local IconvHandle handle("CP936", "UTF-8");
    return Convert(handle, utf8, true);
}

// --- GBK structure ---

bool HasDoubleByteChars(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return IsGbkLeadByte(static_cast<unsigned char>(c)); });
}

bool IsCharStart(std::string_view s, size_t i) {
    return i < s.size() && CharStartAtOrBefore(s, i) == i;
}

std::string CutBytes(std::string_view s, size_t maxBytes) {
    size_t end = 0;
    while (end < s.size() && end + CharSize(s, end) <= maxBytes)
        end += CharSize(s, end);
    return std::string(s.substr(0, end));
}

size_t CharLength(std::string_view s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); i += CharSize(s, i))
        ++count;
    return count;
}

// --- Delphi-like basics ---

std::string TrimLeft(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) {
    return TrimLeft(TrimRight(s));
}

size_t Pos(std::string_view sub, std::string_view s, size_t from) {
    size_t known = 0;
    return PosImpl(sub, s, from, false, known);
}

size_t PosI(std::string_view sub, std::string_view s, size_t from) {
    size_t known = 0;
    return PosImpl(sub, s, from, true, known);
}

size_t TextSearcher::Pos(std::string_view sub, size_t from) {
    return PosImpl(sub, text_, from, false, known_);
}

std::string Copy(std::string_view s, long long index, long long count) {
    // As Delphi: an index below 1 counts as 1 without shortening the count.
    const long long size = static_cast<long long>(s.size());
    const long long start = std::clamp(index, 1LL, size + 1) - 1;
    const long long n = std::clamp(count, 0LL, size - start);
    return std::string(s.substr(static_cast<size_t>(start), static_cast<size_t>(n)));
}

std::string CopyFrom(std::string_view s, long long index) {
    return Copy(s, index, std::numeric_limits<long long>::max());
}

std::string UpperCase(std::string_view s) {
    return FoldCase(s, FoldUpper);
}
std::string LowerCase(std::string_view s) {
    return FoldCase(s, FoldLower);
}

int CompareText(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    // A byte is folded only where it starts a character in its own text; the
    // texts agree up to i, so both stand at a character start or both do not,
    // except where a trail byte of one is invalid in the other.
    bool trailA = false, trailB = false;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(trailA ? a[i] : FoldUpper(a[i]));
        const unsigned char cb = static_cast<unsigned char>(trailB ? b[i] : FoldUpper(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        trailA = !trailA && CharSize(a, i) == 2;
        trailB = !trailB && CharSize(b, i) == 2;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

bool StartsText(std::string_view prefix, std::string_view s) {
    return prefix.size() <= s.size() && SameText(prefix, s.substr(0, prefix.size())) &&
           (prefix.empty() || PosI(prefix, s) == 1);
}

bool EndsText(std::string_view suffix, std::string_view s) {
    if (suffix.size() > s.size())
        return false;
    if (suffix.empty())
        return true;
    const size_t start = s.size() - suffix.size();
    return IsCharStart(s, start) && SameText(suffix, s.substr(start));
}

// --- replace, find, split ---

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to,
                       bool ignoreCase) {
    return Replace(s, from, to, ignoreCase, true);
}

std::string ReplaceFirst(std::string_view s, std::string_view from, std::string_view to,
                         bool ignoreCase) {
    return Replace(s, from, to, ignoreCase, false);
}

std::vector<size_t> FindAll(std::string_view s, std::string_view marker, bool ignoreCase) {
    std::vector<size_t> found;
    MarkerSearch search(s, marker, ignoreCase);
    for (size_t p = search.Next(0); p != std::string_view::npos; p = search.Next(p + marker.size()))
        found.push_back(p);
    return found;
}

std::vector<std::string> Split(std::string_view s, std::string_view sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t p : FindAll(s, sep)) {
        parts.emplace_back(s.substr(start, p - start));
        start = p + sep.size();
    }
    parts.emplace_back(s.substr(start));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out.append(sep);
        out.append(parts[i]);
    }
    return out;
}

// --- numbers ---

int StrToIntDef(std::string_view s, int def) {
    const auto v = ParseInteger(s, 32);
    return v ? static_cast<int>(*v) : def;
}

long long StrToInt64Def(std::string_view s, long long def) {
    return ParseInteger(s, 64).value_or(def);
}

std::string IntToStr(long long v) {
    return std::to_string(v);
}

double StrToFloatDef(std::string_view s, double def) {
    const std::string t = Trim(s);
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    const auto digits = [&] {
        const size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i - from;
    };
    size_t mantissa = digits();
    if (i < t.size() && t[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return def;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (digits() == 0)
            return def;
    }
    if (i != t.size())
        return def;
    // from_chars ignores the locale and takes no "+".
    const size_t start = t[0] == '+' ? 1 : 0;
    double v = 0;
    const auto r = std::from_chars(t.data() + start, t.data() + t.size(), v);
    return r.ec == std::errc() && std::isfinite(v) ? v : def;
}

long long DelphiRound(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= 9.2233720368547758e18)
        return std::numeric_limits<long long>::max();
    if (v <= -9.2233720368547758e18)
        return std::numeric_limits<long long>::min();
    const double floor = std::floor(v);
    const double diff = v - floor;
    long long r = static_cast<long long>(floor);
    if (diff > 0.5 || (diff == 0.5 && (r % 2 != 0)))
        ++r;
    return r;
}

std::string FormatFloat(double v, int decimals) {
    if (!std::isfinite(v))
        return NonFinite(v);
    decimals = std::max(decimals, 0);
    Decimal d = ToDecimal(v);
    RoundDigits(d, d.exponent + 1 + decimals);
    std::string out;
    if (d.negative && !IsZero(d))
        out.push_back('-');
    // digit k (0-based) stands for 10^(exponent - k)
    const auto digitAt = [&](int power) {
        const int k = d.exponent - power;
        return k >= 0 && k < static_cast<int>(d.digits.size()) ? d.digits[k] : '0';
    };
    for (int power = std::max(d.exponent, 0); power >= 0; --power)
        out.push_back(digitAt(power));
    if (decimals > 0) {
        out.push_back('.');
        for (int power = -1; power >= -decimals; --power)
            out.push_back(digitAt(power));
    }
    return out;
}

std::string FloatToStr(double v) {
    if (!std::isfinite(v))
        return NonFinite(v);
    if (v == 0)
        return "0";
    Decimal d = ToDecimal(v);
    RoundDigits(d, 15);
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    std::string out = d.negative ? "-" : "";
    const int digitCount = static_cast<int>(d.digits.size());
    if (d.exponent >= 15 || d.exponent < -5) {
        out.push_back(d.digits[0]);
        if (digitCount > 1)
            out.append(".").append(d.digits.substr(1));
        return out + "E" + std::to_string(d.exponent);
    }
    if (d.exponent < 0) {
        out.append("0.").append(static_cast<size_t>(-d.exponent - 1), '0').append(d.digits);
    } else if (digitCount <= d.exponent + 1) {
        out.append(d.digits).append(static_cast<size_t>(d.exponent + 1 - digitCount), '0');
    } else {
        out.append(d.digits.substr(0, d.exponent + 1))
            .append(".")
            .append(d.digits.substr(d.exponent + 1));
    }
    return out;
}

std::string HexByte(unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    return {digits[c >> 4], digits[c & 15]};
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string PercentEncode(std::string_view bytes, bool (*keep)(unsigned char c),
                          bool plusForBlank) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' && plusForBlank)
            out += '+';
        else if (keep(c))
            out += ch;
        else
            out += "%" + HexByte(c);
    }
    return out;
}

std::string PercentDecode(std::string_view text, bool plusAsBlank) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        int hi = -1, lo = -1;
        if (text[i] == '+' && plusAsBlank) {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() &&
                   (hi = HexDigitValue(text[i + 1])) >= 0 &&
                   (lo = HexDigitValue(text[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string EscapeMarkup(std::string_view text) {
    // The four characters are ASCII below 0x40, so they never stand inside a
    // double-byte character and a byte-wise pass is safe.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace korim
