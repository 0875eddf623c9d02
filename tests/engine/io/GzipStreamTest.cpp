/*
 * Packs known text with zlib, unpacks it with the engine's gzip reader and compares the bytes.
 * Both ways in are used: a whole file unpacked under an output cap, and a stream read piece by
 * piece. Damaged inputs are made by a table of small edits to one good member, and each must give
 * a reason that names the input and leave no output file behind.
 */
#include "engine/io/GzipStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "common/TestFiles.h"
#include "common/TestWorld.h"

namespace {

namespace fs = std::filesystem;

/// content as one gzip member, the way gzip(1) writes it.
std::string Gzip(const std::string& content) {
  z_stream zs{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
  // format.
  EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives an upper limit for the packed size, so the single deflate call with
  // Z_FINISH can reach the end without asking for more room. The surplus is cut off by total_out
  // afterwards.
  std::string out(deflateBound(&zs, content.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  zs.avail_in = static_cast<uInt>(content.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

/// Text that does not compress to nothing, larger than any buffer in play.
std::string Sample(size_t size) {
  std::string text;
  // A fixed start value makes the text the same on each run. Unsigned arithmetic wraps at 32 bits
  // by definition, and the shift drops the low bits, which vary least in such a generator. The
  // first row is row,13884438.
  uint32_t x = 12345;
  while (text.size() < size) {
    x = x * 1103515245u + 12345u;
    text += "row," + std::to_string(x >> 8) + "\r\n";
  }
  text.resize(size);
  return text;
}

// The folder is declared before the two paths because members are initialized in that order and
// both paths are built from it.
struct GzipFiles {
  test::TempDir dir;
  fs::path in = dir.path() / "resources.data.csv.n.gz";
  fs::path out = dir.path() / "resources.data.csv.n.tempgz";
};

TEST(GzipStream, UnpacksAFileThroughASmallBuffer) {
  GzipFiles f;
  const std::string content = Sample(300 * 1024);
  test::WriteRaw(f.in, Gzip(content));
  test::WriteRaw(f.out, "an older unpacked file, longer than nothing");
  std::string error;
  ASSERT_TRUE(engine::GzipStream::DecompressFile(f.in, f.out, 1 << 20, &error)) << error;
  EXPECT_EQ(test::ReadRaw(f.out), content);
}

TEST(GzipStream, UnpacksConcatenatedMembersAndAnEmptyMember) {
  GzipFiles f;
  // The empty member in the middle yields no bytes, which must not be mistaken for the end of the
  // input.
  test::WriteRaw(f.in, Gzip("first,") + Gzip("") + Gzip("second"));
  std::string error;
  ASSERT_TRUE(engine::GzipStream::DecompressFile(f.in, f.out, 100, &error)) << error;
  EXPECT_EQ(test::ReadRaw(f.out), "first,second");
}

TEST(GzipStream, ReadsPieceByPieceUpToACleanEnd) {
  GzipFiles f;
  const std::string content = Sample(10000);
  test::WriteRaw(f.in, Gzip(content));
  engine::GzipStream stream(f.in);
  std::string read;
  // Seven bytes do not divide 10000 evenly: 1428 full pieces leave 4 bytes, so a short last piece
  // is covered too.
  char piece[7];
  while (size_t got = stream.Read(piece, sizeof(piece))) read.append(piece, got);
  EXPECT_TRUE(stream.AtEnd());
  EXPECT_FALSE(stream.Failed()) << stream.Error();
  EXPECT_EQ(read, content);
}

TEST(GzipStream, OutputCapIsExactAndABombStopsWithNoFileLeft) {
  GzipFiles f;
  const std::string zeros(8 << 20, '\0');  // 8 MiB that pack into a few KiB
  test::WriteRaw(f.in, Gzip(zeros));
  ASSERT_LT(fs::file_size(f.in), 64u * 1024);
  std::string error;
  EXPECT_TRUE(engine::GzipStream::DecompressFile(f.in, f.out, zeros.size(), &error)) << error;
  EXPECT_EQ(fs::file_size(f.out), zeros.size());

  // The cap is now 8388607, one byte below the 8388608 that the input unpacks to. The output of
  // the successful call above must be gone as well.
  EXPECT_FALSE(engine::GzipStream::DecompressFile(f.in, f.out, zeros.size() - 1, &error));
  EXPECT_NE(error.find("unpacks to more than 8388607 bytes"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(f.out));
}

// One way to spoil a good gzip member, with a part of the error it must cause. The lambdas capture
// nothing, so they convert to plain function pointers.
struct BadInput {
  const char* name;
  std::string (*make)(const std::string& good);
  const char* reason;
};

// A gzip member ends with eight bytes: four of check sum, then four of unpacked length, both with
// the lowest byte first. Cutting or changing bytes counted from the end therefore picks out which
// check has to fail.
const BadInput kBadInputs[] = {
    {"empty file", [](const std::string&) { return std::string(); }, "ends early"},
    {"no trailer", [](const std::string& g) { return g.substr(0, g.size() - 8); }, "ends early"},
    {"cut halfway", [](const std::string& g) { return g.substr(0, g.size() / 2); }, "ends early"},
    {"flipped data byte",
     [](const std::string& g) {
       std::string bad = g;
       bad[bad.size() / 2] ^= 0x5a;
       return bad;
     },
     "corrupt gzip data"},
    {"wrong check sum",
     [](const std::string& g) {
       std::string bad = g;
       // Six from the end is the third byte of the check sum, so the data still unpacks and only
       // the comparison at the end fails.
       bad[bad.size() - 6] ^= 0x01;
       return bad;
     },
     "incorrect data check"},
    {"wrong length",
     [](const std::string& g) {
       std::string bad = g;
       // Three from the end is the second byte of the length. For the 50000 bytes used below,
       // flipping its lowest bit turns the stored length into 49744.
       bad[bad.size() - 3] ^= 0x01;
       return bad;
     },
     "incorrect length check"},
    {"not gzip", [](const std::string&) { return std::string("PK\3\4 a zip file, not a gzip one"); },
     "corrupt gzip data"},
    {"second member cut", [](const std::string& g) { return g + g.substr(0, g.size() - 4); }, "ends early"},
    {"garbage after the member", [](const std::string& g) { return g + "garbage"; }, "corrupt gzip data"},
};

// GoogleTest finds this function by its signature and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const BadInput& input, std::ostream* os) { *os << input.name; }

class GzipBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(GzipBadInput, FailsWithAReasonAndLeavesNoOutput) {
  GzipFiles f;
  test::WriteRaw(f.in, GetParam().make(Gzip(Sample(50000))));
  std::string error;
  EXPECT_FALSE(engine::GzipStream::DecompressFile(f.in, f.out, 1 << 20, &error));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  EXPECT_NE(error.find(f.in.filename().string()), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(f.out));
}

INSTANTIATE_TEST_SUITE_P(Cases, GzipBadInput, ::testing::ValuesIn(kBadInputs), [](const auto& info) {
  std::string name;
  // Test names may hold only letters, digits and underscores, so "no trailer" becomes no_trailer.
  // Two names that differ only in punctuation would collide.
  for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

TEST(GzipStream, MissingInputOrUnwritableOutputFail) {
  GzipFiles f;
  std::string error;
  // Nothing has been written to the input path yet, so opening it is what fails.
  EXPECT_FALSE(engine::GzipStream::DecompressFile(f.in, f.out, 100, &error));
  EXPECT_NE(error.find("cannot open for reading"), std::string::npos) << error;

  test::WriteRaw(f.in, Gzip("x"));
  EXPECT_FALSE(engine::GzipStream::DecompressFile(f.in, f.dir.path() / "no-folder" / "out", 100, &error));
  EXPECT_NE(error.find("cannot open for writing"), std::string::npos) << error;
}

TEST(GzipStream, ABufferSizeOfZeroMeansTheDefaultAndAFolderIsAReadError) {
  GzipFiles f;
  const std::string content = Sample(20000);
  test::WriteRaw(f.in, Gzip(content));
  std::string error;
  ASSERT_TRUE(engine::GzipStream::DecompressFile(f.in, f.out, 1 << 20, &error, 0)) << error;
  EXPECT_EQ(test::ReadRaw(f.out), content);

  // On Linux a folder opens for reading and fails at the first read. Read returns 0 there just as
  // at a proper end, so a caller has to ask Failed to tell the two apart.
  engine::GzipStream folder(f.dir.path());
  char piece[16];
  EXPECT_EQ(folder.Read(piece, sizeof piece), 0u);
  EXPECT_TRUE(folder.Failed());
  EXPECT_NE(folder.Error().find("read error"), std::string::npos) << folder.Error();
}

}  // namespace
