#include "scenes/scene_list.hpp"

namespace cb::scenes {

// Placeholder until the real "Startup" scene lands: an empty scene with a camera root.
void buildStartup(Scene& scene) { scene.createObject("Startup Root"); }

}  // namespace cb::scenes
