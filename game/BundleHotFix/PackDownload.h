#pragma once
// One download attempt of a pack's compressed file, run on a worker: a HEAD for the server's length,
// then a GET of the bytes from where the local file ends. It touches nothing but that file.
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/net/HttpClient.h"

namespace BundleHotFix {

/// What the update driver shares with its workers; a worker keeps it alive while it runs.
struct TransferControl {
  std::atomic<bool> isClose{false};  // abort: the transfer stops and nothing is reported
  std::atomic<bool> stop{false};     // the transfer stops and the driver decides what follows
  std::atomic<float> singleFileDownloadProgress{0.0f};
};

struct DownloadJob {
  std::string fileName;
  std::string serverFilePath;
  std::string localFilePath;
  float progress = 0.0f;
};

enum class DownloadOutcome {
  Complete,    // the local file is as long as the server's file
  Incomplete,  // a short transfer or an error: worth a retry
  Closed,      // stopped through isClose
  TooLarge,    // the server's file is above the size cap: no retry helps
};

class PackDownload {
 public:
  /// The Content-Length of a HEAD of url, -1 when the server sends none; error filled when the request fails.
  static int64_t GetLength(const std::string& url, const engine::HttpOptions& options, std::string& error);
  /// One attempt at job; error tells why when the outcome is not Complete. The server's length comes from
  /// the HEAD, or when that has none from the GET's own answer (its Content-Range or Content-Length),
  /// or, when neither says, is what the GET delivered up to a clean end.
  static DownloadOutcome Run(DownloadJob& job, TransferControl& control, const engine::HttpOptions& options,
                             int64_t maxBytes, std::string& error);
};

}  // namespace BundleHotFix
