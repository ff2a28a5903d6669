#include "platform/physics/compound_pairs.hpp"

#include <new>

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "platform/physics/bullet_access.hpp"

namespace cb {

namespace {

// Bullet's compound algorithm sizes its child array in its constructor. It is built here on a
// stand-in compound without children (nothing to size), then given the stored arrays and sized
// for the real compound, which is the same work the constructor does.
class RecycledCompoundAlgorithm final : public btCompoundCollisionAlgorithm {
public:
    RecycledCompoundAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                              const btCollisionObjectWrapper* body1, bool swapped, CompoundPairs& store)
        : RecycledCompoundAlgorithm(ci, body0, body1, swapped, store,
                                    btCollisionObjectWrapper(nullptr, &store.emptyCompound(),
                                                             (swapped ? body1 : body0)->getCollisionObject(),
                                                             btTransform::getIdentity(), -1, -1)) {}
    // The base destructor still frees the child algorithms through the array; nothing takes the
    // block before that, as no pair is created while one is destroyed.
    ~RecycledCompoundAlgorithm() override { store_.give(block_); }

private:
    // The stand-in lives until this constructor returns.
    RecycledCompoundAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                              const btCollisionObjectWrapper* body1, bool swapped, CompoundPairs& store,
                              btCollisionObjectWrapper&& standIn)
        : btCompoundCollisionAlgorithm(ci, swapped ? body0 : &standIn, swapped ? &standIn : body1, swapped),
          store_(store),
          block_(store.take()) {
        m_childCollisionAlgorithms.initializeFromBuffer(block_->children, 0, CompoundPairs::kChildRoom);
        (this->*member(bullet_access::CompoundManifolds{}))
            .initializeFromBuffer(block_->manifolds, 0, CompoundPairs::kManifoldRoom);
        const btCollisionObjectWrapper* compound = swapped ? body1 : body0;
        m_compoundShapeRevision = static_cast<const btCompoundShape*>(compound->getCollisionShape())->getUpdateRevision();
        preallocateChildAlgorithms(body0, body1);
    }

    CompoundPairs& store_;
    CompoundPairs::Block* block_;
};

// The dispatcher's pool hands out blocks of the largest algorithm's size, at least this one's.
static_assert(sizeof(RecycledCompoundAlgorithm) <= sizeof(btCompoundCompoundCollisionAlgorithm));

}  // namespace

CompoundPairs::CompoundPairs(int room) {
    blocks_.reserve(static_cast<std::size_t>(room) * 2);
    free_.reserve(static_cast<std::size_t>(room) * 2);
    for (int k = 0; k < room; ++k) {
        blocks_.push_back(std::make_unique<Block>());
        free_.push_back(blocks_.back().get());
    }
    first_.store = second_.store = this;
    second_.swapped = true;
}

CompoundPairs::~CompoundPairs() = default;

void CompoundPairs::install(btCollisionDispatcher& dispatcher) {
    // Our compounds carry no child tree, so a pair of two compounds is the plain compound
    // algorithm's work too (Bullet's compound-compound algorithm hands such pairs to it).
    for (int other = 0; other < MAX_BROADPHASE_COLLISION_TYPES; ++other) {
        dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, other, &first_);
        if (other != COMPOUND_SHAPE_PROXYTYPE) dispatcher.registerCollisionCreateFunc(other, COMPOUND_SHAPE_PROXYTYPE, &second_);
    }
}

CompoundPairs::Block* CompoundPairs::take() {
    if (free_.empty()) {
        blocks_.push_back(std::make_unique<Block>());
        return blocks_.back().get();
    }
    Block* b = free_.back();
    free_.pop_back();
    return b;
}

void CompoundPairs::give(Block* block) { free_.push_back(block); }

btCollisionAlgorithm* CompoundPairs::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                          const btCollisionObjectWrapper* body0,
                                                                          const btCollisionObjectWrapper* body1) {
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(RecycledCompoundAlgorithm));
    return new (mem) RecycledCompoundAlgorithm(ci, body0, body1, swapped, *store);
}

}  // namespace cb
