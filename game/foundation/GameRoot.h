#pragma once
// The game's own state for one engine: the instances behind the classes' Instance accessors and the
// class-wide values of the game's design. Each engine the game runs on gets a fresh root (from
// RegisterGameComponents) that goes with the engine, so a new engine, and so every test, starts
// with none of an older one's state.
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {
class Engine;
class SaveWriter;
}  // namespace engine

class GameRoot {
 public:
  explicit GameRoot(engine::Engine& engine);
  ~GameRoot();
  GameRoot(const GameRoot&) = delete;
  GameRoot& operator=(const GameRoot&) = delete;

  /// Gives the engine its root (once) and makes it the one the classes' accessors see.
  static GameRoot& Start(engine::Engine& engine);
  /// The root the game runs on: the one started last whose engine still lives. Any thread may ask.
  static GameRoot& Current();
  static bool Running() { return current_.load(std::memory_order_acquire) != nullptr; }

  engine::Engine& engine() const { return engine_; }
  /// The saves of this root's game, written off the frame; the root waits for them when it goes.
  engine::SaveWriter& saves() const { return *saves_; }

  /// Forgets every piece of game state, newest first: the next use of each makes it anew, as in a
  /// new run. A new engine's root starts this way; a test that plays a second start calls it.
  void Reset();

  /// This root's T, made with T's parameterless constructor at its first use.
  template <class T>
  T& Get();

 private:
  struct Destroy {
    void (*destroy)(void*) = nullptr;
    void operator()(void* p) const { destroy(p); }
  };
  using Holder = std::unique_ptr<void, Destroy>;
  static size_t NextIndex();
  template <class T>
  static size_t IndexOf() {
    static const size_t index = NextIndex();
    return index;
  }

  static inline std::atomic<GameRoot*> current_{nullptr};

  engine::Engine& engine_;
  std::vector<Holder> slots_;  // by type index
  std::vector<size_t> made_;   // type indexes in the order they were made, so they go newest first
  // Outlives Reset: a test's second start reads what the first one saved.
  std::unique_ptr<engine::SaveWriter> saves_;
};

template <class T>
T& GameRoot::Get() {
  const size_t index = IndexOf<T>();
  if (index < slots_.size() && slots_[index]) return *static_cast<T*>(slots_[index].get());
  // T's constructor may reach other state of this root, which may grow the table meanwhile.
  Holder made(new T(), Destroy{[](void* p) { delete static_cast<T*>(p); }});
  if (slots_.size() <= index) slots_.resize(index + 1);
  slots_[index] = std::move(made);
  made_.push_back(index);
  return *static_cast<T*>(slots_[index].get());
}
