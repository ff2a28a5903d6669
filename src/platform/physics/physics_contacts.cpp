// Contact pairing: this step's touching pairs from Bullet's manifolds, de-duplicated and sorted,
// compared with the last step's, and delivered as begin and end contacts after the step.
#include <algorithm>

#include "platform/core/scene_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world_impl.hpp"
#include "platform/physics/rigid_body.hpp"

namespace cb {

// Finds the collider record behind a Bullet object. The user index tells which record type the
// user pointer holds, so the two must be set together. A body's child index picks its part; one
// out of range, such as -1, falls back to the first part, and a body without parts gives null.
PhysicsWorld::Impl::ColliderRec* PhysicsWorld::Impl::colliderAt(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kColliderObject) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyObject) return nullptr;
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (b->parts.empty()) return nullptr;
    if (childIndex >= 0 && childIndex < static_cast<int>(b->parts.size())) return b->parts[childIndex];
    return b->parts.front();
}

void PhysicsWorld::Impl::gatherPairs() {
    current.clear();
    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // Bullet also keeps points for shapes that are near but still apart, with a positive
            // distance. A trigger counts real overlap only.
            if (trigger && pt.getDistance() > 0.0f) continue;
            ColliderRec* a = colliderAt(o0, pt.m_index0);
            ColliderRec* b = colliderAt(o1, pt.m_index1);
            if (!a || !b || a == b) continue;
            // Ordered by seq, a pair looks the same whichever side Bullet lists first, so the sort
            // and unique below can merge its many points into one entry.
            if (a->seq > b->seq) std::swap(a, b);
            current.push_back({a->seq, b->seq, a, b, trigger});
        }
    }
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end()), current.end());
}

// Walks both sorted lists together. With previous P, Q and current Q, R it puts P in ended and R
// in began, and passes over Q. Afterwards previous holds this step's pairs for the next
// comparison.
void PhysicsWorld::Impl::diffPairs() {
    ended.clear();
    began.clear();
    std::size_t i = 0, j = 0;
    while (i < previous.size() || j < current.size()) {
        if (j == current.size() || (i < previous.size() && previous[i] < current[j])) {
            ended.push_back(previous[i++]);
        } else if (i == previous.size() || current[j] < previous[i]) {
            began.push_back(current[j++]);
        } else {
            ++i;
            ++j;
        }
    }
    previous.swap(current);
}

// Taking the pairs out of previous means the next diff reports no end contact for a removed
// collider and meets no pointer to its record.
void PhysicsWorld::Impl::erasePairsOf(const ColliderRec* r) {
    std::erase_if(previous, [&](const Pair& p) { return p.ca == r || p.cb == r; });
}

// Handlers may remove colliders while this runs. remove() sets the removed flag and moves the
// record to the dead list, so the flag is tested again after each send.
void PhysicsWorld::Impl::deliverContacts(Engine& engine) {
    dispatching = true;
    auto deliver = [&](const Pair& p, bool begin) {
        if (p.ca->removed || p.cb->removed) return;
        const ContactKind kind = p.trigger ? (begin ? ContactKind::TriggerBegin : ContactKind::TriggerEnd)
                                           : (begin ? ContactKind::CollisionBegin : ContactKind::CollisionEnd);
        SceneObject& objA = p.ca->component->object();
        SceneObject& objB = p.cb->component->object();
        auto send = [&](ColliderRec& side, SceneObject& self, SceneObject& other) {
            engine.sendContact(self, kind, other);
            if (side.removed) return;
            if (side.owner && !side.owner->removed) {
                SceneObject& bodyObject = side.owner->component->object();
                if (&bodyObject != &self) engine.sendContact(bodyObject, kind, other);
            }
        };
        send(*p.ca, objA, objB);
        if (p.ca->removed || p.cb->removed) return;
        send(*p.cb, objB, objA);
    };
    // Ends go out before begins.
    for (std::size_t k = 0; k < ended.size(); ++k) deliver(ended[k], false);
    for (std::size_t k = 0; k < began.size(); ++k) deliver(began[k], true);
    dispatching = false;
}

}  // namespace cb
