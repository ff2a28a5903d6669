#pragma once
// Resolving scenario targets and paths to scene objects, components and field values.
#include <functional>
#include <string>

#include "app/scenario_script.hpp"
#include "platform/core/engine.hpp"

namespace cb::app::scenario {

// What a path names: a scene object, another entity (a component, an asset), or a value.
struct Node {
    enum class Kind { Object, Entity, Value } kind = Kind::Value;
    SceneObject* object = nullptr;
    Entity* entity = nullptr;
    Value value;
    // Writes the value back through the game's own setter; empty when read only.
    std::function<std::string(const Value&)> write;

    // The node as a value: objects and entities read as references to themselves.
    Value asValue() const;
    // The scene object this node is or belongs to (a component's, a transform's), if any.
    SceneObject* owningObject() const;
};

// The scene object of an entity: itself, or the object a component or transform sits on.
SceneObject* objectOf(Entity* e);

// Resolves a path; returns an error text, empty on success.
std::string resolve(Engine& engine, const Path& path, Node& out);
// Resolves the path's steps from `root` in place of its target (a caller that keeps the target).
std::string resolveFrom(Entity& root, const Path& path, Node& out);

}  // namespace cb::app::scenario
