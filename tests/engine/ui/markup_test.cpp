/*
 * Checks how text with colour tags is parsed into coloured runs, and how such runs are then
 * wrapped, measured and sized. The parser tests work on strings alone, while the layout tests take
 * their expected widths and heights from the same fonts functions at the same size, so they hold
 * no pixel numbers. Those tests share a fixture that skips them when no font is available. The
 * last test leaves layout aside and compares rendered pixels between a font opened from its file
 * and the one fonts::handle returns.
 */
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/ui/markup.h"
#include "engine/core/resources.h"
#include "engine/ui/text_layout.h"

namespace bc {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

TEST(ColorMarkup, RunsForNamesHexNestingAndLiterals) {
  Color orange{1, 165 / 255.0f, 0, 1};
  // The alpha comes from the last two of eight hex digits: 80 is 128, so 128 / 255. Six digits
  // leave the colour opaque.
  Color half_green{0, 1, 0, 128 / 255.0f};
  struct Case {
    const char* text;
    std::vector<TextRun> runs;
  } cases[] = {
      {"plain", {{"plain", std::nullopt}}},
      {"a<color=red>b</color>c", {{"a", std::nullopt}, {"b", kRed}, {"c", std::nullopt}}},
      {"<color=Orange>x</color>", {{"x", orange}}},
      {"<color=#0000FF>x</color><color=#00FF0080>y</color>", {{"x", kBlue}, {"y", half_green}}},
      {"<color=red>a<color=blue>b</color>c</color>", {{"a", kRed}, {"b", kBlue}, {"c", kRed}}},
      // Unclosed and stray tags, and unknown colours, stay as written.
      {"<color=red>abc", {{"<color=red>abc", std::nullopt}}},
      {"x</color>y", {{"x</color>y", std::nullopt}}},
      {"<color=red>a<color=blue>b</color>", {{"<color=red>a", std::nullopt}, {"b", kBlue}}},
      {"<color=notacolour>a</color>", {{"<color=notacolour>a</color>", std::nullopt}}},
      {"<color=#12345>a</color>", {{"<color=#12345>a</color>", std::nullopt}}},
      {"<color=red></color>", {}},
      {"BEST SCORE : <color=yellow>120</color>", {{"BEST SCORE : ", std::nullopt}, {"120", Color{1, 1, 0, 1}}}},
  };
  // The whole list is compared, so text split into more runs than needed fails too: a tag left as
  // written must share one run with the text after it.
  for (const Case& c : cases) EXPECT_EQ(parse_color_markup(c.text), c.runs) << c.text;
  // Closed pairs vanish at both nesting levels, but the last tag has no end and so stays in the
  // text.
  EXPECT_EQ(strip_color_markup("a<color=red>b<color=#00FF00>c</color></color><color=red>d"), "abc<color=red>d");
}

TEST(ColorMarkup, UsualColourNames) {
  struct Case {
    const char* name;
    int r, g, b;
  } cases[] = {{"black", 0, 0, 0},     {"white", 255, 255, 255}, {"green", 0, 128, 0},
               {"lime", 0, 255, 0},    {"grey", 128, 128, 128},  {"gray", 128, 128, 128},
               {"cyan", 0, 255, 255},  {"aqua", 0, 255, 255},    {"navy", 0, 0, 128},
               {"brown", 165, 42, 42}, {"purple", 128, 0, 128},  {"lightblue", 173, 216, 230}};
  for (const Case& c : cases) {
    auto col = parse_markup_color(c.name);
    ASSERT_TRUE(col) << c.name;
    // Names carry no alpha, so each colour must come back fully opaque.
    EXPECT_EQ(*col, (Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1})) << c.name;
  }
  EXPECT_FALSE(parse_markup_color("bluish"));
  EXPECT_FALSE(parse_markup_color("#GG0000"));
}

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fonts::available()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  }
};

TEST_F(TextLayoutTest, WrapsAtWordsAndKeepsColoursAcrossLines) {
  auto runs = parse_color_markup("aaa <color=red>bbb ccc</color> ddd");
  float two_words = fonts::measure("aaa bbb", false, 20).x;
  // The limit has room for "aaa bbb" plus one unit, so "ccc" must wrap although it is in the same
  // red run as "bbb".
  TextLayout l = layout_text(runs, 20, false, two_words + 1);
  ASSERT_EQ(l.lines.size(), 2u);
  ASSERT_EQ(l.lines[0].segments.size(), 2u);
  EXPECT_EQ(l.lines[0].segments[0].text, "aaa ");
  EXPECT_EQ(l.lines[0].segments[1].text, "bbb");
  EXPECT_EQ(l.lines[0].segments[1].color, kRed);
  // A segment's x counts from the start of its line, so the second begins where "aaa " ends,
  // trailing space included.
  EXPECT_FLOAT_EQ(l.lines[0].segments[1].x, fonts::measure("aaa ", false, 20).x);
  // The space at the break is dropped, while the one before "ddd" is inside the line and stays
  // with its own run.
  EXPECT_EQ(l.lines[1].segments[0].text, "ccc");
  EXPECT_EQ(l.lines[1].segments[0].color, kRed);
  EXPECT_EQ(l.lines[1].segments[1].text, " ddd");
  EXPECT_FALSE(l.lines[1].segments[1].color);
  EXPECT_FLOAT_EQ(l.height, 2 * fonts::line_skip(false, 20));
}

TEST_F(TextLayoutTest, NewLinesAndOverlongWords) {
  TextLayout l = layout_text({{"Score\n\nBest", std::nullopt}}, 16, true, 0);
  ASSERT_EQ(l.lines.size(), 3u);
  // Two newlines in a row leave a middle line with no segments, and it still counts as a line.
  EXPECT_TRUE(l.lines[1].segments.empty());
  // A word wider than the line keeps its own line.
  TextLayout w = layout_text({{"a verylongword b", std::nullopt}}, 16, false, fonts::measure("a", false, 16).x * 2);
  ASSERT_EQ(w.lines.size(), 3u);
  EXPECT_EQ(w.lines[1].segments[0].text, "verylongword");
}

TEST_F(TextLayoutTest, BestFitTakesTheLargestSizeThatFits) {
  std::vector<TextRun> runs{{"Watch a video for coins", std::nullopt}};
  Vec2 box{300, 80};
  int px = best_fit_px(runs, false, 10, 60, box, true);
  // Strict bounds show that the result was not just clamped to a limit, and keep px + 1 a size the
  // search could have chosen.
  ASSERT_GT(px, 10);
  ASSERT_LT(px, 60);
  auto fits = [&](int size) {
    TextLayout l = layout_text(runs, size, false, box.x);
    bool ok = l.height <= box.y + 0.01f;
    // Height alone is not enough: a word too wide for the box keeps its own line, so that line's
    // width can exceed the box.
    for (auto& line : l.lines) ok = ok && line.width <= box.x + 0.01f;
    return ok;
  };
  EXPECT_TRUE(fits(px));
  EXPECT_FALSE(fits(px + 1));
  EXPECT_EQ(best_fit_px(runs, false, 10, 60, {5, 5}, true), 10);  // nothing fits: the smallest
}

// Every size is opened from the font file's bytes in memory: the glyphs must be the file's.
TEST_F(TextLayoutTest, FontsOpenedFromMemoryDrawTheFilesGlyphs) {
  for (bool bold : {false, true}) {
    const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    auto found = resources::find(std::string("fonts/") + name);
    // The resource folder is tried first, then the system font directory.
    const std::string file = found ? found->string() : std::string("/usr/share/fonts/truetype/dejavu/") + name;
    for (int px : {9, 17, 32, 61}) {
      TTF_Font* from_file = TTF_OpenFont(file.c_str(), px);
      auto* kept = static_cast<TTF_Font*>(fonts::handle(bold, px));
      ASSERT_TRUE(from_file && kept) << name << " " << px;
      const char* text = "Score :4795 Bg\xc3\x84";
      SDL_Surface* a = TTF_RenderUTF8_Blended(from_file, text, SDL_Color{255, 255, 255, 255});
      SDL_Surface* b = TTF_RenderUTF8_Blended(kept, text, SDL_Color{255, 255, 255, 255});
      ASSERT_TRUE(a && b);
      // Equal sizes must hold before the rows are compared, because the loop uses a's width and
      // height to read both surfaces.
      ASSERT_EQ(a->w, b->w) << name << " " << px;
      ASSERT_EQ(a->h, b->h) << name << " " << px;
      // Each surface steps by its own pitch, and only w * 4 bytes of a row are compared, since
      // padding after the pixels may differ. The != 0 makes every differing row count as one.
      int differing_rows = 0;
      for (int y = 0; y < a->h; ++y)
        differing_rows += std::memcmp(static_cast<const Uint8*>(a->pixels) + static_cast<ptrdiff_t>(y) * a->pitch,
                                      static_cast<const Uint8*>(b->pixels) + static_cast<ptrdiff_t>(y) * b->pitch,
                                      static_cast<size_t>(a->w) * 4) != 0;
      EXPECT_EQ(differing_rows, 0) << name << " " << px;
      SDL_FreeSurface(a);
      SDL_FreeSurface(b);
      // Only the font opened here is closed; the one from fonts::handle is left alone.
      TTF_CloseFont(from_file);
    }
  }
}

}  // namespace
}  // namespace bc
