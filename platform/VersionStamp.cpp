#include "platform/VersionStamp.h"

#include "platform/Files.h"

#include <fstream>
#include <string_view>

namespace korim {

namespace {

// The build passes the four numbers to this file alone; an empty one counts 0.
constexpr unsigned long BuiltParts[4] = {KORIM_VERSION_MAJOR + 0UL, KORIM_VERSION_MINOR + 0UL,
                                         KORIM_VERSION_PATCH + 0UL, KORIM_VERSION_BUILD + 0UL};
static_assert(BuiltParts[0] <= 0xFFFF && BuiltParts[1] <= 0xFFFF && BuiltParts[2] <= 0xFFFF &&
                  BuiltParts[3] <= 0xFFFF,
              "each version part must fit in 16 bits");

// The marker is kept in two halves and joined only where a stamp is made, so
// that the reader's own code never holds a whole marker that could be taken
// for a stamp.
constexpr std::string_view MarkerHead = "KORIMVER";
constexpr std::string_view MarkerTail = "STAMP:";
// Four parts of at most five digits, three dots and the closing NUL.
constexpr size_t MaxStampBody = 4 * 5 + 3 + 1;

} // namespace

// The stamp's bytes; it has a C name (below), so its type is not file-local.
struct StampText {
    char text[MarkerHead.size() + MarkerTail.size() + MaxStampBody] = {};
};

namespace {

constexpr StampText BuildStamp() {
    StampText stamp;
    size_t at = 0;
    for (char c : MarkerHead)
        stamp.text[at++] = c;
    for (char c : MarkerTail)
        stamp.text[at++] = c;
    for (int part = 0; part < 4; ++part) {
        if (part > 0)
            stamp.text[at++] = '.';
        char digits[5] = {};
        int count = 0;
        unsigned long value = BuiltParts[part];
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        while (count > 0)
            stamp.text[at++] = digits[--count];
    }
    return stamp; // the rest stays NUL
}

std::string Marker() {
    std::string marker(MarkerHead);
    marker += MarkerTail;
    return marker;
}

// Reads "a.b.c.d" and a NUL from the start of text.
std::optional<VersionParts> ParseStampBody(std::string_view text) {
    uint16_t parts[4] = {};
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.')
                return std::nullopt;
            ++at;
        }
        unsigned long value = 0;
        size_t digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 5) {
            value = value * 10 + static_cast<unsigned long>(text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || value > 0xFFFF)
            return std::nullopt;
        parts[part] = static_cast<uint16_t>(value);
    }
    if (at >= text.size() || text[at] != '\0')
        return std::nullopt;
    return VersionParts{parts[0], parts[1], parts[2], parts[3]};
}

} // namespace

} // namespace korim

// The stamp itself. "used" keeps the compiler from dropping it; the C name lets
// the link of each program ask for it (-Wl,--undefined=korim_version_stamp), so
// a program that never reads a version still carries its own.
extern "C" [[gnu::used]] const korim::StampText korim_version_stamp = korim::BuildStamp();

namespace korim {

VersionParts ProgramVersion() {
    const std::string_view stamp(korim_version_stamp.text, sizeof korim_version_stamp.text);
    return ParseStampBody(stamp.substr(Marker().size())).value_or(VersionParts{});
}

std::string VersionText(const VersionParts& version) {
    return std::to_string(version.Major) + "." + std::to_string(version.Minor) + "." +
           std::to_string(version.Release) + "." + std::to_string(version.Build);
}

std::string MakeVersionStamp(const VersionParts& version) {
    std::string stamp = Marker() + VersionText(version);
    stamp += '\0';
    return stamp;
}

std::optional<VersionParts> ReadVersionStamp(const std::string& fileName) {
    std::ifstream in(ToSystemPath(fileName), std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string marker = Marker();
    // Bytes kept from one chunk to the next, so a stamp across a chunk border is found.
    const size_t carry = marker.size() + MaxStampBody - 1;
    std::string window;
    std::string chunk(64 * 1024, '\0');
    for (;;) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const size_t got = static_cast<size_t>(in.gcount());
        const bool atEnd = got < chunk.size();
        window.append(chunk.data(), got);
        for (size_t at = window.find(marker); at != std::string::npos;
             at = window.find(marker, at + 1)) {
            const std::string_view body = std::string_view(window).substr(at + marker.size());
            if (!atEnd && body.size() < MaxStampBody)
                break; // the rest comes with the next chunk
            if (auto version = ParseStampBody(body.substr(0, MaxStampBody)))
                return version;
        }
        if (atEnd)
            return std::nullopt;
        if (window.size() > carry)
            window.erase(0, window.size() - carry);
    }
}

} // namespace korim
