/*
 * Flattens the live UI into a list of records by walking each root canvas depth first, and turns
 * such a list into JSON lines for a file. Records from the canvases and the immediate labels go
 * into one vector, so its order is the order of the walk, with the labels last. Collecting,
 * formatting and writing are separate steps, so a test can look at the records without a file.
 */
#include "ui/UiInspector.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/io/AtomicFile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace {

// What stays the same during the walk of one canvas. out refers to the caller's vector, so a Walk
// must not outlive it.
struct Walk {
  std::vector<WidgetRecord>& out;
  int sortingOrder;
};

// A graphic without a rect transform has no bounds to report and is left out.
void Add(Walk& walk, const char* kind, const engine::Graphic& graphic, const std::string& path, std::string text) {
  const engine::RectTransform* rect = graphic.Rect();
  if (!rect) return;
  walk.out.push_back({kind, graphic.gameObject().name, path, std::move(text), rect->CanvasRect(), walk.sortingOrder});
}

// The renderer's order: an object's picture, then its words, then its children.
void Visit(Walk& walk, const engine::Transform& node, const std::string& parentPath) {
  const engine::GameObject& object = node.gameObject();
  // Stops the whole branch: active children of an inactive object are left out too.
  if (!object.ActiveSelf()) return;
  const std::string path = parentPath.empty() ? object.name : parentPath + "/" + object.name;
  if (const auto* image = object.GetComponent<engine::Image>();
      image && image->IsActiveAndEnabled() && image->color.a > 0.0f) {
    Add(walk, "Image", *image, path, "");
  }
  if (const auto* text = object.GetComponent<engine::Text>();
      text && text->IsActiveAndEnabled() && text->color.a > 0.0f && !text->text.empty()) {
    Add(walk, "Text", *text, path, text->text);
  }
  for (const engine::Transform* child : node.Children()) Visit(walk, *child, path);
}

}  // namespace

std::vector<WidgetRecord> InspectUi(engine::Engine& engine) {
  std::vector<WidgetRecord> widgets;
  auto& ui = engine.Get<engine::UISystem>();
  std::vector<engine::Canvas*> canvases;
  ui.RootCanvases(canvases);
  int topOrder = 0;
  float scale = 1.0f;
  for (const engine::Canvas* canvas : canvases) {
    Walk walk{widgets, canvas->sortingOrder};
    Visit(walk, canvas->transform(), "");
    topOrder = std::max(topOrder, canvas->sortingOrder);
    // The labels below are scaled by the last canvas visited; with no canvas the scale stays 1.
    scale = canvas->ScaleFactor();
  }
  // Immediate labels measure in screen pixels from the top-left corner, y down.
  const auto height = static_cast<float>(engine.screen().height);
  for (const engine::GuiLabel& label : ui.Gui().Labels()) {
    // Flipping y swaps the edges, so max.y gives the lower one. On a screen 960 high at scale 2, a
    // label from y 10 to 30 lands at 465 to 475.
    const engine::Rect onCanvas{glm::vec2(label.rect.min.x, height - label.rect.max.y) / scale,
                                glm::vec2(label.rect.max.x, height - label.rect.min.y) / scale};
    widgets.push_back({"Label", "ImmediateGui", "ImmediateGui", label.text, onCanvas, topOrder + 1});
  }
  return widgets;
}

std::string WidgetsAsJsonLines(const std::vector<WidgetRecord>& widgets) {
  std::string out;
  for (const WidgetRecord& w : widgets) {
    // JSON escapes line breaks inside strings, so a text of two lines still takes one line of
    // output.
    const nlohmann::json line = {{"kind", w.kind},
                                 {"name", w.name},
                                 {"path", w.path},
                                 {"text", w.text},
                                 {"rect", {w.rect.min.x, w.rect.min.y, w.rect.max.x, w.rect.max.y}},
                                 {"sortingOrder", w.sortingOrder}};
    // Replacement characters stand in for broken UTF-8 in a name, so one bad text cannot lose the dump.
    out += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    out += '\n';
  }
  return out;
}

bool DumpUi(engine::Engine& engine, const std::filesystem::path& file, std::string& error) {
  return engine::WriteFileAtomically(file, WidgetsAsJsonLines(InspectUi(engine)), &error);
}
