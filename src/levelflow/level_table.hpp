#pragma once
// The facts of the ten levels in one place: the gameplay scene builds its guide targets, time
// limits and start marks from them, and the autoplay bot reads the routes.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

namespace cb::game::levels {

enum class Vehicle { Jeep, Truck, Submarine, Helicopter };
const char* vehicleName(Vehicle v);

// Where the guide arrow points; several levels share one.
struct GuideTarget {
    const char* name;
    glm::vec3 place;
};
inline constexpr std::size_t kTargetCount = 6;
const std::array<GuideTarget, kTargetCount>& guideTargets();

struct LevelFacts {
    int level = 0;
    Vehicle vehicle = Vehicle::Jeep;
    glm::vec3 start{0.0f};   // where the vehicle waits before the hand-over (levels 1 and 6), else a hint
    int target = 0;          // index into guideTargets()
    std::int32_t timeLimit = 0;  // seconds
    // Road points between the hand-over and the target, in order; the target itself comes last.
    std::vector<glm::vec3> route;
    float cruiseHeight = 0.0f;  // the helicopter's
};

// Level 1 to 10; throws std::out_of_range for any other.
const LevelFacts& level(int n);
constexpr int kLevelCount = 10;

// The countdown's table, indexed by level % 10 (entry 0 is level 10).
std::vector<std::int32_t> timeLimitsByLevelModTen();

}  // namespace cb::game::levels
