#pragma once
// Bullet's tree broadphase, with the storage of a leaving object's proxy and tree nodes kept for
// the next one that joins: a body or collider that joins mid-level (a story hand-over, a body
// re-added with a new definition) then allocates nothing. Joining and leaving do exactly what
// Bullet's own proxy creation and removal do. Not for use outside src/platform/physics.
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace cb {

class RecyclingBroadphase final : public btDbvtBroadphase {
public:
    // Storage for this many proxies (and two tree nodes each) is made up front.
    explicit RecyclingBroadphase(int room);
    ~RecyclingBroadphase() override;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

private:
    btDbvtNode* takeNode(btDbvt& tree, btDbvtNode* parent, void* data);
    void keepNode(btDbvtNode* node);
    btDbvtNode* insertLeaf(btDbvt& tree, const btDbvtVolume& volume, void* data);
    void removeLeaf(btDbvt& tree, btDbvtNode* leaf);

    std::vector<void*> proxies_;  // storage of btDbvtProxy
    std::vector<btDbvtNode*> nodes_;
};

}  // namespace cb
