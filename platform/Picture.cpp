/*
 * Checks that bytes are a whole, decodable picture. CheckPicture refuses oversized input, picks a
 * decoder from the leading bytes, records the MIME type, and the decoder then fills in the shared
 * PictureCheck's problem. libpng and libjpeg report failures through callbacks that longjmp back
 * to a setjmp in their decoder, the GIF decoder follows giflib's return codes, and pugixml parses
 * an SVG whole. Each raster decoder reads the header dimensions, asks SizeProblem before touching
 * rows, then decodes row by row into one reused buffer.
 */
#include "platform/Picture.h"

#include <gif_lib.h>
#include <png.h>
#include <pugixml.hpp>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <vector>

namespace korim {

namespace {

constexpr std::string_view PngSignature = "\x89PNG\r\n\x1A\n";
// A GIF of more frames is no picture of a report, and each frame costs a
// little memory of the decoder however small it is.
constexpr int MaxGifFrames = 10'000;
// libjpeg's working memory (a progressive JPEG keeps its coefficients):
// above it the decoder gives up rather than grows.
constexpr long MaxJpegWorkingBytes = 256L * 1024 * 1024;

// The size problem of a picture of that many pixels; "" when it fits.
std::string SizeProblem(long long width, long long height, long long pixelsBefore = 0) {
    // Zero sides are caught here, before the pixel sum. pixelsBefore carries the pixels of earlier
    // GIF frames: frames of 5000 by 2000 are 10,000,000 pixels each, so the third one reaches
    // 30,000,000 and is refused.
    if (width <= 0 || height <= 0)
        return "picture without pixels";
    if (width > MaxPictureSide || height > MaxPictureSide ||
        pixelsBefore + width * height > MaxPicturePixels)
        return "picture of more than " + std::to_string(MaxPicturePixels) + " pixels or wider " +
               "or taller than " + std::to_string(MaxPictureSide);
    return {};
}

// --- PNG (libpng) ---

struct PngInput {
    std::string_view bytes;
    size_t at = 0;
};

void PngRead(png_structp png, png_bytep out, size_t length) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    // A read past the end calls png_error, which does not return: it reaches PngError, and that
    // jumps back to DecodePng.
    if (input->bytes.size() - input->at < length)
        png_error(png, "the picture ends early");
    std::memcpy(out, input->bytes.data() + input->at, length);
    input->at += length;
}

void PngError(png_structp png, png_const_charp message) {
    // The error pointer is the check.problem given to png_create_read_struct, so libpng's message
    // becomes the reported problem before the jump.
    auto* problem = static_cast<std::string*>(png_get_error_ptr(png));
    *problem = message ? message : "damaged PNG";
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Kept free of objects with destructors between setjmp and the return: the
// row buffer is made before and only resized after.
void DecodePng(std::string_view bytes, PictureCheck& check) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &check.problem, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        check.problem = "no memory to decode the picture";
        return;
    }
    PngInput input{bytes};
    std::vector<png_byte> row;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &input, PngRead);
        // Checksum errors in critical and in ancillary chunks both end decoding instead of being
        // warned about or skipped.
        png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
        png_read_info(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        check.problem = SizeProblem(png_get_image_width(png, info), height);
        if (check.problem.empty()) {
            // The call returns 7 passes for an interlaced PNG and 1 otherwise, and each pass reads
            // height rows into the same buffer.
            const int passes = png_set_interlace_handling(png);
            // This must follow the transformation setup, so that png_get_rowbytes gives the width
            // of the rows as they are read.
            png_read_update_info(png, info);
            row.resize(png_get_rowbytes(png, info));
            for (int pass = 0; pass < passes; ++pass)
                for (png_uint_32 y = 0; y < height; ++y)
                    png_read_row(png, row.data(), nullptr);
            // Reads the chunks after the image data, so a damaged end or a bad checksum there is
            // also caught.
            png_read_end(png, nullptr);
        }
    } else if (check.problem.empty()) {
        // A jump that left no message still counts as damage.
        check.problem = "damaged PNG";
    }
    png_destroy_read_struct(&png, &info, nullptr);
}

// --- JPEG (libjpeg) ---

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool damaged = false; // a warning: libjpeg went on over damaged data
    char message[JMSG_LENGTH_MAX];
};

void JpegExit(j_common_ptr info) {
    // The cast holds because base is the first member of JpegErrors and info->err points at it.
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->base.format_message(info, errors->message);
    // libjpeg's error_exit must not return, so control goes back to DecodeJpeg's setjmp with the
    // message already formatted.
    std::longjmp(errors->jump, 1);
}

void JpegMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    // A negative level is a warning about corrupt data. Only the first warning's message is kept,
    // and the flag stops DecodeJpeg's scan-line loop.
    if (level < 0 && !errors->damaged) {
        errors->damaged = true;
        errors->base.format_message(info, errors->message);
    }
}

void DecodeJpeg(std::string_view bytes, PictureCheck& check) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegExit;
    errors.base.emit_message = JpegMessage;
    std::vector<JSAMPLE> row;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&info);
        // jpeg_create_decompress sets up the memory manager, so the limit can only be set after
        // that call.
        info.mem->max_memory_to_use = MaxJpegWorkingBytes;
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        // The dimensions are checked on the header alone, before jpeg_start_decompress allocates
        // for the image.
        check.problem = SizeProblem(info.image_width, info.image_height);
        if (check.problem.empty()) {
            jpeg_start_decompress(&info);
            row.resize(static_cast<size_t>(info.output_width) *
                       static_cast<size_t>(info.output_components));
            while (info.output_scanline < info.output_height && !errors.damaged) {
                JSAMPROW rows[1] = {row.data()};
                jpeg_read_scanlines(&info, rows, 1);
            }
            // Finishing is skipped after a warning, and the saved warning text becomes the
            // problem.
            if (!errors.damaged)
                jpeg_finish_decompress(&info);
            if (errors.damaged)
                check.problem = std::string("damaged JPEG: ") + errors.message;
        }
    } else {
        check.problem = std::string("damaged JPEG: ") + errors.message;
    }
    jpeg_destroy_decompress(&info);
}

// --- GIF (giflib) ---

struct GifInput {
    std::string_view bytes;
    size_t at = 0;
};

int GifRead(GifFileType* gif, GifByteType* out, int length) {
    auto* input = static_cast<GifInput*>(gif->UserData);
    // Returns only the bytes that are left (0 at the end), leaving the shortfall for giflib to
    // report.
    const size_t n = std::min(static_cast<size_t>(length), input->bytes.size() - input->at);
    std::memcpy(out, input->bytes.data() + input->at, n);
    input->at += n;
    return static_cast<int>(n);
}

std::string GifProblem(int error) {
    const char* text = GifErrorString(error);
    return std::string("damaged GIF: ") + (text ? text : "unknown error");
}

// Every row of every frame, one row at a time.
std::string ReadGifFrames(GifFileType* gif) {
    long long pixels = 0;
    int frames = 0;
    std::vector<GifPixelType> row;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK)
            return GifProblem(gif->Error);
        if (record == TERMINATE_RECORD_TYPE)
            return frames > 0 ? std::string() : "GIF without a picture";
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK)
                return GifProblem(gif->Error);
            // Extension blocks are read through to their last sub-block and dropped; block becomes
            // null after the last one.
            while (block)
                if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                    return GifProblem(gif->Error);
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            return "damaged GIF";
        if (DGifGetImageDesc(gif) != GIF_OK)
            return GifProblem(gif->Error);
        const GifImageDesc& frame = gif->Image;
        // Frames are counted before their size check, so a GIF of many tiny frames stops at
        // MaxGifFrames even when its pixel total stays low.
        if (++frames > MaxGifFrames)
            return "GIF of more than " + std::to_string(MaxGifFrames) + " frames";
        if (std::string size = SizeProblem(frame.Width, frame.Height, pixels); !size.empty())
            return size;
        pixels += static_cast<long long>(frame.Width) * frame.Height;
        // One row buffer of the frame's width is reused for every line, and its pixels are
        // discarded.
        row.resize(static_cast<size_t>(frame.Width));
        for (int y = 0; y < frame.Height; ++y)
            if (DGifGetLine(gif, row.data(), frame.Width) != GIF_OK)
                return GifProblem(gif->Error);
    }
}

void DecodeGif(std::string_view bytes, PictureCheck& check) {
    GifInput input{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&input, GifRead, &error);
    if (!gif) {
        check.problem = GifProblem(error);
        return;
    }
    check.problem = ReadGifFrames(gif);
    DGifCloseFile(gif, &error);
}

// --- SVG (a drawing: its whole document parsed) ---

void CheckSvg(std::string_view bytes, PictureCheck& check) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    // Any parse error fails the check. A well-formed document passes only when its root element is
    // named exactly svg, with no prefix.
    if (!parsed)
        check.problem = std::string("damaged SVG: ") + parsed.description();
    else if (std::strcmp(doc.document_element().name(), "svg") != 0)
        check.problem = "XML that is no SVG drawing";
}

bool LooksLikeXml(std::string_view bytes) {
    // A UTF-8 byte order mark and leading whitespace may come before the first tag.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    const size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && bytes[first] == '<';
}

} // namespace

PictureCheck CheckPicture(std::string_view bytes) {
    PictureCheck check;
    // The byte limit is checked before any sniffing or decoding.
    if (bytes.size() > static_cast<uint64_t>(MaxPictureBytes)) {
        check.problem = "picture of more than " + std::to_string(MaxPictureBytes) + " bytes";
        return check;
    }
    // The type is set before decoding, so a refused picture still names the format its leading
    // bytes claimed.
    if (bytes.starts_with(PngSignature)) {
        check.type = "image/png";
        DecodePng(bytes, check);
    } else if (bytes.starts_with("\xFF\xD8\xFF")) {
        check.type = "image/jpeg";
        DecodeJpeg(bytes, check);
    } else if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) {
        check.type = "image/gif";
        DecodeGif(bytes, check);
    } else if (LooksLikeXml(bytes)) {
        check.type = "image/svg+xml";
        CheckSvg(bytes, check);
    } else {
        check.problem = "no picture of a format this program decodes (PNG, JPEG, GIF, SVG)";
    }
    return check;
}

} // namespace korim
