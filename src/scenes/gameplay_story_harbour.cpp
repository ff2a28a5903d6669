// Level 3. While the boarding soldier walks the quay to the submarine (the vehicles' own story), a
// guard opens the harbour gate, lets the prisoner out to the quay and sits down at his bench, and a
// second guard opens the warehouse door. The submarine wins the level at the harbour exit.
#include "scenes/gameplay_story_parts.hpp"
#include "scenes/gameplay_story_sets.hpp"
#include "story/new_soldier.hpp"
#include "story/soldiers.hpp"
#include "story/success_point.hpp"

namespace cb::scenes::story {

void buildHarbour(Scene& s, game::GameManager_KW3& m) {
    SceneObject& set = *m.level.at(2);
    constexpr float y = kFigureY;

    // A camera on the quay road that takes in the gate, the warehouse and the boarding soldier's
    // walk to the submarine; it goes with the set at the hand-over.
    camera(s, "Harbour Camera", set, {-14.0f, 7.0f, 106.0f}, {-26.0f, 1.0f, 132.0f});

    // The gate guard: his patrol clip opens the gate at 0.5 s and frees the prisoner at 2.5 s.
    SceneObject& guard = figure(s, "Soldier 1", set, {-30.0f, y, 118.0f});
    AnimationController& guardMoves = animate(guard, "Patrol");
    guardMoves.addState("Patrol", &clip(s, "Harbour Guard Patrol", 3.0f, false, {{0.5f, "RRDoor"}, {2.5f, "stopAnim"}}));
    guardMoves.addState("Idle3", &cycle(s, "Harbour Guard Idle", 2.0f));
    walk(guard, {{-30.0f, y, 130.0f}}, 2.0f);
    auto& gate = guard.addComponent<game::NewSoldier>();
    gate.RR_Door = &door(s, "Harbour Gate", set, {-33.0f, 0.0f, 120.0f}, /*switchedOn=*/true);
    SceneObject& prisoner = figure(s, "Prisoner 1", set, {-36.0f, y, 121.0f});
    animate(prisoner, "Walk", /*startOff=*/true).addState("Walk", &cycle(s, "Harbour Prisoner Walk", 1.0f));
    gate.prison = &prisoner;
    gate.prisonPosition = &marker(s, "Prisoner 1 Quay Mark", set, {-24.0f, y, 128.0f}, 45.0f).transform();
    gate.soldiersit = &figure(s, "Soldier 1 Seated", set, {-30.5f, 0.6f, 130.5f});
    gate.soldiersit->setActive(false);
    point(s, "Guard Bench", set, {-30.0f, 1.0f, 130.0f}, "soldiertrigger1");

    // The warehouse guard stops at the door, opens it, then idles.
    SceneObject& keeper = figure(s, "Soldier 2", set, {-40.0f, y, 122.0f});
    AnimationController& keeperMoves = animate(keeper, "Walk");
    keeperMoves.addState("Walk", &cycle(s, "Warehouse Guard Walk", 1.0f));
    keeperMoves.addState("OpenDoor", &clip(s, "Warehouse Guard Open Door", 2.0f, true, {{1.2f, "idlePos"}}));
    keeperMoves.addState("Idle3", &cycle(s, "Warehouse Guard Idle", 2.0f));
    walk(keeper, {{-40.0f, y, 134.0f}}, 2.0f);
    keeper.addComponent<game::Soldiers>().RR_Door = &door(s, "Warehouse Door", set, {-41.0f, 0.0f, 135.0f}, true);
    point(s, "Warehouse Door Step", set, {-40.0f, 1.0f, 134.0f}, "soldier");

    // The goal "Level3" at the harbour exit: the submarine body carries its component, as the
    // jeep and the truck carry theirs.
    m.submarinChild->addComponent<game::successPoint>();
}

}  // namespace cb::scenes::story
