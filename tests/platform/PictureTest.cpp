// Pictures are decoded whole before a report takes them: a picture cut short,
// a signature followed by junk, damaged data and a picture above the size
// limits are refused; PNG, JPEG, GIF (animated too) and SVG drawings pass.
#include "platform/Picture.h"
#include "tests/support/NamedCases.h"
#include "tests/support/SamplePictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace korim {
namespace {

// One parameter row per case. bytes builds the input afresh for each run. type is the MIME type
// CheckPicture must report even when it refuses the picture, and problem is a fragment the refusal
// reason must contain.
struct PictureCase {
    const char* name;
    std::function<std::string()> bytes;
    const char* type; // "" when the bytes name no format decoded here
    bool ok;
    const char* problem = ""; // a part of the reason, where it matters
};
using test::PrintTo;

// XOR flips bits in one byte but keeps the length and the signature, so only decoding can notice
// the damage. at must lie inside bytes, because operator[] does not check it.
std::string Damaged(std::string bytes, size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
    return bytes;
}

// A truncated, junk-filled or damaged picture still reports the type that its signature names, but
// it is refused. Bytes that name no format decoded here report "". The oversized-bytes case also
// reports "" despite its PNG signature, since it is turned away before the type is read.
const PictureCase Cases[] = {
    {"Png", [] { return test::PngPicture(120, 80); }, "image/png", true},
    {"InterlacedPng", [] { return test::PngPicture(33, 17, true); }, "image/png", true},
    {"Jpeg", [] { return test::JpegPicture(64, 48); }, "image/jpeg", true},
    {"AnimatedGif", [] { return test::GifPicture(40, 30, 3); }, "image/gif", true},
    {"Svg", [] { return std::string("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<svg xmlns=\"x\"/>"); },
     "image/svg+xml", true},
    {"PngCutInHalf",
     [] {
         const std::string png = test::PngPicture(120, 80);
         // Half the bytes keep the signature and header but end the image data early.
         return png.substr(0, png.size() / 2);
     },
     "image/png", false},
    {"PngSignatureAndJunk", [] { return "\x89PNG\r\n\x1A\n" + std::string(5000, 'x'); },
     "image/png", false},
    {"PngSignatureAlone", [] { return std::string("\x89PNG\r\n\x1A\n"); }, "image/png", false},
    {"PngDamagedData",
     [] {
         const std::string png = test::PngPicture(120, 80);
         // The flipped byte sits halfway through the picture, inside the image data.
         return Damaged(png, png.size() / 2);
     },
     "image/png", false},
    {"JpegCutInHalf",
     [] {
         const std::string jpeg = test::JpegPicture(64, 48);
         // A JPEG cut at half its length, so the start marker survives and the scan data ends
         // early.
         return jpeg.substr(0, jpeg.size() / 2);
     },
     "image/jpeg", false},
    {"JpegSignatureAndJunk", [] { return "\xFF\xD8\xFF\xE0" + std::string(3000, '\x01'); },
     "image/jpeg", false},
    {"GifCutInHalf",
     [] {
         // Two frames are requested, so the cut can land after the first frame.
         const std::string gif = test::GifPicture(40, 30, 2);
         return gif.substr(0, gif.size() / 2);
     },
     "image/gif", false},
    {"GifSignatureAndJunk", [] { return "GIF89a" + std::string(100, '\x7F'); }, "image/gif", false},
    {"XmlThatIsNoDrawing", [] { return std::string("<html><body>500</body></html>"); },
     "image/svg+xml", false},
    {"BrokenSvg", [] { return std::string("<svg><g></svg>"); }, "image/svg+xml", false},
    {"ErrorText", [] { return std::string("Internal Server Error"); }, "", false},
    {"Bitmap", [] { return "BM" + std::string(200, '\0'); }, "", false},
    {"Empty", [] { return std::string(); }, "", false},
    // Above the limits: refused before a row is decoded.
    {"MoreBytesThanTheLimit",
     [] { return "\x89PNG\r\n\x1A\n" + std::string(MaxPictureBytes, 'x'); }, "", false, "bytes"},
    {"MorePixelsThanTheLimit", [] { return test::PngHead(6000, 5000); }, "image/png", false,
     "pixels"},
    {"WiderThanTheLimit", [] { return test::PngHead(MaxPictureSide + 1, 2); }, "image/png", false,
     "wider"},
};

// Parameterized fixture: one test instance runs per entry of Cases.
class PictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, IsTakenOnlyWhenItDecodesWholeWithinTheLimits) {
    const PictureCase& c = GetParam();
    // Each run calls bytes() to build its own input.
    const PictureCheck check = CheckPicture(c.bytes());
    // The refusal reason is streamed so that a failing case shows why it was refused.
    EXPECT_EQ(check.Ok(), c.ok) << check.problem;
    EXPECT_EQ(check.type, c.type);
    // A reason is given exactly when the picture is refused.
    EXPECT_EQ(check.problem.empty(), c.ok);
    // std::string::find returns 0 for an empty needle, so cases that name no problem pass this
    // check whatever the reason says.
    EXPECT_NE(check.problem.find(c.problem), std::string::npos) << check.problem;
}

// test::CaseName supplies the name of each instance.
INSTANTIATE_TEST_SUITE_P(Cases, PictureTest, ::testing::ValuesIn(Cases), test::CaseName());

} // namespace
} // namespace korim
