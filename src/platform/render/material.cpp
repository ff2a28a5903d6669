/*
 * Keeps a material's textures by slot name and its shader keywords as a set, where looking up a
 * missing name adds nothing.
 */
#include "platform/render/material.hpp"

namespace cb {

// An empty handle still fills the slot, so hasTexture then returns true.
void Material::setTexture(std::string_view slot, Handle<Texture> texture) {
    auto it = textures_.find(slot);
    if (it == textures_.end())
        textures_.emplace(std::string(slot), texture);
    else
        it->second = texture;
}

Handle<Texture> Material::texture(std::string_view slot) const {
    auto it = textures_.find(slot);
    return it == textures_.end() ? Handle<Texture>() : it->second;
}

bool Material::hasTexture(std::string_view slot) const { return textures_.find(slot) != textures_.end(); }

void Material::enableKeyword(std::string_view keyword) {
    // Testing first avoids building a string for a keyword already in the set.
    if (!isKeywordEnabled(keyword)) keywords_.emplace(keyword);
}

void Material::disableKeyword(std::string_view keyword) {
    auto it = keywords_.find(keyword);
    if (it != keywords_.end()) keywords_.erase(it);
}

bool Material::isKeywordEnabled(std::string_view keyword) const { return keywords_.find(keyword) != keywords_.end(); }

CB_REGISTER(Material, Entity) {
    t.field("name", &Material::name);
    t.field("mainTexture", &Material::mainTexture);
}

}  // namespace cb
