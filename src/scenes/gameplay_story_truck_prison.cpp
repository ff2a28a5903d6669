// Levels 5 and 10. Opening, at the prison by the truck: two guards walk to their posts and sit; the
// first one's post opens both gates, and 2 seconds later the truck is the player's. Closing, at the
// depot: the four gang members walk out to the waiting truck, two sit in the back, one stands by
// the gate, and the last one standing at the truck's door wins the level.
#include "scenes/gameplay_story_parts.hpp"
#include "scenes/gameplay_story_sets.hpp"
#include "story/prison1_ms5.hpp"
#include "story/prison2_ms5.hpp"
#include "story/prison3_ms5.hpp"
#include "story/soldier1_ms5.hpp"
#include "story/soldier2_ms5.hpp"
#include "vehicles/truck_controller.hpp"

namespace cb::scenes::story {

namespace {

constexpr float y = kFigureY;

void opening(Scene& s, game::GameManager_KW3& m) {
    SceneObject& set = *m.level.at(4);
    // What goes at the hand-over; the gates, the cells and the seated guards stay.
    SceneObject& guards = s.createObject("Truck Prison Guards", &set);
    camera(s, "Prison Gate Camera", guards, {-162.0f, 6.0f, -82.0f}, {-176.0f, 1.0f, -94.0f});

    SceneObject& first = figure(s, "Soldier 1", guards, {-175.0f, y, -102.0f});
    animate(first, "Walk").addState("Walk", &cycle(s, "Gate Guard Walk", 1.0f));
    walk(first, {{-175.0f, y, -90.0f}}, 2.0f);
    auto& gates = first.addComponent<game::Soldier1MS5>();
    gates.dummy = &figure(s, "Soldier 1 Seated", set, {-175.5f, 0.6f, -89.5f});
    gates.dummy->setActive(false);
    gates.Door = &door(s, "Prison Gate Left", set, {-168.0f, 0.0f, -96.0f}, /*switchedOn=*/true);
    gates.Door1 = &door(s, "Prison Gate Right", set, {-168.0f, 0.0f, -104.0f}, /*switchedOn=*/true);
    gates.Truck = m.truck.get();
    // The truck is handed over where it stands, turned as it stands.
    gates.truckPosition = &marker(s, "Truck Hand-Over Mark", set, m.truck->transform().position());
    gates.set1 = &guards;
    point(s, "SoldierSitPoint", guards, {-175.0f, 1.0f, -90.0f});

    SceneObject& second = figure(s, "Soldier 2", guards, {-180.0f, y, -102.0f});
    animate(second, "Walk").addState("Walk", &cycle(s, "Tower Guard Walk", 1.0f));
    walk(second, {{-180.0f, y, -94.0f}}, 2.0f);
    auto& post = second.addComponent<game::Soldier2MS5>();
    post.dummy = &figure(s, "Soldier 2 Seated", set, {-180.5f, 0.6f, -93.5f});
    post.dummy->setActive(false);
    point(s, "SoldierSitPoint1", guards, {-180.0f, 1.0f, -94.0f});
}

struct Walker {
    const char* sit;    // the point's name, or null
    const char* stand;  // the point's name, or null
    glm::vec3 from;
    glm::vec3 to;
};

void closing(Scene& s, game::GameManager_KW3& m) {
    SceneObject& set = *m.truck->getComponent<game::truckController>()->set2;
    camera(s, "Depot Camera", set, {-136.0f, 8.0f, -134.0f}, {-152.0f, 1.0f, -120.0f});
    marker(s, "Depot Truck", set, {-150.0f, 0.0f, -120.0f});  // stands in for the truck the goal hid
    SceneObject& truckDoor = door(s, "Depot Truck Door", set, {-149.0f, 1.0f, -125.0f}, /*switchedOn=*/true);
    SceneObject& depotGate = door(s, "Depot Gate", set, {-162.0f, 0.0f, -118.0f}, /*switchedOn=*/true);

    // Each walks from the depot building; the one who ends the level arrives last (about 10 s).
    const Walker walkers[4] = {
        {"PrisonSitPoint", nullptr, {-166.0f, y, -130.0f}, {-153.0f, y, -130.0f}},
        {nullptr, "PrisonStandPoint1", {-166.0f, y, -128.0f}, {-150.0f, y, -127.0f}},
        {"PrisonSitPoint2", nullptr, {-166.0f, y, -132.0f}, {-153.0f, y, -132.0f}},
        {nullptr, "PrisonStandPoint", {-166.0f, y, -122.0f}, {-161.0f, y, -118.0f}},
    };
    const float speeds[4] = {2.0f, 1.7f, 2.0f, 1.5f};
    for (int k = 0; k < 4; ++k) {
        const Walker& w = walkers[k];
        SceneObject& p = *m.prisoner_Level5.at(k);  // the manager's figures: level 10 reskins them
        p.setParent(&set);
        makeFigure(p, w.from);
        animate(p, "Walk").addState("Walk", &cycle(s, p.name() + " Walk", 1.0f));
        walk(p, {w.to}, speeds[k]);
        SceneObject& seated = figure(s, p.name() + " Seated", set, w.to + glm::vec3(0.5f, -0.3f, 0.0f));
        seated.setActive(false);
        SceneObject& standing = figure(s, p.name() + " Standing", set, w.to + glm::vec3(0.5f, 0.0f, 0.0f));
        standing.setActive(false);
        SceneObject& itsDoor = k == 3 ? depotGate : truckDoor;
        auto wire = [&](auto& c) {
            c.dummy = &seated;
            c.dummy1 = &standing;
            c.Door = &itsDoor;
        };
        if (k == 1) wire(p.addComponent<game::Prison2MS5>());
        else if (k == 2) wire(p.addComponent<game::Prison3MS5>());
        else wire(p.addComponent<game::Prison1MS5>());
        point(s, w.sit ? w.sit : w.stand, set, w.to);
    }
}

}  // namespace

void buildTruckPrison(Scene& s, game::GameManager_KW3& m) {
    opening(s, m);
    closing(s, m);
}

}  // namespace cb::scenes::story
