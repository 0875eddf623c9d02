/*
 * Keeps the list of live roots and the pointer to the current one. Changes to either are made
 * under one lock, while Current reads only the atomic pointer. With roots A, B and C, the end of C
 * makes B current, and the end of B alone leaves C current.
 */
#include "foundation/GameRoot.h"

#include <algorithm>
#include <cassert>
#include <mutex>

#include "engine/core/Engine.h"
#include "engine/io/SaveWriter.h"

namespace {
// Roots whose engines live, newest last; the newest is the current one.
struct LiveRoots {
  std::mutex lock;
  std::vector<GameRoot*> roots;
};

LiveRoots& Live() {
  static LiveRoots live;
  return live;
}
}  // namespace

GameRoot::GameRoot(engine::Engine& engine) : engine_(engine), saves_(std::make_unique<engine::SaveWriter>()) {
  LiveRoots& live = Live();
  const std::lock_guard<std::mutex> hold(live.lock);
  live.roots.push_back(this);
  current_.store(this, std::memory_order_release);
}

GameRoot::~GameRoot() {
  Reset();
  LiveRoots& live = Live();
  const std::lock_guard<std::mutex> hold(live.lock);
  std::erase(live.roots, this);
  current_.store(live.roots.empty() ? nullptr : live.roots.back(), std::memory_order_release);
}

void GameRoot::Reset() {
  // Newest first, while this root is still current: a destructor may reach state made before it.
  while (!made_.empty()) {
    const size_t index = made_.back();
    // Index and slot are both emptied before the object dies. If its destructor asks for the same
    // type again, Get makes a new one, which this loop then destroys as well.
    made_.pop_back();
    const Holder doomed = std::move(slots_[index]);
  }
}

GameRoot& GameRoot::Start(engine::Engine& engine) {
  GameRoot* existing = engine.Find<GameRoot>();
  if (!existing) return engine.Install(std::make_unique<GameRoot>(engine));
  LiveRoots& live = Live();
  const std::lock_guard<std::mutex> hold(live.lock);
  std::erase(live.roots, existing);
  live.roots.push_back(existing);
  current_.store(existing, std::memory_order_release);
  return *existing;
}

GameRoot& GameRoot::Current() {
  GameRoot* root = current_.load(std::memory_order_acquire);
  assert(root && "no game engine runs; RegisterGameComponents starts one");
  return *root;
}

size_t GameRoot::NextIndex() {
  // One counter serves all roots, so a type has the same slot in each. Only uniqueness matters,
  // hence the relaxed order.
  static std::atomic<size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}
