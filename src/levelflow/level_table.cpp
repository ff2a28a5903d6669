/*
 * Keeps the levels and the guide targets as constant tables and hands out references into them.
 * Rows must stay in level order, because level() finds a row by its position, whereas
 * timeLimitsByLevelModTen goes by the number written in each row. Repeated missions have rows of
 * their own: 7 and 9 repeat 2 and 4 exactly, while 10 differs from 5 in its time limit.
 */
#include "levelflow/level_table.hpp"

#include <stdexcept>
#include <string>

namespace cb::game::levels {

namespace {

// The prison compound's gate is at (0, 45); the main road runs north from it to the harbour
// road along z = 100, which leads east to the hideout and west to the old prison gate.
const std::array<LevelFacts, kLevelCount> kLevels = {{
    {1, Vehicle::Jeep, {0.0f, 1.2f, 0.0f}, 0, 120,
     {{0, 0, 30}, {0, 0, 58}, {0, 0, 100}, {120, 0, 100}}},
    {2, Vehicle::Jeep, {10.0f, 1.2f, -30.0f}, 1, 150,
     {{18, 0, -16}, {18, 0, 26}, {0, 0, 36}, {0, 0, 58}, {0, 0, 100}, {-60, 0, 100}}},
    {3, Vehicle::Submarine, {0.0f, -3.4f, 180.0f}, 2, 180, {{8, 0, 189}, {16, 0, 198}, {12, 0, 208}}},
    {4, Vehicle::Jeep, {180.0f, 1.2f, -130.0f}, 3, 180,
     {{180, 0, -108}, {193, 0, -94}, {193, 0, -76}, {180, 0, -62}}},
    {5, Vehicle::Truck, {-150.0f, 1.8f, -100.0f}, 4, 210,
     {{-150, 0, -50}, {-100, 0, -50}, {-100, 0, -120}}},
    {6, Vehicle::Jeep, {-40.0f, 1.2f, 20.0f}, 0, 120,
     {{-40, 0, 30}, {-16, 0, 36}, {0, 0, 58}, {0, 0, 100}, {120, 0, 100}}},
    {7, Vehicle::Jeep, {10.0f, 1.2f, -30.0f}, 1, 150,
     {{18, 0, -16}, {18, 0, 26}, {0, 0, 36}, {0, 0, 58}, {0, 0, 100}, {-60, 0, 100}}},
    {8, Vehicle::Helicopter, {60.0f, 1.3f, 100.0f}, 5, 200, {}, 30.0f},
    {9, Vehicle::Jeep, {180.0f, 1.2f, -130.0f}, 3, 180,
     {{180, 0, -108}, {193, 0, -94}, {193, 0, -76}, {180, 0, -62}}},
    {10, Vehicle::Truck, {-150.0f, 1.8f, -100.0f}, 4, 240,
     {{-150, 0, -50}, {-100, 0, -50}, {-100, 0, -120}}},
}};

// The order is part of the contract: LevelFacts::target counts in it, and the indices in
// GameManager_KW3::setUpLevel agree with it. Level 8, for example, uses 5 in both places, the
// helipad.
const std::array<GuideTarget, kTargetCount> kTargets = {{
    {"Target Hideout", {120, 0, 128}},
    {"Target Prison Gate", {-60, 0, 140}},
    {"Target Harbour Exit", {0, -5, 220}},
    {"Target Hills", {180, 0, -40}},
    {"Target Truck Depot", {-150, 0, -120}},
    {"Target Helipad", {60, 30, 250}},
}};

}  // namespace

const char* vehicleName(Vehicle v) {
    switch (v) {
    case Vehicle::Jeep: return "jeep";
    case Vehicle::Truck: return "truck";
    case Vehicle::Submarine: return "submarine";
    case Vehicle::Helicopter: return "helicopter";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "?";
}

const std::array<GuideTarget, kTargetCount>& guideTargets() { return kTargets; }

const LevelFacts& level(int n) {
    // Checked before the subtraction, so 0 can't wrap round to a huge index.
    if (n < 1 || n > kLevelCount) throw std::out_of_range("no level " + std::to_string(n) + " (levels run 1 to 10)");
    return kLevels[static_cast<std::size_t>(n - 1)];
}

std::vector<std::int32_t> timeLimitsByLevelModTen() {
    std::vector<std::int32_t> out(kLevelCount);
    // Level 10 lands in entry 0, since 10 % 10 = 0, with its 240 seconds; levels 1 to 9 keep their
    // own number, so all ten entries are filled.
    for (const LevelFacts& f : kLevels) out[static_cast<std::size_t>(f.level % kLevelCount)] = f.timeLimit;
    return out;
}

}  // namespace cb::game::levels
