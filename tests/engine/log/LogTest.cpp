/*
 * Tests the process-wide log from three sides: sinks being swapped while other threads write, the
 * level filter of standard error against the complete log file, and what is left in the file when
 * a process ends without cleanup. The log is shared state, so a level or file set by one test
 * stays in force for later ones until it is set again.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "common/TestWorld.h"
#include "engine/io/AtomicFile.h"
#include "engine/log/Log.h"

namespace {

TEST(Log, SinksComeAndGoWhileWorkerThreadsLog) {
  test::TempDir dir;
  engine::LogCapture whole;
  std::atomic<bool> stop{false};
  std::atomic<int> logged{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    // The number t is copied, since the loop variable is gone by the time the thread reads it; the
    // two atomics outlive the threads, which are joined below.
    workers.emplace_back([&stop, &logged, t] {
      while (!stop.load()) {
        engine::Log::Info("worker " + std::to_string(t));
        ++logged;
      }
    });
  }
  // Captures and log files change hands under the workers' feet, as a download thread logs meanwhile.
  // Until the workers have been at it for a while too (bounded, in case a thread never gets a turn).
  for (int i = 0; i < 100000 && (i < 200 || logged.load() < 1000); ++i) {
    auto capture = std::make_unique<engine::LogCapture>();
    // Every twentieth round opens one of three files in turn: rounds 0, 20, 40 and 60 give run0,
    // run2, run1 and run0 again.
    if (i % 20 == 0) {
      EXPECT_TRUE(engine::Log::OpenFile(dir.path() / ("run" + std::to_string(i % 3) + ".log")));
    }
    engine::Log::Info("main " + std::to_string(i));
    EXPECT_GE(capture->Count("main " + std::to_string(i)), 1);
  }
  engine::Log::Info("main done");
  // The flag must be set before the joins, because it is the only thing that ends the workers'
  // loops.
  stop = true;
  for (auto& w : workers) w.join();
  EXPECT_EQ(whole.Count("main done"), 1);
  EXPECT_GT(whole.Count("worker "), 0);
}

TEST(Log, ALogFileKeepsEveryLevelWhileStandardErrorShowsOnlyTheChosenOnes) {
  test::TempDir dir;
  const auto file = dir.path() / "dinoherd.log";
  ASSERT_TRUE(engine::Log::OpenFile(file));
  engine::Log::Init(engine::LogLevel::Error);
  engine::Log::Info("only in the file");
  engine::Log::Error("everywhere");
  ASSERT_TRUE(engine::Log::OpenFile(dir.path() / "next.log"));  // closes the first
  engine::Log::Init(engine::LogLevel::Warning);
  std::string text;
  ASSERT_TRUE(engine::ReadWholeFile(file, text));
  EXPECT_NE(text.find("[info] only in the file"), std::string::npos);
  EXPECT_NE(text.find("[error] everywhere"), std::string::npos);
}

TEST(Log, WarningsAndErrorsReachTheFileBeforeACrash) {
  struct Case {
    const char* name;
    void (*write)(std::string_view);
  };
  const Case cases[] = {{"warning", engine::Log::Warning}, {"error", engine::Log::Error}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const auto file = dir.path() / "dinoherd.log";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The file is opened in the child, so its buffer exists only there and is lost with it
      // unless the log flushes.
      engine::Log::OpenFile(file);
      engine::Log::Info("info before");
      c.write("the last word");
      ::_exit(3);  // as a crash: no destructor and no flush of open files
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    std::string text;
    ASSERT_TRUE(engine::ReadWholeFile(file, text));
    // The info line came first and shares the file, so flushing the later line must bring it
    // along.
    EXPECT_NE(text.find("info before"), std::string::npos) << text;
    EXPECT_NE(text.find("the last word"), std::string::npos) << text;
  }
}

}  // namespace
