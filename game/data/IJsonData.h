#pragma once
// Base of the saved data sets: one JSON text per set, kept as a file in the writable data folder and
// started on first launch from a template in the built-in resources "Data/JSON/".
// Depends on: foundation (singleton base, FileTool, DesCode), engine resources and log.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/io/AtomicFile.h"
#include "engine/log/Log.h"
#include "foundation/DesCode.h"
#include "foundation/FileTool.h"
#include "foundation/GameRoot.h"
#include "foundation/SingletonBase.h"

template <class T>
class IJsonData : public SingletonBase<T> {
 public:
  static constexpr std::string_view path = "Data/JSON/";
  /// A save holds a profile or the settings, a few kilobytes; a larger file is damaged.
  static constexpr uintmax_t kMaxFileBytes = 1u << 20;

  std::string DataFileName;
  bool IsCreateAnotherData = false;
  bool IsEncryptData = false;
  std::string jsonStr;

  /// The set's JSON text: the saved file when there is one, else the template (copied to the file when
  /// isCreateAnotherData); the empty text when neither exists. An undecryptable file is kept aside.
  std::string InitData(const std::string& fileName, bool isCreateAnotherData, bool isEncryptData) {
    IsCreateAnotherData = isCreateAnotherData;
    DataFileName = fileName;
    IsEncryptData = isEncryptData;
    loadedFromFile_ = false;
    RemoveLeftovers();
    if (IsCreateAnotherData && FileTool::IsFileExists(DataFileName)) {
      if (auto saved = ReadDataFile()) {
        jsonStr = std::move(*saved);
        loadedFromFile_ = true;
        return jsonStr;
      }
    }
    auto text = GameRoot::Current().engine().Get<::engine::Resources>().LoadText(std::string(path) + fileName);
    if (!text) {
      engine::Log::Warning("no template " + std::string(path) + fileName);
      return {};
    }
    jsonStr = std::move(*text);
    if (IsCreateAnotherData) WriteDataFile(jsonStr);
    return jsonStr;
  }

  /// Makes the set from a text built in code and writes it to the file, replacing it.
  void InitData(const std::string& fileName, const std::string& json, bool isEncryptData) {
    DataFileName = fileName;
    IsEncryptData = isEncryptData;
    IsCreateAnotherData = true;
    jsonStr = json;
    WriteDataFile(jsonStr);
  }
  // A text literal would otherwise pick the overload above that takes a bool.
  void InitData(const std::string& fileName, const char* json, bool isEncryptData) {
    InitData(fileName, std::string(json), isEncryptData);
  }

  /// Queues the text for the file when the set keeps a copy (written off the frame; a failure is logged
  /// with the file's name); false when it could not be encrypted.
  virtual bool SaveData(const std::string& json) {
    if (!IsCreateAnotherData) return true;
    return WriteDataFile(json);
  }

 protected:
  /// The saved file's text, decrypted when so set; nothing when it cannot be read or decrypted, in
  /// which case the file has been kept aside. Called after IsFileExists, which finished any queued save.
  std::optional<std::string> ReadDataFile() {
    std::error_code ec;
    const auto size = std::filesystem::file_size(FileTool::RootPath() + DataFileName, ec);
    if (!ec && size > kMaxFileBytes) {
      KeepAsideDataFile("is larger than " + std::to_string(kMaxFileBytes) + " bytes");
      return std::nullopt;
    }
    auto text = FileTool::ReadAllFile(DataFileName);
    if (text && IsEncryptData) text = DesCode::DecryptDES(*text, DesCode::PassWord());
    if (!text) KeepAsideDataFile("cannot be read or decrypted");
    return text;
  }

  bool WriteDataFile(const std::string& json) {
    if (!IsEncryptData) {
      FileTool::createORwriteFile(DataFileName, json);
      return true;
    }
    const auto cipherText = DesCode::EncryptDES(json, DesCode::PassWord());
    if (!cipherText) {
      engine::Log::Error("file " + DataFileName + " not written: encryption failed");
      return false;
    }
    FileTool::createORwriteFile(DataFileName, *cipherText);
    return true;
  }

  /// Saves a copy of record, turned into JSON by toJson off the frame; an encrypted set makes and
  /// encrypts its text now. false when it could not be encrypted.
  template <class Record, class ToJson>
  bool SaveRecord(Record record, ToJson toJson) {
    if (!IsCreateAnotherData) return true;
    if (IsEncryptData) return WriteDataFile(toJson(record));
    FileTool::createORwriteFile(DataFileName, [record = std::move(record), toJson] { return toJson(record); });
    return true;
  }

  /// Removes what a save killed half-way left beside the file.
  void RemoveLeftovers() {
    if (const int removed = engine::RemoveLeftoverTemporaries(FileTool::RootPath() + DataFileName)) {
      engine::Log::Info("removed " + std::to_string(removed) + " unfinished save file(s) of " + DataFileName);
    }
  }

  /// Moves the player's unreadable file out of the way so that nothing overwrites it.
  void KeepAsideDataFile(std::string_view reason) {
    const auto aside = engine::KeepAside(FileTool::RootPath() + DataFileName);
    if (aside.empty()) {
      // The file could not be moved; writing over it would lose it, so this set stops saving.
      IsCreateAnotherData = false;
      engine::Log::Error("save file " + DataFileName + " " + std::string(reason) +
                         " and could not be kept aside; it will not be overwritten");
      return;
    }
    engine::Log::Error("save file " + DataFileName + " " + std::string(reason) + "; kept as " + aside.string());
  }

  /// Whether the last three-argument InitData returned the saved file's text (not the template's).
  bool LoadedFromFile() const { return loadedFromFile_; }

 private:
  bool loadedFromFile_ = false;
};
