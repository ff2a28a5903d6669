#pragma once
// Textures: RGBA8 pixels in memory, decoded from PNG/JPEG bytes or made procedurally.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/core/reflection.hpp"

namespace cb {

struct PictureSize {
    int width = 0;
    int height = 0;
};

class Texture : public Entity {
    CB_CLASS(Texture)
    Texture() = default;
    explicit Texture(std::string name) : name(std::move(name)) {}

    std::string name;

    int width() const { return width_; }
    int height() const { return height_; }
    // Row-major from the top row, 4 bytes (R, G, B, A) a pixel.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Bumped on every change, so a renderer knows when to upload again.
    std::uint32_t revision() const { return revision_; }
    std::string describe() const override { return "Texture '" + name + "'"; }

    // Decodes PNG or JPEG bytes. On failure logs an error, keeps the old pixels and returns false.
    // A picture past the caps below is refused from its header, before any pixel is decoded.
    // With maxSide, a larger picture is kept shrunk by a whole factor until both sides fit (a JPEG
    // while it is decoded, a PNG right after), so it costs what it is shown at.
    bool decode(std::span<const std::uint8_t> bytes, int maxSide = 0);

    // A decoded picture costs 4 bytes a pixel, and the decoder needs about twice that on the way.
    static constexpr int kMaxSide = 8192;
    static constexpr std::int64_t kMaxPixels = std::int64_t{8192} * 4096;
    // The size a PNG or JPEG header declares; nothing for other bytes or a header cut short.
    static std::optional<PictureSize> headerSize(std::span<const std::uint8_t> bytes);
    // Why a picture with this header is refused for its size; empty when it fits or has no readable size.
    static std::string sizeRefusal(std::span<const std::uint8_t> bytes);
    // Takes pixels as they are; returns false (and changes nothing) if the size does not match.
    bool setPixels(int width, int height, std::vector<std::uint8_t> rgba);
    // Procedural content for scenes; colours are 0..1.
    void fill(int width, int height, glm::vec4 color);
    void checker(int width, int height, int cell, glm::vec4 a, glm::vec4 b);
    glm::vec4 pixel(int x, int y) const;  // 0..1; zero outside the picture

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::uint32_t revision_ = 0;
};

}  // namespace cb
