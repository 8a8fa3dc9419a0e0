/*
 * Measures text with SDL_ttf and breaks it into lines of coloured segments. The fonts part keeps a
 * process-wide cache of opened fonts, one per weight and pixel size, which measure(), line_skip()
 * and handle() share. layout_text() joins the runs into one string, breaks it by measured width
 * and cuts each line where the run changes; best_fit_px() repeats that layout at several sizes.
 */
#include "engine/ui/text_layout.h"

#include <SDL_ttf.h>

#include <cmath>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace bc {
namespace fonts {
namespace {

// The system path is returned without checking that it exists; a missing font shows up when it is
// opened.
std::string font_file(bool bold) {
  const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  if (auto p = resources::find(std::string("fonts/") + name)) return p->string();
  return std::string("/usr/share/fonts/truetype/dejavu/") + name;
}

struct Library {
  bool init_ok = false;
  bool reported = false;
  std::map<std::pair<bool, int>, TTF_Font*> open;
  Library() {
    // The library may already have been started elsewhere in the process.
    init_ok = TTF_WasInit() || TTF_Init() == 0;
    if (!init_ok) log::error("ui: cannot start the font library: ", TTF_GetError());
  }
  ~Library() {
    for (auto& [k, f] : open) TTF_CloseFont(f);
  }

  // Each size is a font of its own (a text best fit tries several): the file is read once and
  // every size opened from memory, with no file access in the frame that first shows it.
  std::vector<char> bytes[2];
  // Set before reading, so a failed read is not repeated.
  bool read_tried[2] = {false, false};

  // In one read: a byte at a time through the stream cost two milliseconds a file.
  const std::vector<char>& file_bytes(bool bold) {
    std::vector<char>& data = bytes[bold ? 1 : 0];
    if (read_tried[bold ? 1 : 0]) return data;
    read_tried[bold ? 1 : 0] = true;
    std::ifstream in(font_file(bold), std::ios::binary | std::ios::ate);
    // The stream was opened at its end, so tellg() gives the size; reading then needs the seek
    // back to 0.
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size <= 0) return data;
    data.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(data.data(), size)) data.clear();
    return data;
  }

  TTF_Font* open_size(bool bold, int px) {
    const std::vector<char>& data = file_bytes(bold);
    if (data.empty()) return TTF_OpenFont(font_file(bold).c_str(), px);  // says why it cannot
    // SDL does not copy this memory and the font goes on reading from it, so `bytes` must stay
    // unchanged while fonts are open. The destructor body closes them before the members are
    // destroyed.
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    // The 1 makes SDL_ttf close rw itself.
    return rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
  }
  TTF_Font* get(bool bold, int px) {
    if (!init_ok || px <= 0) return nullptr;
    auto key = std::make_pair(bold, px);
    auto it = open.find(key);
    if (it != open.end()) return it->second;
    TTF_Font* f = open_size(bold, px);
    if (!f && !reported) {
      // One message is enough: text asks for its font again and again.
      reported = true;
      log::error("ui: cannot open the font ", font_file(bold), ": ", TTF_GetError(),
                 " (expected DejaVu Sans from fonts-dejavu-core)");
    }
    if (f) open.emplace(key, f);
    return f;
  }
};

Library& lib() {
  static Library l;
  return l;
}

}  // namespace

bool available() { return lib().get(false, 12) != nullptr; }

void warm() {
  Library& l = lib();
  if (!l.init_ok) return;
  (void)l.file_bytes(false);
  (void)l.file_bytes(true);
}

Vec2 measure(std::string_view utf8, bool bold, int px) {
  TTF_Font* f = lib().get(bold, px);
  // Empty text has no width but still the height of a line.
  if (!f || utf8.empty()) return {0, f ? static_cast<float>(TTF_FontHeight(f)) : 0.0f};
  int w = 0, h = 0;
  // SDL_ttf wants a terminated string, and a view may end in the middle of a longer one.
  std::string s(utf8);
  TTF_SizeUTF8(f, s.c_str(), &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

float line_skip(bool bold, int px) {
  TTF_Font* f = lib().get(bold, px);
  return f ? static_cast<float>(TTF_FontLineSkip(f)) : static_cast<float>(px);
}

// The cache keeps ownership, so the caller must not close the font.
void* handle(bool bold, int px) { return lib().get(bold, px); }

}  // namespace fonts

namespace {

// Byte ranges [begin, end) of the plain text, one per line.
std::vector<std::pair<size_t, size_t>> break_lines(const std::string& s, int px, bool bold, float max_width) {
  std::vector<std::pair<size_t, size_t>> lines;
  size_t para = 0;
  while (true) {
    size_t nl = s.find('\n', para);
    size_t para_end = nl == std::string::npos ? s.size() : nl;
    // A width of zero or less turns wrapping off; only newlines break the text.
    if (max_width <= 0) {
      lines.emplace_back(para, para_end);
    } else {
      size_t start = para;
      while (true) {
        // Extend word by word while the line still fits.
        size_t end = start, probe = start;
        while (probe < para_end) {
          size_t word_end = s.find(' ', probe);
          if (word_end == std::string::npos || word_end > para_end) word_end = para_end;
          // The first word is taken without measuring, so a word wider than the line gets a line
          // of its own and the loop still advances. With room for "aa bb", the text "aa bb cc"
          // gives [0, 5) and [6, 8).
          if (end > start &&
              fonts::measure(std::string_view(s).substr(start, word_end - start), bold, px).x > max_width)
            break;
          end = word_end;
          probe = word_end;
          while (probe < para_end && s[probe] == ' ') ++probe;
        }
        // An empty paragraph also ends here and yields an empty line, so blank lines keep their
        // height.
        if (end == start) end = probe;  // only spaces left
        lines.emplace_back(start, end);
        start = end;
        while (start < para_end && s[start] == ' ') ++start;
        if (start >= para_end) break;
      }
    }
    if (nl == std::string::npos) break;
    para = nl + 1;
  }
  return lines;
}

}  // namespace

TextLayout layout_text(const std::vector<TextRun>& runs, int px, bool bold, float max_width, float line_spacing) {
  TextLayout out;
  out.font_px = px;
  out.line_height = fonts::line_skip(bold, px) * line_spacing;
  std::string plain;
  std::vector<size_t> run_of;  // run index of each byte
  for (size_t r = 0; r < runs.size(); ++r) {
    plain += runs[r].text;
    // Only the bytes just added get r: runs "ab" and "c" give 0, 0, 1.
    run_of.resize(plain.size(), r);
  }
  if (plain.empty()) return out;
  for (auto [b, e] : break_lines(plain, px, bold, max_width)) {
    TextLine line;
    std::string_view all(plain);
    line.width = fonts::measure(all.substr(b, e - b), bold, px).x;
    size_t seg = b;
    while (seg < e) {
      size_t end = seg;
      while (end < e && run_of[end] == run_of[seg]) ++end;
      TextSegment ts;
      ts.text = plain.substr(seg, end - seg);
      ts.color = runs[run_of[seg]].color;
      // Measures the whole stretch before the segment instead of adding up segment widths, so
      // spacing between segments counts.
      ts.x = seg == b ? 0.0f : fonts::measure(all.substr(b, seg - b), bold, px).x;
      ts.width = fonts::measure(ts.text, bold, px).x;
      line.segments.push_back(std::move(ts));
      seg = end;
    }
    out.lines.push_back(std::move(line));
  }
  out.height = out.line_height * static_cast<float>(out.lines.size());
  return out;
}

int best_fit_px(const std::vector<TextRun>& runs, bool bold, int min_px, int max_px, Vec2 box, bool wrap,
                float line_spacing) {
  // Limits given the wrong way round are accepted.
  if (max_px < min_px) std::swap(min_px, max_px);
  auto fits = [&](int px) {
    TextLayout l = layout_text(runs, px, bold, wrap ? box.x : 0.0f, line_spacing);
    if (l.height > box.y + 0.01f) return false;
    // Needed even with wrapping, because a single long word is not broken.
    for (const TextLine& line : l.lines)
      if (line.width > box.x + 0.01f) return false;
    return true;
  };
  // Binary search, relying on larger sizes not fitting once a smaller one fails. From 10 to 40
  // with 22 the largest that fits, it tries 25, 17, 21, 23, 22. If nothing fits, the result is
  // min_px.
  int lo = min_px, hi = max_px, best = min_px;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    if (fits(mid)) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

}  // namespace bc
