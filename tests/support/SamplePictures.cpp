/*
 * Encodes small sample pictures in memory with libpng, libjpeg and giflib: a full PNG, plain or
 * interlaced, a PNG that stops after its header, a JPEG, and a GIF of one or more frames. Each
 * pixel takes its colour from its position, so a given size always gives the same pixels. The
 * encoders write into a std::string through callbacks or a memory destination.
 */
#include "tests/support/SamplePictures.h"

#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <stdexcept>
#include <vector>

namespace korim::test {

namespace {

void PngWrite(png_structp png, png_bytep data, size_t length) {
    // libpng hands each piece of the encoded file here; the io pointer is the std::string given to
    // png_set_write_fn.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

void PngFlush(png_structp) {}

int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    // Returning the full length tells giflib the write succeeded.
    return length;
}

} // namespace

std::string PngPicture(int width, int height, bool interlaced) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    // libpng reports an error by jumping back here; the structs are freed and the error becomes an
    // exception.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("the test picture could not be written");
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Seven passes for Adam7, one otherwise; each pass is fed every row, and libpng keeps the
    // pixels that pass needs.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Values wrap to a byte: at x 40, y 3 the pixel is red 27 (283 less 256), green
                // 15, blue 43.
                row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(x * 7 + y);
                row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(y * 5);
                row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(x ^ y);
            }
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string PngHead(int width, int height) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("the test picture could not be written");
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The struct is freed without png_write_end, so out holds only the signature and header chunk.
    png_destroy_write_struct(&png, &info);
    // The length and type of the first data chunk.
    return out + std::string("\0\0\x20\0IDAT", 8);
}

std::string JpegPicture(int width, int height) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates buffer and sets size as it compresses; the bytes are copied out and then
    // released with std::free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            row[static_cast<size_t>(x) * 3] = static_cast<JSAMPLE>(x * 7 + y);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<JSAMPLE>(y * 5);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<JSAMPLE>(x ^ y);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::string GifPicture(int width, int height, int frames) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    if (!gif)
        throw std::runtime_error("the test picture could not be written");
    GifColorType colors[256];
    for (int i = 0; i < 256; ++i)
        colors[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                     static_cast<GifByteType>(i / 2)};
    ColorMapObject* map = GifMakeMapObject(256, colors);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    std::vector<GifPixelType> row(static_cast<size_t>(width));
    for (int frame = 0; frame < frames; ++frame) {
        // Every frame covers the whole screen from 0,0, is not interlaced and has no colour map of
        // its own, so the global map applies.
        EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                row[static_cast<size_t>(x)] = static_cast<GifPixelType>(x * 3 + y + frame);
            EGifPutLine(gif, row.data(), width);
        }
    }
    // With zero frames no image is written; closing ends the file and frees gif.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

} // namespace korim::test
