/*
 * Reads the back buffer into memory and writes it as a PNG, so it must run after drawing and
 * before the buffers are swapped.
 */
#include "engine/render/Screenshot.h"

#include <epoxy/gl.h>

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

bool WriteScreenshot(const std::filesystem::path& file, int width, int height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "the window has no pixels";
    return false;
  }
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
  glReadBuffer(GL_BACK);
  // Rows are packed without padding: at width 5 a row is 15 bytes, but the default alignment of 4
  // would write 16 and overrun the vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  // GL rows run bottom-up; PNG rows top-down.
  stbi_flip_vertically_on_write(1);
  if (!stbi_write_png(file.c_str(), width, height, 3, pixels.data(), width * 3)) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace engine
