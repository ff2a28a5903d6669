#include "scenes/level_table.hpp"

#include <stdexcept>
#include <string>

namespace cb::scenes {

namespace {

constexpr glm::vec3 kJeepStart{0.0f, 1.2f, 0.0f};
constexpr glm::vec3 kTruckStart{-150.0f, 1.8f, -100.0f};
constexpr glm::vec3 kSubmarineStart{0.0f, -6.0f, 180.0f};  // the hull root on the harbour floor
constexpr glm::vec3 kHelicopterStart{60.0f, 1.3f, 100.0f};  // on the ground by the quay

const GoalZone kHideout{"Goal Hideout", "Level1", {120.0f, 2.0f, 128.0f}, {40.0f, 6.0f, 40.0f}};
const GoalZone kPrisonGate{"Goal Prison Gate", "Level2", {-60.0f, 2.0f, 140.0f}, {24.0f, 6.0f, 24.0f}};
const GoalZone kHarbourExit{"Goal Harbour Exit", "Level3", {0.0f, -3.0f, 220.0f}, {40.0f, 12.0f, 20.0f}};
const GoalZone kHills{"Goal Hills", "Level4", {180.0f, 2.0f, -40.0f}, {30.0f, 6.0f, 30.0f}};
const GoalZone kDepot{"Goal Truck Depot", "Level5", {-150.0f, 2.0f, -120.0f}, {16.0f, 6.0f, 12.0f}};
const GoalZone kHelipad{"Helicopter Goal Zone", "Level6", {60.0f, 30.0f, 250.0f}, {40.0f, 40.0f, 40.0f}};

constexpr const char* kJeepClosing = "Story Set Jeep Closing (levels 4, 9)";
constexpr const char* kTruckClosing = "Story Set Truck Closing (levels 5, 10)";

using V = LevelVehicle;

// The routes: the compound's gate is at (0, 45); the main road runs north from it to the harbour
// road along z = 100, which leads east to the hideout and west to the old prison gate.
const std::array<LevelFacts, 10> kLevels = {{
    {V::Jeep, kJeepStart, {0}, kHideout, nullptr, 0,
     "Grab the jeep and tear out through the prison yard before the guards wake up.", 120,
     {{0, 0, 30}, {0, 0, 58}, {0, 0, 100}, {120, 0, 100}}},
    {V::Jeep, kJeepStart, {1}, kPrisonGate, nullptr, 1,
     "Bust your first gang member out of his cell block and drive him to the hideout.", 150,
     {{18, 0, -16}, {18, 0, 26}, {0, 0, 36}, {0, 0, 58}, {0, 0, 100}, {-60, 0, 100}}},
    {V::Submarine, kSubmarineStart, {2}, kHarbourExit, nullptr, 2,
     "Slip past the soldiers, board the submarine and dive under the harbour nets.", 180,
     {{0, 0, 190}, {0, 0, 206}}},
    {V::Jeep, kJeepStart, {3, 6}, kHills, kJeepClosing, 3,
     "The soldiers hold your man at the checkpoint. Take him back and race for the hills.", 180,
     {{180, 0, -105}, {180, 0, -85}}},
    {V::Truck, kTruckStart, {4}, kDepot, kTruckClosing, 4,
     "Load four of your gang into the truck and crash the prison gate.", 210,
     {{-150, 0, -50}, {-100, 0, -50}, {-100, 0, -120}}},
    {V::Jeep, {-40.0f, 1.2f, 20.0f}, {0}, kHideout, nullptr, 0,
     "Night falls on the second breakout. Take the jeep and lose the patrols.", 120,
     {{-40, 0, 30}, {-16, 0, 36}, {0, 0, 58}, {0, 0, 100}, {120, 0, 100}}},
    {V::Jeep, kJeepStart, {1}, kPrisonGate, nullptr, 1,
     "A new prisoner waits in the east block. Get him out before the count.", 150,
     {{18, 0, -16}, {18, 0, 26}, {0, 0, 36}, {0, 0, 58}, {0, 0, 100}, {-60, 0, 100}}},
    {V::Helicopter, kHelicopterStart, {5}, kHelipad, nullptr, 5,
     "Steal the helicopter from the roof and fly the gang over the walls.", 200,
     {}, 30.0f},
    {V::Jeep, kJeepStart, {3, 7}, kHills, kJeepClosing, 3,
     "Ambush the army convoy, free your brother and drive like hell.", 180,
     {{180, 0, -105}, {180, 0, -85}}},
    {V::Truck, kTruckStart, {4}, kDepot, kTruckClosing, 4,
     "The last of the gang is inside. Bring the truck, break them all out, finish it.", 240,
     {{-150, 0, -50}, {-100, 0, -50}, {-100, 0, -120}}},
}};

}  // namespace

const std::array<const char*, 8> kStorySetNames = {
    "Story Set Jeep Breakout (levels 1, 6)", "Story Set Prison Cell (levels 2, 7)",
    "Story Set Harbour Soldiers (level 3)",  "Story Set Checkpoint Soldiers (levels 4, 9)",
    "Story Set Truck Prison (levels 5, 10)", "Story Set Rooftop Helicopter (level 8)",
    "Story Set Checkpoint Ending (level 4)", "Story Set Convoy Ending (level 9)"};

const std::array<GuideTarget, 6> kGuideTargets = {{{"Target Hideout", {120, 0, 128}},
                                                   {"Target Prison Gate", {-60, 0, 140}},
                                                   {"Target Harbour Exit", {0, -5, 220}},
                                                   {"Target Hills", {180, 0, -40}},
                                                   {"Target Truck Depot", {-150, 0, -120}},
                                                   {"Target Helipad", {60, 30, 250}}}};

// On the harbour road east (levels 1, 6) and west (2, 7) after the turn off the main road, and on
// the truck's road south to the depot (5, 10): long enough before and after for a run-up and a
// landing before the next bend, low enough that a car lands on its wheels.
// The hills' ramp stands past the army's lane, with room to land before the goal.
const std::array<Ramp, 4> kRamps = {{
    {"Ramp Harbour Road East", {40.0f, 0.0f, 100.0f}, 90.0f, 6.0f, 8.0f, 0.8f, {1, 6}},
    {"Ramp Harbour Road West", {-16.0f, 0.0f, 100.0f}, -90.0f, 6.0f, 8.0f, 0.7f, {2, 7}},
    {"Ramp Depot Road", {-98.5f, 0.0f, -62.0f}, 180.0f, 7.0f, 11.0f, 0.7f, {5, 10}},
    {"Ramp Hills Road", {180.0f, 0.0f, -82.0f}, 0.0f, 6.0f, 8.0f, 0.7f, {4, 9}},
}};

// Behind the hills' goal: the gate guard stands by the gate at (188, -24), the freed man waits in
// the yard at (188, -20) in front of the house's door, and walks out through the opening.
const Hideout kHideoutHouse{{188.0f, 0.0f, -12.0f}, {16.0f, 5.0f, 10.0f}, -24.0f, -2.0f, 176.0f, 200.0f, 185.5f, 192.5f};

// South of the compound's south wall (z -35), round the prisoner's walk from his cell to the yard
// gate, the cellmate's to his bunk and the story's two cameras.
const CellWing kCellWing{17.0f, 39.0f, -57.0f, 7.0f, 19.5f, 24.5f, -47.0f};

// The main road north from the compound's gate, the harbour road along z = 100, the depot road,
// the old prison gate's spur, and the hills road in two: through the army checkpoint up to the
// hideout's yard, turning into an apron before its gate, and the back lane from the harbour road
// to the yard's back wall. Nothing runs under the yard's walls or the house.
const std::array<RoadStrip, 7> kRoads = {{
    {{0, 0, 97.5f}, {9, 0, 105}},
    {{0, 0, 100}, {420, 0, 9}},
    {{-150, 0, -15}, {9, 0, 230}},
    {{-60, 0, 120}, {9, 0, 40}},
    {{180, 0, -103.0f}, {9, 0, 144}},     // z -175 to -31, through the checkpoint
    {{184, 0, -27.75f}, {17, 0, 6.5f}, false},  // the apron, x 175.5 to 192.5, up to the front wall
    {{180, 0, 49.25f}, {9, 0, 101.5f}},         // z -1.5 (behind the back wall) to 100
}};

const MapBounds kMap{-400.0f, 400.0f, -350.0f, 150.0f, -6.0f, 1.0f, 3.0f, 2.0f, -20.0f};

const LevelFacts& level(int n) {
    if (n < 1 || n > 10) throw std::out_of_range("no level " + std::to_string(n));
    return kLevels[static_cast<std::size_t>(n - 1)];
}

std::vector<std::int32_t> timeLimitsByLevel() {
    std::vector<std::int32_t> out(10);
    for (int n = 1; n <= 10; ++n) out[static_cast<std::size_t>(n % 10)] = level(n).timeLimit;
    return out;
}

}  // namespace cb::scenes
