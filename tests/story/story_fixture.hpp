#pragma once
// The gameplay scene with a story component of the test's own on an object "Self": its fields
// point at objects named after them (markers for transform fields, each in its own place, turned
// 90 degrees and scaled 2; objects at (-9, 0, 0) otherwise), its object walks a path and plays "Walk",
// and contacts are delivered as the physics world delivers them.
#include <map>
#include <string>

#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/progress_keys.hpp"
#include "platform/anim/animation_controller.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/target_follower.hpp"
#include "platform/packages/waypoint_mover.hpp"
#include "scenes/scene_list.hpp"
#include "support/gameplay_fixture.hpp"

namespace storytest {

struct StoryFixture : cbtest::GameplayFixture {
    cb::SceneObject* self = nullptr;
    std::map<std::string, cb::SceneObject*> objects;  // by field name

    // Adds component C on a new "Self" and gives every reference field its own object.
    template <class C> C& rig() {
        cb::Scene& s = *engine.activeScene();
        objects.clear();
        self = &s.createObject("Self");
        self->transform().setEulerAngles({0.0f, 40.0f, 0.0f});
        auto& mover = self->addComponent<cb::WaypointMover>();
        mover.points = {{0.0f, 0.0f, 500.0f}};
        mover.faceMovement = false;
        auto& moves = self->addComponent<cb::AnimationController>();
        for (const char* state : {"Walk", "Idle", "Idle1", "Idle3", "OpenDoor"})
            moves.addState(state, &s.createAsset<cb::AnimationClip>(std::string(state), 1.0f, true));
        moves.defaultState = "Walk";
        moves.play("Walk", 0, 0.0f);
        C& c = self->addComponent<C>();
        for (const cb::FieldInfo& f : C::staticType().ownFields()) {
            if (f.kind != cb::ValueKind::Ref) continue;
            cb::SceneObject& o = s.createObject(f.name);
            o.transform().setPosition({3.0f, 1.0f, 4.0f + static_cast<float>(objects.size())});
            o.transform().setEulerAngles({0.0f, 90.0f, 0.0f});
            o.transform().setLocalScale({2.0f, 2.0f, 2.0f});
            auto& a = o.addComponent<cb::AnimationController>();
            a.addState("RR-Animation 0", &s.createAsset<cb::AnimationClip>("Door Roll", 1.0f, false));
            a.setEnabled(false);
            o.addComponent<cb::TargetFollower>().offset = {1.0f, 7.5f, 2.0f};
            // Markers (transform fields) keep that pose; the objects they are copied onto start elsewhere.
            if (f.set(c, cb::Value::ofRef(o.id())).empty()) {
                o.transform().setPosition({-9.0f, 0.0f, 0.0f});
                o.transform().setEulerAngles({0.0f, 0.0f, 0.0f});
                o.transform().setLocalScale({1.0f, 1.0f, 1.0f});
            } else {
                f.set(c, cb::Value::ofRef(o.transform().id()));
            }
            objects[f.name] = &o;
        }
        frames(1);
        return c;
    }
    cb::SceneObject& touch(const std::string& tag, const std::string& name) {
        cb::SceneObject& o = engine.activeScene()->createObject(name);
        o.setTag(tag);
        o.transform().setEulerAngles({0.0f, 70.0f, 0.0f});
        engine.sendContact(*self, cb::ContactKind::TriggerBegin, o);
        return o;
    }
    cb::AnimationController& anim(cb::SceneObject& o) { return *o.getComponent<cb::AnimationController>(); }
};

}  // namespace storytest
