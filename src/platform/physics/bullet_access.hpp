#pragma once
// Reach to a few arrays that Bullet keeps private, so the physics world can give them room up front
// (or storage that outlives the object) instead of letting them grow in the middle of a level.
// An explicit instantiation may name a private member: the standard exempts it from access
// checks, and the friend function it defines hands the member pointer out.
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

namespace cb::bullet_access {

template <typename Tag, typename Tag::type Member>
struct Grant {
    friend typename Tag::type member(Tag) { return Member; }
};

#define CB_BULLET_MEMBER(TAG, CLASS, TYPE, NAME)                                 \
    struct TAG {                                                                 \
        using type = TYPE CLASS::*;                                              \
        friend type member(TAG);                                                 \
    };                                                                           \
    template struct Grant<TAG, &CLASS::NAME>;

CB_BULLET_MEMBER(CompoundManifolds, btCompoundCollisionAlgorithm, btManifoldArray, manifoldArray)
CB_BULLET_MEMBER(IslandManifolds, btSimulationIslandManager, btAlignedObjectArray<btPersistentManifold*>, m_islandmanifold)
CB_BULLET_MEMBER(IslandBodies, btSimulationIslandManager, btAlignedObjectArray<btCollisionObject*>, m_islandBodies)
CB_BULLET_MEMBER(WheelForwards, btRaycastVehicle, btAlignedObjectArray<btVector3>, m_forwardWS)
CB_BULLET_MEMBER(WheelAxles, btRaycastVehicle, btAlignedObjectArray<btVector3>, m_axle)
CB_BULLET_MEMBER(WheelForwardImpulses, btRaycastVehicle, btAlignedObjectArray<btScalar>, m_forwardImpulse)
CB_BULLET_MEMBER(WheelSideImpulses, btRaycastVehicle, btAlignedObjectArray<btScalar>, m_sideImpulse)

#undef CB_BULLET_MEMBER

}  // namespace cb::bullet_access
