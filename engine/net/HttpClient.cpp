/*
 * Fetches URLs with libcurl: a whole body into memory, the length alone, or the bytes from an
 * offset on, handed to a sink or appended to a file. Each request makes its own Transfer, whose
 * Setup must succeed before options are added and Perform runs. While Perform blocks, libcurl
 * calls back into that object, which counts and checks the body, hands chunks to the handler and
 * notes why it gave up; Perform then turns the outcome into one error text. GetAsync runs the same
 * blocking Get on a pool, and a process-wide flag makes running transfers abort at shutdown.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>

#include "engine/threads/ThreadPool.h"

namespace engine {
namespace {

// Set when the process is shutting down, so transfers still running abort instead of holding up the exit.
std::atomic<bool> closing{false};

// The first caller starts libcurl while concurrent ones wait in call_once. The result is kept, so
// a failed start is reported to every later request and not tried again.
bool EnsureCurl(std::string& error) {
  static std::once_flag once;
  static CURLcode initResult = CURLE_OK;
  std::call_once(once, [] { initResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (initResult != CURLE_OK) error = std::string("libcurl failed to start: ") + curl_easy_strerror(initResult);
  return initResult == CURLE_OK;
}

// The network thread behind GetAsync; requests never run on the caller's thread.
struct AsyncRunner {
  ThreadPool pool{2};
  ~AsyncRunner() { closing = true; }  // runs before pool's own destructor joins
};

// Built by the first GetAsync, so a program that makes only blocking requests starts no pool;
// destroyed with the other statics at exit.
AsyncRunner& Runner() {
  static AsyncRunner runner;
  return runner;
}

/// One easy handle and the state its callbacks share.
class Transfer {
 public:
  using DataHandler = std::function<bool(long status, std::string_view chunk)>;

  Transfer(std::string url, const HttpOptions& options) : url_(std::move(url)), options_(options) {}
  ~Transfer() {
    if (curl_) curl_easy_cleanup(curl_);
  }
  // libcurl holds this object's address and that of errorBuffer_ from Setup on, so the object must
  // stay where it is.
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Call once, before Handle is used or Perform runs; on false, error is filled and the transfer
  // must not be performed.
  bool Setup(std::string& error) {
    if (!EnsureCurl(error)) return false;
    curl_ = curl_easy_init();
    if (!curl_) {
      error = url_ + ": libcurl could not make a request";
      return false;
    }
    // Perform takes an empty buffer to mean that libcurl left no detailed message, and falls back
    // to the general text for the code.
    errorBuffer_[0] = '\0';
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);  // timeouts must not use signals on worker threads
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A server must never be able to redirect us into the local file system.
    curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl_, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, options_.connectTimeoutSeconds);
    // A stalled transfer ends once it stays below this speed for lowSpeedSeconds. No total time
    // limit is set, so a large file may take as long as it needs while data keeps coming.
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, options_.lowSpeedBytesPerSecond);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, options_.lowSpeedSeconds);
    // Zero or less means no cap. The cap applies to what this request transfers: resuming a
    // 5000-byte file at 4000 counts 1000 bytes against it.
    if (options_.maxBodyBytes > 0) {
      curl_easy_setopt(curl_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBodyBytes));
    }
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl_, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(curl_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
    // libcurl calls the progress function only when this is off; without it a closing program
    // could not interrupt a transfer.
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    return true;
  }

  CURL* Handle() const { return curl_; }
  void OnData(DataHandler handler) { onData_ = std::move(handler); }

  /// Runs the request; false with error filled when it failed, an HTTP error status included.
  bool Perform(long& status, std::string& error) {
    // Status is read even when the transfer failed, so callers get it next to the error; it stays
    // 0 when no HTTP answer came, as with file URLs.
    const CURLcode code = curl_easy_perform(curl_);
    status = Status();
    // Asked first, because libcurl sees a callback's refusal merely as a write or abort error,
    // while the callback knew the real reason.
    if (!abortReason_.empty()) {
      error = url_ + ": " + abortReason_;
      return false;
    }
    if (code == CURLE_FILESIZE_EXCEEDED) {
      error = url_ + ": " + TooLarge();
      return false;
    }
    if (code != CURLE_OK) {
      error = url_ + ": " + (errorBuffer_[0] ? std::string(errorBuffer_) : std::string(curl_easy_strerror(code)));
      return false;
    }
    // libcurl counts an HTTP error as a completed transfer here. Write catches those that carry a
    // body; this catches those without one, such as answers to Head.
    if (status >= 400) {
      error = url_ + ": HTTP status " + std::to_string(status);
      return false;
    }
    return true;
  }

  bool StoppedByHandler() const { return stoppedByHandler_; }
  int64_t BodyBytes() const { return bodyBytes_; }

  /// The whole file's length the last answer gave, -1 when none.
  int64_t TotalLength() const {
    const long status = Status();
    // For a partial answer Content-Length covers just the part sent: from byte 100 of 5000 it says
    // 4900, so the total comes from Content-Range instead.
    if (status == 206 || status == 416) return rangeTotal_;
    if (status != 200) return -1;
    curl_off_t length = -1;
    curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return static_cast<int64_t>(length);
  }

 private:
  long Status() const {
    long status = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    return status;
  }

  std::string TooLarge() const { return "answer larger than " + std::to_string(options_.maxBodyBytes) + " bytes"; }

  // No exception may unwind through libcurl's frames: each callback catches, and fails the transfer.
  static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto& self = *static_cast<Transfer*>(user);
    try {
      return self.Write(data, size * count);
    } catch (const std::exception& e) {
      self.abortReason_ = std::string("the body's receiver failed: ") + e.what();
    } catch (...) {
      self.abortReason_ = "the body's receiver failed";
    }
    // Accepting fewer bytes than were offered makes libcurl end the transfer with a write error.
    return 0;
  }

  size_t Write(char* data, size_t length) {
    const long status = Status();
    if (status >= 300 && status < 400) return length;  // the body of a redirect we follow
    // Stops before the handler sees anything, so a server's error page cannot end up in the
    // caller's text or file.
    if (status >= 400) {
      abortReason_ = "HTTP status " + std::to_string(status);
      return 0;
    }
    // Checked before the chunk is handed on: with a cap of 1000 and 900 bytes received, a chunk of
    // 200 is refused whole and the handler has seen 900.
    if (options_.maxBodyBytes > 0 && bodyBytes_ + static_cast<int64_t>(length) > options_.maxBodyBytes) {
      abortReason_ = TooLarge();  // a server that sent no length, or a wrong one
      return 0;
    }
    if (onData_ && !onData_(status, std::string_view(data, length))) {
      stoppedByHandler_ = true;
      return 0;
    }
    // Counted after the handler accepted the chunk, so BodyBytes leaves out one it refused.
    bodyBytes_ += static_cast<int64_t>(length);
    return length;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& self = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    try {
      self.ReadHeader(std::string_view(data, length));
      return length;
    } catch (...) {
      self.abortReason_ = "an answer header could not be read";
    }
    return 0;
  }

  // "Content-Range: bytes 0-99/5000" or "bytes */5000"; a new status line (after a redirect) forgets it.
  void ReadHeader(std::string_view line) {
    if (line.starts_with("HTTP/")) {
      rangeTotal_ = -1;
      return;
    }
    constexpr std::string_view kName = "content-range:";
    if (line.size() < kName.size()) return;
    // Header names may come in any case, and HTTP/2 sends them in lower case; kName must therefore
    // stay lower case.
    for (size_t i = 0; i < kName.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(line[i])) != kName[i]) return;
    }
    const size_t slash = line.rfind('/');
    if (slash == std::string_view::npos) return;
    std::string_view total = line.substr(slash + 1);
    while (!total.empty() && (total.back() == '\r' || total.back() == '\n' || total.back() == ' '))
      total.remove_suffix(1);
    int64_t value = -1;
    const auto [end, ec] = std::from_chars(total.data(), total.data() + total.size(), value);
    // The whole rest must be one number: "5000\r\n" is trimmed and gives 5000, while "*" (total
    // unknown), trailing text or an overflowing value gives -1.
    rangeTotal_ = ec == std::errc() && end == total.data() + total.size() && value >= 0 ? value : -1;
  }

  // Called regularly during a transfer; a non-zero return aborts it. The flag is shared, so
  // blocking requests on other threads stop too, and so do requests begun after it was set.
  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    if (!closing) return 0;
    // Storing the reason may run out of memory; the abort still goes ahead, with libcurl's own
    // text as the error.
    try {
      static_cast<Transfer*>(user)->abortReason_ = "the program is closing";
    } catch (...) {
    }
    return 1;
  }

  std::string url_;
  HttpOptions options_;
  CURL* curl_ = nullptr;
  char errorBuffer_[CURL_ERROR_SIZE];
  DataHandler onData_;
  // Set by the callbacks; non-empty means the transfer failed, whatever code libcurl returns.
  std::string abortReason_;
  int64_t bodyBytes_ = 0;
  int64_t rangeTotal_ = -1;
  bool stoppedByHandler_ = false;
};

}  // namespace

HttpResponse HttpClient::Get(const std::string& url, const HttpOptions& options) {
  HttpResponse response;
  Transfer transfer(url, options);
  if (!transfer.Setup(response.error)) return response;
  transfer.OnData([&response](long, std::string_view chunk) {
    response.text.append(chunk);
    return true;
  });
  // A transfer that breaks off midway leaves the text received so far in the response, so callers
  // must look at error before using it.
  transfer.Perform(response.status, response.error);
  return response;
}

std::shared_future<HttpResponse> HttpClient::GetAsync(const std::string& url, const HttpOptions& options) {
  auto promise = std::make_shared<std::promise<HttpResponse>>();
  std::shared_future<HttpResponse> future = promise->get_future().share();
  // The url and options are captured by value because the caller's may be gone when the task runs.
  // The promise is shared with the refusal branch below, and exactly one of the two may answer it.
  const bool queued = Runner().pool.Submit([promise, url, options] {
    // The future must always get an answer: a waiting routine would otherwise wait for ever.
    HttpResponse response;
    try {
      response = Get(url, options);
    } catch (const std::exception& e) {
      response = HttpResponse{url + ": the request failed: " + e.what(), 0, {}};
    } catch (...) {
      response = HttpResponse{url + ": the request failed", 0, {}};
    }
    promise->set_value(std::move(response));
  });
  if (!queued) {
    HttpResponse stopped;
    stopped.error = url + ": the network thread has stopped";
    promise->set_value(std::move(stopped));
  }
  return future;
}

HttpHeadResult HttpClient::Head(const std::string& url, const HttpOptions& options) {
  HttpHeadResult result;
  Transfer transfer(url, options);
  if (!transfer.Setup(result.error)) return result;
  // Turns the request into a HEAD, so the answer's headers give the length without the body being
  // sent.
  curl_easy_setopt(transfer.Handle(), CURLOPT_NOBODY, 1L);
  if (!transfer.Perform(result.status, result.error)) return result;
  curl_off_t length = -1;
  curl_easy_getinfo(transfer.Handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  result.hasContentLength = length >= 0;
  result.contentLength = result.hasContentLength ? static_cast<int64_t>(length) : -1;
  return result;
}

HttpRangeResult HttpClient::GetRange(const std::string& url, int64_t from, const HttpBodySink& sink,
                                     const HttpOptions& options) {
  HttpRangeResult result;
  if (from < 0) {
    result.error = url + ": negative range start " + std::to_string(from);
    return result;
  }
  Transfer transfer(url, options);
  if (!transfer.Setup(result.error)) return result;
  // An open-ended range: from 100 gives "100-", everything from byte 100 to the end.
  const std::string range = std::to_string(from) + "-";
  curl_easy_setopt(transfer.Handle(), CURLOPT_RANGE, range.c_str());
  transfer.OnData(sink);
  transfer.Perform(result.status, result.error);
  result.stoppedBySink = transfer.StoppedByHandler();
  // A refusal by the sink reaches Perform as a libcurl write error; clearing it lets callers tell
  // a wanted stop from a failure.
  if (result.stoppedBySink) result.error.clear();  // the caller asked for it
  result.received = transfer.BodyBytes();
  result.totalLength = transfer.TotalLength();
  return result;
}

HttpRangeResult HttpClient::GetRangeToFile(const std::string& url, int64_t from, const std::filesystem::path& file,
                                           const std::function<bool(int64_t)>& keepGoing, const HttpOptions& options) {
  HttpRangeResult result;
  std::error_code ec;
  const bool exists = std::filesystem::exists(file, ec);
  const int64_t length = exists ? static_cast<int64_t>(std::filesystem::file_size(file, ec)) : 0;
  // A missing file counts as 0 bytes long, so it can only be started at 0; resuming past the end
  // would leave a gap.
  if (ec || length < from) {
    result.error = file.string() + ": cannot resume at byte " + std::to_string(from) +
                   (ec ? ": " + ec.message() : ", the file is " + std::to_string(length) + " bytes long");
    return result;
  }
  // "r+b" keeps the bytes already there, where "w+b" would empty the file; the latter is used just
  // to create a missing one.
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), exists ? "r+b" : "w+b"), &std::fclose);
  if (!out || std::fseek(out.get(), static_cast<long>(from), SEEK_SET) != 0) {
    result.error = file.string() + ": cannot open for writing";
    return result;
  }
  // Old bytes past the resume point go first, or a shorter remainder would leave some of them
  // behind the new end.
  if (length > from) std::filesystem::resize_file(file, static_cast<uintmax_t>(from), ec);
  int64_t written = from;
  bool firstPiece = true;
  std::string writeError;
  result = GetRange(
      url, from,
      [&](long status, std::string_view chunk) {
        // Only the first chunk may restart the file, since later chunks of the same answer also
        // carry status 200 and would wipe what was just written.
        if (firstPiece && status == 200 && from > 0) {
          // The server ignored the range and sends the whole file: start the file again.
          std::filesystem::resize_file(file, 0, ec);
          if (ec || std::fseek(out.get(), 0, SEEK_SET) != 0) {
            writeError = file.string() + ": cannot start the file again";
            return false;
          }
          written = 0;
        }
        firstPiece = false;
        // Receives the file's length before this chunk; on false the chunk is not written, and a
        // later call can resume from that length.
        if (keepGoing && !keepGoing(written)) return false;
        if (std::fwrite(chunk.data(), 1, chunk.size(), out.get()) != chunk.size()) {
          writeError = file.string() + ": write failed";
          return false;
        }
        written += static_cast<int64_t>(chunk.size());
        return true;
      },
      options);
  // Closing flushes buffered bytes, so a full disk may show up only here. The release keeps the
  // deleter from closing the file a second time.
  if (std::fclose(out.release()) != 0 && writeError.empty()) writeError = file.string() + ": write failed";
  // A write error stops the transfer through the sink, which GetRange reports as a wanted stop
  // with no error; this turns it back into a failure.
  if (!writeError.empty()) {
    result.error = writeError;
    result.stoppedBySink = false;
  }
  return result;
}

}  // namespace engine
