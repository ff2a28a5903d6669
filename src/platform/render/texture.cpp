#include "platform/render/texture.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/log.hpp"

namespace cb {

namespace {
std::uint8_t toByte(float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
}  // namespace

bool Texture::decode(std::span<const std::uint8_t> bytes) {
    auto fail = [&](const char* why) {
        log::errorf("{}: cannot decode picture ({} bytes): {}", describe(), bytes.size(), why);
        return false;
    };
    if (bytes.empty()) return fail("no data");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return fail(SDL_GetError());
    SurfacePtr loaded(IMG_Load_RW(rw, 1));
    if (!loaded) return fail(IMG_GetError());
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
    pixels_.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool odd = cell > 0 && ((x / cell + y / cell) % 2 == 1);
            std::copy_n(odd ? cb : ca, 4, pixels_.begin() + (static_cast<std::ptrdiff_t>(y) * width + x) * 4);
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
