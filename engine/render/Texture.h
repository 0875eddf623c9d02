#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

/// An RGBA texture read from an image file; freed with its GL context current.
class Texture {
 public:
  /// Reads a PNG (or any image stb_image reads); null with error set when it cannot.
  static std::unique_ptr<Texture> Load(const std::filesystem::path& file, std::string& error);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  uint32_t Id() const { return id_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  Texture(uint32_t id, int width, int height) : id_(id), width_(width), height_(height) {}

  uint32_t id_;
  int width_;
  int height_;
};

}  // namespace engine
