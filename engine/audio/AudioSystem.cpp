/*
 * Turns item ids into backend voices and keeps track of those still running. Items refer to
 * categories, and voices to items, by index into vectors that are not shrunk or reordered, so an
 * index stays good for the life of the system. Start records a voice, Forget stops and drops it,
 * and Update drops the ones that ended by themselves; music_ marks the voice on the music channel
 * and is cleared along with it. Categories must be added before the items that name them.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace engine {
namespace {
float Unit(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

AudioSystem::AudioSystem(Engine& engine) : engine_(engine), backend_(std::make_unique<NullAudioBackend>()) {
  engine_.AddStageHandler(Stage::Audio, *this);
}

AudioSystem::~AudioSystem() { engine_.RemoveStageHandler(Stage::Audio, *this); }

bool AudioSystem::OpenDevice() {
  std::string error;
  auto mixer = MixerAudioBackend::Open(error);
  if (!mixer) {
    Log::Warning("no sound device (" + error + "); playing silent");
    return false;
  }
  UseBackend(std::move(mixer));
  return true;
}

// Voice ids and clip ids belong to the backend that gave them out, so voices are dropped and clips
// loaded anew; items and categories stay, and -1 marks an item that has no playable clip.
void AudioSystem::UseBackend(std::unique_ptr<AudioBackend> backend) {
  voices_.clear();
  music_ = {};
  backend_ = std::move(backend);
  for (Item& item : items_) item.clip = item.clipFile ? backend_->LoadClip(*item.clipFile) : -1;
}

void AudioSystem::AddCategory(const AudioCategorySetting& setting) {
  if (FindCategory(setting.name) >= 0) return SetCategoryVolume(setting.name, setting.volume);
  categories_.push_back({setting.name, std::max(setting.volume, 0.0f)});
}

void AudioSystem::AddItem(const AudioItemSetting& setting, const std::optional<std::filesystem::path>& clipFile) {
  const int category = FindCategory(setting.category);
  if (category < 0) {
    Log::Error("audio item " + setting.id + ": no audio category \"" + setting.category + "\"");
    return;
  }
  Item item{setting, clipFile, category};
  item.clip = clipFile ? backend_->LoadClip(*clipFile) : -1;
  if (const int existing = FindItem(setting.id); existing >= 0) {
    // Voices hold the item's index, so those of the old item must end before its slot is
    // overwritten; otherwise they would take on the new item's volume and category.
    Stop(setting.id);
    items_[existing] = std::move(item);
  } else {
    items_.push_back(std::move(item));
  }
}

float AudioSystem::CategoryVolume(std::string_view category) const {
  const int index = FindCategory(category);
  return index < 0 ? 0.0f : categories_[index].volume;
}

void AudioSystem::SetCategoryVolume(std::string_view category, float volume) {
  const int index = FindCategory(category);
  if (index < 0) return;
  // Stored without an upper limit: 1.5 is kept and reported as 1.5, and Gain cuts it to 1.
  categories_[index].volume = std::max(volume, 0.0f);
  for (const Voice& v : voices_) {
    if (items_[v.item].category == index) backend_->SetVolume(v.id, Gain(v));
  }
}

AudioHandle AudioSystem::Play(std::string_view id, float volume) { return Start(id, volume, false); }

AudioHandle AudioSystem::PlayMusic(std::string_view id, float volume) {
  // Runs before the lookup, so an unknown id still ends the current music and leaves music_ empty.
  StopMusic();
  return music_ = Start(id, volume, true);
}

AudioHandle AudioSystem::Start(std::string_view id, float volume, bool music) {
  const int index = FindItem(id);
  if (index < 0) {
    // Once per id: a caller that asks every frame must not flood the log.
    if (reportedUnknown_.emplace(id).second) Log::Warning("no audio item \"" + std::string(id) + "\"");
    return {};
  }
  const Item& item = items_[index];
  if (item.clip < 0) return {};  // its clip failed to load, which was logged then
  Voice voice{0, index, volume};
  // Gain reads the item and the start volume, not the id, so it can be computed before the backend
  // has given one.
  voice.id = backend_->Play({item.clip, item.setting.id, Gain(voice), item.setting.loop, music});
  if (voice.id == 0) return {};
  voices_.push_back(voice);
  return {voice.id};
}

void AudioSystem::SetVolume(AudioHandle handle, float volume) {
  for (Voice& v : voices_) {
    if (v.id != handle.voice) continue;
    v.volume = volume;
    backend_->SetVolume(v.id, Gain(v));
  }
}

bool AudioSystem::IsPlaying(AudioHandle handle) const { return handle && backend_->IsPlaying(handle.voice); }

template <class Pred, class Act>
void AudioSystem::ForVoices(Pred pred, Act act) {
  // Acting may end voices; walk a copy.
  const std::vector<Voice> snapshot = voices_;
  for (const Voice& v : snapshot) {
    if (pred(v)) act(v.id);
  }
}

void AudioSystem::Stop(std::string_view id) {
  const int item = FindItem(id);
  // An unknown id gives -1, which no voice carries, so nothing is stopped.
  ForVoices([item](const Voice& v) { return v.item == item; }, [this](uint64_t voice) { Forget(voice); });
}

void AudioSystem::StopCategory(std::string_view category) {
  const int index = FindCategory(category);
  ForVoices([this, index](const Voice& v) { return items_[v.item].category == index; },
            [this](uint64_t voice) { Forget(voice); });
}

void AudioSystem::PauseCategory(std::string_view category) {
  const int index = FindCategory(category);
  // No copy is needed here: pausing leaves voices_ as it is, and a paused voice still counts as
  // playing, so Update keeps it.
  for (const Voice& v : voices_) {
    if (items_[v.item].category == index) backend_->Pause(v.id);
  }
}

void AudioSystem::ResumeCategory(std::string_view category) {
  const int index = FindCategory(category);
  for (const Voice& v : voices_) {
    if (items_[v.item].category == index) backend_->Resume(v.id);
  }
}

void AudioSystem::StopMusic() {
  if (music_) Forget(music_.voice);
}

void AudioSystem::PauseMusic() {
  if (music_) backend_->Pause(music_.voice);
}

void AudioSystem::ResumeMusic() {
  if (music_) backend_->Resume(music_.voice);
}

void AudioSystem::StopAll() {
  ForVoices([](const Voice&) { return true; }, [this](uint64_t voice) { Forget(voice); });
}

void AudioSystem::PauseAll() {
  for (const Voice& v : voices_) backend_->Pause(v.id);
}

void AudioSystem::ResumeAll() {
  for (const Voice& v : voices_) backend_->Resume(v.id);
}

int AudioSystem::PlayingCount(std::string_view id) const {
  const int item = FindItem(id);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [this, item](const Voice& v) {
    // The backend is asked as well, since a voice that ended stays in voices_ until the next
    // Update.
    return v.item == item && backend_->IsPlaying(v.id);
  }));
}

void AudioSystem::Update(double seconds) {
  backend_->Advance(seconds);
  // Time advances first, so that voices ending within this step are dropped in the same call.
  std::erase_if(voices_, [this](const Voice& v) { return !backend_->IsPlaying(v.id); });
  if (music_ && !backend_->IsPlaying(music_.voice)) music_ = {};
}

void AudioSystem::RunStage(Stage) { Update(engine_.time().DeltaTime()); }

void AudioSystem::Forget(uint64_t voice) {
  backend_->Stop(voice);
  if (music_.voice == voice) music_ = {};
  std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

int AudioSystem::FindItem(std::string_view id) const {
  const auto it = std::find_if(items_.begin(), items_.end(), [id](const Item& i) { return i.setting.id == id; });
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int AudioSystem::FindCategory(std::string_view name) const {
  const auto it =
      std::find_if(categories_.begin(), categories_.end(), [name](const Category& c) { return c.name == name; });
  return it == categories_.end() ? -1 : static_cast<int>(it - categories_.begin());
}

float AudioSystem::Gain(const Voice& voice) const {
  const Item& item = items_[voice.item];
  // Each factor is clamped on its own, so a category at 1.5 cannot make up for a quiet item: 0.5 *
  // 0.8 * 1.5 counts as 0.5 * 0.8 * 1 = 0.4.
  return Unit(voice.volume) * Unit(item.setting.volume) * Unit(categories_[item.category].volume);
}

}  // namespace engine
