/*
 * Builds shader programs and keeps two atomics for the whole process: how many GL contexts have
 * been made, and whether one is up. BuildProgram compiles both stages, then links them; a failed
 * step deletes the GL objects made so far, leaves its message in `error` and returns 0.
 */
#include "platform/render/detail/Gl.h"

#include <atomic>
#include <set>
#include <string>

#include "platform/engine/Log.h"

namespace rl::gl {
namespace {
std::atomic<uint64_t> generation{0};
std::atomic<bool> hasContext{false};

GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

uint64_t Generation() { return generation.load(); }
void OnContextCreated() {
    // Counted before the flag goes up, so whoever sees this call's flag also sees its generation.
    generation.fetch_add(1);
    hasContext = true;
}
void OnContextDestroyed() { hasContext = false; }
bool HasContext() { return hasContext.load(); }

GLuint BuildProgram(const char* vertex, const char* fragment, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked for deletion and goes with the program, so the failure
    // path below deletes just the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

bool CheckErrors(const char* where) {
    // Kept for the whole run: an error that comes back at every frame is logged once for its place
    // and code.
    static std::set<std::string> reported;
    bool clean = true;
    for (GLenum e; (e = glGetError()) != GL_NO_ERROR;) {
        clean = false;
        std::string key = std::string(where) + ":" + std::to_string(e);
        if (reported.insert(key).second) Log::Error("Renderer: GL error 0x{:x} in {}", e, where);
    }
    return clean;
}

}  // namespace rl::gl
