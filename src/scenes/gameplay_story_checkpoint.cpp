// Levels 4 and 9. Opening: a soldier walks the army checkpoint (a camera cut, the prison camera
// swinging aside, the barrier scenery swapping on his way); his clip lifts the barrier and frees
// the captured gang member, and a second later the jeep stands at the checkpoint exit, facing the
// hills. Level 4 adds a watch post, level 9 the convoy. Closing, at the hills: the gate guard opens
// the hideout, the freed man steps out, and the gang member walking up to the door wins the level.
#include "scenes/gameplay_story_parts.hpp"
#include "scenes/gameplay_story_sets.hpp"
#include "story/new_soldier.hpp"
#include "story/prison_end_point.hpp"
#include "story/prison_level4.hpp"
#include "story/soldier2.hpp"
#include "story/soldier_level4.hpp"
#include "story/soldier_level4_end.hpp"
#include "vehicles/controller_kw3.hpp"

namespace cb::scenes::story {

namespace {

constexpr float y = kFigureY;

void opening(Scene& s, game::GameManager_KW3& m) {
    SceneObject& set = *m.level.at(3);
    SceneObject& soldier = figure(s, "Soldier 1", set, {170.0f, y, -160.0f});
    AnimationController& moves = animate(soldier, "Patrol");
    // stopAnim at 5 s: the prisoner stands free at 5.4 s and the jeep is handed over at 6 s.
    moves.addState("Patrol", &clip(s, "Checkpoint Soldier Patrol", 6.0f, false, {{1.0f, "RRDoor"}, {5.0f, "stopAnim"}}));
    moves.addState("Idle3", &cycle(s, "Checkpoint Soldier Idle", 2.0f));
    walk(soldier, {{170.0f, y, -150.0f}, {176.0f, y, -150.0f}}, 2.5f);

    auto& release = soldier.addComponent<game::NewSoldier>();
    release.RR_Door = &door(s, "Checkpoint Barrier", set, {178.0f, 1.0f, -146.0f}, /*switchedOn=*/true);
    SceneObject& captive = figure(s, "Prisoner 1", set, {184.0f, y, -156.0f});
    animate(captive, "Walk", /*startOff=*/true).addState("Walk", &cycle(s, "Captive Walk", 1.0f));
    release.prisonLevel4 = &captive;
    release.prisonPosLevel4 = &marker(s, "Prisoner 1 Release Mark", set, {182.0f, y, -140.0f}).transform();
    release.Level4 = &set;
    release.jeepPosLevel4 = &marker(s, "Jeep Checkpoint Exit", *m.jeep->parent(), {180.0f, 1.2f, -130.0f}).transform();
    // Seated only if he reaches his hut, which the hand-over at 6 s forestalls on these levels.
    release.soldiersit = &figure(s, "Soldier 1 Seated", set, {176.5f, 0.6f, -150.5f});
    release.soldiersit->setActive(false);

    // The cameras: the checkpoint from the road, then riding beside the soldier.
    SceneObject& road = camera(s, "Checkpoint Camera 1", set, {160.0f, 5.0f, -168.0f}, {172.0f, 1.0f, -152.0f});
    SceneObject& beside = camera(s, "Checkpoint Camera 2", set, {164.0f, 4.0f, -160.0f}, {172.0f, 1.0f, -150.0f}, &soldier);
    watch(road, soldier);
    beside.setActive(false);
    auto& cut = soldier.addComponent<game::SoldierLevel4>();
    cut.cam1 = &road;
    cut.cam2 = &beside;
    point(s, "Checkpoint Camera Cut", set, {170.0f, 1.0f, -157.0f}, "changeCam");

    auto& scenery = soldier.addComponent<game::PrisonLevel4>();
    scenery.prisonCamera = &beside;
    scenery.set1 = &marker(s, "Checkpoint Pen Closed", set, {184.0f, 1.0f, -156.0f});
    scenery.set2 = &marker(s, "Checkpoint Pen Open", set, {184.0f, 1.0f, -156.0f}, 90.0f);
    scenery.set2->setActive(false);
    point(s, "Checkpoint Camera Swing", set, {170.0f, 1.0f, -154.0f}, "cameraSetting");
    point(s, "Checkpoint Pen Latch", set, {170.0f, 1.0f, -151.0f}, "PrisonLevel4");
}

// Level 4's own addition: a guard walks to the watch post and stays there.
void watchPost(Scene& s, game::GameManager_KW3& m) {
    SceneObject& set = *m.level.at(6);
    SceneObject& guard = figure(s, "Soldier 2", set, {198.0f, y, -165.0f});
    AnimationController& moves = animate(guard, "Walk");
    moves.addState("Walk", &cycle(s, "Watch Post Guard Walk", 1.0f));
    moves.addState("Idle", &cycle(s, "Watch Post Guard Idle", 2.0f));
    walk(guard, {{198.0f, y, -152.0f}}, 2.0f);
    guard.addComponent<game::soldier2>();
    point(s, "Watch Post", set, {198.0f, 1.0f, -152.0f}, "soldier1");
    marker(s, "Watch Tower", set, {200.0f, 0.0f, -150.0f});
}

// Level 9's own addition: the convoy, whose guard opens a cage truck and shows its prisoner.
void convoy(Scene& s, game::GameManager_KW3& m) {
    SceneObject& set = *m.level.at(7);
    marker(s, "Army Truck 1", set, {160.0f, 0.0f, -172.0f}, 90.0f);
    marker(s, "Army Truck 2", set, {150.0f, 0.0f, -172.0f}, 90.0f);
    SceneObject& guard = figure(s, "Soldier 2", set, {146.0f, y, -166.0f});
    animate(guard, "Walk").addState("Walk", &cycle(s, "Convoy Guard Walk", 1.0f));
    walk(guard, {{154.0f, y, -166.0f}}, 1.5f);
    auto& cage = guard.addComponent<game::PrisonEndPoint>();
    cage.jailDoor = &door(s, "Convoy Cage Door", set, {156.0f, 1.0f, -169.0f}, /*switchedOn=*/true);
    cage.prison = &figure(s, "Prisoner 2 Caged", set, {156.0f, 1.4f, -172.0f});
    cage.prison->setActive(false);
    point(s, "SoldierTrigger", set, {154.0f, 1.0f, -166.0f});
}

void closing(Scene& s, game::GameManager_KW3& m) {
    SceneObject& set = *m.jeep->getComponent<game::Controller_KW3>()->Level4_End;
    camera(s, "Hills Camera", set, {166.0f, 8.0f, -52.0f}, {184.0f, 1.0f, -30.0f});

    // The gate guard: the gate at 0.5 s, the freed man out at 1.5 s and on his mark at 2 s.
    SceneObject& guard = figure(s, "Soldier 1", set, {190.0f, y, -30.0f});
    AnimationController& moves = animate(guard, "Guard");
    moves.addState("Guard", &clip(s, "Hideout Guard Gate", 3.0f, false, {{0.5f, "RRDoor"}, {1.5f, "stopAnim"}}));
    moves.addState("Idle3", &cycle(s, "Hideout Guard Idle", 2.0f));
    auto& gate = guard.addComponent<game::SoldierLevel4_End>();
    gate.RR_Door = &door(s, "Hideout Gate", set, {188.0f, 0.0f, -24.0f}, /*switchedOn=*/true);
    SceneObject& freed = figure(s, "Prisoner 1", set, {188.0f, y, -20.0f});
    animate(freed, "Wave", /*startOff=*/true).addState("Wave", &cycle(s, "Freed Prisoner Wave", 1.2f));
    gate.prison = &freed;
    gate.prisonPosition = &marker(s, "Prisoner 1 Gate Mark", set, {186.0f, y, -27.0f}, 200.0f).transform();

    // The gang member from the jeep walks to the door: about 7 s to the win.
    SceneObject& walker = figure(s, "Prisoner 2", set, {176.0f, y, -38.0f});
    animate(walker, "Walk").addState("Walk", &cycle(s, "Gang Member Walk", 1.0f));
    walk(walker, {{186.0f, y, -38.0f}, {186.0f, y, -30.0f}}, 2.5f);
    auto& home = walker.addComponent<game::PrisonEndPoint>();
    home.prison = &figure(s, "Prisoner 2 Home", set, {187.0f, y, -26.0f});
    home.prison->setActive(false);
    home.jailDoor = gate.RR_Door;
    point(s, "PrisonTrigger", set, {186.0f, 1.0f, -30.0f});
}

}  // namespace

void buildCheckpoint(Scene& s, game::GameManager_KW3& m) {
    opening(s, m);
    watchPost(s, m);
    convoy(s, m);
    closing(s, m);
}

}  // namespace cb::scenes::story
