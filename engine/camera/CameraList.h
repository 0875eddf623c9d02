#pragma once
#include <vector>

namespace engine {

class Camera;

/// The enabled cameras of one engine, in the order they were enabled.
class CameraList {
 public:
  void Add(Camera& camera);
  void Remove(Camera& camera);
  const std::vector<Camera*>& Enabled() const { return cameras_; }

 private:
  std::vector<Camera*> cameras_;
};

}  // namespace engine
