#pragma once
// The ten levels' content in one place: which vehicle, where it waits, which story sets the start
// button shows, the goal, the closing story, where the guide arrow points, the briefing and the
// time limit. The scene builders read it; the manager's own per-level choices (which list entry
// a level uses) are mirrored here, and a test holds the two together.
#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace cb::scenes {

enum class LevelVehicle { Jeep, Submarine, Truck, Helicopter };

struct GoalZone {
    const char* name;
    const char* tag;  // what the vehicle's goal component matches
    glm::vec3 centre;
    glm::vec3 size;
};

struct LevelFacts {
    LevelVehicle vehicle;
    glm::vec3 start;              // where the vehicle (for the submarine, its hull root) waits
    std::vector<int> storySets;   // entries of the manager's `level` shown by the start button
    GoalZone goal;
    const char* closingSet;       // the story the goal starts, or null when the goal wins at once
    int guideTarget;              // the entry of the manager's `Target` the arrow points at
    const char* statement;        // typed on the briefing panel
    std::int32_t timeLimit;       // seconds
    // Road points from the hand-over to the guide target, in order (the target itself comes
    // last); the drive the level's walls, gates and roadblocks make of it.
    std::vector<glm::vec3> route = {};
    float cruiseHeight = 0.0f;    // the helicopter's
};

// level(n) for n = 1..10.
const LevelFacts& level(int n);

// The lists that levels share, in the manager's order.
extern const std::array<const char*, 8> kStorySetNames;
struct GuideTarget {
    const char* name;
    glm::vec3 place;
};
extern const std::array<GuideTarget, 6> kGuideTargets;

// Kickers on the long straights of the jeep's and the truck's roads: a wedge rising `rise` over
// `length` along `heading` (degrees, 0 along +Z, 90 along +X) from its foot, `width` across.
struct Ramp {
    const char* name;
    glm::vec3 foot;  // the middle of its low edge, on the ground
    float heading;
    float length, width, rise;
    std::vector<int> levels;  // whose routes run over it
};
extern const std::array<Ramp, 4> kRamps;

// The gang's hideout at the hills, where the story's jeep levels (4 and 9) close: a house in a
// walled yard whose gate ("Hideout Gate", on the yard's south side) the closing story opens.
struct Hideout {
    glm::vec3 house;      // the house's ground centre
    glm::vec3 houseSize;  // width (x), height, depth (z)
    float yardSouth;      // z of the yard's front wall, the gate's line
    float yardNorth;      // z of its back wall
    float yardWest, yardEast;  // x of its side walls
    float gapWest, gapEast;    // x of the opening in the front wall (the gate swings in it)
};
extern const Hideout kHideoutHouse;

// The cell block's south wing, where the story of levels 2 and 7 opens: built against the
// compound's south wall (its north side), roofed, with two cells off its day room. Its yard gate
// is an opening in the compound's south wall between `gateWest` and `gateEast`, into the yard.
struct CellWing {
    float west, east, south;   // the outer walls' lines; the north side is the compound's wall
    float height;              // of the outer walls, under the roof
    float gateWest, gateEast;  // x of the opening in the compound's south wall
    float cellsFront;          // z of the cells' barred fronts
};
extern const CellWing kCellWing;

// The asphalt the dressing lays: strips of `size` (x by z) round `centre` on the ground, with a
// dashed line down the middle (`lined`). They stop short of anything built across them.
struct RoadStrip {
    glm::vec3 centre;
    glm::vec3 size;
    bool lined = true;
};
extern const std::array<RoadStrip, 7> kRoads;

// The land: the ground from `west` to `east` (x) and `south` to the quay's edge (z), the harbour
// floor beyond the quay, and the height below which a body has left the world. A barrier stands
// along each of the four edges, `barrier` thick inside them, so a car stays on the map.
struct MapBounds {
    float west, east, south, quay;
    float seaFloor;     // the harbour floor's top
    float barrier;      // thickness
    float edgeHeight;   // of the barriers at the land's outer edges
    float quayHeight;   // of the one along the quay
    float lost;         // below every floor
};
extern const MapBounds kMap;

// The countdown's limits, indexed by level % 10 (entry 0 is level 10).
std::vector<std::int32_t> timeLimitsByLevel();

}  // namespace cb::scenes
