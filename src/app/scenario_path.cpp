/*
 * Walks a parsed path one step at a time from a starting entity to the object, entity or value it
 * names. `resolve` finds the start among the loaded scenes or static classes, `resolveFrom` is
 * given it, and both feed each step through `step`, which moves the current node on. Steps on
 * objects try several sources in a fixed order. Writable value nodes carry a function that reaches
 * its owner through a handle instead of a pointer, so a write made later notices a destroyed
 * owner.
 */
#include "app/scenario_path.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "platform/system/static_class.hpp"

namespace cb::app::scenario {

namespace {

Node valueNode(Value v, std::function<std::string(const Value&)> write = {}) {
    Node n;
    n.kind = Node::Kind::Value;
    n.value = std::move(v);
    n.write = std::move(write);
    return n;
}

Node entityNode(Entity& e) {
    if (auto* o = dynamic_cast<SceneObject*>(&e)) {
        Node n;
        n.kind = Node::Kind::Object;
        n.object = o;
        n.entity = o;
        return n;
    }
    Node n;
    n.kind = Node::Kind::Entity;
    n.entity = &e;
    return n;
}

// A field or property of an entity's own table, NAME or NAME[k].
bool fieldStep(Entity& e, const PathStep& step, Node& out, std::string& error) {
    const FieldInfo* f = e.type().field(step.name);
    // False means the name is unknown here and the caller may look elsewhere; true means it was
    // matched, even when `error` says the step failed.
    if (!f) return false;
    Handle<Entity> owner(&e);
    if (step.index) {
        if (f->kind != ValueKind::List) {
            error = fmt::format("{}.{} is not a list", e.describe(), step.name);
            return true;
        }
        const std::size_t k = *step.index, n = f->size(e);
        // The index counts from 0, so a list of 3 accepts 0 to 2.
        if (k >= n) {
            error = fmt::format("{}.{}[{}] is outside the list of {}", e.describe(), step.name, k, n);
            return true;
        }
        out = valueNode(f->getAt(e, k), [owner, f, k](const Value& v) -> std::string {
            Entity* target = owner.get();
            return target ? f->setAt(*target, k, v) : "its owner was destroyed";
        });
        return true;
    }
    std::function<std::string(const Value&)> write;
    // A field with no setter leaves the writer empty, which marks the node read only.
    if (f->set)
        write = [owner, f](const Value& v) -> std::string {
            Entity* target = owner.get();
            return target ? f->set(*target, v) : "its owner was destroyed";
        };
    out = valueNode(f->get(e), std::move(write));
    return true;
}

bool objectStep(SceneObject& o, const PathStep& step, Node& out, std::string& error) {
    // The object's own flags and names, then its transform.
    if (step.name != "child" && step.name != "parent") {
        // Earlier sources hide later ones: a field of the object wins over a transform field of
        // the same name, and both win over a component class or property.
        if (fieldStep(o, step, out, error)) return true;
        if (fieldStep(o.transform(), step, out, error)) return true;
    }
    if (step.name == "parent" && !step.index) {
        SceneObject* p = o.parent();
        Handle<SceneObject> self(&o);
        // The parent reads as a reference, empty when there is none, and is written through
        // `setParent`.
        out = valueNode(Value::ofRef(p ? p->id() : EntityId{}), [self](const Value& v) -> std::string {
            SceneObject* me = self.get();
            if (!me) return "the object was destroyed";
            // Writing none or a reference with index 0 clears the parent.
            if (v.kind == ValueKind::None || (v.kind == ValueKind::Ref && v.ref.index == 0)) {
                me->setParent(nullptr);
                return {};
            }
            SceneObject* to = v.kind == ValueKind::Ref ? objectOf(Entity::find(v.ref)) : nullptr;
            if (!to) return "expected a scene object";
            // Checked before `setParent`, so a refused move leaves the hierarchy as it was.
            if (to == me || to->transform().isDescendantOf(me->transform())) return "that would make a loop";
            me->setParent(to);
            return {};
        });
        return true;
    }
    if (step.name == "child") {
        if (!step.index) {
            error = fmt::format("{}.child needs an index: child[k]", o.describe());
            return true;
        }
        SceneObject* c = o.child(*step.index);
        if (!c) {
            error = fmt::format("{} has {} children, no child[{}]", o.describe(), o.childCount(), *step.index);
            return true;
        }
        out = entityNode(*c);
        return true;
    }
    // .Kind: the first component of that class on the object.
    if (const TypeInfo* t = TypeInfo::byName(step.name); t && t->isA(Component::staticType())) {
        if (step.index) {
            error = fmt::format("{}.{} takes no index", o.describe(), step.name);
            return true;
        }
        // Derived classes count too, and the order of `components()` decides between several
        // matches.
        for (auto& c : o.components())
            if (c->type().isA(*t)) {
                out = entityNode(*c);
                return true;
            }
        error = fmt::format("{} has no {}", o.describe(), step.name);
        return true;
    }
    // The properties of the first component that has them.
    for (auto& c : o.components()) {
        const FieldInfo* f = c->type().field(step.name);
        // Only properties are reachable without naming the component; a plain field needs the
        // class step first. The first component with such a property ends the search, even if the
        // step then fails on its index.
        if (f && f->isProperty) return fieldStep(*c, step, out, error);
    }
    return false;
}

// Advances `node` by one step or returns an error text. Lookups build their result in `next`, so a
// failed one does not overwrite `node`.
std::string step(Node& node, const PathStep& s) {
    std::string error;
    Node next;
    // A step that matched: move on unless it matched with an error.
    auto take = [&] {
        if (error.empty()) node = std::move(next);
        return error;
    };
    if (node.kind == Node::Kind::Value) {
        const Value& v = node.value;
        // A reference is followed before the name is looked up. The node then holds an object or
        // entity, so the recursion goes one level deep.
        if (v.kind == ValueKind::Ref) {
            Entity* e = Entity::find(v.ref);
            if (!e) return fmt::format("the reference before .{} is empty", s.name);
            node = entityNode(*e);
            return step(node, s);
        }
        if (v.kind == ValueKind::None) return fmt::format("the reference before .{} is empty", s.name);
        const bool isAxis = s.name == "x" || s.name == "y" || (s.name == "z" && v.kind == ValueKind::Vec3);
        if ((v.kind == ValueKind::Vec3 || v.kind == ValueKind::Vec2) && !s.index && isAxis) {
            // x, y and z are consecutive characters, so y gives index 1.
            const int axis = s.name[0] - 'x';
            std::function<std::string(const Value&)> write;
            // An axis has no setter of its own: the writer changes one number in a copy of the
            // vector as it was read and writes the whole back. Setting y to 5 on (1,2,3) writes
            // (1,5,3).
            if (node.write)
                write = [whole = v, parent = node.write, axis](const Value& x) -> std::string {
                    if (!x.isNumber()) return "expected a number";
                    Value changed = whole;
                    changed.v[axis] = static_cast<float>(x.number());
                    return parent(changed);
                };
            node = valueNode(Value::ofFloat(v.v[axis]), std::move(write));
            return {};
        }
        return fmt::format("a {} has no .{}", kindName(v.kind), s.name);
    }
    if (node.kind == Node::Kind::Object) {
        if (objectStep(*node.object, s, next, error)) return take();
        return fmt::format("{} has no property or component {}", node.object->describe(), s.name);
    }
    // A registered field wins; then the object the entity sits on answers.
    Entity& e = *node.entity;
    if (fieldStep(e, s, next, error)) return take();
    if (SceneObject* o = objectOf(&e))
        if (objectStep(*o, s, next, error)) return take();
    return fmt::format("{} has no field or property {}", e.describe(), s.name);
}

}  // namespace

SceneObject* objectOf(Entity* e) {
    if (!e) return nullptr;
    if (auto* o = dynamic_cast<SceneObject*>(e)) return o;
    if (auto* c = dynamic_cast<Component*>(e)) return &c->object();
    if (auto* t = dynamic_cast<Transform*>(e)) return &t->object();
    return nullptr;
}

Value Node::asValue() const {
    if (kind == Kind::Value) return value;
    return Value::ofRef(kind == Kind::Object ? object->id() : entity->id());
}

SceneObject* Node::owningObject() const {
    if (kind == Kind::Object) return object;
    if (kind == Kind::Entity) return objectOf(entity);
    // A reference value counts as what it points at, so a field that refers to a component leads
    // to that component's object.
    if (value.kind == ValueKind::Ref) return objectOf(Entity::find(value.ref));
    return nullptr;
}

std::string resolve(Engine& engine, const Path& path, Node& out) {
    Node node;
    if (path.fromObject) {
        SceneObject* found = nullptr;
        // The active scene is searched first, so its object hides one at the same root path in the
        // persistent scene.
        if (Scene* s = engine.activeScene()) found = s->find(path.root);
        if (!found) found = engine.persistentScene().find(path.root);
        if (!found) return fmt::format("no scene object at @{}", path.root);
        node = entityNode(*found);
    } else {
        const TypeInfo* t = TypeInfo::byName(path.root);
        if (!t) return fmt::format("no class named {}", path.root);
        Entity* found = nullptr;
        std::size_t count = 0;
        if (t->isA(Component::staticType())) {
            auto all = engine.findComponents(*t);
            // Creation order of the components themselves: one added later to an earlier object comes later.
            std::stable_sort(all.begin(), all.end(),
                             [](const Component* a, const Component* b) { return a->creationSeq() < b->creationSeq(); });
            count = all.size();
            // `k` picks among the sorted components: Kind#1 is the second one created.
            if (path.k < all.size()) found = all[path.k];
        }
        // A static class is not among the scene components, so it is tried only for k 0 when no
        // component was found.
        if (!found && count == 0 && path.k == 0) found = findStaticClass(path.root);
        if (!found) {
            if (path.k == 0) return fmt::format("no live {} in the loaded scenes", path.root);
            return fmt::format("no {}#{}: the loaded scenes hold {}", path.root, path.k, count);
        }
        node = entityNode(*found);
    }
    for (const PathStep& s : path.steps)
        if (std::string error = step(node, s); !error.empty()) return error;
    // `out` is assigned only after the last step succeeded, so a failed resolve leaves the
    // caller's node as it was.
    out = std::move(node);
    return {};
}

std::string resolveFrom(Entity& root, const Path& path, Node& out) {
    Node node = entityNode(root);
    for (const PathStep& s : path.steps)
        if (std::string error = step(node, s); !error.empty()) return error;
    out = std::move(node);
    return {};
}

}  // namespace cb::app::scenario
