#include "platform/render/texture.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <SDL.h>
#include <SDL_image.h>

#include <fmt/format.h>

#include "platform/core/log.hpp"

namespace cb {

namespace {
std::uint8_t toByte(float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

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

bool Texture::decode(std::span<const std::uint8_t> bytes) {
    auto fail = [&](const char* why) {
        log::errorf("{}: cannot decode picture ({} bytes): {}", describe(), bytes.size(), why);
        return false;
    };
    if (bytes.empty()) return fail("no data");
    if (!isPng(bytes) && !isJpeg(bytes)) return fail("not a PNG or JPEG picture");
    if (!headerSize(bytes)) return fail("no picture size in its header");
    if (const std::string refused = sizeRefusal(bytes); !refused.empty()) return fail(refused.c_str());
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return fail(SDL_GetError());
    // Decoded as the format whose header was checked, never as whatever else the bytes resemble:
    // the typed loader still goes by content, and took a "JPEG" holding "<svg" to the SVG parser.
    SurfacePtr loaded(isPng(bytes) ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw));
    SDL_RWclose(rw);
    if (!loaded) return fail(IMG_GetError());
    if (!isPng(bytes) && !jpegEnds(bytes))
        log::warningf("{}: picture cut short ({} bytes, no end marker): shown as far as it goes", describe(), bytes.size());
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return fail(SDL_GetError());
    const int w = rgba->w, h = rgba->h;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
    if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < h; ++y)
        std::copy_n(src + static_cast<std::size_t>(y) * rgba->pitch, static_cast<std::size_t>(w) * 4,
                    out.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    width_ = w;
    height_ = h;
    pixels_ = std::move(out);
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
