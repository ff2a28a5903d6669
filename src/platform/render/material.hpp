/*
 * Declares a material whose slots and keywords change through methods, while its name, main
 * texture and colour are plain public fields. The main texture is separate from the slots, so
 * hasTexture does not report it.
 */
#pragma once
// Materials: a main texture, textures in named slots ("_EmissionMap", ...) and shader keywords.
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "platform/render/texture.hpp"

namespace cb {

class Material : public Entity {
    CB_CLASS(Material)
    Material() = default;
    explicit Material(std::string name) : name(std::move(name)) {}

    std::string name;
    Handle<Texture> mainTexture;
    glm::vec4 color{1.0f};
    std::string describe() const override { return "Material '" + name + "'"; }

    void setTexture(std::string_view slot, Handle<Texture> texture);
    Handle<Texture> texture(std::string_view slot) const;  // empty when the slot was never set
    bool hasTexture(std::string_view slot) const;
    const std::map<std::string, Handle<Texture>, std::less<>>& textures() const { return textures_; }

    void enableKeyword(std::string_view keyword);
    void disableKeyword(std::string_view keyword);
    bool isKeywordEnabled(std::string_view keyword) const;
    const std::set<std::string, std::less<>>& keywords() const { return keywords_; }

private:
    // The transparent comparator lets find take a string_view without making a temporary string.
    // Both containers iterate in name order.
    std::map<std::string, Handle<Texture>, std::less<>> textures_;
    std::set<std::string, std::less<>> keywords_;
};

}  // namespace cb
