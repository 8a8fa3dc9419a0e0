// The UI drawn by a headless renderer: read back pixels of the frame.
#include <algorithm>

#include "engine/render/render_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_rect.h"
#include "ui_fixture.h"

namespace bc::test {
namespace {

// Adds a headless 640 x 360 renderer to the UI fixture and attaches the UI to it, so a test can
// step a frame and then read the pixels it left.
class DrawTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    auto rs = RenderSystem::create_headless(640, 360);
    ASSERT_TRUE(rs);
    // The world takes over the renderer; the raw pointer is kept for reading pixels while the
    // world lives.
    renderer = world.add_system(std::move(rs));
    ui->attach(*renderer);
  }
  // Pixels of a screen rectangle that differ from the black background.
  int lit(int x0, int y0, int x1, int y1, bool (*pred)(Color)) const {
    // x1 and y1 are exclusive, so 0, 0, 640, 360 covers the whole screen without reading past it.
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (pred(renderer->pixel(x, y))) ++n;
    return n;
  }
  RenderSystem* renderer = nullptr;
};

bool any(Color c) { return c.r + c.g + c.b > 0.05f; }
// The low blue keeps white out; red() wants green low as well, which keeps yellow out.
bool yellow(Color c) { return c.r > 0.6f && c.g > 0.6f && c.b < 0.3f; }
bool red(Color c) { return c.r > 0.6f && c.g < 0.3f && c.b < 0.3f; }

TEST_F(DrawTest, ImagesFillsGroupsTextAndLabelsReachTheScreen) {
  // The screen is a third of the reference: one canvas unit is a third of a pixel.
  build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Box", "components": [{"type": "UIRect", "position": [-600, 0], "size": [300, 300]},
                                   {"type": "Image", "color": "#FF0000"}]},
    {"name": "Gauge", "components": [{"type": "UIRect", "position": [0, 0], "size": [300, 300]},
                                     {"type": "Image", "color": "#FFFFFF", "fill_method": "horizontal",
                                      "fill_amount": 0.5}]},
    {"name": "Faded", "components": [{"type": "UIRect", "position": [600, 0], "size": [300, 300]},
                                     {"type": "Image", "color": "#FFFFFF"}, {"type": "CanvasGroup", "alpha": 0.5}]},
    {"name": "Title", "components": [{"type": "UIRect", "anchor_min": [0, 1], "anchor_max": [1, 1], "pivot": [0.5, 1],
                                      "size": [0, 150]},
                                     {"type": "Text", "text": "Score <color=yellow>1234</color>", "font_size": 90,
                                      "alignment": "middle_center", "color": "#FFFFFF"}]}
  ]}]})");
  // Asks for the label in its first update only, so the second frame shows whether a label
  // outlives the frame it was asked for.
  struct Fps : Component {
    bool once = true;
    void update() override {
      if (once) ui::overlay_label(0, 340, "20.0 ms (50 fps)", Color{1, 0, 0, 1}, 14);
      once = false;
    }
  };
  world.create_object("fps")->add_component<Fps>();
  frames(1);
  // Box centre (-600, 0) canvas -> (120, 180) px.
  Color box = renderer->pixel(120, 180);
  EXPECT_GT(box.r, 0.95f);
  EXPECT_LT(box.g, 0.05f);
  // Gauge half filled from the left: pixels 270..320 lit, 320..370 dark.
  EXPECT_GT(renderer->pixel(290, 180).g, 0.95f);
  EXPECT_LT(renderer->pixel(350, 180).g, 0.05f);
  // Half alpha over black.
  EXPECT_NEAR(renderer->pixel(520, 180).g, 0.5f, 0.03f);
  // The image checks above need no font, the text counts do. The title is 150 units high at the
  // top edge, hence a region 50 pixels deep.
  if (fonts::available()) {
    EXPECT_GT(lit(0, 0, 640, 50, any), 100);
    EXPECT_GT(lit(0, 0, 640, 50, yellow), 20);
    EXPECT_GT(lit(0, 335, 200, 360, red), 10);
  }
  // The label was for that frame only.
  frames(1);
  EXPECT_EQ(lit(0, 335, 200, 360, red), 0);
}

TEST_F(DrawTest, TextShadowIsDrawnOffsetBehindInOneColour) {
  if (!fonts::available()) GTEST_SKIP() << "no font";
  // White text on white, with a red shadow 30 units right and down: only the shadow shows.
  build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Back", "components": [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "size": [0, 0]},
                                    {"type": "Image", "color": "#FFFFFF"}]},
    {"name": "Line", "components": [{"type": "UIRect", "size": [1200, 300]},
                                    {"type": "Text", "text": "8<color=yellow>8</color>8", "font_size": 200, "bold": true,
                                     "alignment": "middle_center", "color": "#FFFFFF",
                                     "shadow": "#FF0000", "shadow_offset": [30, -30]}]}
  ]}]})");
  // Offsets are in canvas units with y up, so [30, -30] is 10 pixels right and 10 down on this
  // screen.
  frames(1);
  EXPECT_GT(lit(0, 0, 640, 360, red), 100) << "the shadow, all of it red despite the markup";
  EXPECT_GT(lit(0, 0, 640, 360, yellow), 20) << "the marked-up glyph on top";
  // Starting at the width, one past the last column, lets the minimum settle on the first column
  // that matches.
  int shadow_left = 640, text_left = 640;
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 640; ++x) {
      if (red(renderer->pixel(x, y))) shadow_left = std::min(shadow_left, x);
      if (yellow(renderer->pixel(x, y))) text_left = std::min(text_left, x);
    }
  EXPECT_GT(shadow_left, 200) << "offset to the right, not at the text's own left edge";
}

// The box's right edge is 140 + 180 = 320 units right of the centre. With match 1 the scale is 720
// / 1080, so on a screen 480 wide that edge falls at 240 + 213.33 = 453.33 pixels.
TEST_F(DrawTest, ShortRightAlignedTextsDrawAtEveryScreenSize) {
  if (!fonts::available()) GTEST_SKIP() << "no font";
  // A text's corners come out of a division; at 480 x 720 the right corner of "200" landed an
  // ulp past the texture's edge and the whole text was dropped.
  struct Case {
    int width, height;
    const char* text;
  } cases[] = {{480, 720, "200"}, {480, 720, "837"},  {480, 720, "0"},
               {960, 720, "200"}, {1280, 720, "200"}, {1560, 720, "45"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " \"" << c.text << "\"");
    // Each case has its own world, UI and renderer, since the renderer's size is given when it is
    // created.
    World w;
    auto* ui2 = w.add_system(std::make_unique<UISystem>());
    ui2->set_screen_size({static_cast<float>(c.width), static_cast<float>(c.height)});
    RenderSystem* rs = w.add_system(RenderSystem::create_headless(c.width, c.height));
    ASSERT_NE(rs, nullptr);
    ui2->attach(*rs);
    nlohmann::json scene = nlohmann::json::parse(R"({"objects": [{"name": "Canvas", "components": [
      {"type": "Canvas", "reference_resolution": [1920, 1080], "match": 1.0}], "children": [
      {"name": "Value", "components": [{"type": "UIRect", "position": [140, 250], "size": [360, 60]},
        {"type": "Text", "font_size": 36, "color": "#FFFFFF", "alignment": "middle_right", "bold": true}]}]}]})");
    // components[1] is the Text; if the JSON above is reordered, this index must follow.
    scene["objects"][0]["children"][0]["components"][1]["text"] = c.text;
    ASSERT_FALSE(w.build_objects(scene, "test_scene").empty());
    w.step_frame(1.0 / 60.0);
    std::vector<uint8_t> px = rs->read_pixels();  // RGBA rows
    // The indexing below relies on this size: 480 x 720 at four bytes a pixel is 1,382,400.
    ASSERT_EQ(px.size(), static_cast<size_t>(c.width) * c.height * 4);
    int n = 0;
    // Only the right half is searched, where the right-aligned text ends. A colour sum above 12
    // out of 765 counts as lit.
    for (int y = 0; y < c.height; ++y)
      for (int x = c.width / 2; x < c.width; ++x) {
        const uint8_t* p = &px[(static_cast<size_t>(y) * c.width + x) * 4];
        if (p[0] + p[1] + p[2] > 12) ++n;
      }
    EXPECT_GT(n, 30) << "the text's pixels";
  }
}

TEST_F(DrawTest, TextsThatChangeShowTheirNewLayoutAndComeBackTheSame) {
  if (!fonts::available()) GTEST_SKIP() << "no font";
  // Layouts are kept between frames: a new string, size, box or style must each show at once.
  auto roots = build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Line", "components": [{"type": "UIRect", "size": [1800, 300]},
                                    {"type": "Text", "text": "Score 1", "font_size": 90,
                                     "alignment": "middle_left", "color": "#FFFFFF"}]}
  ]}]})");
  ASSERT_FALSE(roots.empty());
  Text* text = roots[0]->get_component_in_children<Text>();
  ASSERT_NE(text, nullptr);
  // Steps one frame before reading, so a change made just before the call is in the picture.
  auto shot = [&] {
    frames(1);
    return renderer->read_pixels();
  };
  // Counts pixels whose red, green and blue bytes sum to more than 60, leaving alpha out; the
  // comparison itself adds 1 or 0.
  auto lit_pixels = [](const std::vector<uint8_t>& px) {
    int n = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4) n += px[i] + px[i + 1] + px[i + 2] > 60;
    return n;
  };
  // The reference for the last check, when string, font size, style and box have all been put
  // back.
  const auto first = shot();
  EXPECT_EQ(shot(), first) << "unchanged text, same pixels";
  text->text = "Score 1234567";
  const auto longer = shot();
  EXPECT_GT(lit_pixels(longer), lit_pixels(first) * 2) << "the new digits";
  text->font_size = 45;
  // Half the font size covers roughly a quarter of the area, so a limit of two thirds leaves room
  // for differences in the strokes.
  EXPECT_LT(lit_pixels(shot()), lit_pixels(longer) * 2 / 3) << "the smaller size";
  text->font_size = 90;
  text->bold = true;
  EXPECT_GT(lit_pixels(shot()), lit_pixels(longer)) << "bold strokes";
  text->bold = false;
  text->best_fit = true;
  text->min_size = 10;
  text->max_size = 200;
  const auto fitted_wide = shot();
  UIRect* rect = roots[0]->transform().find("Line")->game_object().get_component<UIRect>();
  // With best_fit on, the font size follows the box within 10 to 200, so narrowing it from 1800 to
  // 600 units shrinks the text although no field of the Text changes.
  rect->size = {600, 300};
  EXPECT_LT(lit_pixels(shot()), lit_pixels(fitted_wide) * 2 / 3) << "a best fit in a narrower box";
  rect->size = {1800, 300};
  // min_size and max_size stay at 10 and 200, so matching the first picture also needs them to
  // have no effect while best_fit is off.
  text->best_fit = false;
  text->text = "Score 1";
  EXPECT_EQ(shot(), first) << "back to the first look";
}

}  // namespace
}  // namespace bc::test
