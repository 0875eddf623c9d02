#pragma once
#include <deque>
#include <functional>
#include <utility>

namespace engine {

/// A list of subscribers called in the order they were added; adding one never replaces another.
template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  /// Appends a subscriber.
  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }

  /// Calls every subscriber present when the call began; one added meanwhile waits for the next call.
  void Invoke(Args... args) {
    const size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i) listeners_[i](args...);
  }

 private:
  // A deque: a subscriber may add others while it runs, which must not move the one running.
  std::deque<Listener> listeners_;
};

}  // namespace engine
