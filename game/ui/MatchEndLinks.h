#pragma once
#include <functional>

/// What the result and elimination screens ask of the skin and main screens when a match ends. Those
/// screens fill the slots when they initialise; an empty slot means the screen is not in the scene.
struct MatchEndLinks {
  /// Ends one match of a tried skin (the skin screen's UseTryCount).
  static inline std::function<void()> useTryCount;
  /// Announces the next newly unlocked model, if any (the main screen's CheckUnLock).
  static inline std::function<void()> checkUnLock;

  static void UseTryCount() {
    if (useTryCount) useTryCount();
  }
  static void CheckUnLock() {
    if (checkUnLock) checkUnLock();
  }
};
