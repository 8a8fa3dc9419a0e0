/*
 * Turns key names into Key values and back through one table indexed by the enum's value. A lookup
 * folds both the asked name and the table's names, then tries the table, the aliases and the digit
 * prefixes in that order. A name that matches nowhere gives Key::None.
 */
#include "engine/input/keys.h"

#include <array>
#include <cctype>
#include <string>

namespace bc {
namespace {

// The order must match the enum: Key::Space has the value 37, and kNames[37] is "space".
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "none",       "a",         "b",         "c",   "d",    "e",    "f",     "g",          "h",           "i",
    "j",          "k",         "l",         "m",   "n",    "o",    "p",     "q",          "r",           "s",
    "t",          "u",         "v",         "w",   "x",    "y",    "z",     "0",          "1",           "2",
    "3",          "4",         "5",         "6",   "7",    "8",    "9",     "space",      "escape",      "return",
    "tab",        "backspace", "delete",    "up",  "down", "left", "right", "left shift", "right shift", "left ctrl",
    "right ctrl", "left alt",  "right alt", "f1",  "f2",   "f3",   "f4",    "f5",         "f6",          "f7",
    "f8",         "f9",        "f10",       "f11", "f12",
};

// Lower case without spaces and underscores: "Left Shift", "left_shift" and "leftshift" meet.
std::string fold(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '_') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

struct Alias {
  std::string_view name;
  Key key;
};
// These are compared with the folded input as they stand, so each must be written already folded:
// "leftcontrol", not "left control".
constexpr Alias kAliases[] = {
    {"uparrow", Key::Up}, {"downarrow", Key::Down}, {"leftarrow", Key::Left},       {"rightarrow", Key::Right},
    {"esc", Key::Escape}, {"enter", Key::Return},   {"leftcontrol", Key::LeftCtrl}, {"rightcontrol", Key::RightCtrl},
};

}  // namespace

// The prefix step takes exactly one digit: "Alpha1" folds to "alpha1", five letters and a digit,
// and gives Num0 + 1 = Num1, while "num10" is too long and gives None.
Key key_from_name(std::string_view name) {
  std::string f = fold(name);
  if (f.empty()) return Key::None;
  for (int i = 1; i < kKeyCount; ++i)
    if (fold(kNames[static_cast<size_t>(i)]) == f) return static_cast<Key>(i);
  for (const Alias& a : kAliases)
    if (a.name == f) return a.key;
  // "alpha1", "num1", "digit1"
  for (std::string_view prefix : {"alpha", "num", "digit"})
    if (f.size() == prefix.size() + 1 && f.compare(0, prefix.size(), prefix) == 0 &&
        std::isdigit(static_cast<unsigned char>(f.back())))
      return static_cast<Key>(static_cast<int>(Key::Num0) + (f.back() - '0'));
  return Key::None;
}

std::string_view key_name(Key k) {
  auto i = static_cast<size_t>(k);
  // A value past the table, such as Key::Count, reads as "none".
  return i < kNames.size() ? kNames[i] : kNames[0];
}

}  // namespace bc
