/*
 * Turns a script of timed input, written as JSON or as one event a line, into a list of
 * ScriptedEvent in file order. load_input_script reads a file under a size cap and passes the text
 * to parse_input_script, which picks the format from the first character that is not blank.
 * Entries go through from_json or from_line, and both end in finish, so the two formats share the
 * rules that span several fields. A bad entry throws Fail, which parse_input_script turns into
 * nullopt and a message, so one bad entry rejects the whole script.
 */
#include "engine/input/input_script.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/checked_number.h"
#include "engine/core/log.h"

namespace bc {
namespace {

using nlohmann::json;

// A script is typed by hand or recorded; beyond this it is something else (/dev/zero, a disk image).
constexpr std::uintmax_t kMaxInputScriptBytes = 16u << 20;

// Carries a finished message, source and entry included, from the helpers up to the catch in
// parse_input_script. It does not get past that function.
struct Fail {
  std::string message;
};

// Matches case-sensitively and gives nullopt for an unknown word. "tap" and "pointer_down" return
// the same type, so a caller has to look at the word itself to set the tap flag, or the press
// would get no release.
std::optional<InputEvent::Type> type_from_name(std::string_view n) {
  using T = InputEvent::Type;
  if (n == "pointer_down") return T::PointerDown;
  if (n == "pointer_up") return T::PointerUp;
  if (n == "pointer_move") return T::PointerMove;
  if (n == "key_down") return T::KeyDown;
  if (n == "key_up") return T::KeyUp;
  if (n == "pad_down") return T::PadDown;
  if (n == "pad_up") return T::PadUp;
  if (n == "scroll") return T::Scroll;
  if (n == "quit") return T::Quit;
  if (n == "tap") return T::PointerDown;  // marked as a tap by the caller
  return std::nullopt;
}

// Quoted in the error messages of both parsers. It is not derived from type_from_name, so a new
// type has to be added in both places.
constexpr const char* kTypes =
    "pointer_down, pointer_up, pointer_move, key_down, key_up, pad_down, pad_up, scroll, quit or tap";

// Checks that the fields an event of its type needs are there.
void finish(ScriptedEvent& e, const std::string& where) {
  using T = InputEvent::Type;
  // Playback reads t without a check when frame is empty, so an event must leave here with one of
  // the two set.
  if (!e.frame && !e.t) throw Fail{where + ": expected \"frame\" or \"t\""};
  if (e.frame && e.t) throw Fail{where + ": expected only one of \"frame\" and \"t\""};
  if (e.t && *e.t < 0) throw Fail{where + ": expected t >= 0"};
  bool placed = e.position || !e.ui.empty() || !e.label.empty();
  if (!e.label.empty() && (e.position || !e.ui.empty()))
    throw Fail{where + ": expected only one of \"label\", \"ui\" and \"x\"/\"y\""};
  if (!e.label.empty() && !e.tap) throw Fail{where + ": expected \"label\" only on a tap"};
  if (e.index < 0) throw Fail{where + ": expected index >= 0"};
  // A tap is checked here too, since its type is PointerDown. PointerUp is left out because
  // playback can lift the pointer at its last place.
  if ((e.type == T::PointerDown || e.type == T::PointerMove) && !placed)
    throw Fail{where + ": expected \"x\" and \"y\" or \"ui\" for a pointer event"};
  // Playback cuts off the first character before it looks the element up, so that character has to
  // be the "#".
  if (!e.ui.empty() && e.ui[0] != '#') throw Fail{where + ": expected \"ui\" as \"#Path/To/Element\""};
  // Unknown names were refused during parsing; this catches an event that gives no key at all.
  if ((e.type == T::KeyDown || e.type == T::KeyUp) && e.key == Key::None)
    throw Fail{where + ": expected \"key\" with a known key name"};
  if ((e.type == T::PadDown || e.type == T::PadUp) && e.pad == PadButton::None)
    throw Fail{where + ": expected \"button\" with a known gamepad button name"};
}

// The type checks come before get because the library throws its own exception on a mismatch, and
// parse_input_script catches only Fail. contains comes before operator[] because a const json must
// not be indexed with a missing key. Unknown fields are ignored here, while from_line refuses
// them.
ScriptedEvent from_json(const json& j, const std::string& where) {
  if (!j.is_object()) throw Fail{where + ": expected an event object"};
  ScriptedEvent e;
  if (j.contains("frame")) {
    // The library keeps 12 and 12.0 apart: 12.0 is a float and is refused here.
    auto frame = j["frame"].is_number_integer() ? json_integer_as<uint64_t>(j["frame"]) : std::nullopt;
    if (!frame) throw Fail{where + ".frame: expected a frame number >= 0"};
    e.frame = *frame;
  }
  if (j.contains("t")) {
    if (!j["t"].is_number()) throw Fail{where + ".t: expected seconds"};
    e.t = j["t"].get<double>();
  }
  if (!j.contains("type") || !j["type"].is_string()) throw Fail{where + ".type: expected one of " + kTypes};
  auto type = type_from_name(j["type"].get<std::string>());
  if (!type)
    throw Fail{where + ".type: expected one of " + std::string(kTypes) + ", not \"" + j["type"].get<std::string>() +
               "\""};
  e.type = *type;
  e.tap = j["type"].get<std::string>() == "tap";
  if (j.contains("label")) {
    if (!j["label"].is_string() || j["label"].get<std::string>().empty())
      throw Fail{where + ".label: expected the text of a visible label"};
    e.label = j["label"].get<std::string>();
  }
  if (j.contains("index")) {
    auto index = j["index"].is_number_integer() ? json_integer_as<int>(j["index"]) : std::nullopt;
    if (!index || *index < 0) throw Fail{where + ".index: expected a whole number from 0 to 2147483647"};
    e.index = *index;
  }
  if (j.contains("x") || j.contains("y")) {
    if (!j.contains("x") || !j.contains("y") || !j["x"].is_number() || !j["y"].is_number())
      throw Fail{where + ": expected numbers \"x\" and \"y\" together"};
    auto x = json_float(j["x"]), y = json_float(j["y"]);
    if (!x || !y) throw Fail{where + ": expected \"x\" and \"y\" within the range of a float"};
    e.position = Vec2{*x, *y};
  }
  if (j.contains("ui")) {
    if (!j["ui"].is_string()) throw Fail{where + ".ui: expected \"#Path/To/Element\""};
    e.ui = j["ui"].get<std::string>();
  }
  if (j.contains("key")) {
    if (!j["key"].is_string()) throw Fail{where + ".key: expected a key name"};
    e.key = key_from_name(j["key"].get<std::string>());
    if (e.key == Key::None)
      throw Fail{where + ".key: expected a known key name, not \"" + j["key"].get<std::string>() + "\""};
  }
  if (j.contains("button")) {
    if (!j["button"].is_string()) throw Fail{where + ".button: expected a gamepad button name"};
    e.pad = pad_button_from_name(j["button"].get<std::string>());
    if (e.pad == PadButton::None)
      throw Fail{where + ".button: expected a known gamepad button name, not \"" + j["button"].get<std::string>() +
                 "\""};
  }
  if (j.contains("dy")) {
    auto dy = json_float(j["dy"]);
    if (!dy) throw Fail{where + ".dy: expected wheel notches"};
    e.scroll = *dy;
  } else if (e.type == InputEvent::Type::Scroll) {
    // A scroll that names no dy turns the wheel one notch away from the player.
    e.scroll = 1;
  }
  finish(e, where);
  return e;
}

// The value must be a number to its last character. "1.5" stops at the end and passes; "1.5s"
// reads 1.5 but stops before the "s", so eof is not set and it is refused.
double number(std::string_view value, const std::string& where, std::string_view key) {
  std::string s(value);
  std::istringstream in(s);
  double v = 0;
  in >> v;
  if (s.empty() || in.fail() || !in.eof())
    throw Fail{where + ": expected a number for " + std::string(key) + ", not \"" + s + "\""};
  return v;
}

// Parsing as a double first tells a bad number from one that is too large: 1e39 is a valid double
// but lies beyond a float.
float small_number(std::string_view value, const std::string& where, std::string_view key) {
  auto f = double_as_float(number(value, where, key));
  if (!f) throw Fail{where + ": expected a number within the range of a float for " + std::string(key)};
  return *f;
}

// Takes the label off the end first, since it may hold spaces and "=", then splits the remainder
// at blanks. A word without "=" is the event type and may stand anywhere among the pairs. "t=5 tap
// index=1 label=Hole Slice" gives the label "Hole Slice" and the tokens t=5, tap and index=1. When
// a key is repeated, the later value wins.
ScriptedEvent from_line(std::string_view line, const std::string& where) {
  ScriptedEvent e;
  // label= takes the rest of the line, spaces included.
  for (size_t at = line.find("label="); at != std::string_view::npos; at = line.find("label=", at + 1)) {
    // Counts only at the start of the line or after a blank, so a longer word that ends in
    // "label=" is passed over and the search goes on.
    if (at > 0 && line[at - 1] != ' ' && line[at - 1] != '\t') continue;
    std::string_view rest = line.substr(at + 6);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.remove_suffix(1);
    if (rest.empty()) throw Fail{where + ": expected the text of a visible label after label="};
    e.label = std::string(rest);
    // Pairs written after label= are part of its text, so they are not parsed.
    line = line.substr(0, at);
    break;
  }
  std::istringstream in{std::string(line)};
  std::string tok;
  bool typed = false;
  // Optional, so that a lone x or y can be told from a coordinate of 0.
  std::optional<float> x, y;
  while (in >> tok) {
    auto eq = tok.find('=');
    if (eq == std::string::npos) {
      if (typed) throw Fail{where + ": expected key=value, not \"" + tok + "\""};
      auto type = type_from_name(tok);
      if (!type) throw Fail{where + ": expected an event type (" + kTypes + "), not \"" + tok + "\""};
      e.type = *type;
      e.tap = tok == "tap";
      typed = true;
      continue;
    }
    // Splits at the first "=", so a value may contain more of them.
    std::string k = tok.substr(0, eq), v = tok.substr(eq + 1);
    if (k == "frame") {
      // The value arrives as a double, so it still has to be checked for being whole: 12.5 is
      // refused.
      auto f = whole_number_as<uint64_t>(number(v, where, k));
      if (!f) throw Fail{where + ": expected a whole frame number from 0 to 2^64-1, not \"" + v + "\""};
      e.frame = *f;
    } else if (k == "t") {
      e.t = number(v, where, k);
    } else if (k == "x") {
      x = small_number(v, where, k);
    } else if (k == "y") {
      y = small_number(v, where, k);
    } else if (k == "ui") {
      e.ui = v;
    } else if (k == "key") {
      e.key = key_from_name(v);
      if (e.key == Key::None) throw Fail{where + ": expected a known key name, not \"" + v + "\""};
    } else if (k == "button") {
      e.pad = pad_button_from_name(v);
      if (e.pad == PadButton::None) throw Fail{where + ": expected a known gamepad button name, not \"" + v + "\""};
    } else if (k == "dy") {
      e.scroll = small_number(v, where, k);
    } else if (k == "index") {
      auto n = whole_number_as<int>(number(v, where, k));
      if (!n || *n < 0) throw Fail{where + ": expected index from 0 to 2147483647, not \"" + v + "\""};
      e.index = *n;
    } else {
      throw Fail{where + ": expected one of frame, t, x, y, ui, label, index, key, button, dy, not \"" + k + "\""};
    }
  }
  // Without this check a line with no type would pass as the default PointerMove.
  if (!typed) throw Fail{where + ": expected an event type (" + kTypes + ")"};
  if (x.has_value() != y.has_value()) throw Fail{where + ": expected x and y together"};
  if (x) e.position = Vec2{*x, *y};
  if (e.type == InputEvent::Type::Scroll && e.scroll == 0) e.scroll = 1;
  finish(e, where);
  return e;
}

}  // namespace

// Blank text is a valid script with no events. The caller may pass a null error if it does not
// want the message.
std::optional<InputScript> parse_input_script(std::string_view text, std::string_view source, std::string* error) {
  InputScript script;
  try {
    size_t first = text.find_first_not_of(" \t\r\n");
    // No event type or key starts with a bracket or brace, so one character is enough to tell JSON
    // from lines.
    if (first != std::string_view::npos && (text[first] == '[' || text[first] == '{')) {
      // With exceptions turned off, bad JSON comes back as a discarded value; a parse exception
      // would get past the catch below.
      json j = json::parse(text.begin(), text.end(), nullptr, false);
      if (j.is_discarded()) throw Fail{std::string(source) + ": expected valid JSON"};
      const json* list = &j;
      if (j.is_object()) {
        if (!j.contains("events"))
          throw Fail{std::string(source) + ": expected an array of events or {\"events\": [...]}"};
        list = &j["events"];
      }
      if (!list->is_array()) throw Fail{std::string(source) + ": expected an array of events"};
      for (size_t i = 0; i < list->size(); ++i)
        script.events.push_back(from_json((*list)[i], std::string(source) + ": events[" + std::to_string(i) + "]"));
    } else {
      size_t start = 0;
      int line_no = 0;
      // "<=" also covers text that ends in a newline, whose last line is empty and skipped. For
      // "a\nb" (size 3) start takes the values 0 and 2, then 4 ends the loop.
      while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Blank and comment lines count as well, so the number in a message matches the one in an
        // editor.
        ++line_no;
        // In "ui=#Canvas/Play # go" the first "#" follows "=" and stays, while the second starts
        // the comment.
        if (auto hash = line.find('#'); hash != std::string_view::npos) {
          // "#" inside ui=#Path is a reference, not a comment.
          size_t c = hash;
          while (c != std::string_view::npos && c > 0 && line[c - 1] == '=') c = line.find('#', c + 1);
          if (c != std::string_view::npos) line = line.substr(0, c);
        }
        if (line.find_first_not_of(" \t\r") != std::string_view::npos)
          script.events.push_back(from_line(line, std::string(source) + ": line " + std::to_string(line_no)));
        start = end + 1;
      }
    }
  } catch (const Fail& f) {
    if (error) *error = f.message;
    return std::nullopt;
  }
  return script;
}

std::optional<InputScript> load_input_script(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // A pipe could block and a device may never end, so they are refused before opening. If status
  // itself failed, the open below decides.
  if (!ec && status.type() != std::filesystem::file_type::regular) {
    log::error("input script: cannot read \"", path, "\": not a regular file");
    return std::nullopt;
  }
  // On failure file_size returns the largest possible value, which is above the cap. The last !ec
  // runs after the call and keeps that from being reported as a file that is too large.
  if (!ec && std::filesystem::file_size(path, ec) > kMaxInputScriptBytes && !ec) {
    log::error("input script: cannot read \"", path, "\": larger than ", kMaxInputScriptBytes >> 20, " MiB");
    return std::nullopt;
  }
  // Binary mode keeps "\r" in the text on every platform; the parsers treat it as blank.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log::error("input script: cannot read \"", path, "\"");
    return std::nullopt;
  }
  // Read with a cap too: the file may grow between the check and the read.
  std::string text(kMaxInputScriptBytes + 1, '\0');
  // A shorter file ends the read early and sets the stream's fail bit, so gcount tells what
  // arrived, not the stream state. Asking for one byte above the cap tells a file of exactly 16
  // MiB, which is accepted, from a larger one.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxInputScriptBytes) {
    log::error("input script: cannot read \"", path, "\": larger than ", kMaxInputScriptBytes >> 20, " MiB");
    return std::nullopt;
  }
  std::string error;
  auto script = parse_input_script(text, path, &error);
  if (!script) log::error("input script: ", error);
  return script;
}

}  // namespace bc
