/*
 * Makes one attempt to bring a local file to the server's length, going on from the bytes already
 * there. Run asks for the length, settles the cases that need no transfer, then starts the GET and
 * judges it by its status together with the file's size on disk. While the GET runs, it calls back
 * into Run's lambda, which publishes progress and obeys the flags in TransferControl.
 */
#include "BundleHotFix/PackDownload.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace BundleHotFix {
namespace {

namespace fs = std::filesystem;

// The error_code overload reports a missing or unreadable file as -1 instead of throwing.
int64_t FileLength(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(size);
}

void SetProgress(DownloadJob& job, TransferControl& control, float progress) {
  // job.progress is a plain float; the control's copy is atomic, so other threads can read that
  // one during a transfer.
  job.progress = progress;
  control.singleFileDownloadProgress = progress;
}

DownloadOutcome TooLarge(const DownloadJob& job, int64_t length, int64_t maxBytes, std::string& error) {
  error = job.serverFilePath + ": " + std::to_string(length) + " bytes, above the cap of " + std::to_string(maxBytes) +
          " bytes per pack";
  return DownloadOutcome::TooLarge;
}

}  // namespace

int64_t PackDownload::GetLength(const std::string& url, const engine::HttpOptions& options, std::string& error) {
  const engine::HttpHeadResult head = engine::HttpClient::Head(url, options);
  if (!head.Ok()) {
    error = head.error;
    return -1;
  }
  return head.contentLength;
}

DownloadOutcome PackDownload::Run(DownloadJob& job, TransferControl& control, const engine::HttpOptions& options,
                                  int64_t maxBytes, std::string& error) {
  // The stream is opened just when the file is missing, because opening it would truncate a
  // partial download.
  if (!fs::exists(job.localFilePath) && !std::ofstream(job.localFilePath, std::ios::binary)) {
    error = job.localFilePath + ": cannot be created";
    return DownloadOutcome::Incomplete;
  }
  int64_t have = FileLength(job.localFilePath);
  const int64_t length = GetLength(job.serverFilePath, options, error);
  // GetLength gives -1 both for a failed request and for an absent length, and error tells them
  // apart, so it must be empty when Run is called.
  if (!error.empty() || have < 0) {
    if (error.empty()) error = job.localFilePath + ": cannot be read";
    return DownloadOutcome::Incomplete;
  }
  if (length > maxBytes) return TooLarge(job, length, maxBytes, error);
  SetProgress(job, control, 0.0f);
  if (length >= 0 && have == length) {
    SetProgress(job, control, 1.0f);
    return DownloadOutcome::Complete;
  }
  // Longer than the server's file: not a part of it, so it is fetched again from the start.
  if (length >= 0 && have > length) have = 0;
  engine::HttpOptions get = options;
  // The cap covers the whole file: with maxBytes 100 and 40 bytes here, the body may bring 60.
  get.maxBodyBytes = std::max<int64_t>(1, maxBytes - have);
  const auto keepGoing = [&](int64_t written) {
    if (control.isClose || control.stop) return false;
    if (length > 0) SetProgress(job, control, static_cast<float>(written) / static_cast<float>(length));
    return true;
  };
  const engine::HttpRangeResult result =
      engine::HttpClient::GetRangeToFile(job.serverFilePath, have, job.localFilePath, keepGoing, get);
  have = FileLength(job.localFilePath);
  // The GET's own total wins over the HEAD's, so the cap is tested again.
  const int64_t total = result.totalLength >= 0 ? result.totalLength : length;
  if (total > maxBytes) return TooLarge(job, total, maxBytes, error);
  // A range past the end (416) of a file that is all here already is no failure.
  const bool clean = result.Ok() && !result.stoppedBySink;
  const bool complete = total >= 0 ? have == total && (clean || result.status == 416) : clean;
  if (complete) {
    SetProgress(job, control, 1.0f);
    return DownloadOutcome::Complete;
  }
  // Tested after completeness, so an abort that arrives once the file is whole still yields
  // Complete.
  if (control.isClose) return DownloadOutcome::Closed;
  error = !result.Ok() ? result.error
                       : job.serverFilePath + ": short transfer, " + std::to_string(have) + " of " +
                             std::to_string(total) + " bytes";
  return DownloadOutcome::Incomplete;
}

}  // namespace BundleHotFix
