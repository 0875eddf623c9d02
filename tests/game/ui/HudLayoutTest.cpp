// The match and its end as the player sees them, read through the UI inspector: every HUD element in
// a region of its own inside the safe margins, at 10 herds and in windows of several shapes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "MatchScreensFixture.h"
#include "arena/CameraFollow.h"
#include "engine/camera/Camera.h"
#include "engine/platform/Letterbox.h"
#include "engine/ui/Canvas.h"
#include "ui/MarkerBand.h"
#include "ui/TextFit.h"
#include "ui/UiInspector.h"

namespace ui_test {
namespace {

// On the 720 by 1280 canvas this leaves x from 40 to 680 and y from 40 to 1240 for the HUD.
constexpr float kSafeMargin = 40.0f;
constexpr float kCanvasWidth = 720.0f;
constexpr float kCanvasHeight = 1280.0f;
// Rounding of the letterboxed area moves edges by a fraction of a canvas unit.
constexpr float kSlack = 0.75f;

struct WindowShape {
  const char* name;
  glm::ivec2 window;
};

// The first window is 9:16 already. The landscape one leaves an area 405 pixels wide with bars at
// its sides, and the narrow one an area about 711 pixels high with bars above and below.
const WindowShape kShapes[] = {{"portrait", {540, 960}}, {"landscape", {1280, 720}}, {"narrow", {400, 1000}}};

/// What a window of that shape gives the game: its 9:16 area, as the platform's event pump sets it.
void UseWindow(engine::Engine& engine, const WindowShape& shape) {
  const engine::ScreenArea area = engine::FitPortrait(shape.window);
  engine::Screen& screen = engine.screen();
  // The origin goes in with the size, because the area doesn't begin at the window's corner when
  // there are bars.
  screen = {area.size.x, area.size.y, area.origin.x, area.origin.y};
}

// For failure messages alone. Fractions are cut off, so two edges can print the same number and
// still differ.
std::string Describe(const engine::Rect& r) {
  return "(" + std::to_string(static_cast<int>(r.min.x)) + "," + std::to_string(static_cast<int>(r.min.y)) + ")-(" +
         std::to_string(static_cast<int>(r.max.x)) + "," + std::to_string(static_cast<int>(r.max.y)) + ")";
}

// Rectangles overlap when they share more than the slack on both axes. Edges that touch are fine:
// one ending at 100.5 and one starting at 100 count as apart, since 100 is not below 99.75.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.min.x < b.max.x - kSlack && b.min.x < a.max.x - kSlack && a.min.y < b.max.y - kSlack &&
         b.min.y < a.max.y - kSlack;
}

// The slack works in the element's favour here, so a left edge at 39.25 still passes.
bool InsideSafeArea(const engine::Rect& r) {
  return r.min.x >= kSafeMargin - kSlack && r.max.x <= kCanvasWidth - kSafeMargin + kSlack &&
         r.min.y >= kSafeMargin - kSlack && r.max.y <= kCanvasHeight - kSafeMargin + kSlack;
}

/// The widgets under root, merged into one rectangle per element: the part of a widget's path after
/// root up to depth names (a ranking row, a marker, the countdown...).
std::map<std::string, engine::Rect> Elements(const std::vector<WidgetRecord>& widgets, const std::string& root,
                                             const std::map<std::string, int>& depths) {
  std::map<std::string, engine::Rect> out;
  for (const WidgetRecord& w : widgets) {
    // Keeps other screens and canvases out of the result.
    if (!w.path.starts_with(root)) continue;
    const std::string rest = w.path.substr(root.size());
    const std::string first = rest.substr(0, rest.find('/'));
    const auto depth = depths.find(first);
    // A name missing from depths is left out altogether, so whatever isn't listed is never
    // checked.
    if (depth == depths.end()) continue;
    size_t end = 0;
    // Finds the slash that ends the wanted depth. For depth 2, "RankItems/Row0/Name" is cut at the
    // slash at index 14 and gives "RankItems/Row0". A path with fewer parts runs into npos and is
    // kept whole.
    for (int i = 0; i < depth->second && end != std::string::npos; ++i) end = rest.find('/', end + 1);
    const std::string key = rest.substr(0, end);
    // The first widget of an element creates its rectangle, and each later one stretches it to the
    // bounds of both.
    auto [it, fresh] = out.try_emplace(key, w.rect);
    if (!fresh) it->second = {glm::min(it->second.min, w.rect.min), glm::max(it->second.max, w.rect.max)};
  }
  return out;
}

/// Fails for each element outside the safe margins and each pair that overlaps.
void ExpectApartAndInside(const std::map<std::string, engine::Rect>& elements) {
  // The inner loop starts behind the outer one, so a pair is compared once and no element with
  // itself. EXPECT lets one run report all the collisions.
  for (auto a = elements.begin(); a != elements.end(); ++a) {
    EXPECT_TRUE(InsideSafeArea(a->second)) << a->first << " " << Describe(a->second) << " leaves the safe area";
    for (auto b = std::next(a); b != elements.end(); ++b) {
      EXPECT_FALSE(Overlap(a->second, b->second))
          << a->first << " " << Describe(a->second) << " covers " << b->first << " " << Describe(b->second);
    }
  }
}

// The closing slash matters: Elements cuts off exactly this text and expects an element name to
// follow.
const std::string kHudRoot = "Canvas/UI/GamePanel/Content/";
// The HUD's elements: a ranking row, a marker or a rival's label each; the other names whole.
const std::map<std::string, int> kHudElements = {{"RankItems", 2}, {"PosItems", 2},  {"HerdLabels", 2}, {"SelfItem", 1},
                                                 {"DownTime", 1},  {"KillCount", 1}, {"Tips", 1}};

// Adds to the match screens what a layout check needs: where each rival's label should stand
// according to the camera, and a finger that keeps the herd walking.
class HudLayoutTest : public MatchScreensTest {
 protected:
  struct Rival {
    int size = 0;
    glm::vec2 head{0.0f};  // where its label wishes to stand, in canvas units from the lower left
  };

  /// Every living rival whose leader is on screen, by the path its size label has.
  std::map<std::string, Rival> RivalsOnScreen() {
    // The keys are paths below kHudRoot, so a key can be looked up directly among the inspected
    // widgets.
    std::map<std::string, Rival> rivals;
    // The camera gives screen pixels, while widgets are measured in canvas units. The root canvas
    // converts between them for whatever window shape is set.
    const engine::Canvas& canvas =
        *hud->herdLabelContainer->gameObject().GetComponent<engine::RectTransform>()->RootCanvas();
    const engine::Camera* camera = engine::Camera::Main(world.engine());
    const engine::Screen& screen = world.engine().screen();
    // Starts at 1, because slot 0 is the player, whose label is the separate SelfItem.
    for (size_t k = 1; k < control->groupList.size(); ++k) {
      const DinasourGroup& herd = *control->groupList[k].Get();
      if (herd.isDead) continue;
      const glm::vec3 at = camera->WorldToScreenPoint(herd.leaderDinasour->transform().Position());
      constexpr float kEdge = 1.0f;
      // A depth of zero or less means the leader is behind the camera, where x and y mean nothing.
      // The one-pixel border leaves out leaders that sit right on the edge.
      if (at.z <= 0 || at.x < kEdge || at.y < kEdge || at.x > static_cast<float>(screen.width) - kEdge ||
          at.y > static_cast<float>(screen.height) - kEdge) {
        continue;
      }
      // Whether a rival counts is decided at the leader's position, but its label belongs at this
      // raised point, which may lie outside the screen.
      const glm::vec3 head = camera->WorldToScreenPoint(herd.leaderDinasour->transform().Position() +
                                                        glm::vec3(0.0f, GamePanel::kHerdLabelHeight, 0.0f));
      // Herd 1 owns Label0, because the player has no label in this list.
      rivals["HerdLabels/Label" + std::to_string(k - 1)] = {herd.curMenberCount,
                                                            canvas.ScreenToCanvasPoint({head.x, head.y})};
    }
    return rivals;
  }

  static void ExpectByItsLeader(const WidgetRecord& shown, const Rival& rival) {
    const glm::vec2 drift = glm::abs(shown.rect.Center() - rival.head);
    // A label may move away by its own size plus the slack on each axis, which gives it room to
    // dodge its neighbours but not to end up beside another herd.
    const glm::vec2 room = shown.rect.Size() + GamePanel::kHerdLabelDriftSlack + kSlack;
    EXPECT_TRUE(drift.x <= room.x && drift.y <= room.y)
        << shown.path << " " << Describe(shown.rect) << " floats away from its leader's head at " << rival.head.x << ","
        << rival.head.y;
  }

  /// A finger held on the arena and circling, so the herd walks about and the view keeps changing.
  void Steer(int frame) {
    // Read anew on each call, since the checks change the screen's size during the match.
    const engine::Screen& screen = world.engine().screen();
    const glm::vec2 centre(static_cast<float>(screen.width) * 0.5f, static_cast<float>(screen.height) * 0.4f);
    // At 0.01 radians a frame, a full circle takes about 628 frames, roughly ten seconds at 60
    // frames a second.
    const float angle = static_cast<float>(frame) * 0.01f;
    const glm::vec2 at = centre + 0.2f * static_cast<float>(screen.width) * glm::vec2(std::cos(angle), std::sin(angle));
    // The press has to come first and in the centre, so that the moves after it are drags away
    // from that point.
    if (frame == 0) {
      world.engine().input().PressTouch(0, centre);
    } else {
      world.engine().input().MoveTouch(0, at);
    }
  }
};

/// What a stretch of match looked like, sampled every second in every window shape.
struct Watched {
  // Counts each window shape separately, so one checked second adds three.
  int samples = 0;
  int rivalsSeen = 0;
  int markersSeen = 0;
};

class HudMatchLayoutTest : public HudLayoutTest {
 protected:
  /// Plays from the start tap until the countdown ends or seconds pass, checking every element's
  /// region and every rival label once a second in each window shape.
  Watched PlayAndCheck(double seconds) {
    Watched seen;
    TapStart();
    const double start = world.engine().time().TimeSinceStart();
    // sampled starts at -1, so that second 0 is checked as well.
    for (int frame = 0, sampled = -1; hud->isDownTime; ++frame) {
      Steer(frame);
      world.Step();
      const double elapsed = world.engine().time().TimeSinceStart() - start;
      if (elapsed > seconds) break;  // the finger stays down: the fixture's world goes with the test
      // Cutting off the fraction makes the first frame of each new second the one that is checked.
      const int second = static_cast<int>(elapsed);
      if (second == sampled) continue;
      sampled = second;
      // Each shape is tried on nearly the same moment of the match; one frame passes per shape.
      // The last shape stays set until the next check.
      for (const WindowShape& shape : kShapes) {
        SCOPED_TRACE(std::string(shape.name) + " window, second " + std::to_string(second));
        CheckOneMoment(shape, seen);
        if (HasFailure()) return seen;  // one bad moment tells enough
      }
    }
    return seen;
  }

 private:
  void CheckOneMoment(const WindowShape& shape, Watched& seen) {
    UseWindow(world.engine(), shape);
    // The new size reaches the layout during a frame, so the widgets can't be read before this
    // step.
    world.Step();
    // The labels again from where the camera and herds ended the frame, as the test sees them.
    hud->UpdateHerdLabels();
    const std::vector<WidgetRecord> widgets = InspectUi(world.engine());
    const auto elements = Elements(widgets, kHudRoot, kHudElements);
    // Comes before the rival labels, so a collision is reported even when no rival is on screen.
    ExpectApartAndInside(elements);
    for (const auto& [label, rival] : RivalsOnScreen()) {
      ++seen.rivalsSeen;
      // The widget list holds what is shown, so a label that the HUD has hidden is simply not
      // found.
      const auto shown = std::find_if(widgets.begin(), widgets.end(),
                                      [&](const WidgetRecord& w) { return w.path == kHudRoot + label; });
      // Its place near the leader may be taken, or the leader under the ranking: then it shows none.
      if (shown == widgets.end()) continue;
      EXPECT_EQ(shown->text, std::to_string(rival.size)) << label;
      ExpectByItsLeader(*shown, rival);
    }
    // Counts visible markers, because hidden ones leave no element behind.
    for (const auto& [name, rect] : elements) seen.markersSeen += name.starts_with("PosItems/") ? 1 : 0;
    ++seen.samples;
  }
};

TEST_F(HudMatchLayoutTest, AWholeTenHerdMatchKeepsEveryElementApartInsideTheMarginsInEveryWindowShape) {
  LoadMatch(10);
  // One second more than the countdown, so that the match ends by itself and not by the time
  // limit.
  const Watched seen = PlayAndCheck(GamePanel::MaxTimeSecond + 1.0);
  // 89 and not 90, because the last second may end with the match before it is checked.
  EXPECT_GE(seen.samples, 3 * 89) << "a sample every second of the match";
  EXPECT_GT(seen.rivalsSeen, 0) << "the match brought rivals into view";
  // More markers than samples means more than one per sample on average.
  EXPECT_GT(seen.markersSeen, seen.samples) << "several markers at once, most of the time";
}

// Runs the same checks with the herd count as the parameter.
class FewHerdsLayoutTest : public HudMatchLayoutTest, public ::testing::WithParamInterface<int> {};

TEST_P(FewHerdsLayoutTest, FewerHerdsKeepTheSameRegions) {
  LoadMatch(GetParam());
  const Watched seen = PlayAndCheck(20.0);
  // Seconds 0 to 19 in three shapes give at least 60 samples. Rivals and markers aren't demanded
  // here, as one herd alone has neither.
  EXPECT_GE(seen.samples, 3 * 20);
}

INSTANTIATE_TEST_SUITE_P(Herds, FewHerdsLayoutTest, ::testing::Values(1, 2, 4));

TEST_F(HudLayoutTest, RivalSizeLabelsStandByTheirLeadersOrAreNotShown) {
  LoadMatch(9);
  TapStart();
  // The camera must stand still, or the screen positions worked out below would change while the
  // herds are being placed.
  CameraFollow::Instance()->StopFollow();
  const glm::vec3 p = Herd(0).leaderDinasour->transform().Position();
  // Offsets are measured from the player's leader, around which the view is centred.
  const auto place = [&](int k, glm::vec3 offset) { Herd(k).leaderDinasour->transform().SetPosition(p + offset); };
  place(1, {-12, 0, 0});  // two apart, beside the player's herd
  place(2, {12, 0, 0});
  // Five leaders within 0.04 units of each other want their labels at the same point, so the
  // labels must spread out and still stay close enough to pass the drift check.
  for (int k = 3; k <= 7; ++k) place(k, {0.01f * static_cast<float>(k), 0, 10});  // a crowd at one spot
  // The last one far ahead, where its leader is still on screen but its head under the ranking.
  const engine::Rect area = hud->labelArea->gameObject().GetComponent<engine::RectTransform>()->CanvasRect();
  float ahead = 40.0f;
  // The right distance depends on the camera, so it is searched for in steps of 5. RivalsOnScreen
  // lists just leaders in view, so finding the label there and its head more than 100 units above
  // the label area gives the wanted case.
  for (; ahead < 400.0f; ahead += 5.0f) {
    place(8, {0, 0, ahead});
    const auto rivals = RivalsOnScreen();
    const auto far = rivals.find("HerdLabels/Label7");
    if (far != rivals.end() && far->second.head.y > area.max.y + 100.0f) break;
  }
  // The loop leaves ahead at 400 when it found no such place, and the check for the missing label
  // would then prove nothing.
  ASSERT_LT(ahead, 400.0f) << "no place where a rival's head stands under the ranking";

  // Called without a frame in between, so the herds stand exactly where they were put.
  hud->UpdateHerdLabels();
  const std::vector<WidgetRecord> widgets = InspectUi(world.engine());
  std::set<std::string> labelled;
  for (const auto& [label, rival] : RivalsOnScreen()) {
    const auto shown =
        std::find_if(widgets.begin(), widgets.end(), [&](const WidgetRecord& w) { return w.path == kHudRoot + label; });
    if (shown == widgets.end()) continue;
    labelled.insert(label);
    ExpectByItsLeader(*shown, rival);
  }
  // All five labels of the crowd are demanded as well as the two that stand apart. Hiding one to
  // make room would fail here.
  for (int k = 1; k <= 7; ++k) EXPECT_TRUE(labelled.contains("HerdLabels/Label" + std::to_string(k - 1))) << k;
  EXPECT_FALSE(labelled.contains("HerdLabels/Label7")) << "a label far below its leader names nothing near it";
  ExpectApartAndInside(Elements(widgets, kHudRoot, kHudElements));
}

TEST_F(HudLayoutTest, MarkersOfRivalsInOneDirectionFanOutWithEachArrowStillPointingAtItsHerd) {
  LoadMatch(10);
  TapStart();
  const glm::vec3 p = Herd(0).leaderDinasour->transform().Position();
  // At 200 units ahead, sideways offsets of 0.1 to 0.9 change the direction by less than 0.005
  // radians, so all nine markers want the same spot.
  for (int k = 1; k < 10; ++k) {  // all straight ahead, a hair apart
    Herd(k).leaderDinasour->transform().SetPosition(p + glm::vec3(0.1f * static_cast<float>(k), 0.0f, 200.0f));
  }
  hud->UpdatePosItem();
  world.Step();
  const auto elements = Elements(InspectUi(world.engine()), kHudRoot, kHudElements);
  int markers = 0;
  for (const auto& [name, rect] : elements) markers += name.starts_with("PosItems/") ? 1 : 0;
  // Counted before the overlap check, which would also pass if markers had been hidden to make
  // room.
  EXPECT_EQ(markers, 9);
  ExpectApartAndInside(elements);
  for (const auto& marker : hud->posItemList) {
    // The arrow must follow the herd's direction and not the place where the marker was moved to.
    // All herds are ahead, so each up axis points down.
    const glm::vec3 up = marker->dirImg->transform().LocalRotation() * glm::vec3(0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(up.y, -1.0f, 0.01f) << "the arrow's up axis points back, its head ahead";
  }
}

TEST_F(HudLayoutTest, ALoneMarkerSitsWhereItsDirectionMeetsTheBandAndHiddenMarkersTakeNoRoom) {
  LoadMatch(4);
  TapStart();
  const glm::vec3 p = Herd(0).leaderDinasour->transform().Position();
  // About 212 units away on the diagonal, hence the direction (1, 1) below.
  Herd(1).leaderDinasour->transform().SetPosition(p + glm::vec3(150.0f, 0.0f, 150.0f));
  Herd(2).leaderDinasour->transform().SetPosition(p + glm::vec3(5.0f, 0.0f, 5.0f));  // near: no marker
  Herd(3).leaderDinasour->transform().SetPosition(p + glm::vec3(-5.0f, 0.0f, 5.0f));
  hud->UpdatePosItem();
  const engine::Rect band = hud->markerBand->gameObject().GetComponent<engine::RectTransform>()->CanvasRect();
  const MarkerBand path(band, 88.0f);
  // The expected point comes from the band itself: the direction is turned into a place along the
  // path, and that place back into a point.
  const glm::vec2 wanted = path.PointAt(path.PlaceOf({1.0f, 1.0f}));
  const DinasourPosItem& marker = *hud->posItemList[0].Get();
  ASSERT_TRUE(marker.gameObject().ActiveSelf());
  // Measured on the body, since that is the part the player sees.
  const glm::vec2 drawn =
      marker.bodyTransform->gameObject().GetComponent<engine::RectTransform>()->CanvasRect().Center();
  // An exact match also shows that the two near rivals, whose markers are hidden, did not push
  // this one aside.
  EXPECT_NEAR(drawn.x, wanted.x, 0.01f);
  EXPECT_NEAR(drawn.y, wanted.y, 0.01f);
  EXPECT_FALSE(hud->posItemList[1]->gameObject().ActiveSelf());
}

TEST_F(HudLayoutTest, ThePlayersLabelStaysWholeInsideTheLabelAreaWhenItsLeaderNearsTheScreensEdge) {
  LoadMatch(3);
  TapStart();
  CameraFollow::Instance()->StopFollow();
  engine::Transform& camera = engine::Camera::Main(world.engine())->transform();
  const engine::Rect area = hud->labelArea->gameObject().GetComponent<engine::RectTransform>()->CanvasRect();
  // Moving the camera left pushes the leader towards the right edge and the other way round, and
  // moving it back pushes the leader upwards.
  for (const glm::vec3 shift : {glm::vec3(-25, 0, 0), glm::vec3(25, 0, 0), glm::vec3(0, 0, -40)}) {
    camera.SetPosition(camera.Position() + shift);
    world.StepSeconds(1.0);  // the label glides to its place
    const engine::Rect label = hud->selfItemTransform->gameObject().GetComponent<engine::RectTransform>()->CanvasRect();
    EXPECT_GE(label.min.x, area.min.x - kSlack) << Describe(label);
    EXPECT_LE(label.max.x, area.max.x + kSlack) << Describe(label);
    EXPECT_GE(label.min.y, area.min.y - kSlack) << Describe(label);
    EXPECT_LE(label.max.y, area.max.y + kSlack) << Describe(label);
    // Undoes the shift, so that each direction is tried from the same starting view.
    camera.SetPosition(camera.Position() - shift);
  }
}

TEST_F(HudLayoutTest, ATipGrowsFromNothingAndHidesTwoSecondsAfterItShows) {
  LoadMatch(3);
  TapStart();
  hud->ShowTips("成功消灭一个对手\nRex");
  EXPECT_EQ(hud->tipsTransform->LocalScale(), glm::vec3(0.0f));
  world.StepSeconds(0.3);
  EXPECT_NEAR(hud->tipsTransform->LocalScale().x, 1.0f, 1e-5f);
  // This makes 1.9 seconds since the tip appeared and the next step makes 2.1, so the two checks
  // enclose the two-second limit.
  world.StepSeconds(1.6);
  EXPECT_TRUE(hud->tipsTransform->gameObject().ActiveSelf());
  world.StepSeconds(0.2);
  EXPECT_FALSE(hud->tipsTransform->gameObject().ActiveSelf());
}

TEST_F(HudLayoutTest, ALongNameIsShortenedToOneLineOfItsRankingRow) {
  LoadMatch(4);
  TapStart();
  // Latin and Chinese characters have different widths and byte lengths, so a cut that counts
  // bytes or assumes one width would show.
  const std::string longName = "Grand Old Tyrannosaurus 霸王龙超级无敌大队";
  Herd(2).nickName = longName;
  // The largest size brings the renamed herd into the first row.
  Herd(2).curMenberCount = 99;
  hud->UpdateRankInfo();
  const engine::Text& name = *hud->rankItemList[0]->nickNameTxt.Get();
  ASSERT_TRUE(name.text.ends_with("…")) << name.text;
  // What stands before the ellipsis must be an unchanged beginning of the name. The ellipsis is
  // several bytes long in UTF-8, so its length is taken from the text itself.
  EXPECT_TRUE(longName.starts_with(name.text.substr(0, name.text.size() - std::string("…").size())));
  // EmWidth measures in multiples of the font size, so the product can be compared with the width
  // of the label.
  EXPECT_LE(EmWidth(name.text) * static_cast<float>(name.fontSize),
            name.GetComponent<engine::RectTransform>()->Size().x);
  // With a limit of a million units nothing has to be cut, so this row must show its name in full.
  EXPECT_EQ(TextOf(hud->rankItemList[1]->nickNameTxt), FitOneLine(Herd(1).nickName, name.fontSize, 1e6f));
}

TEST_F(HudLayoutTest, TheNextMatchShowsNoTipLeftFromEliminatingTheLastRivalAndCountsKillsAfresh) {
  LoadMatch(2);
  TapStart();
  // With two herds, eliminating slot 1 leaves the player alone and ends the match while its tip is
  // still growing.
  control->ReportEnd(1, 0);  // the tip starts and the HUD hides at once
  ASSERT_EQ(TextOf(hud->killCountTxt), "1");
  ASSERT_TRUE(end->gameObject().ActiveSelf());
  world.Step(150);  // the result's rows slide in
  Tap(end->continueBtn->gameObject());
  // Opens the HUD again for a second match in the same scene, where leftovers of the first would
  // still be visible.
  ui->ShowPanel(PanelType::GamePanel);
  world.Step();
  TapStart();
  EXPECT_FALSE(hud->tipsTransform->gameObject().ActiveSelf());
  EXPECT_EQ(TextOf(hud->killCountTxt), "0");
  EXPECT_EQ(TextOf(hud->selfNameTxt), PlayerData::Instance()->NickName().value_or("<none>"));
  // The label's own state is checked above; this asks the inspector whether anything of the tip is
  // still drawn.
  for (const WidgetRecord& w : InspectUi(world.engine())) {
    EXPECT_FALSE(w.path.starts_with(kHudRoot + "Tips")) << w.path << " " << w.text;
  }
}

class ResultLayoutTest : public MatchScreensTest, public ::testing::WithParamInterface<int> {};

TEST_P(ResultLayoutTest, TitleNamesThePlaceRowsSitUnderHeadingsAndTheButtonsFollowTheLastRow) {
  const int herds = GetParam();
  LoadMatch(herds);
  TapStart();
  // The remainder shifts the order so that slot 0 gets 100 - 14 = 86, behind one rival with 100
  // and one with 93. With ten herds the smallest is 100 - 63 = 37, and no two sizes are equal.
  for (int i = 0; i < herds; ++i) Herd(i).curMenberCount = 100 - 7 * ((i + 2) % herds);  // the player third
  // With three herds the remainder is 0 and the player gets the long name; with ten it goes to
  // slot 3.
  Herd(3 % herds).nickName = "Very Long Rival Name That Goes On";
  hud->EndDownTime();
  world.Step(150);  // the rows slide in
  const std::vector<WidgetRecord> widgets = InspectUi(world.engine());
  // Footer is split at depth 2, so its two buttons are separate elements and are checked against
  // each other.
  const auto elements =
      Elements(widgets, "Canvas/Dialog/GameEndPanel/", {{"Title", 1}, {"Headings", 1}, {"Items", 2}, {"Footer", 2}});
  ExpectApartAndInside(elements);
  EXPECT_EQ(elements.count("Headings"), 1u);
  int rows = 0;
  // Higher than any row, so the first one found replaces it.
  float lastRowBottom = 1e9f;
  for (const auto& [name, rect] : elements) {
    if (!name.starts_with("Items/")) continue;
    ++rows;
    // Canvas y grows upwards, so the smallest lower edge belongs to the last row.
    lastRowBottom = std::min(lastRowBottom, rect.min.y);
  }
  EXPECT_EQ(rows, herds);
  // The higher of the two button tops is the one that comes closest to the table.
  const float footerTop = std::max(elements.at("Footer/Continue").max.y, elements.at("Footer/Double").max.y);
  EXPECT_LT(lastRowBottom - footerTop, 48.0f) << "no empty band between the table and the buttons";
  EXPECT_GT(lastRowBottom - footerTop, 0.0f);

  const int place = herds >= 3 ? 3 : herds;
  EXPECT_EQ(TextOf(end->placeTxt), "第" + std::to_string(place) + "名");
  std::set<std::string> icons;
  for (size_t i = 0; i < end->itemList.size(); ++i) {
    const GameEndItem& row = *end->itemList[i].Get();
    if (!row.gameObject().ActiveSelf()) continue;
    icons.insert(row.dinasourImg->SpriteName());
    // The player's background must be on the row of that place and on no other.
    EXPECT_EQ(row.playerBG->ActiveSelf(), static_cast<int>(i) + 1 == place) << "row " << i;
    EXPECT_FALSE(row.nickNameTxt->text.empty());
    EXPECT_LE(EmWidth(row.nickNameTxt->text) * static_cast<float>(row.nickNameTxt->fontSize),
              row.nickNameTxt->GetComponent<engine::RectTransform>()->Size().x)
        << row.nickNameTxt->text;
  }
  std::set<std::string> everySlot;
  for (int slot = 0; slot < herds; ++slot) everySlot.insert("kl-" + std::to_string(slot));
  // A set drops repeated icons, so an icon shown twice would leave it too small.
  EXPECT_EQ(icons, everySlot) << "each row shows its herd's slot icon";
}

TEST_F(MatchScreensTest, ARowHiddenByASmallerMatchShowsAgainForALargerOne) {
  LoadMatch(10);
  for (const auto& row : end->itemList) row->gameObject().SetActive(false);  // as a 0-herd table left them
  // Filling the table has to switch rows on again, and not just switch off the ones it doesn't
  // need.
  end->SetData();
  int shown = 0;
  for (const auto& row : end->itemList) shown += row->gameObject().ActiveSelf() ? 1 : 0;
  EXPECT_EQ(shown, 10);
}

// Three is the smallest match in which the player can be third, and ten fills the whole table.
INSTANTIATE_TEST_SUITE_P(Herds, ResultLayoutTest, ::testing::Values(3, 10));

}  // namespace
}  // namespace ui_test
