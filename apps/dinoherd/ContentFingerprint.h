#pragma once
// What a replay must find unchanged besides the seed and the inputs: the tables and the scripts the
// run uses, as the boot has chosen them (built in, or from the packs).
#include <string>

namespace dinoherd {

/// "sha256:" and the hex digest of the four tables and every script, in load order; empty after an
/// error line when there is no resource loader yet.
std::string ContentFingerprint();

}  // namespace dinoherd
