/*
 * Shows a timed sheet over the game's UI and hands back one answer string when it ends. Open
 * builds the objects on first use and resets the countdown, and Tick runs the time down. Running
 * out of time and pressing the skip button both go through Close, which hides the sheet and parks
 * the answer in answer_. Tick then moves that answer out to its caller, and until it has done so
 * Open ignores new requests.
 */
#include "dinoherd/VideoOverlay.h"

#include <cmath>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace dinoherd {
namespace {

struct Layout {
  glm::vec2 anchorMin;
  glm::vec2 anchorMax;
  glm::vec2 pivot;
  glm::vec2 position;
  glm::vec2 size;
};

engine::GameObject& AddChild(engine::Engine& engine, engine::GameObject& parent, const char* name,
                             const Layout& layout) {
  engine::GameObject& obj = engine.CreateObject(name);
  obj.layer = parent.layer;
  obj.transform().SetParent(&parent.transform(), false);
  auto* rect = obj.AddComponent<engine::RectTransform>();
  rect->anchorMin = layout.anchorMin;
  rect->anchorMax = layout.anchorMax;
  rect->pivot = layout.pivot;
  rect->sizeDelta = layout.size;
  rect->SetAnchoredPosition(layout.position);
  return obj;
}

engine::Text& AddLabel(engine::GameObject& obj, int fontSize) {
  auto* text = obj.AddComponent<engine::Text>();
  text->fontSize = fontSize;
  text->alignment = engine::TextAnchor::MiddleCenter;
  return *text;
}

std::string CountdownText(LanguageType language, int seconds) {
  return (language == LanguageType::Chinese ? "广告 " : "Video ") + std::to_string(seconds);
}

const char* SkipText(LanguageType language) { return language == LanguageType::Chinese ? "跳过" : "Skip"; }

}  // namespace

VideoOverlay::VideoOverlay(engine::Engine& engine) : engine_(engine) {}

VideoOverlay::~VideoOverlay() {
  // Null when no video was ever opened, since Build sets root_. The root is persistent and its
  // skip listener holds this overlay's pointer, so it has to go together with the overlay.
  if (engine::GameObject* root = root_.Get()) engine_.Destroy(*root);
}

bool VideoOverlay::IsOpen() const { return root_ && root_->ActiveSelf(); }

void VideoOverlay::Open(LanguageType language) {
  // One video at a time, and one answer for it: a request meanwhile is told that answer.
  if (IsOpen() || answer_) return;
  if (!root_) Build();
  language_ = language;
  secondsLeft_ = kVideoSeconds;
  // -1 matches no real count, so ShowSecondsLeft writes the label even if the last video stopped
  // at the same number in another language.
  shownSeconds_ = -1;
  skipLabel_->text = SkipText(language);
  ShowSecondsLeft();
  root_->SetActive(true);
}

std::optional<std::string> VideoOverlay::Tick(float seconds) {
  if (IsOpen()) {
    secondsLeft_ -= seconds;
    if (secondsLeft_ <= 0.0f) {
      // Close fills answer_ before the return below, so a video that runs out is answered by this
      // same call, while a skipped one waits for the next Tick.
      Close("Success");
    } else {
      ShowSecondsLeft();
    }
  }
  return std::exchange(answer_, std::nullopt);
}

void VideoOverlay::ShowSecondsLeft() {
  // Rounds up, so 4.2 seconds left reads 5 and 0.1 reads 1; 0 is never shown because Tick closes
  // the video first.
  const int seconds = static_cast<int>(std::ceil(secondsLeft_));
  if (seconds == shownSeconds_ || !countdown_) return;
  shownSeconds_ = seconds;
  countdown_->text = CountdownText(language_, seconds);
}

void VideoOverlay::Close(std::string answer) {
  if (!IsOpen()) return;
  root_->SetActive(false);
  answer_ = std::move(answer);
}

void VideoOverlay::Build() {
  engine::GameObject& root = engine_.CreateObject("VideoOverlay");
  // The host's own screen: it outlives the game's scene loads, as a phone's video activity would.
  root.MarkPersistent();
  root.layer = engine_.layers().NameToLayer("UI");
  root.AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
  root_ = &root;

  engine::GameObject& sheet = AddChild(engine_, root, "Sheet", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  auto* backdrop = sheet.AddComponent<engine::Image>();
  backdrop->color = {0.02f, 0.02f, 0.05f, 0.92f};
  backdrop->raycastTarget = true;  // the pointer stops here: nothing beneath a video can be pressed

  engine::GameObject& countdown =
      AddChild(engine_, sheet, "Countdown", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {600, 160}});
  countdown_ = &AddLabel(countdown, 72);

  // Both anchors and the pivot are the same corner {1, 1}, so the -40, -40 offset moves the button
  // inward from it.
  engine::GameObject& skip = AddChild(engine_, sheet, "Skip", {{1, 1}, {1, 1}, {1, 1}, {-40, -40}, {220, 120}});
  auto* skipImage = skip.AddComponent<engine::Image>();
  const engine::SpriteAtlas* atlas = engine_.Get<engine::UISystem>().Atlas("Atlas/UIAtlas");
  // Without the atlas the button has no sprite but keeps its colour, size and listener.
  skipImage->SetSprite(atlas ? atlas->Find("button") : nullptr);
  skipImage->color = {0.45f, 0.48f, 0.55f, 1.0f};
  skip.AddComponent<engine::Button>()->onClick.AddListener([this] { Close("Skipped"); });
  engine::GameObject& label = AddChild(engine_, skip, "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  skipLabel_ = &AddLabel(label, 44);
}

}  // namespace dinoherd
