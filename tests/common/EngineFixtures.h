#pragma once
// Fixtures for the engine's own tests: a small assets folder (tests/fixtures/engine with Resources/
// and Scenes/) and a probe component with one field of every kind a file can set.
#include <filesystem>
#include <string>
#include <vector>

#include "common/TestWorld.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"

namespace test {

class Probe : public engine::Component {
 public:
  int count = 0;
  float speed = 0.0f;
  bool flag = false;
  std::string label;
  glm::vec3 offset{0.0f};
  std::vector<int> steps;
  engine::GameObject* target = nullptr;
  engine::Transform* anchor = nullptr;
  Probe* peer = nullptr;
  std::vector<engine::GameObject*> targets;

  int awakeCalls = 0;
  int enableCalls = 0;
  void Awake() override { ++awakeCalls; }
  void OnEnable() override { ++enableCalls; }
};

inline std::filesystem::path EngineFixturesDir() { return std::filesystem::path(DINO_FIXTURES_DIR) / "engine"; }

inline void RegisterProbe(engine::ComponentRegistry& registry) {
  registry.Register<Probe>("Probe")
      .Field("count", &Probe::count)
      .Field("speed", &Probe::speed)
      .Field("flag", &Probe::flag)
      .Field("label", &Probe::label)
      .Field("offset", &Probe::offset)
      .Field("steps", &Probe::steps)
      .Field("target", &Probe::target)
      .Field("anchor", &Probe::anchor)
      .Field("peer", &Probe::peer)
      .Field("targets", &Probe::targets);
}

/// A copy of the engine fixtures that a test may rewrite; removed when the object goes.
class FixtureCopy {
 public:
  FixtureCopy() { std::filesystem::copy(EngineFixturesDir(), dir_.path(), std::filesystem::copy_options::recursive); }
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path Resource(const std::string& file) const { return dir_.path() / "Resources" / file; }

 private:
  TempDir dir_;
};

/// A test world on the engine fixtures (or a copy of them) with the probe registered.
class FixtureWorld : public TestWorld {
 public:
  explicit FixtureWorld(const std::filesystem::path& assets = EngineFixturesDir())
      : TestWorld(TestWorldOptions{1, assets}) {
    RegisterProbe(engine().Get<::engine::ComponentRegistry>());
  }

  /// The template at path under the fixture resources, built as a live root; null when it does not build.
  engine::GameObject* Build(const std::string& path) {
    engine::Resources& resources = engine().Get<::engine::Resources>();
    const auto doc = resources.LoadTemplate(path);
    return doc ? engine::ObjectFile::Instantiate(engine(), *doc, resources.TemplateLabel(path)) : nullptr;
  }
};

}  // namespace test
