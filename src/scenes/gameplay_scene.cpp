#include "scenes/scene_list.hpp"

namespace cb::scenes {

// Placeholder until the real "GamePlay" scene lands: an empty scene with a camera root.
void buildGameplay(Scene& scene) { scene.createObject("GamePlay Root"); }

}  // namespace cb::scenes
