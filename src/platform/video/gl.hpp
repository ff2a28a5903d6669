#pragma once
// GL entry points: libepoxy on desktops resolves them at run time for whatever context SDL made.
// Only code under platform/video includes this, and only the windowed runner runs it.
#include <epoxy/gl.h>

#include <string>

namespace cb::gl {

// Compiles and links a program from GLSL ES 3.00 sources without their #version line; the line
// is chosen for the context (ES 3.00, or 330 core on desktop GL). Throws with the driver's log.
GLuint program(const char* vertexSource, const char* fragmentSource, const char* name);
// The version line the shaders get.
const char* versionLine();

}  // namespace cb::gl
