#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace korim {
namespace {

// Converts with iconv; an unconvertible character becomes "?" when lenient,
// otherwise the whole conversion fails. Returns false on failure.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out,
             bool failOnInvalidInput) {
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[4096];
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        if (r != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        if (errno == EILSEQ && !failOnInvalidInput) {
            // Unrepresentable or invalid: emit "?" and skip one input character.
            out.push_back('?');
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            size_t skip = 1;
            if (std::string_view(from) == "UTF-8") {
                unsigned char c = static_cast<unsigned char>(*src);
                skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            } else if (static_cast<unsigned char>(*src) >= 0x81 && srcLeft >= 2) {
                skip = 2;
            }
            skip = std::min(skip, srcLeft);
            src += skip;
            srcLeft -= skip;
            continue;
        }
        ok = false; // EINVAL (truncated) or EILSEQ in strict mode
        break;
    }
    iconv_close(cd);
    return ok;
}

} // namespace

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n;
        if (c < 0x80)
            n = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            n = 1;
        else if ((c & 0xF0) == 0xE0)
            n = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 3;
        else
            return false;
        if (i + n >= s.size() && n > 0)
            return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n + 1;
    }
    return true;
}

std::string Utf8Encode(std::string_view gbk) {
    std::string out;
    Convert("UTF-8", "CP936", gbk, out, false);
    return out;
}

std::string Utf8Decode(std::string_view utf8) {
    if (!IsValidUtf8(utf8))
        return {};
    std::string out;
    Convert("CP936", "UTF-8", utf8, out, false);
    return out;
}

} // namespace korim
