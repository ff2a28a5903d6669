#include "platform/core/transform.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/scene_object.hpp"

namespace cb {

namespace {
// Shared by all transforms and raised before use, so the first pose gets 1 and 0 stays free to
// mean "no parent" in lookAt. It is a plain integer changed by const reads, so poses must not be
// read from several threads at once.
std::uint64_t lastRevision = 0;

// Stricter than ==: 0.0 and -0.0 differ, so a match means a calculation would start from identical
// input.
template <class V> bool sameBits(const V& a, const V& b) { return std::memcmp(&a, &b, sizeof(V)) == 0; }

// fmod keeps the sign, so -90 becomes 270. The last check is for tiny negatives: -1e-6 + 360
// rounds to 360 in a float and must come out as 0.
float wrapDegrees(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

glm::quat quatFromEuler(glm::vec3 d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);  // roll first, then pitch, then yaw
}

glm::vec3 eulerFromQuat(const glm::quat& q) {
    // R = Ry * Rx * Rz; glm matrices are column-major, so m[c][r].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // This element is -sin(pitch). Rounding can push it just past 1, where asin gives NaN, hence
    // the clamp below.
    const float m12 = m[2][1];
    float x, y, z;
    x = std::asin(std::clamp(-m12, -1.0f, 1.0f));
    if (std::abs(m12) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // looking straight up or down: fold roll into yaw
        // Within about 0.8 degrees of vertical, the elements used above shrink towards zero and no
        // longer separate yaw from roll. With roll taken as 0, the first column alone gives the
        // yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

std::string Transform::describe() const { return "Transform of " + owner_->describe(); }

glm::mat4 Transform::localMatrix() const {
    return glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
           glm::scale(glm::mat4(1.0f), localScale_);
}

// Kept out of line: inlined into every setter, it made the common path, an already marked
// transform, slower.
[[gnu::noinline]] void Transform::markSubtree() {
    // Set before visiting the children; each child goes through changed(), so branches already
    // marked are not walked again.
    dirty_ = true;
    for (Transform* c : children_) c->changed();
}

// The same products, in the same order, as walking up the parents on every read.
void Transform::recompute() const {
    // The parent's cached values are read directly below, so it has to be refreshed first; this
    // recurses up to the nearest clean ancestor. Rotation is carried as its own quaternion because
    // world_ also holds scale.
    if (parent_) {
        parent_->refresh();
        world_ = parent_->world_ * localMatrix();
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    } else {
        world_ = localMatrix();
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
    inverseDirty_ = true;
    revision_ = ++lastRevision;
}

// The inverse is worked out at the first request after a recompute, so transforms that are only
// read never pay for it. It needs a world scale without zeros.
const glm::mat4& Transform::inverseWorld() const {
    refresh();
    if (inverseDirty_) {
        inverseWorld_ = glm::inverse(world_);
        inverseDirty_ = false;
    }
    return inverseWorld_;
}

void Transform::dropParent() {
    parent_ = nullptr;
    changed();
}

// Refreshes only the parent, since its own rotation and scale don't affect its origin. With a
// parent at x = 10 scaled by 2, a local x of 1 gives 12; setPosition(12) takes the same path back
// to 1.
glm::vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    parent_->refresh();
    return glm::vec3(parent_->world_ * glm::vec4(localPosition_, 1.0f));
}

void Transform::setPosition(glm::vec3 world) {
    localPosition_ = parent_ ? glm::vec3(parent_->inverseWorld() * glm::vec4(world, 1.0f)) : world;
    changed();
}

glm::quat Transform::rotation() const {
    refresh();
    return worldRotation_;
}

// recompute()'s product, alone.
glm::quat Transform::rotationAlone() const {
    if (!dirty_) return worldRotation_;
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

void Transform::setRotation(const glm::quat& world) {
    // worldRotation_ is read directly on the next line, so it must be current.
    if (parent_) parent_->refresh();
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->worldRotation_) * world : world);
    changed();
}

glm::vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

std::optional<glm::quat> lookRotation(glm::vec3 f, glm::vec3 worldUp) {
    // glm's length and normalize, with the one square root they share.
    const float length = std::sqrt(glm::dot(f, f));
    if (length < 1e-6f) return std::nullopt;
    f = f * (1.0f / length);
    // World up, the usual case, is its own normal: the same bits without the square root.
    const glm::vec3 yUp(0, 1, 0);
    glm::vec3 up = yUp;
    if (!sameBits(worldUp, yUp)) up = glm::length(worldUp) > 1e-6f ? glm::normalize(worldUp) : yUp;
    // When the direction and up nearly coincide, their cross product has no usable length, so
    // another axis stands in. Looking along (0,1,0) with the default up switches to +Z, giving x =
    // (-1,0,0) and y = (0,0,1).
    if (std::abs(glm::dot(f, up)) > 0.9999f) up = std::abs(f.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
    const glm::vec3 x = glm::normalize(glm::cross(up, f));
    const glm::vec3 y = glm::cross(f, x);
    return glm::quat_cast(glm::mat3(x, y, f));
}

void Transform::lookAt(glm::vec3 point, glm::vec3 worldUp) {
    if (auto q = lookRotation(point - position(), worldUp)) setRotation(*q);
}

void Transform::lookAt(glm::vec3 point, glm::vec3 worldUp, LookAtMemo& memo) {
    const glm::vec3 f = point - position();
    // Revisions are unique, so the parent's names its pose (and the parent) exactly.
    const std::uint64_t parentRevision = parent_ ? parent_->poseRevision() : 0;
    // A match reuses the local rotation, which is valid only under the same parent pose. It is
    // still written and marked, because other code may have turned the object since.
    if (memo.valid && memo.parentRevision == parentRevision && sameBits(memo.direction, f) && sameBits(memo.up, worldUp)) {
        localRotation_ = memo.local;
        changed();
        return;
    }
    const auto q = lookRotation(f, worldUp);
    if (!q) return;
    setRotation(*q);
    memo = {f, worldUp, parentRevision, localRotation_, true};
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_ || parent == this || (parent && parent->isDescendantOf(*this))) return;
    const glm::vec3 pos = position();
    const glm::quat rot = rotation();
    treeChanged();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    changed();
    if (keepWorld) {
        setPosition(pos);
        setRotation(rot);
    }
    owner_->refreshActive();
}

bool Transform::isDescendantOf(const Transform& other) const {
    for (const Transform* t = parent_; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// The setters are used rather than raw fields so that a write by name also marks the cached poses.
CB_REGISTER(Transform, Entity) {
    t.property("position", [](const Transform& x) { return x.position(); }, [](Transform& x, glm::vec3 v) { x.setPosition(v); });
    t.property("localPosition", [](const Transform& x) { return x.localPosition(); }, [](Transform& x, glm::vec3 v) { x.setLocalPosition(v); });
    t.property("eulerAngles", [](const Transform& x) { return x.eulerAngles(); }, [](Transform& x, glm::vec3 v) { x.setEulerAngles(v); });
    t.property("localEulerAngles", [](const Transform& x) { return x.localEulerAngles(); }, [](Transform& x, glm::vec3 v) { x.setLocalEulerAngles(v); });
    t.property("localScale", [](const Transform& x) { return x.localScale(); }, [](Transform& x, glm::vec3 v) { x.setLocalScale(v); });
}

}  // namespace cb
