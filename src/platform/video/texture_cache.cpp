#include "platform/video/texture_cache.hpp"

#include <vector>

namespace cb {

namespace {
std::uint64_t key(EntityId id) { return (static_cast<std::uint64_t>(id.generation) << 32) | id.index; }
}  // namespace

TextureCache::TextureCache() {
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

TextureCache::~TextureCache() {
    for (auto& [k, e] : entries_) glDeleteTextures(1, &e.name);
    glDeleteTextures(1, &white_);
}

GLuint TextureCache::get(const Texture* t, bool repeat) {
    if (!t || t->width() <= 0 || t->height() <= 0) return white_;
    Entry& e = entries_[key(t->id())];
    if (e.name && e.revision == t->revision()) return e.name;
    if (!e.name) glGenTextures(1, &e.name);
    e.revision = t->revision();
    e.id = t->id();
    glBindTexture(GL_TEXTURE_2D, e.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    // One mip level a pixel: blending two levels costs the software rasteriser dearly. Tiled
    // world textures (most of the screen's pixels) take one texel, not four: their small
    // pictures read as crisp tiles that way, and the mips keep the distance calm.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, repeat ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, repeat ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return e.name;
}

void TextureCache::prune() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!Entity::find(it->second.id)) {
            glDeleteTextures(1, &it->second.name);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace cb
