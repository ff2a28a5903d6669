// Levels 2 and 7, in the cell block's south wing (the course builder's "Cell Wing"). The prisoner
// walks out of his cell through the day room (a camera cut on the way) to the yard gate in the
// compound's south wall; there he waits, sits on the bench, the gate swings open and a second
// later the jeep in the yard is his. His cellmate walks to his bunk meanwhile, and the cell door
// swaps open.
#include "platform/anim/animation_controller.hpp"
#include "scenes/gameplay_story_parts.hpp"
#include "scenes/gameplay_story_sets.hpp"
#include "story/end_point.hpp"
#include "story/prison1.hpp"
#include "story/prison_controller.hpp"

namespace cb::scenes::story {

void buildCellBlock(Scene& s, game::GameManager_KW3& m) {
    SceneObject& set = *m.level.at(1);
    constexpr float y = kFigureY;

    // The prisoner: the manager's figure, which level 7 gives another avatar.
    SceneObject& prisoner = *m.prisoner;
    prisoner.setName("Prisoner 1");
    prisoner.setTag("Prison1");  // the corridor's camera cut looks for him by this tag
    makeFigure(prisoner, {30.0f, y, -49.0f});
    AnimationController& moves = animate(prisoner, "Walk");
    moves.addState("Walk", &cycle(s, "Prisoner Walk", 1.0f));
    // Played from its end, it loops: seated at 0.6 s, the gate at 1.6 s; the hand-over a second
    // later hides the set before the loop comes round again.
    moves.addState("Idle1", &clip(s, "Prisoner Wait At Door", 4.0f, true, {{0.6f, "SittingAnimation"}, {1.6f, "EndProcess"}}));
    walk(prisoner, {{30.0f, y, -43.0f}, {22.0f, y, -37.0f}}, 2.0f);
    auto& leaving = prisoner.addComponent<game::prisonController>();
    leaving.RR_Door = &door(s, "Yard Gate", set, {20.0f, 0.0f, -35.0f}, /*switchedOn=*/false, "RR-Animation 0");
    leaving.prisonPosition = &marker(s, "Prisoner 1 Bench Mark", set, {21.0f, 0.6f, -38.5f}, 90.0f).transform();
    point(s, "Yard Door Stop", set, {22.0f, 1.0f, -37.0f}, "Prison1");

    // The cameras: the cell block from the end of the corridor, then riding above the prisoner.
    SceneObject& far = camera(s, "Cell Block Camera 1", set, {37.5f, 4.0f, -37.5f}, {29.0f, 1.0f, -48.0f});
    SceneObject& near = camera(s, "Cell Block Camera 2", set, {26.0f, 6.0f, -53.0f}, {30.0f, 1.0f, -45.0f}, &prisoner);
    watch(far, prisoner);
    near.setActive(false);
    SceneObject& corridor = point(s, "Corridor Camera Cut", set, {30.0f, 1.0f, -44.5f});
    auto& cut = corridor.addComponent<game::endPoint>();
    cut.Cam1 = &far;
    cut.Cam2 = &near;

    // The cellmate and the cell door.
    SceneObject& cellmate = figure(s, "Prisoner 2", set, {34.0f, y, -48.0f});
    animate(cellmate, "Walk").addState("Walk", &clip(s, "Cellmate Walk", 1.5f, false, {{1.0f, "endPoint"}}));
    walk(cellmate, {{34.0f, y, -55.0f}}, 1.5f);
    auto& bunk = cellmate.addComponent<game::Prison1>();
    bunk.set1 = &marker(s, "Cell Door Closed", set, {32.0f, 1.0f, -47.0f});
    bunk.set2 = &marker(s, "Cell Door Open", set, {32.0f, 1.0f, -47.0f}, -90.0f);
    bunk.set2->setActive(false);
    bunk.prisonSit = &figure(s, "Prisoner 2 Seated", set, {34.5f, 0.6f, -55.5f});
    bunk.prisonSit->setActive(false);
    point(s, "Bunk", set, {34.0f, 1.0f, -55.0f}, "prisontrigger1");
}

}  // namespace cb::scenes::story
