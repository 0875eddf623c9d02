#pragma once
// Audio: named audio items in categories with a volume, one music channel, and play, stop, pause
// and resume per item, per category and for everything. The device is a backend: SDL2_mixer in
// the window, a silent journal-keeping backend headless and in tests.
// Depends on: core, assets, log. Knows nothing of the game; AudioController configures it from template files.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Stage.h"

namespace engine {

class Engine;

/// A voice started by the audio system; stale once the voice has ended.
struct AudioHandle {
  uint64_t voice = 0;
  explicit operator bool() const { return voice != 0; }
};

struct AudioCategorySetting {
  std::string name;
  float volume = 1.0f;  // a multiplier; values above 1 play at full level
};

struct AudioItemSetting {
  std::string id;
  std::string category;
  std::string clip;  // built-in resource path without extension (a .wav or .ogg file)
  float volume = 1.0f;
  bool loop = false;
};

class AudioSystem final : public StageHandler {
 public:
  /// Starts on the silent backend and runs in the engine's audio stage.
  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// Moves to the sound device; without one, stays silent after one log line. True when audible.
  bool OpenDevice();
  /// Replaces the backend; what played stops and every item's clip is loaded again.
  void UseBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& Backend() { return *backend_; }

  /// Adds a category, or sets the volume of the one of that name.
  void AddCategory(const AudioCategorySetting& setting);
  /// Adds or replaces an item; clipFile is its clip's file, or nothing for an item that stays silent.
  /// An item of a category that does not exist is left out after one log line.
  void AddItem(const AudioItemSetting& setting, const std::optional<std::filesystem::path>& clipFile);
  bool HasItem(std::string_view id) const { return FindItem(id) >= 0; }

  /// The category's volume as last set; 0 for an unknown category.
  float CategoryVolume(std::string_view category) const;
  /// Sets the category's volume (negative counts as 0) and applies it to its playing voices.
  void SetCategoryVolume(std::string_view category, float volume);

  /// Starts the item at volume (0..1, times the item's and its category's volume).
  AudioHandle Play(std::string_view id, float volume);
  /// Starts the item on the music channel, ending the music that played there.
  AudioHandle PlayMusic(std::string_view id, float volume);
  /// Sets the volume a playing voice was started with.
  void SetVolume(AudioHandle handle, float volume);
  bool IsPlaying(AudioHandle handle) const;
  /// The music voice, stale when no music plays.
  AudioHandle Music() const { return music_; }

  /// Stops every playing voice of the item.
  void Stop(std::string_view id);
  void StopCategory(std::string_view category);
  void PauseCategory(std::string_view category);
  void ResumeCategory(std::string_view category);
  void StopMusic();
  void PauseMusic();
  void ResumeMusic();
  void StopAll();
  void PauseAll();
  void ResumeAll();
  /// How many voices of the item play (paused ones included).
  int PlayingCount(std::string_view id) const;

  /// Playing time passes on the backend and ended voices are forgotten.
  void Update(double seconds);
  /// The audio stage: Update by the frame's time.
  void RunStage(Stage stage) override;

 private:
  struct Category {
    std::string name;
    float volume;
  };
  struct Item {
    AudioItemSetting setting;
    std::optional<std::filesystem::path> clipFile;
    int category;
    int clip = -1;
  };
  struct Voice {
    uint64_t id;
    int item;
    float volume;  // the volume it was started with
  };

  int FindItem(std::string_view id) const;
  int FindCategory(std::string_view name) const;
  float Gain(const Voice& voice) const;
  AudioHandle Start(std::string_view id, float volume, bool music);
  template <class Pred, class Act>
  void ForVoices(Pred pred, Act act);
  void Forget(uint64_t voice);

  Engine& engine_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<Category> categories_;
  std::vector<Item> items_;
  std::vector<Voice> voices_;
  AudioHandle music_;
  std::set<std::string, std::less<>> reportedUnknown_;
};

}  // namespace engine
