// Level 8, by the helicopter. The guards are dealt with one by one (each replaced by his downed
// figure at his mark), one stops at his post, the hangar guard frees the hostage, and the pilot
// prisoner walks to the parked helicopter: the camera drops to his shoulder, and at the aircraft the
// real helicopter, its camera and its controls are handed over and the countdown starts.
#include "scenes/gameplay_story_parts.hpp"
#include "scenes/gameplay_story_sets.hpp"
#include "story/ms8_prision.hpp"
#include "story/ms8_soldier1.hpp"
#include "story/ms8_soldier2.hpp"
#include "story/new_soldier.hpp"
#include "story/soldier2.hpp"

namespace cb::scenes::story {

namespace {

constexpr float y = kFigureY;

// A guard who walks to his mark and is replaced there by his downed figure.
template <class C>
void downedGuard(Scene& s, SceneObject& guards, SceneObject& set, const std::string& name, float x, const char* tag) {
    SceneObject& g = figure(s, name, guards, {x, y, 82.0f});
    animate(g, "Walk").addState("Walk", &cycle(s, name + " Rooftop Walk", 1.0f));
    walk(g, {{x, y, 90.0f}}, 1.5f);
    auto& c = g.addComponent<C>();
    c.soldier = &figure(s, name + " Down", set, {x, 0.3f, 90.0f});
    c.soldier->setActive(false);
    point(s, name + " Mark", guards, {x, 1.0f, 90.0f}, tag);
}

}  // namespace

void buildRooftop(Scene& s, game::GameManager_KW3& m) {
    SceneObject& set = *m.level.at(5);
    SceneObject& opening = s.createObject("Rooftop Opening", &set);  // goes at the hand-over
    SceneObject& guards = s.createObject("Rooftop Guards", &set);    // so do the guards
    const glm::vec3 heli = m.plane->transform().position();
    SceneObject& parked = marker(s, "Parked Helicopter", set, heli);  // stands in until the hand-over

    // The pilot: 15 m to the aircraft at 2.5 m/s.
    SceneObject& pilot = figure(s, "Prisoner 1", opening, {40.0f, y, 90.0f});
    animate(pilot, "Walk").addState("Walk", &cycle(s, "Pilot Walk", 1.0f));
    walk(pilot, {{55.0f, y, 90.0f}}, 2.5f);
    auto& board = pilot.addComponent<game::MS8_Prision>();
    board.prisonCamera = &camera(s, "Rooftop Camera", opening, {34.0f, 6.0f, 84.0f}, {46.0f, 1.0f, 92.0f}, &pilot);
    // Seated in the aircraft and flying with it: a body of his own would push it about.
    board.prison = &s.createObject("Prisoner 1 Seated", m.plane.get());
    board.prison->transform().setLocalPosition({0.0f, 0.3f, 1.5f});
    board.prison->setActive(false);
    board.set1 = &opening;
    board.helicopter = &parked;
    board.dummies = &guards;
    point(s, "Rooftop Camera Drop", opening, {47.0f, 1.0f, 90.0f}, "cameraSetting");
    point(s, "Helicopter Door", opening, {55.0f, 1.0f, 90.0f}, "MS8_Prison_1");

    downedGuard<game::MS8_Soldier1>(s, guards, set, "Soldier 1", 68.0f, "MS8_Soldier_1");
    downedGuard<game::MS8_Soldier2>(s, guards, set, "Soldier 2", 72.0f, "MS8_Soldier_2");

    SceneObject& post = figure(s, "Soldier 3", guards, {76.0f, y, 82.0f});
    AnimationController& postMoves = animate(post, "Walk");
    postMoves.addState("Walk", &cycle(s, "Post Guard Walk", 1.0f));
    postMoves.addState("Idle", &cycle(s, "Post Guard Idle", 2.0f));
    walk(post, {{76.0f, y, 88.0f}}, 1.5f);
    post.addComponent<game::soldier2>();
    point(s, "Soldier 3 Post", guards, {76.0f, 1.0f, 88.0f}, "soldier1");

    // The hangar guard opens the hangar at 0.5 s and lets the hostage out at 2 s.
    SceneObject& hangar = figure(s, "Soldier 4", guards, {80.0f, y, 80.0f});
    AnimationController& hangarMoves = animate(hangar, "Patrol");
    hangarMoves.addState("Patrol", &clip(s, "Hangar Guard Patrol", 2.5f, false, {{0.5f, "RRDoor"}, {2.0f, "stopAnim"}}));
    hangarMoves.addState("Idle3", &cycle(s, "Hangar Guard Idle", 2.0f));
    walk(hangar, {{80.0f, y, 88.0f}}, 2.0f);
    auto& release = hangar.addComponent<game::NewSoldier>();
    release.RR_Door = &door(s, "Hangar Door", set, {84.0f, 0.0f, 82.0f}, /*switchedOn=*/true);
    SceneObject& hostage = figure(s, "Prisoner 2", set, {86.0f, y, 80.0f});
    animate(hostage, "Walk", /*startOff=*/true).addState("Walk", &cycle(s, "Hostage Walk", 1.0f));
    release.prison = &hostage;
    release.prisonPosition = &marker(s, "Prisoner 2 Mark", set, {82.0f, y, 86.0f}, -90.0f).transform();
    release.soldiersit = &figure(s, "Soldier 4 Seated", set, {80.5f, 0.6f, 88.5f});
    release.soldiersit->setActive(false);
    point(s, "Hangar Bench", guards, {80.0f, 1.0f, 88.0f}, "soldiertrigger1");
}

}  // namespace cb::scenes::story
