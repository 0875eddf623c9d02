#pragma once
// The audio configuration a template carries: categories and items, handed to the engine's audio
// system when the object wakes. Clips are built-in resources (.wav, else .ogg).
#include <vector>

#include "engine/assets/FieldCodec.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"

namespace engine {

class AudioController : public Component {
 public:
  std::vector<AudioCategorySetting> categories;
  std::vector<AudioItemSetting> items;

  /// Adds the categories, then the items with their clips; a clip that is not there logs one line.
  void Awake() override;
};

namespace detail {
/// Reads the object's keys into fields; an unknown or missing key fails the load.
bool ReadSettingFields(const nlohmann::json& v, LoadContext& ctx,
                       const std::vector<std::pair<const char*, std::function<bool(const nlohmann::json&)>>>& fields,
                       size_t required);
}  // namespace detail

template <>
struct FieldCodec<AudioCategorySetting> {
  static bool Read(const nlohmann::json& v, AudioCategorySetting& out, LoadContext& ctx) {
    return detail::ReadSettingFields(
        v, ctx,
        {{"name", [&](const nlohmann::json& f) { return FieldCodec<std::string>::Read(f, out.name, ctx); }},
         {"volume", [&](const nlohmann::json& f) { return FieldCodec<float>::Read(f, out.volume, ctx); }}},
        1);
  }
};

template <>
struct FieldCodec<AudioItemSetting> {
  static bool Read(const nlohmann::json& v, AudioItemSetting& out, LoadContext& ctx) {
    return detail::ReadSettingFields(
        v, ctx,
        {{"id", [&](const nlohmann::json& f) { return FieldCodec<std::string>::Read(f, out.id, ctx); }},
         {"category", [&](const nlohmann::json& f) { return FieldCodec<std::string>::Read(f, out.category, ctx); }},
         {"clip", [&](const nlohmann::json& f) { return FieldCodec<std::string>::Read(f, out.clip, ctx); }},
         {"volume", [&](const nlohmann::json& f) { return FieldCodec<float>::Read(f, out.volume, ctx); }},
         {"loop", [&](const nlohmann::json& f) { return FieldCodec<bool>::Read(f, out.loop, ctx); }}},
        3);
  }
};

}  // namespace engine
