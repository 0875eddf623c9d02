#pragma once
// The game's one entry to sound and music. It owns the audio container, a persistent object made
// from the template "Audio/AudioContainer" that configures the engine's audio items and categories.
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"
#include "services/MusicName.h"
#include "services/SoundName.h"

class AudioManager : public engine::Component {
 public:
  /// The facade; the first use builds the audio container and attaches the facade to it.
  static AudioManager* Instance();

  // The class-wide fields belong to the game root: a new engine builds its own container.
  static engine::Ref<AudioManager>& _instance();
  /// The audio container every sound and the music play under.
  static engine::Ref<engine::GameObject>& AudioPool();
  /// Ids of sounds that must not overlap themselves; the game lists none.
  static std::vector<std::string>& audioOnceSameTime();

  /// The music started last; stale once it has stopped.
  engine::AudioHandle musicHandle;

  float MusicVolume() const;
  /// Sets the "Music" category's volume, and the playing music's own volume, to volume.
  void SetMusicVolume(float volume);
  float SoundVolume() const;
  void SetSoundVolume(float volume);
  /// The "Music" category at full volume (100) when isOpen, else almost silent (0.001).
  void SetMusic(bool isOpen);
  void SetSound(bool isOpen);
  void OpenVolume();
  void CloseVolume();
  /// Start-up call of the panel manager; Instance has already done the work.
  void Init() {}

  void PlaySound(SoundName soundName);
  void PlaySound(const std::string& audioName);
  /// Plays audioId at volumn; the delay is not passed on, sounds start at once.
  void PlaySound(const std::string& audioId, float volumn, float delay);
  /// Stops every playing instance of the sound.
  void StopSound(SoundName soundName);
  void StopSound(const std::string& audioId);
  /// As StopSound; nothing for an empty name or one that names no item.
  void StopSoundByName(const std::string& soundName);
  void PlayMusic(MusicName musicName);
  void PlayMusic(const std::string& musicName);
  /// Starts audioId on the music channel at volume, in place of the music playing.
  void PlayMusic(const std::string& audioId, float volume);
  void StopMusic();
  void PauseMusic();
  void UnPauseMusic();
  void PauseSound();
  void UnPauseSound();
  void StopAll();
  void PauseAll();
  void UnPauseAll();
  /// How many instances of audioId play now.
  int GetPlayingAudioNumber(const std::string& audioId) const;

 private:
  engine::AudioSystem& Audio() const;
};
