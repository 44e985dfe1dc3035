#pragma once
// GL for the renderer's own files only: nothing outside platform/render
// includes this.
#include <GLES3/gl3.h>

#include <cstdint>
#include <string>

namespace rl::gl {

// Bumped whenever a context is created, so GL names kept from an earlier
// context are never deleted in (or mistaken for ones of) a later one.
uint64_t Generation();
void OnContextCreated();
void OnContextDestroyed();
bool HasContext();

// Compiles and links a program; 0 and a message in `error` on failure.
GLuint BuildProgram(const char* vertex, const char* fragment, std::string& error);

// Logs pending GL errors once per place; true when there were none.
bool CheckErrors(const char* where);

}  // namespace rl::gl
