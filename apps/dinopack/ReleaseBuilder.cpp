/*
 * Builds a signed release folder out of a resources folder. BuildRelease reads the key and the
 * previous release first and settles the version, so bad input stops it before any packing.
 * BuildPacks then makes the packs in memory, AssignVersions compares them with the previous list,
 * and ListText writes the new list. The version text and the list are signed together, and
 * WriteRelease puts everything on disk only once signing has succeeded.
 */
#include "dinopack/ReleaseBuilder.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <map>
#include <vector>

#include "BundleHotFix/ReleaseSignature.h"
#include "BundleHotFix/ResourcesInfoData.h"
#include "data/CsvFormat.h"
#include "dinopack/Gzip.h"
#include "dinopack/KeyFiles.h"
#include "dinopack/PackPlan.h"
#include "engine/assets/PackManifest.h"
#include "engine/assets/ResourcePackWriter.h"
#include "engine/io/AtomicFile.h"

namespace dinopack {
namespace {

using BundleHotFix::ResourcesInfoData;

constexpr std::string_view kVersionFile = "resVer.txt";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A fresh install counts as version 1 "1.0.0" (no version file), so a first release starts above it.
constexpr int kInstalledVersionCode = 1;
constexpr const char* kInstalledVersionName = "1.0.0";

struct Version {
  int code = kInstalledVersionCode;
  std::string name = kInstalledVersionName;
};

// The defaults describe a pack the previous release did not have: version 1 and changed.
// AssignVersions overwrites them only for a pack it finds in the previous list.
struct BuiltPack {
  BuiltPack(std::string packName, std::string packBytes) : name(std::move(packName)), bytes(std::move(packBytes)) {}
  std::string name;
  std::string bytes;
  std::string hashCode;
  std::string crc;
  int versionCode = 1;
  bool changed = true;
};

std::string Sha256Hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // Two hex digits and the terminator; %02x keeps a leading zero, so byte 10 becomes "0a".
    std::array<char, 3> pair{};
    std::snprintf(pair.data(), pair.size(), "%02x", digest[i]);
    hex += pair.data();
  }
  return hex;
}

std::string Crc32(std::string_view bytes) {
  // The inner call with Z_NULL returns zlib's starting value. The result is written as decimal
  // text, unlike the hex hash.
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
  return std::to_string(static_cast<uint32_t>(crc));
}

std::filesystem::path ResourcesFolder(const std::filesystem::path& given) {
  // "assets/Resources/" ends in a separator and so has an empty file name; parent_path drops the
  // separator. Without this, SourceFor's parent_path would yield the resources folder itself and
  // not the asset root.
  std::filesystem::path folder = std::filesystem::absolute(given).lexically_normal();
  return folder.has_filename() ? folder : folder.parent_path();
}

// Without a previous release the version stays at the installed one. The present flag only picks
// the wording of BuildRelease's version error.
struct Previous {
  Version version;
  ResourcesInfoData list;
  bool present = false;
};

bool ReadPrevious(const std::optional<std::filesystem::path>& folder, Previous& previous, std::ostream& err) {
  if (!folder) return true;
  previous.present = true;
  std::string text;
  std::string error;
  if (!engine::ReadWholeFile(*folder / kVersionFile, text, &error)) {
    err << "dinopack: the previous release has no readable " << kVersionFile << ": " << error << "\n";
    return false;
  }
  const size_t lineEnd = text.find('\n');
  const std::optional<int> code = csv::ParseInt(text.substr(0, lineEnd));
  // The text "5\n1.2.0\n" gives code 5 and name "1.2.0". With no line feed the name stays empty,
  // which IsVersionName refuses. The next line also drops a carriage return and whatever follows
  // it.
  std::string name = lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1);
  name = name.substr(0, name.find_first_of("\r\n"));
  if (!code || !IsVersionName(name)) {
    err << "dinopack: " << (*folder / kVersionFile).string() << " is not a version file of two lines\n";
    return false;
  }
  previous.version = {*code, name};
  if (!previous.list.InitFromPath((*folder / ResourcesInfoData::fileName).string())) {
    err << "dinopack: the previous release's " << ResourcesInfoData::fileName << " is not a resource list\n";
    return false;
  }
  return true;
}

std::optional<std::vector<BuiltPack>> BuildPacks(const std::filesystem::path& resources, std::ostream& out,
                                                 std::ostream& err) {
  const auto plan = PlanPacks(resources, err);
  if (!plan) return std::nullopt;
  std::vector<BuiltPack> packs;
  engine::PackManifest manifest;
  for (const PackSource& source : *plan) {
    const auto files = CollectFiles(source, *plan, err);
    if (!files) return std::nullopt;
    // An empty folder gets no pack, and so no manifest entry and no row in the list either.
    if (files->empty()) {
      out << "skipped " << source.bundleName << ": no files in " << source.folder.string() << "\n";
      continue;
    }
    engine::ResourcePackWriter writer;
    for (const auto& [path, bytes] : *files) writer.Add(path, bytes);
    std::optional<std::string> bytes = writer.Build();
    if (!bytes) {
      err << "dinopack: the pack " << source.bundleName << " could not be built\n";
      return std::nullopt;
    }
    // Packs hold tables, panels and scripts that refer to nothing in other packs.
    manifest.SetDependencies(source.bundleName, {});
    packs.push_back(BuiltPack{source.bundleName, std::move(*bytes)});
  }
  // The manifest is a pack too, made last because it has to name all the packs above. Being in the
  // same vector, it gets a version, a hash and a list row like the others.
  engine::ResourcePackWriter manifestWriter;
  manifestWriter.Add(engine::PackManifest::assetName, manifest.ToText());
  packs.push_back(BuiltPack{std::string(engine::PackManifest::packName), manifestWriter.Build().value_or("")});
  return packs;
}

void AssignVersions(std::vector<BuiltPack>& packs, Previous& previous) {
  for (BuiltPack& pack : packs) {
    // Hash and checksum cover the uncompressed pack; the .gz is made later, in WriteRelease.
    pack.hashCode = Sha256Hex(pack.bytes);
    pack.crc = Crc32(pack.bytes);
    const int id = previous.list.GetIDByBundleName(pack.name);
    // A negative id means the previous list does not know the pack, so the defaults stay.
    if (id < 0) continue;
    pack.changed = previous.list.GetHashCode(id) != pack.hashCode;
    // A pack at version 3 becomes 4 when its hash differs and stays at 3 when it is the same.
    pack.versionCode = previous.list.GetVersionCode(id) + (pack.changed ? 1 : 0);
  }
}

std::string ListText(const std::vector<BuiltPack>& packs) {
  ResourcesInfoData list;
  list.InitFromString(std::string(ResourcesInfoData::header));
  for (const BuiltPack& pack : packs)
    list.AddRowWithoutId({pack.name, std::to_string(pack.versionCode), pack.crc, pack.hashCode});
  // The byte order mark is part of the returned text, so it is covered by the signature as well as
  // written to the file.
  return std::string(kByteOrderMark) + list.GetTotalString();
}

bool Write(const std::filesystem::path& file, std::string_view bytes, std::ostream& err) {
  std::string error;
  if (engine::WriteFileAtomically(file, bytes, &error)) return true;
  err << "dinopack: " << error << "\n";
  return false;
}

// Packs first and the signature last, so a server reading the folder mid-build never pairs a new
// signature with old files: any mix fails verification instead.
bool WriteRelease(const std::filesystem::path& folder, const std::vector<BuiltPack>& packs, const std::string& resVer,
                  const std::string& list, const std::string& signature, std::ostream& err) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    err << "dinopack: cannot make " << folder.string() << ": " << ec.message() << "\n";
    return false;
  }
  for (const BuiltPack& pack : packs) {
    const std::optional<std::string> gz = GzipCompress(pack.bytes);
    if (!gz) {
      err << "dinopack: the pack " << pack.name << " could not be compressed\n";
      return false;
    }
    if (!Write(folder / (pack.name + ".gz"), *gz, err)) return false;
  }
  // The && chain fixes the order and stops at the first failure, so no signature is written after
  // a failed list or version file.
  return Write(folder / ResourcesInfoData::fileName, list, err) && Write(folder / kVersionFile, resVer, err) &&
         Write(folder / BundleHotFix::ReleaseSignature::fileName, signature, err);
}

}  // namespace

int BuildRelease(const BuildOptions& options, std::ostream& out, std::ostream& err) {
  const std::optional<std::string> key = ReadPrivateKey(options.key, err);
  if (!key) return 1;
  Previous previous;
  if (!ReadPrevious(options.previous, previous, err)) return 1;
  // With neither a previous release nor options this gives 1 + 1 = 2 and "1.0.0".
  const Version version{options.versionCode.value_or(previous.version.code + 1),
                        options.versionName.value_or(previous.version.name)};
  // The default is always one higher, so this catches a given code: after release 5,
  // --version-code 5 is refused. It returns 2, the code for bad arguments, where other failures
  // return 1.
  if (version.code <= previous.version.code) {
    err << "dinopack: --version-code " << version.code << " is not above the "
        << (previous.present ? "previous release's " : "installed ") << previous.version.code
        << ", so no game would update to it\n";
    return 2;
  }
  std::optional<std::vector<BuiltPack>> packs = BuildPacks(ResourcesFolder(options.assets), out, err);
  if (!packs) return 1;
  AssignVersions(*packs, previous);
  const std::string list = ListText(*packs);
  const std::string resVer = std::to_string(version.code) + "\n" + version.name + "\n";
  // resVer and list must reach WriteRelease unchanged, since the signature is made over these
  // exact texts, line feeds included.
  const std::optional<std::string> signature = BundleHotFix::ReleaseSignature::Sign(*key, resVer, list);
  if (!signature) {
    err << "dinopack: the release could not be signed\n";
    return 1;
  }
  if (!WriteRelease(options.out, *packs, resVer, list, *signature, err)) return 1;
  int changed = 0;
  for (const BuiltPack& pack : *packs) {
    out << pack.name << " " << pack.versionCode << (pack.changed ? " changed" : " unchanged") << "\n";
    changed += pack.changed ? 1 : 0;
  }
  out << "release " << version.code << " (" << version.name << ") in " << options.out.string() << ": " << packs->size()
      << " packs, " << changed << " changed\n";
  return 0;
}

}  // namespace dinopack
