#pragma once
// A disk as slow as a test wants: hooked before each file the save writer writes, it holds the writer's
// thread while stuck (or for a set delay), then lets it write the real file. Freed when it goes.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/io/SaveWriter.h"

namespace test {

class StuckDisk {
 public:
  StuckDisk() = default;
  ~StuckDisk() { Free(); }
  StuckDisk(const StuckDisk&) = delete;
  StuckDisk& operator=(const StuckDisk&) = delete;

  /// For SaveWriter::SetBeforeWrite; the writer's thread keeps what it needs alive.
  engine::SaveWriter::BeforeWrite Hook() const {
    return [shared = shared_](const std::filesystem::path& path) {
      std::unique_lock<std::mutex> hold(shared->lock);
      shared->arrived.push_back(path);
      shared->changed.notify_all();
      shared->changed.wait(hold, [&] { return !shared->stuck; });
      const auto delay = shared->delay;
      hold.unlock();
      std::this_thread::sleep_for(delay);
    };
  }

  void Stick() {
    Set([](Shared& s) { s.stuck = true; });
  }
  void Free() {
    Set([](Shared& s) { s.stuck = false; });
  }
  void SetDelay(std::chrono::milliseconds delay) {
    Set([delay](Shared& s) { s.delay = delay; });
  }

  /// Waits until count writes have reached the disk (the last may be held there); false after limit.
  bool WaitForArrivals(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    std::unique_lock<std::mutex> hold(shared_->lock);
    return shared_->changed.wait_for(hold, limit, [&] { return shared_->arrived.size() >= count; });
  }
  /// The files written, in the order they reached the disk.
  std::vector<std::filesystem::path> Arrived() const {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    return shared_->arrived;
  }

 private:
  struct Shared {
    std::mutex lock;
    std::condition_variable changed;
    bool stuck = false;
    std::chrono::milliseconds delay{0};
    std::vector<std::filesystem::path> arrived;
  };
  template <class Change>
  void Set(Change change) {
    {
      const std::lock_guard<std::mutex> hold(shared_->lock);
      change(*shared_);
    }
    shared_->changed.notify_all();
  }

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace test
