/*
 * Compiles two shader stages, links them into a program and describes float vertex attributes.
 * Build errors are gathered and logged once at the end of LinkProgram. The calls need a current GL
 * context, and FloatAttribute also a bound vertex array.
 */
#include "engine/render/GlProgram.h"

#include <epoxy/gl.h>

#include <string>

#include "engine/log/Log.h"

namespace engine {
namespace {

GLuint CompileStage(GLenum kind, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = log;
  }
  return shader;
}

}  // namespace

uint32_t LinkProgram(const char* vertex, const char* fragment, const char* label) {
  std::string error;
  const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, error);
  const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, error);
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // While attached, the shaders are only marked for deletion; they go with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  // A failed stage makes the link fail too, so its own log is preferred and the link log is read
  // only when there is none.
  if (error.empty()) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = log;
  }
  Log::Error(std::string("render: the ") + label + " shader did not build: " + error);
  glDeleteProgram(program);
  return 0;
}

void FloatAttribute(uint32_t index, int components, int stride, size_t offset, bool perInstance) {
  glEnableVertexAttribArray(index);
  // With a buffer bound, the pointer argument is a byte offset.
  glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
  glVertexAttribDivisor(index, perInstance ? 1 : 0);
}

}  // namespace engine
