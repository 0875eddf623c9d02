/*
 * Holds the out-of-line definition of the host interface's virtual destructor.
 */
#include "engine/host/HostActivity.h"

namespace engine {

HostActivity::~HostActivity() = default;

}  // namespace engine
