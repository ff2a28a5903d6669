/*
 * Two components that adjust the scene after each frame. One averages the sky texture's pixels
 * into a day value from 0 to 1 and blends sky, fog and sun between a night and a day set; the
 * other shows or hides its object's meshes by the game manager's state. Both remember what they
 * last saw, so the pixel sum and the mesh search are repeated only after a change.
 */
#include "scenes/models/world_look.hpp"

#include <algorithm>

#include <glm/common.hpp>

#include "levelflow/game_manager_kw3.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/render/mesh.hpp"

namespace cb::scenes::models {

void ModeLook::onAfterFrame() {
    const Material* m = sky.get();
    const Texture* t = m ? m->mainTexture.get() : nullptr;
    // Leaves before the texture is marked as seen, so a picture that arrives later is still picked
    // up.
    if (!t || t->width() == 0) return;
    if (t->id() == seenTexture_ && t->revision() == seenRevision_) return;
    seenTexture_ = t->id();
    seenRevision_ = t->revision();
    glm::vec3 sum(0.0f);
    const int n = t->width() * t->height();
    for (int y = 0; y < t->height(); ++y)
        for (int x = 0; x < t->width(); ++x) sum += glm::vec3(t->pixel(x, y));
    const glm::vec3 mean = sum / static_cast<float>(std::max(n, 1));
    const float light = glm::dot(mean, glm::vec3(0.3f, 0.59f, 0.11f));
    // A brightness of 0.15 or less is full night and 0.5 or more full day; 0.325 gives (0.325 -
    // 0.15) / 0.35 = 0.5, an even blend.
    const float day = std::clamp((light - 0.15f) / 0.35f, 0.0f, 1.0f);
    if (auto* look = object().getComponent<SkyLook>()) {
        look->zenith = glm::mix(glm::vec3(0.02f, 0.03f, 0.09f), glm::vec3(0.25f, 0.45f, 0.78f), day);
        look->horizon = glm::mix(glm::vec3(0.07f, 0.09f, 0.17f), glm::vec3(0.72f, 0.8f, 0.88f), day);
        look->ambient = glm::mix(glm::vec3(0.16f, 0.19f, 0.3f), glm::vec3(0.4f, 0.42f, 0.46f), day);
        look->fogEnd = glm::mix(220.0f, 420.0f, day);
    }
    if (auto* sun = object().getComponent<DirectionalLight>()) {
        sun->color = glm::mix(glm::vec3(0.55f, 0.62f, 0.9f), glm::vec3(1.0f, 0.95f, 0.85f), day);
        sun->intensity = glm::mix(0.35f, 1.0f, day);
    }
}

void GoalMarker::onAfterFrame() {
    // With no manager the marker counts as not shown, and its meshes are switched off.
    const game::GameManager_KW3* gm = manager.get();
    // Only while the countdown runs, as the player drives to it: not behind the briefing, during
    // the story or in a closing.
    const bool shown = gm && gm->changeTarget == target && gm->timeCheck;
    const auto& cs = object().components();
    if (cs.size() != seenComponents_) {
        seenComponents_ = cs.size();
        meshes_.clear();
        for (auto& c : cs)
            if (auto* r = dynamic_cast<MeshRenderer*>(c.get())) meshes_.emplace_back(r);
    }
    for (const auto& h : meshes_)
        if (MeshRenderer* r = h.get(); r && r->enabled() != shown) r->setEnabled(shown);
}

CB_REGISTER(ModeLook, Component) { t.field("sky", &ModeLook::sky); }
CB_REGISTER(GoalMarker, Component) { t.field("target", &GoalMarker::target); }

}  // namespace cb::scenes::models
