#pragma once
#include <filesystem>
#include <string>

namespace engine {

/// Facts about the machine the game runs on.
class DeviceInfo {
 public:
  explicit DeviceInfo(std::filesystem::path dataDir, std::filesystem::path machineIdFile = "/etc/machine-id")
      : dataDir_(std::move(dataDir)), machineIdFile_(std::move(machineIdFile)) {}

  /// Stable per machine, 32 hexadecimal digits: a digest of the machine id, or a random id kept in the data folder.
  const std::string& UniqueIdentifier();
  std::string DeviceName() const;
  /// 0 when no graphics device is in use.
  int GraphicsDeviceId() const { return graphicsDeviceId_; }
  void SetGraphicsDeviceId(int id) { graphicsDeviceId_ = id; }
  /// Lets tests stand in for a device with a given identifier.
  void OverrideUniqueIdentifier(std::string id) { uniqueId_ = std::move(id); }

 private:
  std::filesystem::path dataDir_;
  std::filesystem::path machineIdFile_;
  std::string uniqueId_;
  int graphicsDeviceId_ = 0;
};

}  // namespace engine
