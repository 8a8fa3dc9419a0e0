/*
 * Maps gamepad button names to PadButton values and back through one table, folding the asked name
 * and the table's names alike before comparing them.
 */
#include "engine/input/pad_buttons.h"

#include <array>
#include <cctype>
#include <string>

namespace bc {
namespace {

// Indexed by PadButton's value, so a new button goes at the same place here and in the enum.
constexpr std::array<std::string_view, kPadButtonCount> kNames = {
    "none",
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "left stick",
    "right stick",
    "left shoulder",
    "right shoulder",
    "dpad up",
    "dpad down",
    "dpad left",
    "dpad right",
};

std::string fold(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '_') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

}  // namespace

PadButton pad_button_from_name(std::string_view name) {
  std::string f = fold(name);
  if (f.empty()) return PadButton::None;
  // Entry 0 is skipped: "none" falls through to the same PadButton::None as an unknown name.
  for (int i = 1; i < kPadButtonCount; ++i)
    if (fold(kNames[static_cast<size_t>(i)]) == f) return static_cast<PadButton>(i);
  return PadButton::None;
}

std::string_view pad_button_name(PadButton b) {
  auto i = static_cast<size_t>(b);
  return i < kNames.size() ? kNames[i] : kNames[0];
}

}  // namespace bc
