#pragma once
// Fonts and line layout for UI text, in pixels. DejaVu Sans regular and bold, looked up in the
// resources ("fonts/DejaVuSans.ttf") and then in the system's font folder.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/markup.h"

namespace bc {

struct TextSegment {
  std::string text;
  std::optional<Color> color;
  float x = 0;  // from the line's left edge
  float width = 0;
};

struct TextLine {
  std::vector<TextSegment> segments;
  float width = 0;
};

struct TextLayout {
  int font_px = 0;
  float line_height = 0;  // distance between baselines
  float height = 0;       // of all lines
  std::vector<TextLine> lines;
};

namespace fonts {
/// True when the font files could be opened; otherwise text is measured as empty.
[[nodiscard]] bool available();
/// Starts the font library and reads the font files now (a window's set-up), so the frame
/// that first shows a text does neither.
void warm();
/// Pixel size of one line of text.
[[nodiscard]] Vec2 measure(std::string_view utf8, bool bold, int px);
[[nodiscard]] float line_skip(bool bold, int px);
/// The opened font (a TTF_Font*), for the painter; null when unavailable.
[[nodiscard]] void* handle(bool bold, int px);
}  // namespace fonts

/// Lines of the runs at px: broken at '\n' and, when max_width > 0, before words that would
/// pass it (a single word wider than the line stays whole on its own line).
[[nodiscard]] TextLayout layout_text(const std::vector<TextRun>& runs, int px, bool bold, float max_width,
                                     float line_spacing = 1);

/// The largest size in [min_px, max_px] whose layout fits the box (and, without wrapping, its
/// width); min_px when none fits.
[[nodiscard]] int best_fit_px(const std::vector<TextRun>& runs, bool bold, int min_px, int max_px, Vec2 box, bool wrap,
                              float line_spacing = 1);

}  // namespace bc
