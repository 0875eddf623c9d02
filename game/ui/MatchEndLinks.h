#pragma once
#include <functional>

#include "foundation/GameRoot.h"

/// What the result and elimination screens ask of the skin and main screens when a match ends. Those
/// screens fill the slots when they initialise; an empty slot means the screen is not in the scene.
/// The slots belong to the game root, so a new engine starts with both empty.
struct MatchEndLinks {
  /// Ends one match of a tried skin (the skin screen's UseTryCount).
  static std::function<void()>& useTryCount() { return Slots().useTryCount; }
  /// Announces the next newly unlocked model, if any (the main screen's CheckUnLock).
  static std::function<void()>& checkUnLock() { return Slots().checkUnLock; }

  static void UseTryCount() {
    if (const auto& link = useTryCount()) link();
  }
  static void CheckUnLock() {
    if (const auto& link = checkUnLock()) link();
  }

 private:
  struct Links {
    std::function<void()> useTryCount;
    std::function<void()> checkUnLock;
  };
  static Links& Slots() { return GameRoot::Current().Get<Links>(); }
};
