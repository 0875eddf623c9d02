/*
 * Checks how the data and asset folders are chosen from a flag and the environment, and that the
 * data folder is created or the failure logged. The environment belongs to the whole process, so
 * changes go through a scoped object that undoes them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/TestWorld.h"
#include "engine/io/Paths.h"
#include "engine/log/Log.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope and puts the old value back.
class Env {
 public:
  Env(const char* name, const char* value) : name_(name) {
    // The old value is copied because the pointer from getenv may go stale once the variable is
    // changed.
    if (const char* old = std::getenv(name)) old_ = old;
    // Null removes the variable, while an empty string sets it to nothing; the table below has a
    // row for each.
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~Env() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object, as a literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Paths, TheDataFolderComesFromTheFlagThenXdgThenHome) {
  struct Case {
    std::optional<fs::path> flag;
    const char* xdg;
    const char* home;
    fs::path dataDir;
  };
  // An empty flag or an empty XDG_DATA_HOME counts as not given, and the next source is used.
  const Case cases[] = {
      {fs::path("/given"), "/xdg", "/home/rex", "/given"},
      {fs::path(""), "/xdg", "/home/rex", "/xdg/dinoherd"},
      {std::nullopt, "/xdg", "/home/rex", "/xdg/dinoherd"},
      {std::nullopt, "", "/home/rex", "/home/rex/.local/share/dinoherd"},
      {std::nullopt, nullptr, "/home/rex", "/home/rex/.local/share/dinoherd"},
      {std::nullopt, nullptr, nullptr, fs::current_path() / "dinoherd-data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataDir.string());
    Env xdg("XDG_DATA_HOME", c.xdg);
    Env home("HOME", c.home);
    EXPECT_EQ(engine::Paths::Resolve(c.flag).dataDir, c.dataDir);
  }
  Env assets("DINOHERD_ASSETS", "/packed/assets");
  EXPECT_EQ(engine::Paths::Resolve(std::nullopt).assetsDir, "/packed/assets");
}

TEST(Paths, TheDataFolderIsMadeOrTheReasonLogged) {
  test::TempDir dir;
  engine::LogCapture log;
  engine::Paths paths;
  paths.dataDir = dir.path() / "a" / "b";
  EXPECT_TRUE(paths.EnsureDataDir());
  EXPECT_TRUE(fs::is_directory(paths.dataDir));
  EXPECT_TRUE(paths.EnsureDataDir()) << "already there";

  // A plain file stands where a parent folder is needed, so creation fails whatever rights the
  // user has.
  std::ofstream(dir.path() / "file") << "in the way";
  paths.dataDir = dir.path() / "file" / "data";
  EXPECT_FALSE(paths.EnsureDataDir());
  EXPECT_EQ(log.Count("cannot create the data folder " + paths.dataDir.string() + ": "), 1);
}

}  // namespace
