#pragma once
// Real pictures for tests, made with the same libraries that decode them:
// a gradient of the size asked for, so that each row differs.
#include <string>

namespace korim::test {

std::string PngPicture(int width, int height, bool interlaced = false);
// The head of a PNG of that size: its header and the start of its data,
// without the data.
std::string PngHead(int width, int height);
std::string JpegPicture(int width, int height);
std::string GifPicture(int width, int height, int frames = 1);

} // namespace korim::test
