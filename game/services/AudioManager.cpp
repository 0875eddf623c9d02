/*
 * Fronts the engine's audio system with the player's sound and music settings. Instance builds a
 * persistent container on first use and attaches the component to it; its references live with the
 * current game root. Play requests given by enum become text ids, pick up the stored volume and
 * end in one overload that checks the setting. Opening and closing change category volumes only,
 * while the calls for everything at once ignore the settings.
 */
#include "services/AudioManager.h"

#include <algorithm>

#include "data/SettingData.h"
#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "foundation/GameRoot.h"

namespace {
constexpr const char* kContainerTemplate = "Audio/AudioContainer";
constexpr const char* kMusicCategory = "Music";
constexpr const char* kSoundCategory = "Sound";
constexpr float kOpenVolume = 100.0f;
constexpr float kClosedVolume = 0.001f;

// Returns a usable object in either case: the instantiated template, or a bare object when loading
// or instantiating gives null.
engine::GameObject& CreateContainer(engine::Engine& host) {
  engine::GameObject* container = nullptr;
  if (const auto doc = host.Get<engine::Resources>().LoadTemplate(kContainerTemplate)) {
    container =
        engine::ObjectFile::Instantiate(host, *doc, host.Get<engine::Resources>().TemplateLabel(kContainerTemplate));
  }
  // Without its template (logged by the loader) the facade still stands, and plays nothing.
  return container ? *container : host.CreateObject("AudioContainer");
}

// Held by the game root instead of in static variables, so each root has its own instance,
// container and list.
struct AudioClassState {
  engine::Ref<AudioManager> _instance;
  engine::Ref<engine::GameObject> AudioPool;
  std::vector<std::string> audioOnceSameTime;
};

AudioClassState& ClassState() { return GameRoot::Current().Get<AudioClassState>(); }
}  // namespace

engine::Ref<AudioManager>& AudioManager::_instance() { return ClassState()._instance; }
engine::Ref<engine::GameObject>& AudioManager::AudioPool() { return ClassState().AudioPool; }
std::vector<std::string>& AudioManager::audioOnceSameTime() { return ClassState().audioOnceSameTime; }

AudioManager* AudioManager::Instance() {
  // Later calls return here; the container is built again only when the reference yields no
  // component.
  if (AudioManager* alive = _instance().Get()) return alive;
  engine::Engine& engine = GameRoot::Current().engine();
  engine::GameObject& container = CreateContainer(engine);
  container.name = "AudioContainer";
  container.SetActive(true);
  // Keeps the container, and the component on it, across scene loads.
  container.MarkPersistent();
  AudioPool() = &container;
  AudioManager* created = container.AddComponent<AudioManager>();
  // Recorded last, once the component exists; from here on Instance returns it without building.
  _instance() = created;
  return created;
}

engine::AudioSystem& AudioManager::Audio() const { return gameObject().engine().Get<engine::AudioSystem>(); }

float AudioManager::MusicVolume() const { return Audio().CategoryVolume(kMusicCategory); }

void AudioManager::SetMusicVolume(float volume) {
  Audio().SetCategoryVolume(kMusicCategory, volume);
  // The category volume alone would leave the volume given to the running music at its start.
  // Skipped while the handle tests false.
  if (musicHandle) Audio().SetVolume(musicHandle, volume);
}

float AudioManager::SoundVolume() const { return Audio().CategoryVolume(kSoundCategory); }

void AudioManager::SetSoundVolume(float volume) { Audio().SetCategoryVolume(kSoundCategory, volume); }

void AudioManager::SetMusic(bool isOpen) {
  Audio().SetCategoryVolume(kMusicCategory, isOpen ? kOpenVolume : kClosedVolume);
}

void AudioManager::SetSound(bool isOpen) {
  Audio().SetCategoryVolume(kSoundCategory, isOpen ? kOpenVolume : kClosedVolume);
}

// Brings each category back to its own saved switch: with music on and sound off, Music gets 100
// and Sound 0.001.
void AudioManager::OpenVolume() {
  const SettingData* settings = SettingData::Instance();
  SetMusic(settings->IsOpenMusic());
  SetSound(settings->IsOpenSound());
}

// Lowers both categories without changing the saved switches, so OpenVolume can restore them
// later.
void AudioManager::CloseVolume() {
  SetMusic(false);
  SetSound(false);
}

void AudioManager::PlaySound(SoundName soundName) { PlaySound(std::string(SoundNameText(soundName))); }

void AudioManager::PlaySound(const std::string& audioName) {
  // Uses the saved sound volume, read at each call, so a changed setting applies from the next
  // sound on.
  PlaySound(audioName, SettingData::Instance()->settingData.soundVol, 0);
}

void AudioManager::PlaySound(const std::string& audioId, float volumn, float delay) {
  // With sound switched off the request is dropped, not queued; switching it on later does not
  // play it.
  if (!SettingData::Instance()->IsOpenSound()) return;
  const bool once =
      std::find(audioOnceSameTime().begin(), audioOnceSameTime().end(), audioId) != audioOnceSameTime().end();
  // Playing instances are counted only for listed ids. A listed id with one instance running gives
  // 1 > 0 and is dropped; an unlisted id may overlap itself.
  if (once && GetPlayingAudioNumber(audioId) > 0) return;
  Audio().Play(audioId, volumn);
}

void AudioManager::StopSound(SoundName soundName) { StopSound(std::string(SoundNameText(soundName))); }

void AudioManager::StopSound(const std::string& audioId) {
  if (!SettingData::Instance()->IsOpenSound()) return;
  Audio().Stop(audioId);
}

void AudioManager::StopSoundByName(const std::string& soundName) {
  // Checks that the audio system knows the item before asking it to stop, so callers may pass a
  // name that might not exist.
  if (soundName.empty() || !Audio().HasItem(soundName)) return;
  StopSound(soundName);
}

void AudioManager::PlayMusic(MusicName musicName) { PlayMusic(std::string(MusicNameText(musicName))); }

void AudioManager::PlayMusic(const std::string& musicName) {
  PlayMusic(musicName, SettingData::Instance()->settingData.musicVol);
}

void AudioManager::PlayMusic(const std::string& audioId, float volume) {
  // With music switched off nothing starts, and musicHandle keeps its earlier value.
  if (!SettingData::Instance()->IsOpenMusic()) return;
  musicHandle = Audio().PlayMusic(audioId, volume);
}

void AudioManager::StopMusic() {
  // Like the pause and resume calls below, this does nothing while the matching setting is off.
  if (SettingData::Instance()->IsOpenMusic()) Audio().StopMusic();
}

void AudioManager::PauseMusic() {
  if (SettingData::Instance()->IsOpenMusic()) Audio().PauseMusic();
}

void AudioManager::UnPauseMusic() {
  if (SettingData::Instance()->IsOpenMusic()) Audio().ResumeMusic();
}

void AudioManager::PauseSound() {
  if (SettingData::Instance()->IsOpenSound()) Audio().PauseCategory(kSoundCategory);
}

void AudioManager::UnPauseSound() {
  if (SettingData::Instance()->IsOpenSound()) Audio().ResumeCategory(kSoundCategory);
}

// This and the next two calls reach the audio system whatever the settings say.
void AudioManager::StopAll() { Audio().StopAll(); }

void AudioManager::PauseAll() { Audio().PauseAll(); }

void AudioManager::UnPauseAll() { Audio().ResumeAll(); }

int AudioManager::GetPlayingAudioNumber(const std::string& audioId) const { return Audio().PlayingCount(audioId); }
