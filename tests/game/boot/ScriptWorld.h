#pragma once
// A test world whose assets hold only the files given (paths under the assets folder), for the script
// host's tests; a hang in a script fails the test within the deadline.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boot/LuaMgr.h"
#include "common/Deadline.h"
#include "common/TestWorld.h"
#include "engine/io/AtomicFile.h"

namespace test {

class ScriptWorld {
 public:
  using Files = std::map<std::string, std::string>;
  explicit ScriptWorld(const Files& files) {
    for (const auto& [path, text] : files) {
      const std::filesystem::path file = assets_.path() / path;
      std::filesystem::create_directories(file.parent_path());
      EXPECT_TRUE(engine::WriteFileAtomically(file, text));
    }
    world_ = std::make_unique<TestWorld>(TestWorldOptions{.assetsDir = assets_.path()});
  }
  TestWorld& world() { return *world_; }
  engine::LogCapture& log() { return world_->log(); }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const auto& line : log().Lines()) texts.push_back(line.text);
    return texts;
  }
  /// Runs source in the host's globals.
  bool Run(const std::string& source) { return LuaMgr::luaEnv()->Run(source, "probe"); }

 private:
  Deadline deadline_;
  TempDir assets_;
  std::unique_ptr<TestWorld> world_;
};

}  // namespace test
