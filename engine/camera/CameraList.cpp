/*
 * Holds cameras by pointer without owning them; adding one twice or removing an absent one changes
 * nothing.
 */
#include "engine/camera/CameraList.h"

#include <algorithm>

namespace engine {

void CameraList::Add(Camera& camera) {
  if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.push_back(&camera);
}

void CameraList::Remove(Camera& camera) { std::erase(cameras_, &camera); }

}  // namespace engine
