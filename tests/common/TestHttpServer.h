#pragma once
// An HTTP file server for tests, in this process on 127.0.0.1 with a free port. It serves the files of
// one folder to GET (with single "bytes=N-" / "bytes=N-M" ranges, answered 206) and HEAD, records every
// request, and misbehaves on demand, per path or for every path.
//
//   test::TestHttpServer server(releaseDir);
//   server.SetFault("/resources.lua.n.gz", {.cutAfterBytes = 1000, .times = 1});
//   engine::HttpClient::Head(server.Url("resources.lua.n.gz"));
//
// The destructor stops the server, cutting any stall short.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace test {

/// How the server misbehaves on a request; the default does nothing wrong.
struct HttpFault {
  int64_t cutAfterBytes = -1;    ///< GET: promise the whole length, send this many body bytes, close the connection
  bool noContentLength = false;  ///< GET and HEAD: no Content-Length (the GET body is sent chunked)
  int status = 0;                ///< GET and HEAD: answer this status (e.g. 500) with an empty body
  bool ignoreRange = false;      ///< GET: answer a ranged request with 200 and the whole file
  int stallMs = 0;               ///< GET and HEAD: wait this long before answering (at most 10 s)
  int pieceDelayMs = 0;          ///< GET: wait this long before each piece of the body (at most 64 KiB)
  int times = -1;                ///< how many GETs it spoils before it clears itself (HEADs do not count); -1: all
};

/// One request as the server received it.
struct HttpRequestRecord {
  std::string method;  ///< "GET" or "HEAD"
  std::string path;    ///< as requested, e.g. "/resVer.txt"
  std::string range;   ///< the Range header, empty when none
};

class TestHttpServer {
 public:
  /// The most body bytes sent at once.
  static constexpr size_t pieceBytes = 64 * 1024;

  /// Starts serving root; fails the calling test when no port can be bound.
  explicit TestHttpServer(std::filesystem::path root);
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int Port() const { return port_; }
  /// "http://127.0.0.1:<port>/"
  std::string BaseUrl() const;
  /// BaseUrl() + relative path.
  std::string Url(std::string_view relative) const { return BaseUrl() + std::string(relative); }

  /// Faults for one request path ("/name.gz"); they take the place of the global fault there.
  void SetFault(const std::string& path, HttpFault fault);
  void SetGlobalFault(HttpFault fault);
  void ClearFaults();

  std::vector<HttpRequestRecord> Requests() const;
  /// Requests received with this method and path.
  int CountRequests(std::string_view method, std::string_view path) const;

 private:
  void Handle(const httplib::Request& request, httplib::Response& response);
  /// The fault for this request, using up one of its turns when it spoils a GET.
  HttpFault TakeFault(const std::string& path, bool isGet);
  void Stall(int milliseconds);
  void Record(const httplib::Request& request);

  std::filesystem::path root_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = -1;

  mutable std::mutex lock_;
  std::condition_variable stopping_;
  bool stopped_ = false;
  std::map<std::string, HttpFault> faults_;
  std::optional<HttpFault> globalFault_;
  std::vector<HttpRequestRecord> requests_;
};

}  // namespace test
