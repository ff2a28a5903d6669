#pragma once
// GL copies of the engine's textures, uploaded again whenever a texture's revision moves on.
#include <cstdint>
#include <unordered_map>

#include "platform/render/texture.hpp"
#include "platform/video/gl.hpp"

namespace cb {

class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The GL name for the texture (uploaded now if new or changed); a white pixel for none.
    GLuint get(const Texture* texture, bool repeat);
    GLuint white() const { return white_; }
    // Drops copies of textures that no longer exist (after a scene unload).
    void prune();

private:
    struct Entry {
        GLuint name = 0;
        std::uint32_t revision = 0;
        EntityId id;
    };
    std::unordered_map<std::uint64_t, Entry> entries_;
    GLuint white_ = 0;
};

}  // namespace cb
