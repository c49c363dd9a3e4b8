#pragma once
// Pictures that go into a report (a Word document's charts, an archive's
// pictures) are decoded whole first: bytes that merely begin like a picture
// (a cut-off chart, an error page behind a signature) would be a broken
// picture in the report. Whatever the far end sends, a picture costs bounded
// memory and time: it is refused over MaxPictureBytes while it downloads, and
// over MaxPicturePixels (or MaxPictureSide) before its rows are decoded; the
// rows are decoded one at a time, never held as a whole image.
#include <cstdint>
#include <string>
#include <string_view>

namespace korim {

// The largest picture taken, in bytes: a download stops reading there.
inline constexpr int64_t MaxPictureBytes = 8 * 1024 * 1024;
// The most pixels a picture may have (all frames of an animation together),
// and the longest side.
inline constexpr int64_t MaxPicturePixels = 25'000'000;
inline constexpr int MaxPictureSide = 10'000;

struct PictureCheck {
    std::string type;    // "image/png", "image/jpeg", "image/gif", "image/svg+xml"
    std::string problem; // why the bytes are no picture taken; "" when they are
    bool Ok() const { return problem.empty(); }
};

// Decodes the bytes whole: a PNG (every row, its end and checksums), a JPEG
// (every scan line, without a warning of damaged data), a GIF (every row of
// every frame) or an SVG drawing (well-formed XML whose root is <svg>). Any
// other format is refused: nothing here can decode it.
PictureCheck CheckPicture(std::string_view bytes);

} // namespace korim
