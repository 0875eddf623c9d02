#pragma once
// The live targets of a list of checked references, for walking a herd's or a match's lists in tests.
#include <vector>

#include "engine/core/Object.h"

namespace arena_test {

template <class T>
std::vector<T*> Live(const std::vector<engine::Ref<T>>& refs) {
  std::vector<T*> live;
  for (const auto& ref : refs) {
    if (T* target = ref.Get()) live.push_back(target);
  }
  return live;
}

}  // namespace arena_test
