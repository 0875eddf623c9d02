/*
 * Gives the stages of a frame short lowercase labels. The switch has no default, so a compiler
 * that warns about unhandled enumerators points out a stage added without a label.
 */
#include "engine/core/Stage.h"

namespace engine {

std::string_view StageName(Stage stage) {
  switch (stage) {
    case Stage::Time:
      return "time";
    case Stage::Input:
      return "input";
    case Stage::UIEvents:
      return "ui events";
    case Stage::FixedSteps:
      return "fixed steps";
    case Stage::Starts:
      return "starts";
    case Stage::Updates:
      return "updates";
    case Stage::Routines:
      return "routines";
    case Stage::Tweens:
      return "tweens";
    case Stage::LateUpdates:
      return "late updates";
    case Stage::Destruction:
      return "destruction";
    case Stage::SceneChange:
      return "scene change";
    case Stage::Audio:
      return "audio";
    case Stage::Render:
      return "render";
  }
  // Reached only by a value that is no enumerator, such as a bad cast.
  return "?";
}

}  // namespace engine
