/*
 * Builds shader programs from GLSL sources that carry no version line. program compiles both
 * stages through compile, links them and hands the caller the program to own; a failing stage or
 * link throws with the driver's log after its GL objects are deleted. A GL context must be
 * current.
 */
#include "platform/video/gl.hpp"

#include <stdexcept>

namespace cb::gl {

const char* versionLine() {
    return epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
}

namespace {
GLuint compile(GLenum kind, const char* source, const char* name) {
    const GLuint s = glCreateShader(kind);
    // GLSL requires the version line to come first, so it goes in as a separate string ahead of
    // the source.
    const char* parts[] = {versionLine(), source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string(name) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader: " + log);
    }
    return s;
}
}  // namespace

GLuint program(const char* vertexSource, const char* fragmentSource, const char* name) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, name);
    GLuint fs = 0;
    try {
        fs = compile(GL_FRAGMENT_SHADER, fragmentSource, name);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error(std::string(name) + " program: " + log);
    }
    return p;
}

}  // namespace cb::gl
