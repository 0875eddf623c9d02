#pragma once
// A test that hangs should fail, and fast: while a Deadline lives, a watcher thread ends the test
// program with a line naming the running test once the limit has passed.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace test {

class Deadline {
 public:
  explicit Deadline(std::chrono::seconds limit = std::chrono::seconds(20)) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    watcher_ = std::thread([this, limit, info] {
      std::unique_lock lock(mutex_);
      if (done_.wait_for(lock, limit, [this] { return finished_; })) return;
      std::fprintf(stderr, "%s.%s did not finish within %lld s: it hangs\n", info ? info->test_suite_name() : "?",
                   info ? info->name() : "?", static_cast<long long>(limit.count()));
      std::fflush(stderr);
      std::_Exit(1);
    });
  }
  ~Deadline() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    watcher_.join();
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread watcher_;
};

}  // namespace test
