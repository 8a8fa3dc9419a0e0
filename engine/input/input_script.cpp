#include "engine/input/input_script.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"

namespace bc {
namespace {

using nlohmann::json;

struct Fail {
  std::string message;
};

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
  return std::nullopt;
}

constexpr const char* kTypes = "pointer_down, pointer_up, pointer_move, key_down, key_up, pad_down, pad_up, scroll or quit";

// Checks that the fields an event of its type needs are there.
void finish(ScriptedEvent& e, const std::string& where) {
  using T = InputEvent::Type;
  if (!e.frame && !e.t) throw Fail{where + ": expected \"frame\" or \"t\""};
  if (e.frame && e.t) throw Fail{where + ": expected only one of \"frame\" and \"t\""};
  if (e.t && *e.t < 0) throw Fail{where + ": expected t >= 0"};
  bool placed = e.position || !e.ui.empty();
  if ((e.type == T::PointerDown || e.type == T::PointerMove) && !placed)
    throw Fail{where + ": expected \"x\" and \"y\" or \"ui\" for a pointer event"};
  if (!e.ui.empty() && e.ui[0] != '#') throw Fail{where + ": expected \"ui\" as \"#Path/To/Element\""};
  if ((e.type == T::KeyDown || e.type == T::KeyUp) && e.key == Key::None)
    throw Fail{where + ": expected \"key\" with a known key name"};
  if ((e.type == T::PadDown || e.type == T::PadUp) && e.pad == PadButton::None)
    throw Fail{where + ": expected \"button\" with a known gamepad button name"};
}

ScriptedEvent from_json(const json& j, const std::string& where) {
  if (!j.is_object()) throw Fail{where + ": expected an event object"};
  ScriptedEvent e;
  if (j.contains("frame")) {
    if (!j["frame"].is_number_integer() || j["frame"].get<int64_t>() < 0)
      throw Fail{where + ".frame: expected a frame number >= 0"};
    e.frame = j["frame"].get<uint64_t>();
  }
  if (j.contains("t")) {
    if (!j["t"].is_number()) throw Fail{where + ".t: expected seconds"};
    e.t = j["t"].get<double>();
  }
  if (!j.contains("type") || !j["type"].is_string()) throw Fail{where + ".type: expected one of " + kTypes};
  auto type = type_from_name(j["type"].get<std::string>());
  if (!type) throw Fail{where + ".type: expected one of " + std::string(kTypes) + ", not \"" + j["type"].get<std::string>() + "\""};
  e.type = *type;
  if (j.contains("x") || j.contains("y")) {
    if (!j.contains("x") || !j.contains("y") || !j["x"].is_number() || !j["y"].is_number())
      throw Fail{where + ": expected numbers \"x\" and \"y\" together"};
    e.position = Vec2{j["x"].get<float>(), j["y"].get<float>()};
  }
  if (j.contains("ui")) {
    if (!j["ui"].is_string()) throw Fail{where + ".ui: expected \"#Path/To/Element\""};
    e.ui = j["ui"].get<std::string>();
  }
  if (j.contains("key")) {
    if (!j["key"].is_string()) throw Fail{where + ".key: expected a key name"};
    e.key = key_from_name(j["key"].get<std::string>());
    if (e.key == Key::None) throw Fail{where + ".key: expected a known key name, not \"" + j["key"].get<std::string>() + "\""};
  }
  if (j.contains("button")) {
    if (!j["button"].is_string()) throw Fail{where + ".button: expected a gamepad button name"};
    e.pad = pad_button_from_name(j["button"].get<std::string>());
    if (e.pad == PadButton::None)
      throw Fail{where + ".button: expected a known gamepad button name, not \"" + j["button"].get<std::string>() + "\""};
  }
  if (j.contains("dy")) {
    if (!j["dy"].is_number()) throw Fail{where + ".dy: expected wheel notches"};
    e.scroll = j["dy"].get<float>();
  } else if (e.type == InputEvent::Type::Scroll) {
    e.scroll = 1;
  }
  finish(e, where);
  return e;
}

double number(std::string_view value, const std::string& where, std::string_view key) {
  std::string s(value);
  std::istringstream in(s);
  double v = 0;
  in >> v;
  if (s.empty() || in.fail() || !in.eof()) throw Fail{where + ": expected a number for " + std::string(key) + ", not \"" + s + "\""};
  return v;
}

ScriptedEvent from_line(std::string_view line, const std::string& where) {
  std::istringstream in{std::string(line)};
  std::string tok;
  ScriptedEvent e;
  bool typed = false;
  std::optional<float> x, y;
  while (in >> tok) {
    auto eq = tok.find('=');
    if (eq == std::string::npos) {
      if (typed) throw Fail{where + ": expected key=value, not \"" + tok + "\""};
      auto type = type_from_name(tok);
      if (!type) throw Fail{where + ": expected an event type (" + kTypes + "), not \"" + tok + "\""};
      e.type = *type;
      typed = true;
      continue;
    }
    std::string k = tok.substr(0, eq), v = tok.substr(eq + 1);
    if (k == "frame") {
      double f = number(v, where, k);
      if (f < 0 || f != static_cast<double>(static_cast<uint64_t>(f))) throw Fail{where + ": expected a frame number >= 0"};
      e.frame = static_cast<uint64_t>(f);
    } else if (k == "t") {
      e.t = number(v, where, k);
    } else if (k == "x") {
      x = static_cast<float>(number(v, where, k));
    } else if (k == "y") {
      y = static_cast<float>(number(v, where, k));
    } else if (k == "ui") {
      e.ui = v;
    } else if (k == "key") {
      e.key = key_from_name(v);
      if (e.key == Key::None) throw Fail{where + ": expected a known key name, not \"" + v + "\""};
    } else if (k == "button") {
      e.pad = pad_button_from_name(v);
      if (e.pad == PadButton::None) throw Fail{where + ": expected a known gamepad button name, not \"" + v + "\""};
    } else if (k == "dy") {
      e.scroll = static_cast<float>(number(v, where, k));
    } else {
      throw Fail{where + ": expected one of frame, t, x, y, ui, key, button, dy, not \"" + k + "\""};
    }
  }
  if (!typed) throw Fail{where + ": expected an event type (" + kTypes + ")"};
  if (x.has_value() != y.has_value()) throw Fail{where + ": expected x and y together"};
  if (x) e.position = Vec2{*x, *y};
  if (e.type == InputEvent::Type::Scroll && e.scroll == 0) e.scroll = 1;
  finish(e, where);
  return e;
}

}  // namespace

std::optional<InputScript> parse_input_script(std::string_view text, std::string_view source, std::string* error) {
  InputScript script;
  try {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && (text[first] == '[' || text[first] == '{')) {
      json j = json::parse(text.begin(), text.end(), nullptr, false);
      if (j.is_discarded()) throw Fail{std::string(source) + ": expected valid JSON"};
      const json* list = &j;
      if (j.is_object()) {
        if (!j.contains("events")) throw Fail{std::string(source) + ": expected an array of events or {\"events\": [...]}"};
        list = &j["events"];
      }
      if (!list->is_array()) throw Fail{std::string(source) + ": expected an array of events"};
      for (size_t i = 0; i < list->size(); ++i)
        script.events.push_back(from_json((*list)[i], std::string(source) + ": events[" + std::to_string(i) + "]"));
    } else {
      size_t start = 0;
      int line_no = 0;
      while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        ++line_no;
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
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log::error("input script: cannot read \"", path, "\"");
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  auto script = parse_input_script(text.str(), path, &error);
  if (!script) log::error("input script: ", error);
  return script;
}

}  // namespace bc
