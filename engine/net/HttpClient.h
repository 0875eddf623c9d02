#pragma once
// Web requests over libcurl: an asynchronous GET for the main thread's timed routines (http, https and
// file:// for the packaged assets) and blocking HEAD and ranged GET calls for worker threads.
// Depends on: threads.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// Limits every request carries, so a dead or hostile server cannot hang a caller or fill its memory.
struct HttpOptions {
  long connectTimeoutSeconds = 10;
  /// The transfer fails when it stays below lowSpeedBytesPerSecond for lowSpeedSeconds.
  long lowSpeedBytesPerSecond = 1;
  long lowSpeedSeconds = 15;
  /// Above 0: a body longer than this many bytes fails the request (for small texts such as a version file).
  int64_t maxBodyBytes = 0;
};

/// The answer to a GET. error is empty on success; an HTTP status of 400 or more is an error too.
struct HttpResponse {
  std::string error;
  long status = 0;  // 0 for file:// and when no answer came
  std::string text;

  bool Ok() const { return error.empty(); }
  std::span<const uint8_t> Bytes() const { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }
};

/// The answer to a HEAD.
struct HttpHeadResult {
  std::string error;
  long status = 0;
  bool hasContentLength = false;
  int64_t contentLength = -1;  // -1 when the server sent none

  bool Ok() const { return error.empty(); }
};

/// The outcome of a ranged GET.
struct HttpRangeResult {
  std::string error;
  long status = 0;       // 206: the range was honoured; 200: the server sent the whole file from byte 0
  int64_t received = 0;  // body bytes handed to the sink or written to the file
  bool stoppedBySink = false;
  /// The whole file's length as the answer gives it (Content-Range of a 206 or 416, Content-Length of a
  /// 200); -1 when it gives none.
  int64_t totalLength = -1;

  bool Ok() const { return error.empty(); }
};

/// Receives the body of a ranged GET piece by piece together with the answer's status; false stops the
/// transfer, and so does an exception, which fails the request with its text (it never crosses libcurl).
using HttpBodySink = std::function<bool(long status, std::string_view chunk)>;

class HttpClient {
 public:
  /// Starts a GET on the network thread; the future always gets a response, failures in its error text.
  static std::shared_future<HttpResponse> GetAsync(const std::string& url, const HttpOptions& options = {});
  /// Blocking GET of a whole body.
  static HttpResponse Get(const std::string& url, const HttpOptions& options = {});
  /// Blocking HEAD; reports the Content-Length when the server sends one.
  static HttpHeadResult Head(const std::string& url, const HttpOptions& options = {});
  /// Blocking GET asking for the bytes from `from` to the end ("Range: bytes=from-"), streamed to sink.
  static HttpRangeResult GetRange(const std::string& url, int64_t from, const HttpBodySink& sink,
                                  const HttpOptions& options = {});
  /// Ranged GET appending to file (created when missing, cut back to `from` bytes when longer). A server
  /// that ignores the range (200) rewrites the file from byte 0 instead, so it never holds a second copy.
  /// keepGoing gets the file's length before each piece is written; false stops (null: always go on).
  static HttpRangeResult GetRangeToFile(const std::string& url, int64_t from, const std::filesystem::path& file,
                                        const std::function<bool(int64_t fileLength)>& keepGoing = nullptr,
                                        const HttpOptions& options = {});
};

}  // namespace engine
