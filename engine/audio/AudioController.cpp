/*
 * Hands the configured categories and items to the AudioSystem on waking, and holds the shared
 * reader that turns a JSON object into the fields of one setting.
 */
#include "engine/audio/AudioController.h"

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace engine {

void AudioController::Awake() {
  Engine& engine = gameObject().engine();
  AudioSystem& audio = engine.Get<AudioSystem>();
  Resources& resources = engine.Get<Resources>();
  // Categories go first because AddItem leaves out an item whose category is not there yet.
  for (const AudioCategorySetting& category : categories) audio.AddCategory(category);
  for (const AudioItemSetting& item : items) {
    auto file = resources.FindFile(item.clip, {".wav", ".ogg"});
    if (!file) Log::Error("audio item " + item.id + ": clip " + item.clip + " not found");
    // Added even without a file: the id is then known and plays as silence, without the
    // unknown-item warning.
    audio.AddItem(item, file);
  }
}

namespace detail {

bool ReadSettingFields(const nlohmann::json& v, LoadContext& ctx,
                       const std::vector<std::pair<const char*, std::function<bool(const nlohmann::json&)>>>& fields,
                       size_t required) {
  if (!v.is_object()) return ctx.Fail("expected an object"), false;
  const std::string place = ctx.Place();
  for (const auto& item : v.items()) {
    const std::string& key = item.key();
    const auto field = std::find_if(fields.begin(), fields.end(), [&key](const auto& f) { return key == f.first; });
    if (field == fields.end()) return ctx.Fail("unknown key \"" + key + "\""), false;
    ctx.SetPlace(place + "/" + key);
    if (!field->second(item.value())) return false;
    ctx.SetPlace(place);
  }
  // The required fields are the leading ones of the list: with 3 for an audio item, id, category
  // and clip must be there, while volume and loop keep their defaults.
  for (size_t i = 0; i < required; ++i) {
    if (!v.contains(fields[i].first)) return ctx.Fail("missing key \"" + std::string(fields[i].first) + "\""), false;
  }
  return true;
}

}  // namespace detail
}  // namespace engine
