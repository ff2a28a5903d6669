#pragma once
// Collision algorithms for pairs with a compound side (every rigid body is a compound) that keep
// their arrays' storage when the pair ends and hand it to the next pair, so a new pair mid-level
// does not allocate. The work is Bullet's own compound algorithm, unchanged: only where its
// child-algorithm and manifold arrays live differs. Not for use outside src/platform/physics.
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

class btCollisionDispatcher;
class btCollisionAlgorithm;
class btPersistentManifold;

namespace cb {

class CompoundPairs {
public:
    // Room for this many pairs at once before a new one allocates (and is kept from then on).
    explicit CompoundPairs(int room);
    ~CompoundPairs();
    CompoundPairs(const CompoundPairs&) = delete;
    CompoundPairs& operator=(const CompoundPairs&) = delete;

    // Makes the dispatcher create every pair with a compound side through this store.
    void install(btCollisionDispatcher& dispatcher);

    static constexpr int kChildRoom = 16;     // children of one compound
    static constexpr int kManifoldRoom = 16;  // manifolds a child's algorithm reports
    struct Block {
        btCollisionAlgorithm* children[kChildRoom];
        btPersistentManifold* manifolds[kManifoldRoom];
    };
    Block* take();
    void give(Block* block);
    // A compound with no children: the algorithm is built on it, then filled for the real one.
    const btCompoundShape& emptyCompound() const { return empty_; }

private:
    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        CompoundPairs* store = nullptr;
        bool swapped = false;  // the compound is the second side
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

    std::vector<std::unique_ptr<Block>> blocks_;
    std::vector<Block*> free_;
    btCompoundShape empty_{false, 0};
    CreateFunc first_, second_;
};

}  // namespace cb
