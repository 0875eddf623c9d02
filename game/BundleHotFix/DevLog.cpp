/*
 * Passes a line to the engine log while the switch is on.
 */
#include "BundleHotFix/DevLog.h"

#include "engine/log/Log.h"

namespace BundleHotFix {

void DevLog::Log(std::string_view str) {
  if (isShowLog) engine::Log::Info(str);
}

}  // namespace BundleHotFix
