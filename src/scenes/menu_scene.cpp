#include "scenes/scene_list.hpp"

namespace cb::scenes {

// Placeholder until the real "GUI" scene lands: an empty scene with a camera root.
void buildMenu(Scene& scene) { scene.createObject("GUI Root"); }

}  // namespace cb::scenes
