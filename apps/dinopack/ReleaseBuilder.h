#pragma once
// Builds a release folder that any static HTTP server can serve:
//   <pack>.gz              each pack (a zip of its folder's files) gzipped, the manifest pack "Bundle" too
//   ResourceInfoData.csv   the resource list: a pack's version is the previous release's, plus one when its
//                          hash changed, 1 for a new pack; written UTF-8 with a byte-order mark, rows by CR
//   resVer.txt             "<version code>\n<version name>\n"
//   ResourceInfoData.csv.sig  the Ed25519 signature over resVer.txt and the list (BundleHotFix::ReleaseSignature)
// The same input, key and versions always give byte-identical files.
#include <ostream>

#include "dinopack/CommandLine.h"

namespace dinopack {

/// Runs "dinopack build": 0 when the release is complete, 1 after one line on err, 2 for a bad version.
int BuildRelease(const BuildOptions& options, std::ostream& out, std::ostream& err);

}  // namespace dinopack
