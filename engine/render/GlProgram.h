#pragma once
#include <cstddef>
#include <cstdint>

namespace engine {

/// Builds a shader program from GLSL 330 sources; 0 after one error line naming label when it does not build.
uint32_t LinkProgram(const char* vertex, const char* fragment, const char* label);
/// Points vertex attribute index at floats of the bound array buffer.
void FloatAttribute(uint32_t index, int components, int stride, size_t offset, bool perInstance);

}  // namespace engine
