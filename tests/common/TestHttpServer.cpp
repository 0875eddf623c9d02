/*
 * Serves the files under one folder over HTTP on a local port, and misbehaves on request so that
 * download code can be tested. Each request passes through Handle on a library thread: it is
 * recorded, a fault is taken for its path, and the answer is an error status, a whole file or one
 * byte range. The body is sent later, piece by piece, by providers that apply the fault's delay
 * and cut. Tests set faults and read the request list from their own thread, so lock_ guards the
 * faults, the records and stopped_.
 */
#include "common/TestHttpServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>

namespace test {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxStallMs = 10000;

struct ByteRange {
  uint64_t first = 0;
  uint64_t last = 0;  // inclusive
};

// The whole text must be a number that fits: "12x" stops before the end and fails, as do a sign, a
// space or an overflow.
bool ParseNumber(std::string_view text, uint64_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

/// A single "bytes=N-" or "bytes=N-M" range of a file of size bytes; false when unsatisfiable or malformed.
bool ParseRange(std::string_view header, uint64_t size, ByteRange& out) {
  constexpr std::string_view prefix = "bytes=";
  if (!header.starts_with(prefix)) return false;
  header.remove_prefix(prefix.size());
  const size_t dash = header.find('-');
  if (dash == std::string_view::npos || !ParseNumber(header.substr(0, dash), out.first)) return false;
  const std::string_view lastText = header.substr(dash + 1);
  // An open or too large end is held to the last byte: for 100 bytes, "90-200" becomes 90 to 99.
  // For an empty file size - 1 wraps around, but first < size then fails, so no range is accepted.
  out.last = size - 1;
  if (!lastText.empty() && !ParseNumber(lastText, out.last)) return false;
  out.last = std::min(out.last, size - 1);
  return out.first < size && out.first <= out.last;
}

/// Reads file bytes [start + offset, ...) into the sink, at most `limit` body bytes in all (-1: no limit).
bool SendPiece(std::ifstream& file, uint64_t start, size_t offset, size_t wanted, int64_t limit,
               httplib::DataSink& sink) {
  if (limit >= 0 && offset >= static_cast<size_t>(limit)) return false;  // the cut: drop the connection
  size_t count = std::min(wanted, TestHttpServer::pieceBytes);
  // With a limit of 10 and an offset of 8 this piece has at most 2 bytes; the next call comes with
  // offset 10 and drops the connection.
  if (limit >= 0) count = std::min(count, static_cast<size_t>(limit) - offset);
  std::string buffer(count, '\0');
  file.seekg(static_cast<std::streamoff>(start + offset));
  file.read(buffer.data(), static_cast<std::streamsize>(count));
  const auto got = static_cast<size_t>(file.gcount());
  return got > 0 && sink.write(buffer.data(), got);
}

}  // namespace

TestHttpServer::TestHttpServer(std::filesystem::path root)
    : root_(fs::weakly_canonical(root)), server_(std::make_unique<httplib::Server>()) {
  server_->set_keep_alive_timeout(1);
  // HEAD requests reach the GET handlers too.
  server_->Get(R"(/.*)",
               [this](const httplib::Request& request, httplib::Response& response) { Handle(request, response); });
  // Binding happens before the thread starts, so port_ is known and BaseUrl() usable once the
  // constructor returns.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) {
    ADD_FAILURE() << "test HTTP server: no free port on 127.0.0.1";
    return;
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // stop() does nothing to a server whose loop has not started yet, so wait for the loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  if (!server_->is_running()) ADD_FAILURE() << "test HTTP server: did not start";
}

// The stalls are woken before the server is stopped, because the listening thread ends only after
// its running handlers do; otherwise join could wait for a stall of up to kMaxStallMs. After a
// failed bind there is no thread to join.
TestHttpServer::~TestHttpServer() {
  {
    std::lock_guard lock(lock_);
    stopped_ = true;
  }
  stopping_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string TestHttpServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void TestHttpServer::SetFault(const std::string& path, HttpFault fault) {
  std::lock_guard lock(lock_);
  faults_[path] = fault;
}

void TestHttpServer::SetGlobalFault(HttpFault fault) {
  std::lock_guard lock(lock_);
  globalFault_ = fault;
}

void TestHttpServer::ClearFaults() {
  std::lock_guard lock(lock_);
  faults_.clear();
  globalFault_.reset();
}

std::vector<HttpRequestRecord> TestHttpServer::Requests() const {
  std::lock_guard lock(lock_);
  return requests_;
}

int TestHttpServer::CountRequests(std::string_view method, std::string_view path) const {
  std::lock_guard lock(lock_);
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [&](const HttpRequestRecord& r) {
    return r.method == method && r.path == path;
  }));
}

void TestHttpServer::Record(const httplib::Request& request) {
  std::lock_guard lock(lock_);
  requests_.push_back({request.method, request.path, request.get_header_value("Range")});
}

// A fault set for the path hides the global one. Only GETs use it up: with times at 2, the first
// GET leaves 1, the second removes the fault, and the third gets a default one. A HEAD sees the
// fault without counting, and a fault set with times at 0 stays until cleared or replaced.
HttpFault TestHttpServer::TakeFault(const std::string& path, bool isGet) {
  std::lock_guard lock(lock_);
  auto found = faults_.find(path);
  std::optional<HttpFault>* global = found == faults_.end() ? &globalFault_ : nullptr;
  HttpFault* fault = found != faults_.end() ? &found->second : (global->has_value() ? &**global : nullptr);
  if (!fault) return {};
  // Copied first, because erase or reset below destroys what fault points to.
  const HttpFault taken = *fault;
  if (isGet && fault->times > 0 && --fault->times == 0) {
    if (global) {
      global->reset();
    } else {
      faults_.erase(found);
    }
  }
  return taken;
}

void TestHttpServer::Stall(int milliseconds) {
  if (milliseconds <= 0) return;
  std::unique_lock lock(lock_);
  // Waiting releases lock_, so other requests and the test's own calls go on during a stall. The
  // predicate ends it early, or at once if the server is already stopping.
  stopping_.wait_for(lock, std::chrono::milliseconds(std::min(milliseconds, kMaxStallMs)), [this] { return stopped_; });
}

void TestHttpServer::Handle(const httplib::Request& request, httplib::Response& response) {
  // The library would cut the body to the parsed ranges on its own, whatever status we answer; the
  // ranges are ours to serve (and to ignore on purpose), so its copy is emptied. The request object
  // itself is not const, only the handler's view of it.
  const std::string rangeHeader = request.get_header_value("Range");
  const_cast<httplib::Request&>(request).ranges.clear();
  // Recorded before the fault is applied, so requests that are stalled or refused count too.
  Record(request);

  const bool isGet = request.method == "GET";
  const HttpFault fault = TakeFault(request.path, isGet);
  if (fault.stallMs > 0) Stall(fault.stallMs);
  if (fault.status != 0) {
    response.status = fault.status;
    return;
  }

  // The leading slash must go, or root_ / path would discard root_. Normalizing "a/../../b" gives
  // "../b", so any ".." that climbs out ends up in front, where the check below finds it.
  const fs::path relative = fs::path(request.path).relative_path().lexically_normal();
  const fs::path file = root_ / relative;
  std::error_code ec;
  if (relative.empty() || *relative.begin() == ".." || !fs::is_regular_file(file, ec)) {
    response.status = 404;
    return;
  }
  const uint64_t size = fs::file_size(file, ec);

  uint64_t start = 0;
  uint64_t length = size;
  response.status = 200;
  if (!rangeHeader.empty() && !(isGet && fault.ignoreRange)) {
    ByteRange range;
    if (!ParseRange(rangeHeader, size, range)) {
      response.status = 416;
      response.set_header("Content-Range", "bytes */" + std::to_string(size));
      return;
    }
    start = range.first;
    length = range.last - range.first + 1;
    response.status = 206;
    response.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) +
                                             "/" + std::to_string(size));
  }
  response.set_header("Accept-Ranges", "bytes");

  // The providers run after Handle has returned, so they share ownership of the open file.
  auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
  const int64_t limit = isGet ? fault.cutAfterBytes : -1;
  const int pieceDelay = isGet ? fault.pieceDelayMs : 0;
  if (fault.noContentLength) {
    response.set_chunked_content_provider("application/octet-stream", [this, stream, start, length, limit, pieceDelay](
                                                                          size_t offset, httplib::DataSink& sink) {
      // Without a length the library cannot tell where the body ends; done() closes it. A cut
      // returns false before that, so the client misses the final chunk.
      if (offset >= length) {
        sink.done();
        return true;
      }
      Stall(pieceDelay);
      return SendPiece(*stream, start, offset, length - offset, limit, sink);
    });
    return;
  }
  if (length == 0) {  // the library drops Content-Length for an empty provider, but not for empty content
    response.set_content("", "application/octet-stream");
    return;
  }
  // Here offset counts from the start of the range, and SendPiece adds start. The full length is
  // announced even when a cut is set, so the client can notice the missing bytes.
  response.set_content_provider(
      length, "application/octet-stream",
      [this, stream, start, limit, pieceDelay](size_t offset, size_t wanted, httplib::DataSink& sink) {
        Stall(pieceDelay);
        return SendPiece(*stream, start, offset, wanted, limit, sink);
      });
}

}  // namespace test
