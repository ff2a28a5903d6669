/*
 * Builds the pieces the story sets are put together from: figures and their walks, animation
 * clips, trigger points, doors and cameras. Points, doors and cameras all start as a marker,
 * figures get their body from makeFigure, and doors and cycles take their clips from clip. Nothing
 * is kept here between calls: each function returns a reference to what it made or changed, and
 * the caller goes on to wire that into the story components.
 */
#include "scenes/gameplay_story_parts.hpp"

#include <glm/gtc/quaternion.hpp>

#include "cameras/follow_target.hpp"
#include "platform/packages/target_follower.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/camera.hpp"

namespace cb::scenes::story {

// Adds its components without looking for existing ones, so call it once per object. The capsule's
// height is twice kFigureY (1.8 = 2 * 0.9); change them together or figures sink or float.
void makeFigure(SceneObject& o, glm::vec3 at) {
    o.transform().setPosition(at);
    auto& capsule = o.addComponent<CapsuleCollider>();
    capsule.radius = 0.4f;
    capsule.height = 1.8f;
    RigidBodyDef def;
    def.isKinematic = true;  // moved by its path and the story, never pushed
    o.addComponent<RigidBody>(def);
}

SceneObject& figure(Scene& s, const std::string& name, SceneObject& parent, glm::vec3 at, const std::string& tag) {
    SceneObject& o = s.createObject(name, &parent);
    o.setTag(tag);
    makeFigure(o, at);
    return o;
}

AnimationController& animate(SceneObject& figure, const std::string& defaultState, bool startOff) {
    auto* a = figure.getComponent<AnimationController>();
    // Reuses a controller the object already has, since some figures are not created by figure().
    if (!a) a = &figure.addComponent<AnimationController>();
    a->defaultState = defaultState;
    a->setEnabled(!startOff);
    return *a;
}

WaypointMover& walk(SceneObject& figure, std::vector<glm::vec3> points, float speed) {
    auto& m = figure.addComponent<WaypointMover>();
    m.points = std::move(points);
    m.speed = speed;
    return m;
}

AnimationClip& clip(Scene& s, const std::string& name, float length, bool loop,
                    std::vector<std::pair<float, std::string>> events) {
    auto& c = s.createAsset<AnimationClip>(name, length, loop);
    for (auto& [time, op] : events) c.event(time, std::move(op));
    return c;
}

AnimationClip& cycle(Scene& s, const std::string& name, float length) {
    AnimationClip& c = clip(s, name, length, true);
    // The last key repeats the first, so the loop closes without a jump: a length of 1 s gives 25,
    // -25 and 25 degrees at 0, 0.5 and 1 s. The other two limbs run in opposite phase.
    const float half = length / 2.0f;
    for (const char* limb : {"Left Arm", "Right Leg"}) {
        c.eulerKey(0.0f, {25.0f, 0.0f, 0.0f}, limb).eulerKey(half, {-25.0f, 0.0f, 0.0f}, limb)
            .eulerKey(length, {25.0f, 0.0f, 0.0f}, limb);
    }
    for (const char* limb : {"Right Arm", "Left Leg"}) {
        c.eulerKey(0.0f, {-25.0f, 0.0f, 0.0f}, limb).eulerKey(half, {25.0f, 0.0f, 0.0f}, limb)
            .eulerKey(length, {-25.0f, 0.0f, 0.0f}, limb);
    }
    return c;
}

SceneObject& point(Scene& s, const std::string& name, SceneObject& parent, glm::vec3 at, const std::string& tag,
                   glm::vec3 size) {
    SceneObject& o = marker(s, name, parent, at);
    o.setTag(tag);
    auto& box = o.addComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    return o;
}

SceneObject& marker(Scene& s, const std::string& name, SceneObject& parent, glm::vec3 at, float yaw) {
    SceneObject& o = s.createObject(name, &parent);
    o.transform().setPosition(at);
    o.transform().setEulerAngles({0.0f, yaw, 0.0f});
    return o;
}

SceneObject& door(Scene& s, const std::string& name, SceneObject& parent, glm::vec3 at, bool switchedOn,
                  const std::string& state) {
    SceneObject& hinge = marker(s, name, parent, at);
    AnimationClip& swing = clip(s, name + " Swing", 1.5f, false);
    swing.eulerKey(0.0f, {0.0f, 0.0f, 0.0f}).eulerKey(1.5f, {0.0f, -100.0f, 0.0f});
    auto& a = hinge.addComponent<AnimationController>();
    a.addState(state, &swing);
    if (switchedOn) {
        // The state is set before the controller goes off, so that switching it on has something
        // to play.
        a.defaultState = state;
        a.setEnabled(false);
    }
    return hinge;
}

SceneObject& camera(Scene& s, const std::string& name, SceneObject& parent, glm::vec3 at, glm::vec3 lookAt,
                    SceneObject* follow) {
    SceneObject& o = marker(s, name, parent, at);
    o.addComponent<Camera>();
    o.transform().lookAt(lookAt);
    if (follow) {
        auto& f = o.addComponent<TargetFollower>();
        f.target = &follow->transform();
        // Taken from where the figure stands now, so place it first: a camera at (34, 6, 84) and a
        // figure at (40, 0.9, 90) give (-6, 5.1, -6).
        f.offset = at - follow->transform().position();
        watch(o, *follow);  // riding beside a walker, a fixed aim would lose him
    }
    return o;
}

SceneObject& watch(SceneObject& camera, SceneObject& figure) {
    auto* look = camera.getComponent<game::follow_Target>();
    // A second call on the same camera changes its target instead of adding a rival component.
    if (!look) look = &camera.addComponent<game::follow_Target>();
    look->target = &figure.transform();
    return camera;
}

}  // namespace cb::scenes::story
