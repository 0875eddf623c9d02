/*
 * Decodes a PNG into memory, copies it to a new GL texture and hands the id to a Texture that
 * deletes it. The stb_image implementation is compiled here, so no other source in the program may
 * define it too.
 */
#include "engine/render/Texture.h"

#include <epoxy/gl.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace engine {

std::unique_ptr<Texture> Texture::Load(const std::filesystem::path& file, std::string& error) {
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
  if (!pixels) {
    error = "cannot read " + file.string() + ": " + stbi_failure_reason();
    return nullptr;
  }
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  // Just level 0 is uploaded, while GL's default minifying filter reads mipmaps: without this the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  stbi_image_free(pixels);
  return std::unique_ptr<Texture>(new Texture(id, width, height));
}

Texture::~Texture() { glDeleteTextures(1, &id_); }

}  // namespace engine
