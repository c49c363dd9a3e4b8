/*
 * Encodes the bodies of MIME parts: base64 for binary parts and quoted-printable for text. Both
 * write CR LF line ends and count the characters already on the current line, so no line goes past
 * 76.
 */
#include "common/pages/MimeEncoding.h"

#include "platform/Text.h"

namespace korim {

// Each three input bytes form a 24-bit group, read as four 6-bit indexes into the alphabet. A
// final group of one or two bytes gets two or one "=" pads. Example: "Ma" is 0x4D6100, giving
// indexes 19, 22 and 4, so "TWE=". Each group writes 4 characters, so 19 groups fill one
// 76-character line exactly.
std::string Base64Encode(std::string_view bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    constexpr size_t lineLength = 76;
    std::string out;
    // Allows for the 4/3 growth plus one CR LF per 57 input bytes (one full line). The figure is
    // only an estimate; appending grows the string past it if needed.
    out.reserve(bytes.size() * 4 / 3 + bytes.size() / 54 * 2 + 8);
    size_t lineUsed = 0;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (n > 1)
            group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (n > 2)
            group |= static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += n > 1 ? alphabet[(group >> 6) & 63] : '=';
        out += n > 2 ? alphabet[group & 63] : '=';
        lineUsed += 4;
        if (lineUsed == lineLength) {
            out += "\r\n";
            lineUsed = 0;
        }
    }
    // A last, partial line also ends in CR LF. Empty input gives an empty result.
    if (lineUsed > 0)
        out += "\r\n";
    return out;
}

std::string QuotedPrintableEncode(std::string_view bytes) {
    // 75 characters and the "=" of a soft line break make the 76 allowed.
    constexpr size_t maxLine = 75;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    size_t lineUsed = 0;
    // Before a piece that would carry the line past 75 characters, ends the line with a soft break
    // ("=" CR LF). A piece is one character or one whole "=XX" escape, so an escape is never split
    // across lines.
    const auto put = [&](std::string_view piece) {
        if (lineUsed + piece.size() > maxLine) {
            out += "=\r\n";
            lineUsed = 0;
        }
        out += piece;
        lineUsed += piece.size();
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const auto b = static_cast<unsigned char>(c);
        // A CR LF pair is a hard line break and is written as it is, starting a new line count.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out += "\r\n";
            lineUsed = 0;
            ++i;
        } else if (c == '\n') {
            // A lone LF is escaped and then followed by a soft break. Decoding gives back exactly
            // the LF, yet the encoded text still breaks its line there.
            put("=0A");
            out += "=\r\n";
            lineUsed = 0;
        } else if (c == ' ' || c == '\t') {
            // A blank at the end of a line could be lost on the way.
            const bool lineEnds =
                i + 1 == bytes.size() || bytes[i + 1] == '\n' ||
                (bytes[i + 1] == '\r' && i + 2 < bytes.size() && bytes[i + 2] == '\n');
            if (lineEnds)
                put("=" + HexByte(b));
            else
                put(std::string_view(&c, 1));
        } else if (b >= 33 && b <= 126 && c != '=') {
            put(std::string_view(&c, 1));
        } else {
            // Everything else becomes an "=XX" escape: "=", control bytes, a CR not followed by
            // LF, and bytes 127 and above.
            put("=" + HexByte(b));
        }
    }
    return out;
}

} // namespace korim
