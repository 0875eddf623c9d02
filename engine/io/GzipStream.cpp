/*
 * Inflates a gzip file in pieces of the caller's size. Read drives zlib and calls Refill whenever
 * the input buffer runs dry; Refill also judges the end of the file, which is good only after a
 * finished member. The first failure is kept and stops later reads. DecompressFile runs the same
 * loop into a file under an output cap and removes that file when anything went wrong.
 */
#include "engine/io/GzipStream.h"

#include <zlib.h>

#include <system_error>
#include <vector>

namespace engine {

// The zlib state with its input buffer. ready records whether inflateInit2 succeeded, so that only
// a started stream is ended.
struct GzipStream::Inflater {
  z_stream stream{};
  bool ready = false;
  bool memberEnded = false;
  unsigned char input[16384];

  Inflater() { ready = inflateInit2(&stream, 16 + MAX_WBITS) == Z_OK; }  // 16: gzip wrapper only
  ~Inflater() {
    if (ready) inflateEnd(&stream);
  }
};

GzipStream::GzipStream(const std::filesystem::path& file)
    : name_(file.string()),
      file_(std::fopen(file.c_str(), "rb"), &std::fclose),
      inflater_(std::make_unique<Inflater>()) {
  if (!file_) {
    Fail("cannot open for reading");
  } else if (!inflater_->ready) {
    Fail("zlib could not start");
  }
}

// Defined here because unique_ptr can destroy an Inflater only where the type is complete.
GzipStream::~GzipStream() = default;

void GzipStream::Fail(const std::string& reason) {
  // The first reason wins; a later failure is usually its consequence.
  if (error_.empty()) error_ = name_ + ": " + reason;
}

bool GzipStream::Refill() {
  z_stream& zs = inflater_->stream;
  const size_t got = std::fread(inflater_->input, 1, sizeof(inflater_->input), file_.get());
  if (got == 0) {
    if (std::ferror(file_.get())) {
      Fail("read error");
    } else if (inflater_->memberEnded) {
      atEnd_ = true;
    } else {
      Fail("gzip data ends early (truncated file)");
    }
    return false;
  }
  zs.next_in = inflater_->input;
  zs.avail_in = static_cast<uInt>(got);
  return true;
}

size_t GzipStream::Read(char* out, size_t size) {
  if (atEnd_ || Failed() || size == 0) return 0;
  z_stream& zs = inflater_->stream;
  zs.next_out = reinterpret_cast<Bytef*>(out);
  zs.avail_out = static_cast<uInt>(size);
  while (zs.avail_out > 0) {
    if (zs.avail_in == 0 && !Refill()) break;
    if (inflater_->memberEnded) {  // more input after a finished member: the next member follows
      // The reset leaves next_in and avail_in alone, so bytes already buffered behind the finished
      // member are read as the next one.
      inflateReset(&zs);
      inflater_->memberEnded = false;
    }
    const int rc = inflate(&zs, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      inflater_->memberEnded = true;
    } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
      Fail(std::string("corrupt gzip data (") + (zs.msg ? zs.msg : "inflate error " + std::to_string(rc)) + ")");
      break;
    }
  }
  // Bytes unpacked earlier in this same call are not reported once it has failed.
  if (Failed()) return 0;
  return size - zs.avail_out;
}

bool GzipStream::DecompressFile(const std::filesystem::path& inFile, const std::filesystem::path& outFile,
                                uint64_t maxOutputBytes, std::string* error, size_t bufferSize) {
  std::string reason;
  {
    GzipStream in(inFile);
    std::unique_ptr<FILE, int (*)(FILE*)> out(in.Failed() ? nullptr : std::fopen(outFile.c_str(), "wb"), &std::fclose);
    if (in.Failed()) {
      reason = in.Error();
    } else if (!out) {
      reason = outFile.string() + ": cannot open for writing";
    } else {
      std::vector<char> buffer(bufferSize == 0 ? 4096 : bufferSize);
      uint64_t total = 0;
      while (size_t got = in.Read(buffer.data(), buffer.size())) {
        total += got;
        // Tested before the write, so the file never exceeds the cap: with a cap of 10000 and
        // pieces of 4096, the third piece makes 12288 and stops the loop with 8192 written.
        if (total > maxOutputBytes) {
          reason = inFile.string() + ": unpacks to more than " + std::to_string(maxOutputBytes) + " bytes";
          break;
        }
        if (std::fwrite(buffer.data(), 1, got, out.get()) != got) {
          reason = outFile.string() + ": write failed";
          break;
        }
      }
      // Read returns 0 for the end and for a failure alike; only Failed tells them apart.
      if (reason.empty() && in.Failed()) reason = in.Error();
      // Closing flushes the last buffered bytes, so a full disk may show only here. release keeps
      // the deleter from closing the file twice.
      if (std::fclose(out.release()) != 0 && reason.empty()) reason = outFile.string() + ": write failed";
    }
  }
  if (reason.empty()) return true;
  std::error_code ignored;
  std::filesystem::remove(outFile, ignored);
  if (error) *error = reason;
  return false;
}

}  // namespace engine
