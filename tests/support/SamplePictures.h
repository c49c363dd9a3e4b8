#pragma once
// Real pictures for tests, made with the same libraries that decode them:
// a gradient of the size asked for, so that each row differs.
#include <string>

namespace korim::test {

// rows >= 0: only that many rows are written, and no end: a picture cut short
// (0: its header alone).
std::string PngPicture(int width, int height, bool interlaced = false, int rows = -1);
std::string JpegPicture(int width, int height);
std::string GifPicture(int width, int height, int frames = 1);

} // namespace korim::test
