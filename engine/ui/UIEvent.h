#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace engine {

/// A list of subscribers called in the order they were added; adding one never replaces another.
template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  /// Appends a subscriber.
  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  int ListenerCount() const { return static_cast<int>(listeners_.size()); }

  /// Calls every subscriber present when the call began; one added meanwhile waits for the next call.
  void Invoke(Args... args) {
    const size_t count = listeners_.size();
    for (size_t i = 0; i < count && i < listeners_.size(); ++i) {
      Listener call = listeners_[i];  // a copy: the subscriber may clear the list
      call(args...);
    }
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace engine
