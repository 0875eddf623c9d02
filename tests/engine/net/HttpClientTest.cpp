/*
 * Runs the HTTP client against a real local server that serves a temporary directory and can be
 * told to spoil its answers. Tests built on the Http fixture get their own directories, server and
 * request log, so a fault set in one of them cannot reach another. A test arranges files and
 * faults, makes a request, then checks the client's result, the file or text it left, and
 * sometimes the server's log of what was asked. Time limits sit well below the stalls they guard
 * against, so a client that waits a stall out fails instead of passing slowly.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/TestFiles.h"
#include "common/TestHttpServer.h"
#include "common/TestWorld.h"
#include "engine/core/Engine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// Bytes where every position holds a different pattern, so a shifted copy never matches.
std::string Pack(size_t size = 5000) {
  // The text is the counting numbers with commas, "0,1,2,", and so on. At the default 5000 bytes
  // it ends exactly after "1221,": 20 bytes of one-digit numbers, 270 of two, 3600 of three and
  // 222 * 5 of four. For other sizes the last number may be cut by the resize.
  std::string content;
  for (int i = 0; content.size() < size; ++i) content += std::to_string(i) + ",";
  content.resize(size);
  return content;
}

// Members are built in the order they are declared and destroyed in reverse, so the served
// directory exists before the server starts and outlives it.
class Http : public ::testing::Test {
 protected:
  test::TempDir served;
  test::TempDir local;
  const std::string pack = Pack();
  test::TestHttpServer server{served.path()};

  void SetUp() override {
    // Despite its name the file holds plain text, so its 5000 bytes can be compared directly with
    // what the client hands back.
    test::WriteRaw(served.path() / "pack.gz", pack);
    test::WriteRaw(served.path() / "resVer.txt", "5\n1.2.0\n");
  }
  // Leaves a local file holding the first bytes of the pack, as an interrupted download would; 0
  // gives an empty file.
  fs::path Partial(size_t bytes) {
    const fs::path file = local.path() / "pack.gz";
    test::WriteRaw(file, pack.substr(0, bytes));
    return file;
  }
};

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

/// Fetches one URL in a timed routine, as the boot code does.
class Fetcher : public engine::Component {
 public:
  std::string text;
  bool done = false;
  // The address is taken by value because a coroutine keeps its own copy of such a parameter,
  // which stays valid after the caller's temporary is gone.
  engine::Routine Fetch(std::string url) {
    std::shared_future<engine::HttpResponse> answer = engine::HttpClient::GetAsync(std::move(url));
    // The routine is suspended here until the answer is ready, so the get() below has nothing left
    // to block on.
    co_await engine::WaitFuture(answer);
    text = answer.get().text;
    // Set last, so whoever sees done also sees the finished text.
    done = true;
  }
};

TEST_F(Http, ARoutineWaitsForAnAsyncGetWhileFramesGoOn) {
  test::TestWorld world;
  server.SetFault("/resVer.txt", {.stallMs = 200});
  auto* fetcher = world.engine().CreateObject("Boot").AddComponent<Fetcher>();
  fetcher->StartRoutine("Fetch", fetcher->Fetch(server.Url("resVer.txt")));
  const auto start = Clock::now();
  int frames = 0;
  // The time bound turns a fetch that never finishes into a failed assertion rather than a hung
  // test.
  while (!fetcher->done && SecondsSince(start) < 5.0) {
    world.Step();
    ++frames;
  }
  ASSERT_TRUE(fetcher->done);
  EXPECT_EQ(fetcher->text, "5\n1.2.0\n");
  // The answer is held back for 200 ms. A get that blocked the frame loop would let only a step or
  // so run in that time.
  EXPECT_GT(frames, 10) << "the frame loop waited for the network";
}

TEST_F(Http, AFaultSpoilsItsTurnsOfGetsThenClears) {
  // With times = 2 the first two GETs fail and the third gets through; the HEAD in between would
  // have made it one GET fewer if it used a turn.
  server.SetFault("/pack.gz", {.status = 500, .times = 2});
  EXPECT_FALSE(engine::HttpClient::Head(server.Url("pack.gz")).Ok());  // a HEAD sees it but uses no turn
  EXPECT_FALSE(engine::HttpClient::Get(server.Url("pack.gz")).Ok());
  EXPECT_FALSE(engine::HttpClient::Get(server.Url("pack.gz")).Ok());
  EXPECT_TRUE(engine::HttpClient::Get(server.Url("pack.gz")).Ok());
  // The log counts by method, so the HEAD is not among the three.
  EXPECT_EQ(server.CountRequests("GET", "/pack.gz"), 3);

  server.SetGlobalFault({.status = 503, .times = 1});
  server.SetFault("/resVer.txt", {});  // a path's own entry stands in for the global fault
  EXPECT_TRUE(engine::HttpClient::Get(server.Url("resVer.txt")).Ok());
  // The single global turn is still unspent here, because resVer.txt was answered under its own
  // empty entry. The pack's own fault is used up, so the global one applies to it.
  EXPECT_EQ(engine::HttpClient::Get(server.Url("pack.gz")).status, 503);
  EXPECT_TRUE(engine::HttpClient::Get(server.Url("pack.gz")).Ok());
}

TEST_F(Http, StoppingTheServerCutsAStallShort) {
  // The clock covers the inner block's end too, where the server is destroyed with its 8 second
  // stall still running. Finishing under 4 seconds shows that stopping it broke the stall off.
  const auto start = Clock::now();
  {
    test::TestHttpServer stalling(served.path());
    stalling.SetGlobalFault({.stallMs = 8000});
    // The loop that follows waits until the server has logged the request; destroying the server
    // earlier would test a stall that had not begun.
    auto answer = engine::HttpClient::GetAsync(stalling.Url("pack.gz"));
    while (stalling.Requests().empty() && SecondsSince(start) < 5.0) std::this_thread::yield();
  }
  EXPECT_LT(SecondsSince(start), 4.0);
}

TEST_F(Http, GetReadsTextStatusAndBytes) {
  const engine::HttpResponse response = engine::HttpClient::GetAsync(server.Url("resVer.txt")).get();
  ASSERT_TRUE(response.Ok()) << response.error;
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.text, "5\n1.2.0\n");
  // "5\n1.2.0\n" is 8 bytes, line ends included; both views of the body must agree on it.
  ASSERT_EQ(response.Bytes().size(), 8u);
  EXPECT_EQ(response.Bytes()[0], '5');
}

TEST_F(Http, GetReadsPackagedFilesThroughFileUrls) {
  const engine::HttpResponse found =
      engine::HttpClient::GetAsync("file://" + (served.path() / "resVer.txt").string()).get();
  ASSERT_TRUE(found.Ok()) << found.error;
  EXPECT_EQ(found.text, "5\n1.2.0\n");

  const engine::HttpResponse missing =
      engine::HttpClient::GetAsync("file://" + (served.path() / "absent.txt").string()).get();
  EXPECT_FALSE(missing.Ok());
  // The error has to name the file, since there is no HTTP status to explain what went wrong.
  EXPECT_NE(missing.error.find("absent.txt"), std::string::npos) << missing.error;
}

TEST_F(Http, ServerErrorsAndMissingFilesAreErrors) {
  // No times is given, so the fault must hold for both the GET and the HEAD of its path.
  // absent.txt needs no fault: the server's own 404 is the case.
  server.SetFault("/resVer.txt", {.status = 500});
  server.SetFault("/pack.gz", {.status = 400});
  for (const auto& [path, status] :
       {std::pair{"resVer.txt", 500}, std::pair{"pack.gz", 400}, std::pair{"absent.txt", 404}}) {
    SCOPED_TRACE(path);
    const engine::HttpResponse response = engine::HttpClient::Get(server.Url(path));
    EXPECT_EQ(response.status, status);
    EXPECT_NE(response.error.find("HTTP status " + std::to_string(status)), std::string::npos) << response.error;
    const engine::HttpHeadResult head = engine::HttpClient::Head(server.Url(path));
    EXPECT_FALSE(head.Ok());
    EXPECT_EQ(head.status, status);
  }
}

TEST_F(Http, SizeCapRefusesAnOversizedAnswerWithOrWithoutLength) {
  // With a length the client can refuse early; in a chunked answer the size shows only as the
  // bytes arrive, so both ways need the check.
  for (const bool withLength : {true, false}) {
    SCOPED_TRACE(withLength ? "Content-Length" : "chunked");
    server.SetGlobalFault({.noContentLength = !withLength});
    // The cap is inclusive: the 5000 byte pack is refused at 4999 and accepted whole at 5000.
    const engine::HttpResponse over = engine::HttpClient::Get(server.Url("pack.gz"), {.maxBodyBytes = 4999});
    EXPECT_FALSE(over.Ok());
    EXPECT_NE(over.error.find("answer larger than 4999 bytes"), std::string::npos) << over.error;
    const engine::HttpResponse fits = engine::HttpClient::Get(server.Url("pack.gz"), {.maxBodyBytes = 5000});
    EXPECT_TRUE(fits.Ok()) << fits.error;
    EXPECT_EQ(fits.text, pack);
  }
}

TEST_F(Http, HeadReportsTheLengthOnlyWhenTheServerSendsOne) {
  const engine::HttpHeadResult head = engine::HttpClient::Head(server.Url("pack.gz"));
  ASSERT_TRUE(head.Ok()) << head.error;
  EXPECT_TRUE(head.hasContentLength);
  EXPECT_EQ(head.contentLength, 5000);

  const engine::HttpHeadResult packaged = engine::HttpClient::Head("file://" + (served.path() / "pack.gz").string());
  ASSERT_TRUE(packaged.Ok()) << packaged.error;
  EXPECT_EQ(packaged.contentLength, 5000);

  // A known length of 0 must stay distinct from an unknown one, which is -1 with hasContentLength
  // false.
  test::WriteRaw(served.path() / "empty.gz", "");
  const engine::HttpHeadResult empty = engine::HttpClient::Head(server.Url("empty.gz"));
  EXPECT_TRUE(empty.hasContentLength);
  EXPECT_EQ(empty.contentLength, 0);

  // A refused answer tells no length, so no caller can size a download from it.
  const engine::HttpHeadResult over = engine::HttpClient::Head(server.Url("pack.gz"), {.maxBodyBytes = 4999});
  EXPECT_NE(over.error.find("answer larger than 4999 bytes"), std::string::npos) << over.error;
  EXPECT_FALSE(over.hasContentLength);
  EXPECT_EQ(over.contentLength, -1);

  server.SetFault("/pack.gz", {.noContentLength = true});
  const engine::HttpHeadResult none = engine::HttpClient::Head(server.Url("pack.gz"));
  ASSERT_TRUE(none.Ok()) << none.error;
  EXPECT_FALSE(none.hasContentLength);
  EXPECT_EQ(none.contentLength, -1);
  // The three are the plain, the capped and the lengthless HEAD; the file address never reached
  // the server and empty.gz is another path.
  EXPECT_EQ(server.CountRequests("HEAD", "/pack.gz"), 3);
}

TEST_F(Http, RangedGetStreamsTheRestToTheSink) {
  std::string body;
  long seenStatus = 0;
  const engine::HttpRangeResult result =
      engine::HttpClient::GetRange(server.Url("pack.gz"), 1000, [&](long status, std::string_view chunk) {
        seenStatus = status;
        body.append(chunk);
        return true;
      });
  ASSERT_TRUE(result.Ok()) << result.error;
  EXPECT_EQ(result.status, 206);
  EXPECT_EQ(seenStatus, 206);
  // Counts the bytes of this answer, 5000 - 1000, not the position in the file.
  EXPECT_EQ(result.received, 4000);
  EXPECT_EQ(body, pack.substr(1000));
  ASSERT_EQ(server.Requests().size(), 1u);
  // The range has no end, which asks for everything from byte 1000 on.
  EXPECT_EQ(server.Requests()[0].range, "bytes=1000-");
}

TEST_F(Http, ResumingAPartialFileCompletesIt) {
  const fs::path file = Partial(1000);
  const engine::HttpRangeResult result = engine::HttpClient::GetRangeToFile(server.Url("pack.gz"), 1000, file);
  ASSERT_TRUE(result.Ok()) << result.error;
  EXPECT_EQ(result.status, 206);
  EXPECT_EQ(test::ReadRaw(file), pack);
}

// The file starts again at the first piece only: a whole file of many pieces stays whole, and what a
// longer partial file held beyond the whole file's end is gone.
TEST_F(Http, AServerIgnoringTheRangeRewritesTheFileFromZero) {
  // Seven bytes over three pieces makes the body arrive in more than one piece, so a file
  // restarted at each piece would end up with only the last.
  test::WriteRaw(served.path() / "big.gz", Pack(3 * test::TestHttpServer::pieceBytes + 7));
  const struct {
    const char* name;
    size_t partialBytes;
  } cases[] = {{"pack.gz", 1000}, {"big.gz", 1000}, {"pack.gz", 6000}};
  // The 6000 byte case is longer than the 5000 byte pack: without truncation 1000 old bytes would
  // be left at the end.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " resumed at " + std::to_string(c.partialBytes));
    const std::string whole = test::ReadRaw(served.path() / c.name);
    server.SetFault(std::string("/") + c.name, {.ignoreRange = true});
    const fs::path file = local.path() / c.name;
    // The filler letter occurs in neither served file, so any old byte left behind breaks the
    // comparison.
    test::WriteRaw(file, std::string(c.partialBytes, 'p'));
    const engine::HttpRangeResult result =
        engine::HttpClient::GetRangeToFile(server.Url(c.name), static_cast<int64_t>(c.partialBytes), file);
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.received, static_cast<int64_t>(whole.size()));
    EXPECT_TRUE(test::ReadRaw(file) == whole) << "the file is " << fs::file_size(file) << " bytes";
  }
}

TEST_F(Http, ACutTransferFailsKeepsWhatCameAndResumesAfterwards) {
  // The cut counts from the start of the answer's body, so the file grows from 1000 to 2500 bytes.
  // One turn only leaves the second request unspoiled.
  server.SetFault("/pack.gz", {.cutAfterBytes = 1500, .times = 1});
  const fs::path file = Partial(1000);
  const engine::HttpRangeResult cut = engine::HttpClient::GetRangeToFile(server.Url("pack.gz"), 1000, file);
  EXPECT_FALSE(cut.Ok());
  EXPECT_EQ(cut.received, 1500);
  EXPECT_EQ(test::ReadRaw(file), pack.substr(0, 2500));

  // Resumes at the file's new length; a caller must go by what was kept, not by where the first
  // try began.
  const engine::HttpRangeResult rest = engine::HttpClient::GetRangeToFile(server.Url("pack.gz"), 2500, file);
  ASSERT_TRUE(rest.Ok()) << rest.error;
  EXPECT_EQ(test::ReadRaw(file), pack);
  EXPECT_EQ(server.Requests().back().range, "bytes=2500-");
}

TEST_F(Http, ACallerCanStopATransferBetweenPieces) {
  const fs::path file = Partial(0);
  int asked = 0;
  const engine::HttpRangeResult result =
      engine::HttpClient::GetRangeToFile(server.Url("pack.gz"), 0, file, [&](int64_t length) {
        ++asked;
        return false;
      });
  // A stop by the callback is not an error, so Ok() alone does not mean the file is complete;
  // stoppedBySink has to be checked as well.
  EXPECT_TRUE(result.Ok()) << result.error;
  EXPECT_TRUE(result.stoppedBySink);
  EXPECT_EQ(asked, 1);
  // The callback is asked before the piece is written, so a refusal at the first piece leaves the
  // file empty.
  EXPECT_EQ(fs::file_size(file), 0u);
}

TEST_F(Http, ResumingAtALengthTheFileDoesNotHaveIsRefused) {
  const fs::path file = Partial(100);
  const engine::HttpRangeResult result = engine::HttpClient::GetRangeToFile(server.Url("pack.gz"), 1000, file);
  EXPECT_FALSE(result.Ok());
  EXPECT_NE(result.error.find("the file is 100 bytes long"), std::string::npos) << result.error;
  // The mismatch is found before anything is sent. Writing at 1000 in a 100 byte file would leave
  // a gap of 900 bytes nobody downloaded.
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Http, AStalledServerTimesOutOnTheLowSpeedLimit) {
  server.SetGlobalFault({.stallMs = 4000});
  const auto start = Clock::now();
  // One second without progress is enough to give up, well before the 4 second stall would end by
  // itself.
  const engine::HttpHeadResult head = engine::HttpClient::Head(server.Url("pack.gz"), {.lowSpeedSeconds = 1});
  EXPECT_FALSE(head.Ok());
  EXPECT_LT(SecondsSince(start), 3.0) << head.error;
}

TEST_F(Http, ARefusedConnectionFailsAtOnce) {
  std::string url;
  {
    // This server lives only long enough to lend its port; once the block ends nothing listens
    // there and the connection is refused.
    test::TestHttpServer gone(served.path());
    url = gone.Url("pack.gz");
  }
  const auto start = Clock::now();
  const engine::HttpResponse response = engine::HttpClient::Get(url);
  EXPECT_FALSE(response.Ok());
  // Status 0 means no HTTP answer came at all.
  EXPECT_EQ(response.status, 0);
  EXPECT_LT(SecondsSince(start), 3.0);
  EXPECT_NE(response.error.find("Failed to connect to 127.0.0.1 port"), std::string::npos)
      << "libcurl's own account of the failure: " << response.error;
}

TEST_F(Http, OnlyHttpHttpsAndFileAddressesAreFetched) {
  // The addresses point at a port that does listen, so the failure comes from the scheme and not
  // from a refused connection.
  const std::string hostAndPort = "127.0.0.1:" + std::to_string(server.Port());
  for (const std::string& url :
       {"dict://" + hostAndPort + "/word", "gopher://" + hostAndPort + "/x", "ftp://" + hostAndPort + "/pack.gz"}) {
    SCOPED_TRACE(url);
    const engine::HttpResponse response = engine::HttpClient::Get(url);
    EXPECT_FALSE(response.Ok());
    EXPECT_NE(response.error.find("not supported"), std::string::npos) << response.error;
  }
}

// A file that cannot take the bytes (a full disk, or here a size limit) stops the transfer at its first
// failed write, and the failure is the write's, not a stop the caller asked for.
TEST_F(Http, AFailedWriteStopsTheTransferAtOnce) {
  test::WriteRaw(served.path() / "big.gz", std::string(8 * test::TestHttpServer::pieceBytes, 'b'));
  const fs::path file = local.path() / "big.gz";
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // Writing past the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
  // lets the write fail with an error the client can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = before;
  // Only the soft limit is lowered, since an ordinary process may raise it again up to the hard
  // limit.
  limited.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const engine::HttpRangeResult result = engine::HttpClient::GetRangeToFile(server.Url("big.gz"), 0, file);
  // The limit and the handler belong to the whole process, so both are put back before any check
  // can end the test or write output.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(result.Ok());
  EXPECT_NE(result.error.find("write failed"), std::string::npos) << result.error;
  EXPECT_FALSE(result.stoppedBySink);
  EXPECT_LT(result.received, static_cast<int64_t>(test::TestHttpServer::pieceBytes)) << "it went on receiving";
}

// The length of the whole file as the ranged GET's own answer gives it, for a server whose HEAD has none.
TEST_F(Http, ARangedGetTellsTheWholeFilesLengthFromItsAnswer) {
  struct Case {
    const char* label;
    test::HttpFault fault;
    int64_t from;
    long status;
  };
  // A 206 gives the whole length in Content-Range even when chunked, and the 416 gives it too
  // although it carries no part of the file: 5000 is one past the last byte. A 200 has only its
  // Content-Length.
  const std::vector<Case> cases = {
      {"206 with Content-Range", {}, 1000, 206},
      {"206, chunked", {.noContentLength = true}, 1000, 206},
      {"200 to a ranged request", {.ignoreRange = true}, 1000, 200},
      {"416 past the end", {}, 5000, 416},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    server.SetFault("/pack.gz", c.fault);
    const engine::HttpRangeResult result =
        engine::HttpClient::GetRange(server.Url("pack.gz"), c.from, [](long, std::string_view) { return true; });
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.totalLength, 5000);
  }
  server.SetFault("/pack.gz", {.noContentLength = true, .ignoreRange = true});
  const engine::HttpRangeResult unknown =
      engine::HttpClient::GetRange(server.Url("pack.gz"), 1000, [](long, std::string_view) { return true; });
  EXPECT_TRUE(unknown.Ok()) << unknown.error;
  EXPECT_EQ(unknown.totalLength, -1) << "a chunked 200 says nothing of the length";
}

// No exception unwinds through libcurl: a receiver that throws fails the request with its text.
TEST_F(Http, AReceiverThatThrowsFailsTheRequestAndNothingCrossesLibcurl) {
  const engine::HttpRangeResult result = engine::HttpClient::GetRange(
      server.Url("pack.gz"), 0, [](long, std::string_view) -> bool { throw std::runtime_error("disk full"); });
  EXPECT_FALSE(result.Ok());
  EXPECT_NE(result.error.find("the body's receiver failed: disk full"), std::string::npos) << result.error;
  EXPECT_FALSE(result.stoppedBySink);

  // An int carries no message, so the fixed part of the error is all that can be expected.
  const engine::HttpRangeResult odd =
      engine::HttpClient::GetRange(server.Url("pack.gz"), 0, [](long, std::string_view) -> bool { throw 7; });
  EXPECT_NE(odd.error.find("the body's receiver failed"), std::string::npos) << odd.error;
  EXPECT_TRUE(engine::HttpClient::Get(server.Url("resVer.txt")).Ok()) << "the client still works";
}

// Leaving the program while a transfer is stalled: the transfer is given up, the exit does not wait
// for the server.
TEST(HttpAtExit, TheProgramDoesNotWaitForAStalledTransfer) {
  // In this style the child process starts the test program anew and runs this test from the top,
  // with its own server and threads. A plain fork would copy only the calling thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::TempDir served;
  test::WriteRaw(served.path() / "slow.txt", "x");
  test::TestHttpServer server(served.path());
  server.SetGlobalFault({.stallMs = 9000});
  const auto start = Clock::now();
  // The block runs in the child. std::exit does not destroy local objects, so neither the future
  // nor the server is torn down there, and the stall is not cut short from the server's side.
  EXPECT_EXIT(
      {
        auto answer = engine::HttpClient::GetAsync(server.Url("slow.txt"));
        while (server.Requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_LT(SecondsSince(start), 6.0) << "the exit waited for the stalled server";
}

}  // namespace
