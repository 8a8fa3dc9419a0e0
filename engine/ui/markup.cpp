/*
 * Splits tagged text into coloured runs in two passes. find_tags() collects tags with a known
 * colour and pairs each closing tag with an opening one; parse_color_markup() then cuts the text
 * at the paired tags, keeping the open colours on a stack. Unpaired tags are not cut out, so they
 * come through as ordinary characters.
 */
#include "engine/ui/markup.h"

#include <cctype>

namespace bc {
namespace {

constexpr Color rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

struct Named {
  std::string_view name;
  Color color;
};
constexpr Named kNames[] = {
    {"aqua", rgb(0, 255, 255)},    {"black", rgb(0, 0, 0)},           {"blue", rgb(0, 0, 255)},
    {"brown", rgb(165, 42, 42)},   {"cyan", rgb(0, 255, 255)},        {"darkblue", rgb(0, 0, 160)},
    {"fuchsia", rgb(255, 0, 255)}, {"green", rgb(0, 128, 0)},         {"grey", rgb(128, 128, 128)},
    {"gray", rgb(128, 128, 128)},  {"lightblue", rgb(173, 216, 230)}, {"lime", rgb(0, 255, 0)},
    {"magenta", rgb(255, 0, 255)}, {"maroon", rgb(128, 0, 0)},        {"navy", rgb(0, 0, 128)},
    {"olive", rgb(128, 128, 0)},   {"orange", rgb(255, 165, 0)},      {"purple", rgb(128, 0, 128)},
    {"red", rgb(255, 0, 0)},       {"silver", rgb(192, 192, 192)},    {"teal", rgb(0, 128, 128)},
    {"white", rgb(255, 255, 255)}, {"yellow", rgb(255, 255, 0)},
};

// Gives -1 for a character that is not a hex digit; test for it before combining digits.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One tag found in the text: an opening "<color=...>" or a closing "</color>".
struct Tag {
  size_t begin, end;  // [begin, end) in the text
  bool opening;
  Color color;
  bool paired = false;
};

std::vector<Tag> find_tags(std::string_view text) {
  std::vector<Tag> tags;
  constexpr std::string_view kOpen = "<color=", kClose = "</color>";
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<') continue;
    if (text.compare(i, kClose.size(), kClose) == 0) {
      tags.push_back({i, i + kClose.size(), false, {}});
      // One short of the tag's end, because the loop's ++i makes the last step.
      i += kClose.size() - 1;
    } else if (text.compare(i, kOpen.size(), kOpen) == 0) {
      size_t close = text.find('>', i + kOpen.size());
      if (close == std::string_view::npos) continue;
      std::string_view value = text.substr(i + kOpen.size(), close - i - kOpen.size());
      // The size test keeps a lone quote from counting as both ends.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      auto c = parse_markup_color(value);
      if (!c) continue;  // an unknown colour is plain text
      tags.push_back({i, close + 1, true, *c});
      i = close;
    }
  }
  // Pair each closing tag with the latest unpaired opening tag before it.
  std::vector<size_t> open;
  // In "<color=red>a<color=blue>b</color>" the closing tag takes blue, the top of the stack; red
  // stays unpaired, so its tag is shown.
  for (size_t t = 0; t < tags.size(); ++t) {
    if (tags[t].opening) {
      open.push_back(t);
    } else if (!open.empty()) {
      tags[open.back()].paired = tags[t].paired = true;
      open.pop_back();
    }
  }
  return tags;
}

void append(std::vector<TextRun>& runs, std::string_view s, const std::optional<Color>& c) {
  if (s.empty()) return;
  // Two runs without a colour compare equal too, so text on both sides of an empty tag pair joins
  // up again.
  if (!runs.empty() && runs.back().color == c)
    runs.back().text.append(s);
  else
    runs.push_back({std::string(s), c});
}

}  // namespace

std::optional<Color> parse_markup_color(std::string_view v) {
  // A value starting with '#' is settled here and is not looked up among the names.
  if (!v.empty() && v[0] == '#') {
    if (v.size() != 7 && v.size() != 9) return std::nullopt;
    // Alpha stays 1 when only six digits are given.
    float ch[4] = {1, 1, 1, 1};
    // k steps over digit pairs: for "#FF8800" it is 0, 2, 4, filling ch[0] to ch[2]. The middle
    // pair "88" gives 8 * 16 + 8 = 136, about 0.533.
    for (size_t k = 0; k + 1 < v.size(); k += 2) {
      int hi = hex_digit(v[k + 1]), lo = hex_digit(v[k + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      ch[k / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
  }
  std::string lower;
  // The table is in lower case, so names match in any case.
  for (char c : v) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (const Named& n : kNames)
    if (n.name == lower) return n.color;
  return std::nullopt;
}

std::vector<TextRun> parse_color_markup(std::string_view text) {
  std::vector<TextRun> runs;
  std::vector<Tag> tags = find_tags(text);
  std::vector<Color> stack;
  size_t pos = 0;
  auto current = [&]() -> std::optional<Color> {
    if (stack.empty()) return std::nullopt;
    return stack.back();
  };
  for (const Tag& t : tags) {
    if (!t.paired) continue;  // stays in the text as written
    append(runs, text.substr(pos, t.begin - pos), current());
    // The pop cannot meet an empty stack: a paired closing tag comes after its opening tag, which
    // was pushed here.
    if (t.opening)
      stack.push_back(t.color);
    else
      stack.pop_back();
    pos = t.end;
  }
  append(runs, text.substr(pos), current());
  return runs;
}

// Unpaired tags and unknown colours remain in the result, since they are part of what is shown.
std::string strip_color_markup(std::string_view text) {
  std::string out;
  for (const TextRun& r : parse_color_markup(text)) out += r.text;
  return out;
}

}  // namespace bc
