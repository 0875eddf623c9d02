#pragma once
// The hot update's own progress log: information lines that one switch can silence.
#include <atomic>
#include <string_view>

namespace BundleHotFix {

class DevLog {
 public:
  /// Workers log too, so the switch is read and written atomically.
  static inline std::atomic<bool> isShowLog{true};

  /// Writes str to the engine log at information level while isShowLog is on.
  static void Log(std::string_view str);
};

}  // namespace BundleHotFix
