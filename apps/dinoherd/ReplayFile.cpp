/*
 * Turns a replay into text and back, refusing text that breaks the format's rules. WriteReplay
 * joins the header line, the event lines and an end line whose check sum covers what stands before
 * it. ReadReplay checks the file's size, loads it and hands it to ParseReplay, where Parse reads
 * the first line through HeaderReader, the event lines through EventReader and the end line
 * through CheckEnd. A fault found on the way is thrown as Failure and leaves ParseReplay as an
 * empty result with a message. Writer and reader have to change together, word for word.
 */
#include "dinoherd/ReplayFile.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace dinoherd {
namespace {

using Kind = engine::InputEvent::Kind;

// The first line's key for the format number; Parse takes a first line without it for some other
// kind of file.
constexpr std::string_view kMagic = "dinoherdReplay";
// Upper bound for the screen's width and height, and in screen events for its offsets in either
// direction.
constexpr int kMostPixels = 16384;

// Shortest texts that read back to the very same float or double.
template <class N>
std::string Number(N value) {
  // 64 characters are ample for the shortest form of a double; if the conversion failed, the
  // result would be an empty string.
  std::array<char, 64> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), ec == std::errc() ? end : buffer.data());
}

std::string Point(glm::vec2 point) { return Number(point.x) + " " + Number(point.y); }

// The line is the frame, a verb and the verb's values, parted by single spaces because Words
// splits at every space. A press by finger 1 at (10, 20.5) before frame 7 becomes "7 press 1 10
// 20.5". A new verb needs its branch in EventReader as well.
std::string EventLine(const ReplayEvent& event) {
  std::string line = std::to_string(event.frame) + " ";
  const engine::InputEvent& input = event.input;
  switch (event.kind) {
    case ReplayEvent::Kind::FrameTime:
      return line + "time " + Number(event.frameTime);
    case ReplayEvent::Kind::Screen:
      return line + "screen " + std::to_string(event.screen.width) + " " + std::to_string(event.screen.height) + " " +
             std::to_string(event.screen.x) + " " + std::to_string(event.screen.y);
    case ReplayEvent::Kind::Pause:
      return line + (event.paused ? "pause on" : "pause off");
    case ReplayEvent::Kind::Input:
      break;
  }
  switch (input.kind) {
    case Kind::Press:
      return line + "press " + std::to_string(input.id) + " " + Point(input.position);
    case Kind::Move:
      return line + "move " + std::to_string(input.id) + " " + Point(input.position);
    case Kind::Release:
      return line + "release " + std::to_string(input.id);
    case Kind::Cancel:
      return line + "cancel " + std::to_string(input.id);
    case Kind::MousePosition:
      return line + "mouse " + Point(input.position);
    case Kind::MouseButton:
      return line + "button " + std::to_string(input.id) + (input.down ? " down" : " up");
  }
  return line;
}

// No file becomes null and an empty file becomes "", so the two stay apart when read back.
nlohmann::ordered_json OptionalText(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

// The dump must stay on one line, as Parse ends the header at the first newline; JSON escapes the
// line breaks inside the saves, and the indent of -1 adds none. The tuning goes through text and
// back to become an ordered_json like the rest.
std::string HeaderLine(const ReplayHeader& h) {
  // In this order, so that a person reads the format first.
  nlohmann::ordered_json line = {
      {kMagic, h.format},
      {"game", h.gameVersion},
      {"content", h.content},
      {"seed", h.seed},
      {"herds", h.herds},
      {"clock", h.realClock ? "real" : "fixed"},
      {"ads", h.ads},
      {"screen", {h.screen.width, h.screen.height, h.screen.x, h.screen.y}},
      {"tuning", nlohmann::ordered_json::parse(h.tuning.ToJson().dump())},
      {"calendar", {{"epoch", h.epochSeconds}, {"utcOffset", h.utcOffsetSeconds}}},
      {"profile", OptionalText(h.profile)},
      {"settings", OptionalText(h.settings)},
  };
  // A save file that is not UTF-8 is damaged; it goes in as near as JSON can carry it.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

// CheckEnd compares the digits as text, so the width and the lower case matter: a CRC of 0x1a2b
// has to give "00001a2b". The ninth character of the buffer holds the terminator.
std::string ReplayChecksum(std::string_view text) {
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(crc));
  return hex;
}

namespace {

// ---- reading ----

struct Failure {
  // Carries the message from wherever the parse stops up to ParseReplay, so the readers in between
  // need no error results of their own.
  std::string text;
};

// Splits at every single space and keeps empty words: "a  b" gives "a", "" and "b", which makes a
// doubled space fail the word count later. Even an empty line gives one empty word, so the first
// word can be read without a check. The words are views and need the line's text to stay alive.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t start = 0;
  while (start <= line.size()) {
    const size_t space = line.find(' ', start);
    const size_t end = space == std::string_view::npos ? line.size() : space;
    words.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// The whole word has to be the number: "12x" is refused although from_chars reads 12 from it, and
// value may have been overwritten by then. from_chars also accepts "inf" and "nan", hence the
// finite check for floating-point types.
template <class N>
bool ReadNumber(std::string_view word, N& value) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size()) return false;
  if constexpr (std::is_floating_point_v<N>) return std::isfinite(value);
  return true;
}

// Reads and checks the settings line field by field, throwing at the first fault, so a header that
// comes back has passed all the checks in Read.
class HeaderReader {
 public:
  explicit HeaderReader(const nlohmann::json& line) : line_(line) {}

  ReplayHeader Read() {
    ReplayHeader h;
    h.format = Get<int>(std::string(kMagic));
    // Checked before any other field, so that a newer file is reported as newer and not as damaged
    // because its fields differ.
    if (h.format > kReplayFormat) {
      throw Failure{"it was written in replay format " + std::to_string(h.format) +
                    " by a newer dinoherd; this one reads format " + std::to_string(kReplayFormat)};
    }
    if (h.format < 1) throw Failure{"damaged: its format number " + std::to_string(h.format) + " is not one"};
    h.gameVersion = Get<std::string>("game");
    h.content = Get<std::string>("content");
    h.seed = Get<uint64_t>("seed");
    h.herds = Get<int>("herds");
    if (h.herds < 1 || h.herds > 10) throw Failure{"damaged: its herd count is not 1 to 10"};
    const std::string clock = Get<std::string>("clock");
    if (clock != "real" && clock != "fixed") throw Failure{"damaged: its clock is neither \"real\" nor \"fixed\""};
    h.realClock = clock == "real";
    h.ads = Get<std::string>("ads");
    if (h.ads != "success" && h.ads != "fail" && h.ads != "none" && h.ads != "overlay") {
      throw Failure{"damaged: its video answer \"" + h.ads + "\" is not one the game gives"};
    }
    h.screen = ReadScreen();
    std::string problem;
    const auto tuning = MatchTuning::FromJson(Field("tuning"), problem);
    if (!tuning) throw Failure{"damaged: " + problem};
    h.tuning = *tuning;
    const nlohmann::json& calendar = Field("calendar");
    h.epochSeconds = Get<int64_t>(calendar, "epoch");
    h.utcOffsetSeconds = Get<int32_t>(calendar, "utcOffset");
    h.profile = OptionalText("profile");
    h.settings = OptionalText("settings");
    return h;
  }

 private:
  const nlohmann::json& Field(const std::string& key) const { return Field(line_, key); }
  // Throws on a missing key instead of returning a pointer, so callers can use the result at once.
  // The reference points into the parsed JSON.
  static const nlohmann::json& Field(const nlohmann::json& object, const std::string& key) {
    const auto found = object.find(key);
    if (found == object.end()) throw Failure{"damaged: its settings line has no \"" + key + "\""};
    return *found;
  }
  template <class T>
  T Get(const std::string& key) const {
    return Get<T>(line_, key);
  }
  template <class T>
  static T Get(const nlohmann::json& object, const std::string& key) {
    // The type is checked before get, which would otherwise convert between number types without
    // complaint. The JSON parser stores whole numbers from 0 up as unsigned, so a seed of -1 is
    // refused; a herd count of 3000000000 is refused because it exceeds the largest int.
    const nlohmann::json& value = Field(object, key);
    bool fits = false;
    if constexpr (std::is_same_v<T, std::string>) {
      fits = value.is_string();
    } else if constexpr (std::is_unsigned_v<T>) {
      fits = value.is_number_unsigned();
    } else {
      fits = value.is_number_integer() && value.get<int64_t>() >= std::numeric_limits<T>::min() &&
             value.get<int64_t>() <= std::numeric_limits<T>::max();
    }
    if (!fits) throw Failure{"damaged: \"" + key + "\" in its settings line is not what it should be"};
    return value.get<T>();
  }
  engine::Screen ReadScreen() const {
    const nlohmann::json& screen = Field("screen");
    const bool fits = screen.is_array() && screen.size() == 4 &&
                      std::all_of(screen.begin(), screen.end(), [](const auto& v) { return v.is_number_integer(); });
    if (!fits) throw Failure{"damaged: its screen is not four whole numbers"};
    engine::Screen s{screen[0].get<int>(), screen[1].get<int>(), screen[2].get<int>(), screen[3].get<int>()};
    if (s.width < 1 || s.height < 1 || s.width > kMostPixels || s.height > kMostPixels) {
      throw Failure{"damaged: its screen size is out of range"};
    }
    return s;
  }
  // Null means that the run found no such file, while a missing key is a fault that Field throws.
  std::optional<std::string> OptionalText(const std::string& key) const {
    const nlohmann::json& value = Field(key);
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) throw Failure{"damaged: \"" + key + "\" in its settings line is not a text"};
    return value.get<std::string>();
  }

  // Only a reference, so the parsed line must outlive the reader; Parse keeps it in a local
  // variable.
  const nlohmann::json& line_;
};

// Reads one event line that is already split into words. Each branch calls Expect first, so both
// missing and surplus words are refused before any value is used.
class EventReader {
 public:
  EventReader(std::vector<std::string_view> words, bool realClock) : words_(std::move(words)), realClock_(realClock) {}

  ReplayEvent Read() {
    ReplayEvent event;
    // Words never returns an empty list, so index 0 exists. Frames count from 1, as the recorder
    // stamps events with the frames run so far plus one.
    if (!ReadNumber(words_[0], event.frame) || event.frame < 1) throw Failure{"its frame number is not one"};
    const std::string_view verb = Word(1);
    if (verb == "time") {
      Expect(3);
      // The recorder writes frame times only on the real clock, so one in a fixed-clock run means
      // that header and events do not belong together.
      if (!realClock_) throw Failure{"a frame time in a run on the fixed clock"};
      event.kind = ReplayEvent::Kind::FrameTime;
      event.frameTime = Real<double>(2);
    } else if (verb == "screen") {
      Expect(6);
      event.kind = ReplayEvent::Kind::Screen;
      event.screen = {Whole(2, 1, kMostPixels), Whole(3, 1, kMostPixels), Whole(4, -kMostPixels, kMostPixels),
                      Whole(5, -kMostPixels, kMostPixels)};
    } else if (verb == "pause") {
      Expect(3);
      event.kind = ReplayEvent::Kind::Pause;
      event.paused = Switch(2, "on", "off");
    } else {
      // The kind stays at its default, Input.
      event.input = ReadInput(verb);
    }
    return event;
  }

 private:
  engine::InputEvent ReadInput(std::string_view verb) {
    engine::InputEvent input;
    if (verb == "press" || verb == "move") {
      Expect(5);
      input.kind = verb == "press" ? Kind::Press : Kind::Move;
      input.id = Whole(2, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
      input.position = {Real<float>(3), Real<float>(4)};
    } else if (verb == "release" || verb == "cancel") {
      Expect(3);
      input.kind = verb == "release" ? Kind::Release : Kind::Cancel;
      input.id = Whole(2, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    } else if (verb == "mouse") {
      Expect(4);
      input.kind = Kind::MousePosition;
      input.position = {Real<float>(2), Real<float>(3)};
    } else if (verb == "button") {
      Expect(4);
      input.kind = Kind::MouseButton;
      // A button is limited to the indexes the input knows, whereas a finger's id may be any int.
      input.id = Whole(2, 0, engine::Input::kMouseButtons - 1);
      input.down = Switch(3, "down", "up");
    } else {
      throw Failure{"\"" + std::string(verb) + "\" is not a thing a replay holds"};
    }
    return input;
  }
  std::string_view Word(size_t i) const {
    if (i >= words_.size()) throw Failure{"it stops short"};
    return words_[i];
  }
  // The count includes the frame and the verb: "7 press 1 10 20.5" has 5 words.
  void Expect(size_t count) const {
    if (words_.size() != count)
      throw Failure{"it has " + std::to_string(words_.size()) + " words, not " + std::to_string(count)};
  }
  int Whole(size_t i, int low, int high) const {
    int value = 0;
    if (!ReadNumber(Word(i), value) || value < low || value > high) {
      throw Failure{"\"" + std::string(Word(i)) + "\" is not a whole number in range"};
    }
    return value;
  }
  template <class N>
  N Real(size_t i) const {
    N value = 0;
    if (!ReadNumber(Word(i), value)) throw Failure{"\"" + std::string(Word(i)) + "\" is not a number"};
    return value;
  }
  // Accepts just the two given words; anything else throws instead of counting as off.
  bool Switch(size_t i, std::string_view on, std::string_view off) const {
    if (Word(i) == on) return true;
    if (Word(i) == off) return false;
    throw Failure{"\"" + std::string(Word(i)) + "\" is neither " + std::string(on) + " nor " + std::string(off)};
  }

  std::vector<std::string_view> words_;
  bool realClock_;
};

// above is the text up to the start of the end line, with the header and all newlines, the same
// bytes WriteReplay sums. Parse has already matched "end ", so the first word is not looked at
// again. A last frame of 0 is valid and stands for a run that ended before its first frame.
void CheckEnd(std::string_view line, std::string_view above, Replay& replay) {
  const auto words = Words(line);
  if (words.size() != 4 || !ReadNumber(words[1], replay.lastFrame) || replay.lastFrame < 0 ||
      (words[2] != "quit" && words[2] != "stop")) {
    throw Failure{"damaged: its end line is not \"end FRAME quit|stop CHECKSUM\""};
  }
  if (replay.lastFrame > kMostReplayFrames) throw Failure{"damaged: its last frame is beyond any run"};
  replay.quit = words[2] == "quit";
  if (words[3] != ReplayChecksum(above)) throw Failure{"damaged: its check sum does not match its lines"};
}

Replay Parse(std::string_view text) {
  if (text.size() > kMostReplayBytes) throw Failure{"is larger than any replay"};
  const size_t firstEnd = text.find('\n');
  // Without exceptions, broken JSON gives a discarded value, which is not an object and so fails
  // the next check.
  const nlohmann::json first = nlohmann::json::parse(text.substr(0, firstEnd), nullptr, /*allow_exceptions=*/false);
  if (!first.is_object() || !first.contains(kMagic)) throw Failure{"is not a dinoherd replay"};
  Replay replay;
  replay.header = HeaderReader(first).Read();
  if (firstEnd == std::string_view::npos) throw Failure{"damaged: it stops before its end line (cut short?)"};
  size_t start = firstEnd + 1;
  for (int number = 2; start < text.size(); ++number) {
    const size_t end = text.find('\n', start);
    // Each line has to close with a newline, the end line too, so a file cut in the middle of a
    // line is noticed here.
    if (end == std::string_view::npos) throw Failure{"damaged: it stops before its end line (cut short?)"};
    const std::string_view line = text.substr(start, end - start);
    // Event lines start with a digit, so they cannot be mistaken for the end line.
    if (line.starts_with("end ")) {
      CheckEnd(line, text.substr(0, start), replay);
      if (end + 1 != text.size()) throw Failure{"damaged: there are lines after its end line"};
      // The last frame is known only now, so the events can be held against it no sooner.
      for (const ReplayEvent& event : replay.events) {
        if (event.frame > replay.lastFrame) throw Failure{"damaged: it holds frames after its last one"};
      }
      return replay;
    }
    // EventReader does not know where its line stands, so the line number is put in front of its
    // message here.
    try {
      replay.events.push_back(EventReader(Words(line), replay.header.realClock).Read());
    } catch (const Failure& failure) {
      throw Failure{"damaged: line " + std::to_string(number) + ": " + failure.text};
    }
    // Equal frames are fine, as one frame can take in many events, but 12, 12, 11 is refused at
    // the 11. ReplayFeed depends on this order, since it goes through the events once.
    if (replay.events.size() > 1 && replay.events.back().frame < replay.events[replay.events.size() - 2].frame) {
      throw Failure{"damaged: line " + std::to_string(number) + ": its frame comes before the one above"};
    }
    start = end + 1;
  }
  // Reached when the text ends with a complete line that is not an end line, such as a file
  // holding just its header.
  throw Failure{"damaged: it stops before its end line (cut short?)"};
}

}  // namespace

std::string WriteReplay(const Replay& replay) {
  std::string text = HeaderLine(replay.header) + "\n";
  for (const ReplayEvent& event : replay.events) text += EventLine(event) + "\n";
  // The right side is worked out before anything is appended, so the check sum covers the text
  // without the end line.
  text += "end " + std::to_string(replay.lastFrame) + (replay.quit ? " quit " : " stop ") + ReplayChecksum(text) + "\n";
  return text;
}

std::optional<Replay> ParseReplay(std::string_view text, std::string& problem) {
  try {
    return Parse(text);
  } catch (const Failure& failure) {
    problem = failure.text;
    return std::nullopt;
  }
}

std::optional<Replay> ReadReplay(const std::filesystem::path& file, std::string& problem) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    problem = "cannot be read: " + ec.message();
    return std::nullopt;
  }
  // Asked before reading, so that an oversized file never gets into memory.
  if (size > kMostReplayBytes) {
    problem = "is larger than any replay (" + std::to_string(size) + " bytes)";
    return std::nullopt;
  }
  // Binary mode keeps the bytes as they were written, which the check sum needs.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  // An empty file passes here; Parse then refuses it as no replay.
  if (!in) {
    problem = "cannot be read";
    return std::nullopt;
  }
  return ParseReplay(content.str(), problem);
}

}  // namespace dinoherd
