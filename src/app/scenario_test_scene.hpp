#pragma once
// "RunnerTest": a small scene of the scenario runner's own, for the runner's scripts. It is added to
// the build list after the game's scenes, and only when the runner starts.
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::app {

enum class ProbeMode { Idle, Running, Done };

// Fields of every kind the tables support, a few operations and logged hooks.
class RunnerProbe : public Component {
    CB_CLASS(RunnerProbe)
    bool flag = false;
    int count = 0;
    float speed = 1.5f;
    double precise = 0.25;
    std::string label = "probe";
    glm::vec3 offset{1.0f, 2.0f, 3.0f};
    glm::vec2 aim{0.5f, -1.0f};
    Handle<SceneObject> target;
    Handle<Transform> position;  // the same name as the object's property: the field wins
    Handle<RunnerProbe> peer;
    std::vector<int> scores{10, 20, 30};
    std::vector<Handle<SceneObject>> items;
    ProbeMode mode = ProbeMode::Idle;
    int frames = 0;
    double elapsed = 0.0;
    int presses = 0;
    int releases = 0;
    int contacts = 0;
    std::string lastOther;

    void Bump() { ++count; }
    void Add(int n) { count += n; }
    void SetSpeed(float s) { speed = s; }
    void Say(std::string text);
    void Track(std::string event);  // an analytics event, guarded as the game's analytics log is
    void Banner(int placement);     // the ad SDK, guarded as the ads facade is
    void OpenLink(std::string url);
    void Fault();                   // throws, to show the runner survives it

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerBegin(const Contact& c) override;
    void onTriggerEnd(const Contact& c) override;
    void onPointerPress(const PointerEvent&) override;
    void onPointerRelease(const PointerEvent&) override;
};

// A class of statics, reached by its name through a stand-in.
class RunnerStatics : public Entity {
    CB_CLASS(RunnerStatics)
    static int counter;
    void Increment() { ++counter; }
};

void buildRunnerTestScene(Scene& scene);
void addRunnerTestScene(Engine& engine);

}  // namespace cb::app

template <> struct cb::EnumNames<cb::app::ProbeMode> {
    static std::vector<std::string> names() { return {"Idle", "Running", "Done"}; }
};
