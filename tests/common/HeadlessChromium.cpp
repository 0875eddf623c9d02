/*
 * Drives a browser process by writing JSON messages to one pipe and reading them from another. The
 * constructor starts the process, Open makes a tab and attaches to it, and Evaluate and Screenshot
 * then work on that tab through session_. Call sends a numbered message and reads until the answer
 * with that number arrives; events met on the way go to Note, which keeps the load flag, the
 * errors and the requested URLs. There is no reader thread: events are taken in only while Call or
 * Open is reading.
 */
#include "common/HeadlessChromium.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace test {
namespace {

constexpr const char* kChromium = "/usr/bin/chromium";

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// EVP_DecodeBlock gives three bytes for every four characters and counts padding as zero bytes, so
// the trailing '=' are cut off here: "TWE=" decodes to 3 bytes, has one '=' and leaves the 2 bytes
// "Ma". A length that is no multiple of four gives a negative size, hence nullopt.
std::optional<std::string> FromBase64(const std::string& text) {
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  const int size = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                   reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (size < 0) return std::nullopt;
  size_t padding = 0;
  for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++padding;
  bytes.resize(static_cast<size_t>(size) - padding);
  return bytes;
}

}  // namespace

HeadlessChromium::HeadlessChromium(const std::filesystem::path& folder) : errFile_(folder / "chromium-stderr.txt") {
  std::filesystem::create_directories(folder / "profile");
  // Each pipe is {read end, write end}: in carries messages to the browser, out brings them back.
  // Close-on-exec keeps these descriptors out of the child, while the dup2 copies on 3 and 4
  // survive the exec.
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  // The flags keep a headless run from reaching out: no updates, no sync, no background fetches.
  std::vector<std::string> args = {kChromium,
                                   "--headless",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--disable-quic",
                                   "--user-data-dir=" + (folder / "profile").string(),
                                   "--remote-debugging-pipe"};
  // The sandbox cannot start as root; any other user keeps it.
  if (geteuid() == 0) args.push_back("--no-sandbox");
  // argv only points into the strings of args, so args must not change between here and the spawn.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The protocol's pipe: the browser reads fd 3 and writes fd 4.
  posix_spawn_file_actions_adddup2(&files, in[0], 3);
  posix_spawn_file_actions_adddup2(&files, out[1], 4);
  const int failed = posix_spawn(&pid_, kChromium, &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  // The child has its own copies of these ends. If out[1] stayed open here, reading out[0] would
  // never see end of file after the browser exits, and Receive would wait out its whole limit.
  close(in[0]);
  close(out[1]);
  if (failed != 0) {
    // A failed spawn leaves no usable pid, and 0 is what Started() and the destructor take as no
    // process.
    pid_ = 0;
    close(in[1]);
    close(out[0]);
    problem_ = std::string(kChromium) + " could not be started (scripts/install-deps installs chromium)";
    return;
  }
  toBrowser_ = in[1];
  fromBrowser_ = out[0];
}

// Asks the browser to quit without waiting for an answer, then looks for its exit 100 times, 50 ms
// apart, so for about 5 seconds. After that it is killed, and the blocking waitpid collects it so
// that no zombie stays behind.
HeadlessChromium::~HeadlessChromium() {
  if (toBrowser_ >= 0) {
    Send({{"id", nextId_++}, {"method", "Browser.close"}});
    close(toBrowser_);
  }
  if (fromBrowser_ >= 0) close(fromBrowser_);
  if (pid_ <= 0) return;
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    usleep(50'000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool HeadlessChromium::Fail(std::string problem) {
  problem_ = std::move(problem) + "; the browser said: " + ReadFile(errFile_).substr(0, 2000);
  return false;
}

// A zero byte ends each message. dump() escapes control characters inside strings, so the
// terminator cannot occur earlier in the text. write may take only part of it, hence the loop.
bool HeadlessChromium::Send(const nlohmann::json& message) {
  const std::string text = message.dump() + std::string(1, '\0');
  for (size_t sent = 0; sent < text.size();) {
    const ssize_t n = write(toBrowser_, text.data() + sent, text.size() - sent);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// One read may bring half a message or several, so buffer_ keeps the remainder between calls and
// is searched before the pipe is touched. The deadline covers the whole call, not each read. Text
// that is not JSON comes back as a discarded value rather than an exception; nullopt means
// timeout, end of file or an error.
std::optional<nlohmann::json> HeadlessChromium::Receive() {
  const auto deadline = std::chrono::steady_clock::now() + limit_;
  for (;;) {
    if (const size_t end = buffer_.find('\0'); end != std::string::npos) {
      nlohmann::json message = nlohmann::json::parse(buffer_.substr(0, end), nullptr, false);
      buffer_.erase(0, end + 1);
      return message;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd ready{fromBrowser_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char chunk[65536];
    const ssize_t n = read(fromBrowser_, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

void HeadlessChromium::Note(const nlohmann::json& event) {
  const std::string method = event.value("method", "");
  const nlohmann::json& params = event.contains("params") ? event["params"] : nlohmann::json::object();
  if (method == "Page.loadEventFired") loaded_ = true;
  if (method == "Runtime.consoleAPICalled" &&
      (params.value("type", "") == "error" || params.value("type", "") == "assert")) {
    errors_.push_back("console: " + params.value("args", nlohmann::json::array()).dump());
  }
  if (method == "Runtime.exceptionThrown") errors_.push_back("exception: " + params.dump());
  if (method == "Log.entryAdded" && params["entry"].value("level", "") == "error") {
    errors_.push_back("log: " + params["entry"].value("text", ""));
  }
  if (method == "Network.requestWillBeSent") requests_.push_back(params["request"].value("url", ""));
}

std::optional<nlohmann::json> HeadlessChromium::Call(const std::string& method, nlohmann::json params) {
  const int id = nextId_++;
  nlohmann::json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!session_.empty()) message["sessionId"] = session_;
  if (!Send(message)) {
    Fail(method + ": the browser's pipe is closed");
    return std::nullopt;
  }
  for (;;) {
    std::optional<nlohmann::json> answer = Receive();
    if (!answer || answer->is_discarded()) {
      Fail(method + ": no answer from the browser");
      return std::nullopt;
    }
    // Only answers carry an id. Events that arrive first are noted here, since nothing else would
    // see them again.
    if (!answer->contains("id")) {
      Note(*answer);
      continue;
    }
    if ((*answer)["id"] != id) continue;
    if (answer->contains("error")) {
      Fail(method + ": " + (*answer)["error"].dump());
      return std::nullopt;
    }
    return (*answer)["result"];
  }
}

bool HeadlessChromium::Open(const std::string& url, int width) {
  if (!Started()) return false;
  const auto target = Call("Target.createTarget", {{"url", "about:blank"}});
  if (!target) return false;
  const auto attached = Call("Target.attachToTarget", {{"targetId", (*target)["targetId"]}, {"flatten", true}});
  if (!attached) return false;
  session_ = (*attached)["sessionId"];
  // No scroll bar: the page, and its picture, get the whole width.
  if (!Call("Emulation.setScrollbarsHidden", {{"hidden", true}})) return false;
  // Each domain sends events only once enabled, which is why the tab starts on about:blank and the
  // real address is loaded after this setup.
  for (const char* domain : {"Page.enable", "Runtime.enable", "Log.enable", "Network.enable"}) {
    if (!Call(domain)) return false;
  }
  if (!Call("Emulation.setDeviceMetricsOverride",
            {{"width", width}, {"height", 900}, {"deviceScaleFactor", 1}, {"mobile", false}})) {
    return false;
  }
  // Reset before navigating, not after: the load event and first requests may arrive while Call
  // still waits for the answer to Page.navigate, and Note records them then.
  loaded_ = false;
  errors_.clear();
  requests_.clear();
  if (!Call("Page.navigate", {{"url", url}})) return false;
  while (!loaded_) {
    std::optional<nlohmann::json> event = Receive();
    if (!event) return Fail("the page " + url + " did not finish loading");
    if (!event->contains("id")) Note(*event);
  }
  return true;
}

std::optional<nlohmann::json> HeadlessChromium::Evaluate(const std::string& expression) {
  const auto result = Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}});
  if (!result) return std::nullopt;
  // A script that throws is still a successful protocol call, so Call does not report it.
  if (result->contains("exceptionDetails")) {
    Fail("the expression failed: " + (*result)["exceptionDetails"].dump());
    return std::nullopt;
  }
  // An expression giving undefined has no "value" in the result and comes back as JSON null.
  return (*result)["result"].value("value", nlohmann::json());
}

std::optional<std::string> HeadlessChromium::Screenshot() {
  const auto metrics = Call("Page.getLayoutMetrics");
  if (!metrics) return std::nullopt;
  const nlohmann::json& size = (*metrics)["cssContentSize"];
  const nlohmann::json clip = {{"x", 0}, {"y", 0}, {"width", size["width"]}, {"height", size["height"]}, {"scale", 1}};
  const auto shot =
      Call("Page.captureScreenshot", {{"format", "png"}, {"captureBeyondViewport", true}, {"clip", clip}});
  if (!shot) return std::nullopt;
  return FromBase64((*shot)["data"].get<std::string>());
}

}  // namespace test
