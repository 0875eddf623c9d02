#pragma once
// What the player sees of the UI, as data: every visible widget with its place on the canvas, for
// layout tests and for anyone laying out a screen (dinoherd --dump-ui).
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/Rect.h"

namespace engine {
class Engine;
}

/// One widget drawn this frame.
struct WidgetRecord {
  /// "Image", "Text" or "Label" (an immediate-mode label such as the frame rate).
  std::string kind;
  /// The object's name, and its path from the canvas ("Canvas/UI/GamePanel/Content/DownTime").
  std::string name;
  std::string path;
  std::string text;
  /// The bounds on the canvas, in canvas units from its lower-left corner.
  engine::Rect rect;
  /// The canvas's sorting order (immediate labels draw over every canvas: the highest order plus one).
  int sortingOrder = 0;
};

/// Every visible widget in drawing order: active images and texts of the enabled canvases that a
/// renderer would draw (not fully transparent; texts not empty), then this frame's immediate labels.
std::vector<WidgetRecord> InspectUi(engine::Engine& engine);

/// One JSON object per line, in the order given.
std::string WidgetsAsJsonLines(const std::vector<WidgetRecord>& widgets);

/// Writes InspectUi's records to file as JSON lines; false with the reason in error when it cannot.
bool DumpUi(engine::Engine& engine, const std::filesystem::path& file, std::string& error);
