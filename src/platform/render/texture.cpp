#include "platform/render/texture.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <fmt/format.h>

#include "platform/core/log.hpp"

namespace cb {

namespace {
std::uint8_t toByte(float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

std::uint32_t bigEndian(std::span<const std::uint8_t> b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int k = 0; k < n; ++k) v = v << 8 | b[at + static_cast<std::size_t>(k)];
    return v;
}

bool isPng(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return b.size() >= 8 && std::equal(kSignature, kSignature + 8, b.begin());
}

bool isJpeg(std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

// The decoder pads a JPEG cut short with grey and says nothing. Inside the coded data 0xff is
// always followed by 0x00 or a restart marker, so an end marker near the end means a whole file.
bool jpegEnds(std::span<const std::uint8_t> b) {
    const std::size_t from = b.size() > 4096 ? b.size() - 4096 : 0;
    for (std::size_t k = b.size(); k-- > from + 1;)
        if (b[k - 1] == 0xff && b[k] == 0xd9) return true;
    return false;
}

// The first chunk of a PNG is IHDR: width, then height.
std::optional<PictureSize> pngSize(std::span<const std::uint8_t> b) {
    if (b.size() < 24 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
    const std::uint32_t w = bigEndian(b, 16, 4), h = bigEndian(b, 20, 4);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
    return PictureSize{static_cast<int>(w), static_cast<int>(h)};
}

// Walks the marker segments up to the first start-of-frame, which the decoder reads the size from too.
std::optional<PictureSize> jpegSize(std::span<const std::uint8_t> b) {
    std::size_t at = 2;
    while (at < b.size()) {
        if (b[at] != 0xff) return std::nullopt;
        while (at < b.size() && b[at] == 0xff) ++at;  // fill bytes
        if (at >= b.size()) return std::nullopt;
        const std::uint8_t marker = b[at++];
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) continue;  // no length follows
        if (marker == 0xd9 || marker == 0xda || at + 2 > b.size()) return std::nullopt;  // pixels before any frame
        const std::uint32_t length = bigEndian(b, at, 2);
        if (length < 2) return std::nullopt;
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (length < 7 || at + 7 > b.size()) return std::nullopt;
            const std::uint32_t h = bigEndian(b, at + 3, 2), w = bigEndian(b, at + 5, 2);
            if (w == 0 || h == 0) return std::nullopt;
            return PictureSize{static_cast<int>(w), static_cast<int>(h)};
        }
        at += length;
    }
    return std::nullopt;
}

// What a decoder made: RGBA rows from the top, or why it could not.
struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    char error[JMSG_LENGTH_MAX > 200 ? JMSG_LENGTH_MAX : 200] = "";
};

// libpng and libjpeg report a fatal error by a long jump back into the decoder below. Only plain
// data lives across the jump there; the output vector belongs to the caller's frame.
struct PngReader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    Decoded* out = nullptr;
};

void pngRead(png_structp png, png_bytep data, png_size_t n) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (n > r->bytes.size() - r->at) png_error(png, "the picture ends early");
    std::copy_n(r->bytes.begin() + static_cast<std::ptrdiff_t>(r->at), n, data);
    r->at += n;
}

void pngError(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(r->out->error, sizeof r->out->error, "%s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}  // a recoverable flaw decodes on, quietly

// Every PNG kind as 8-bit RGBA: palettes and low-bit greys expanded, transparency as alpha, 16-bit
// samples cut to their high byte, a missing alpha opaque, gamma left as stored.
bool decodePng(std::span<const std::uint8_t> bytes, Decoded& out) {
    PngReader reader{bytes, 0, &out};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, pngError, pngWarning);
    if (!png) return std::snprintf(out.error, sizeof out.error, "out of memory"), false;
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!info) std::snprintf(out.error, sizeof out.error, "out of memory");
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, pngRead);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4) png_error(png, "unexpected row layout");
    out.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.rgba.data() + static_cast<std::size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    return true;
}

struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    Decoded* out;
};

void jpegError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->out->error);
    std::longjmp(e->jump, 1);
}

void jpegMessage(j_common_ptr) {}  // libjpeg's own warnings stay quiet; decode() says when a picture is cut short

// JPEG straight into RGBA rows (libjpeg-turbo writes the opaque alpha); CMYK pictures (stored
// inverted, as Adobe writes them) made RGB in place.
bool decodeJpeg(std::span<const std::uint8_t> bytes, Decoded& out, int denominator) {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegError;
    errors.base.output_message = jpegMessage;
    errors.out = &out;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(denominator);
    jpeg_start_decompress(&cinfo);
    const std::size_t w = cinfo.output_width, h = cinfo.output_height;
    out.rgba.resize(w * h * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        std::uint8_t* dst = out.rgba.data() + std::size_t{cinfo.output_scanline} * w * 4;
        JSAMPROW line = dst;
        jpeg_read_scanlines(&cinfo, &line, 1);
        if (!cmyk) continue;
        for (std::size_t x = 0; x < w; ++x, dst += 4) {
            const unsigned k = dst[3];
            for (int c = 0; c < 3; ++c) dst[c] = static_cast<std::uint8_t>(dst[c] * k / 255);
            dst[3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    return true;
}
}  // namespace

std::optional<PictureSize> Texture::headerSize(std::span<const std::uint8_t> bytes) {
    if (isPng(bytes)) return pngSize(bytes);
    if (isJpeg(bytes)) return jpegSize(bytes);
    return std::nullopt;
}

std::string Texture::sizeRefusal(std::span<const std::uint8_t> bytes) {
    const auto size = headerSize(bytes);
    if (!size) return {};
    if (size->width > kMaxSide || size->height > kMaxSide)
        return fmt::format("picture of {}x{} pixels refused: more than {} on a side", size->width, size->height, kMaxSide);
    if (std::int64_t{size->width} * size->height > kMaxPixels)
        return fmt::format("picture of {}x{} pixels refused: more than {} pixels", size->width, size->height, kMaxPixels);
    return {};
}

namespace {
// The whole factor that brings both sides within maxSide (1 when they are, or with no limit).
int shrinkFactor(PictureSize size, int maxSide) {
    int f = 1;
    while (maxSide > 0 && ((size.width + f - 1) / f > maxSide || (size.height + f - 1) / f > maxSide)) ++f;
    return f;
}

// Each F x F block (cut at the right and bottom edges) averaged into one pixel.
void shrink(Decoded& d, int f) {
    const int w = (d.width + f - 1) / f, h = (d.height + f - 1) / f;
    std::vector<std::uint8_t> small(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned sum[4] = {0, 0, 0, 0}, n = 0;
            for (int sy = y * f; sy < std::min(d.height, (y + 1) * f); ++sy)
                for (int sx = x * f; sx < std::min(d.width, (x + 1) * f); ++sx, ++n)
                    for (int c = 0; c < 4; ++c) sum[c] += d.rgba[(static_cast<std::size_t>(sy) * d.width + sx) * 4 + c];
            for (int c = 0; c < 4; ++c)
                small[(static_cast<std::size_t>(y) * w + x) * 4 + c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        }
    d.rgba = std::move(small);
    d.width = w;
    d.height = h;
}
}  // namespace

bool Texture::decode(std::span<const std::uint8_t> bytes, int maxSide) {
    auto fail = [&](const char* why) {
        log::errorf("{}: cannot decode picture ({} bytes): {}", describe(), bytes.size(), why);
        return false;
    };
    if (bytes.empty()) return fail("no data");
    if (!isPng(bytes) && !isJpeg(bytes)) return fail("not a PNG or JPEG picture");
    const auto size = headerSize(bytes);
    if (!size) return fail("no picture size in its header");
    if (const std::string refused = sizeRefusal(bytes); !refused.empty()) return fail(refused.c_str());
    // Decoded as the format whose header was checked, never as whatever else the bytes resemble.
    Decoded out;
    // libjpeg scales by 1/2, 1/4 or 1/8 as it decodes; what is left over is shrunk after.
    const int factor = shrinkFactor(*size, maxSide);
    const int jpegDenominator = isPng(bytes) ? 1 : factor >= 8 ? 8 : factor >= 4 ? 4 : factor >= 2 ? 2 : 1;
    const bool ok = isPng(bytes) ? decodePng(bytes, out) : decodeJpeg(bytes, out, jpegDenominator);
    if (!ok) return fail(out.error);
    const auto scaled = [](int side, int by) { return (side + by - 1) / by; };
    if (out.width != scaled(size->width, jpegDenominator) || out.height != scaled(size->height, jpegDenominator))
        return fail("the picture's size is not its header's");
    if (const int rest = shrinkFactor({out.width, out.height}, maxSide); rest > 1) shrink(out, rest);
    if (!isPng(bytes) && !jpegEnds(bytes))
        log::warningf("{}: picture cut short ({} bytes, no end marker): shown as far as it goes", describe(), bytes.size());
    width_ = out.width;
    height_ = out.height;
    pixels_ = std::move(out.rgba);
    ++revision_;
    return true;
}

bool Texture::setPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    if (width < 0 || height < 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        log::errorf("{}: {} bytes do not make {}x{} RGBA pixels", describe(), rgba.size(), width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    ++revision_;
    return true;
}

void Texture::fill(int width, int height, glm::vec4 color) { checker(width, height, 0, color, color); }

void Texture::checker(int width, int height, int cell, glm::vec4 a, glm::vec4 b) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    const std::uint8_t ca[4] = {toByte(a.r), toByte(a.g), toByte(a.b), toByte(a.a)};
    const std::uint8_t cb[4] = {toByte(b.r), toByte(b.g), toByte(b.b), toByte(b.a)};
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const bool plain = cell <= 0 || std::equal(ca, ca + 4, cb);
    if (plain && ca[0] == ca[1] && ca[1] == ca[2] && ca[2] == ca[3]) {
        pixels_.assign(rowBytes * height, ca[0]);  // start-up placeholders: one clear colour
    } else {
        // Two kinds of row, by the parity of the cell row; each is built once and copied.
        pixels_.resize(rowBytes * height);
        std::vector<std::uint8_t> rows(rowBytes * 2);
        for (int parity = 0; parity < 2; ++parity)
            for (int x = 0; x < width; ++x) {
                const bool odd = !plain && (x / cell + parity) % 2 == 1;
                std::copy_n(odd ? cb : ca, 4, rows.begin() + static_cast<std::ptrdiff_t>(parity * rowBytes + x * 4));
            }
        for (int y = 0; y < height; ++y) {
            const int parity = plain ? 0 : (y / cell) % 2;
            std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(parity * rowBytes), rowBytes,
                        pixels_.begin() + static_cast<std::ptrdiff_t>(y * rowBytes));
        }
    }
    width_ = width;
    height_ = height;
    ++revision_;
}

glm::vec4 Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return glm::vec4(0.0f);
    const std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

CB_REGISTER(Texture, Entity) {
    t.field("name", &Texture::name);
    t.property("width", [](const Texture& x) { return x.width(); }, nullptr);
    t.property("height", [](const Texture& x) { return x.height(); }, nullptr);
}

}  // namespace cb
