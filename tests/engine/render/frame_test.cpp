// A small scene drawn headless, checked at known pixels.
#include <SDL_image.h>

#include <unistd.h>

#include <filesystem>

#include "engine/core/resources.h"
#include "render_fixture.h"

namespace bc::test {
namespace {

// No sprites are added, so pixel (3, 3) shows the clear colour alone.
TEST_F(RenderTest, ClearsWithTheMainCameraBackground) {
  frames();
  EXPECT_TRUE(near_color(rs->pixel(3, 3), kBackground)) << describe(rs->pixel(3, 3));
  // The camera is changed between two frames, so the second check fails if the clear colour were
  // read once and kept.
  camera->background_color = kGreen;
  frames();
  EXPECT_TRUE(near_color(rs->pixel(3, 3), kGreen));
}

// At 18 pixels per unit the 2 × 2 box spans x 142 to 178 and y 72 to 108.
TEST_F(RenderTest, RedBoxAtTheCentreAndBlueCircleLeft) {
  sprite("box", SpriteShape::Box, {0, 0}, {2, 2}, kRed);
  sprite("circle", SpriteShape::Circle, {-5, 0}, {2, 2}, kBlue);
  frames();
  EXPECT_TRUE(near_color(rs->pixel(160, 90), kRed)) << describe(rs->pixel(160, 90));
  EXPECT_TRUE(near_color(at({-5, 0}), kBlue)) << describe(at({-5, 0}));
  // The box covers 36 px around the centre; the circle's corner region is empty.
  EXPECT_TRUE(near_color(rs->pixel(160 + 16, 90 - 16), kRed));
  // Pixel 180 lies two pixels past the edge at 178, clear of the blended rim.
  EXPECT_TRUE(near_color(rs->pixel(160 + 20, 90), kBackground));
  // This point is about 1.20 from the circle's centre, outside its radius of 1 but still inside
  // its 2 × 2 bounding square. The next point, at 0.6 and 0.6, is about 0.85 away and must be
  // filled.
  EXPECT_TRUE(near_color(at({-5 + 0.85f, 0.85f}), kBackground)) << "circle drawn as a box";
  EXPECT_TRUE(near_color(at({-5 + 0.6f, 0.6f}), kBlue));
}

TEST_F(RenderTest, EdgesAreFeatheredOverOnePixel) {
  // Across the box's right edge (pixel 178) the colour goes from red to the background through
  // one or two blended pixels: no hard step, no blur.
  for (float half : {1.0f, 1.0f + 0.5f / 18.0f}) {
    // The first width puts the right edge exactly between two pixels, at 178. The second adds half
    // a pixel to the half width, so the edge falls at 178.5, in the middle of a pixel. Feathering
    // has to hold for both.
    SpriteRenderer* s = sprite("box", SpriteShape::Box, {0, 0}, {2 * half, 2}, kRed);
    frames();
    int blended = 0;
    for (int x = 170; x < 186; ++x) {
      Color c = rs->pixel(x, 90);
      // A pixel counts as blended when it matches neither end colour. The tolerance of 0.03 keeps
      // a pixel with a trace of the other colour from being counted.
      if (!near_color(c, kRed, 0.03f) && !near_color(c, kBackground, 0.03f)) ++blended;
    }
    EXPECT_GE(blended, 1) << "half width " << half;
    EXPECT_LE(blended, 2) << "half width " << half;
    // Pixels 175 and 181 are at least two pixels from either edge position, so they must be pure
    // even while the rim is blended.
    EXPECT_TRUE(near_color(rs->pixel(175, 90), kRed));
    EXPECT_TRUE(near_color(rs->pixel(181, 90), kBackground));
    // The box has to go before the next pass, or its rim would mix with that of the second box.
    world.destroy(&s->game_object());
  }
}

TEST_F(RenderTest, SortingLayerThenOrderThenCreation) {
  // The list is shared state outside the world. SetUp puts it back to "Default" alone before the
  // next test, so nothing is restored here.
  sorting_layers::set({"bg", "Default", "fg"});
  struct Case {
    const char* layer_a;
    int order_a;
    const char* layer_b;
    int order_b;
    bool a_on_top;
  };
  // In each case a is created before b, so a full tie goes to b. The last row relies on the
  // fallback layer: "nope" is taken as "Default", which comes after "bg", so a ends on top.
  const Case cases[] = {
      {"fg", 0, "Default", 5, true},   // layer beats order
      {"bg", 9, "Default", 0, false},  // "bg" is before "Default"
      {"Default", 2, "Default", 1, true},  {"Default", 1, "Default", 2, false},
      {"Default", 0, "Default", 0, false},  // equal: the later one draws over
      {"nope", 0, "bg", 0, true},           // unknown layers draw in Default
  };
  for (const Case& c : cases) {
    SpriteRenderer* a = sprite("a", SpriteShape::Box, {0, 0}, {2, 2}, kGreen);
    SpriteRenderer* b = sprite("b", SpriteShape::Box, {0.5f, 0}, {2, 2}, kYellow);
    a->sorting_layer = c.layer_a;
    a->order_in_layer = c.order_a;
    b->sorting_layer = c.layer_b;
    b->order_in_layer = c.order_b;
    frames();
    // Box a spans x 142 to 178 and box b, half a unit to the right, spans 151 to 187. Pixel 165 is
    // well inside both, so its colour tells which was drawn last.
    Color overlap = rs->pixel(165, 90);
    EXPECT_TRUE(near_color(overlap, c.a_on_top ? kGreen : kYellow))
        << c.layer_a << "/" << c.order_a << " vs " << c.layer_b << "/" << c.order_b << ": " << describe(overlap);
    world.destroy(&a->game_object());
    world.destroy(&b->game_object());
    // One more frame runs with both boxes destroyed, before the next case creates its own pair.
    frames();
  }
}

// Three separate ways of being hidden are checked side by side: a disabled component, an inactive
// object and a colour with zero alpha. The boxes are 3 units apart and 2 wide, so they do not
// overlap and a failure points to one of them.
TEST_F(RenderTest, HiddenRenderersAreNotDrawn) {
  SpriteRenderer* off = sprite("off", SpriteShape::Box, {0, 0}, {2, 2}, kRed);
  off->set_enabled(false);
  SpriteRenderer* inactive = sprite("inactive", SpriteShape::Box, {3, 0}, {2, 2}, kRed);
  inactive->game_object().set_active(false);
  // Red stays at 1 while alpha is 0, so a renderer that ignored alpha would leave a red box here.
  SpriteRenderer* clear = sprite("clear", SpriteShape::Box, {-3, 0}, {2, 2}, {1, 0, 0, 0});
  (void)clear;
  frames();
  EXPECT_TRUE(near_color(at({0, 0}), kBackground));
  EXPECT_TRUE(near_color(at({3, 0}), kBackground));
  EXPECT_TRUE(near_color(at({-3, 0}), kBackground));
}

// Both boxes tie on layer and order, so creation order puts the half-transparent red on top. Red
// becomes 1 × 0.5 + 0 × 0.5 and blue 0 × 0.5 + 1 × 0.5, both 0.5. The tolerance of 0.02 is about
// five 8-bit levels.
TEST_F(RenderTest, AlphaBlendsOverWhatIsBelow) {
  sprite("under", SpriteShape::Box, {0, 0}, {2, 2}, kBlue);
  sprite("over", SpriteShape::Box, {0, 0}, {2, 2}, {1, 0, 0, 0.5f});
  frames();
  Color c = at({0, 0});
  EXPECT_NEAR(c.r, 0.5f, 0.02f);
  EXPECT_NEAR(c.b, 0.5f, 0.02f);
}

// The box reaches 2 units from its centre, so an inner outline of 0.5 fills the band from 1.5 to
// 2. The sample at 1.75 is the middle of that band and 1.2 is still fill. The sample at 2.2 would
// turn blue if the outline straddled the edge, since it would then reach 2.25.
TEST_F(RenderTest, OutlineIsDrawnInsideTheEdge) {
  SpriteRenderer* s = sprite("box", SpriteShape::Box, {0, 0}, {4, 4}, kYellow);
  s->outline_color = kBlue;
  s->outline_width = 0.5f;  // 9 px
  frames();
  EXPECT_TRUE(near_color(at({0, 0}), kYellow));
  EXPECT_TRUE(near_color(at({1.75f, 0}), kBlue)) << describe(at({1.75f, 0}));
  EXPECT_TRUE(near_color(at({1.2f, 0}), kYellow)) << describe(at({1.2f, 0}));
  EXPECT_TRUE(near_color(at({2.2f, 0}), kBackground));
}

TEST_F(RenderTest, TransformRotatesAndScalesShapes) {
  SpriteRenderer* bar = sprite("bar", SpriteShape::Box, {0, 0}, {4, 0.5f}, kRed);
  // Turned by 90 degrees, the 4 × 0.5 bar reaches 2 units up and down but a quarter unit sideways.
  // The two samples on the axes would swap colours if the rotation were ignored.
  bar->transform().set_rotation(Quat::from_z_deg(90));
  SpriteRenderer* scaled = sprite("scaled", SpriteShape::Circle, {6, 0}, {1, 1}, kGreen);
  // The diameter of 1 doubles, so the circle ends at x = 7. Without the scale it would end at 6.5
  // and the sample at 6.8 would miss it.
  scaled->transform().set_local_scale({2, 2, 1});
  frames();
  EXPECT_TRUE(near_color(at({0, 1.5f}), kRed));
  EXPECT_TRUE(near_color(at({1.5f, 0}), kBackground));
  EXPECT_TRUE(near_color(at({6.8f, 0}), kGreen));  // radius 1 after scaling
  EXPECT_TRUE(near_color(at({7.2f, 0}), kBackground));
}

TEST_F(RenderTest, PivotMovesTheShapeOffTheOrigin) {
  SpriteRenderer* s = sprite("box", SpriteShape::Box, {0, 0}, {2, 2}, kRed);
  // The box now covers 0 to 2 on both axes. With a centred pivot it would cover -1 to 1, and the
  // sample at -0.5 would be red.
  s->pivot = {0, 0};  // origin at the bottom-left corner
  frames();
  EXPECT_TRUE(near_color(at({1, 1}), kRed));
  EXPECT_TRUE(near_color(at({-0.5f, -0.5f}), kBackground));
}

TEST_F(RenderTest, EveryShapeCoversItsCentreAndNotItsCorner) {
  struct Case {
    SpriteShape shape;
    Vec2 size, inside, outside;
  };
  // The outside points sit in the corners that a plain box would fill. For the rounded box the
  // corner arc is centred at (0.5, 0.5), and (0.93, 0.93) is about 0.61 from it, beyond the radius
  // of 0.5. For the capsule the top cap is centred at (0, 0.5) with radius 0.5, and (0.45, 0.95)
  // is about 0.64 away.
  const Case cases[] = {
      {SpriteShape::Box, {2, 2}, {0.9f, 0.9f}, {1.2f, 0}},
      {SpriteShape::RoundedBox, {2, 2}, {0.8f, 0}, {0.93f, 0.93f}},  // corner radius 0.5
      {SpriteShape::Circle, {2, 2}, {0.6f, 0.6f}, {0.85f, 0.85f}},
      {SpriteShape::Capsule, {1, 2}, {0, 0.9f}, {0.45f, 0.95f}},  // round ends top and bottom
  };
  for (const Case& c : cases) {
    SpriteRenderer* s = sprite(shape_name(c.shape), c.shape, {0, 0}, c.size, kRed);
    // The radius is set for all four shapes, but the plain box must ignore it: its inside point
    // (0.9, 0.9) would be cut off by a corner of radius 0.5.
    s->corner_radius = 0.5f;
    frames();
    EXPECT_TRUE(near_color(at({0, 0}), kRed)) << shape_name(c.shape);
    EXPECT_TRUE(near_color(at(c.inside), kRed)) << shape_name(c.shape) << " inside " << describe(at(c.inside));
    EXPECT_TRUE(near_color(at(c.outside), kBackground))
        << shape_name(c.shape) << " outside " << describe(at(c.outside));
    world.destroy(&s->game_object());
    frames();
  }
}

TEST_F(RenderTest, ConcavePolygonLeavesItsNotchEmpty) {
  // An L: the top-right quarter of the 2 × 2 square is cut out.
  SpriteRenderer* s = sprite("L", SpriteShape::Polygon, {0, 0}, {1, 1}, kBlue);
  // The reflex corner at (0, 0) makes the outline concave. The samples are the centres of three
  // quarters of the square; a fill of the bounding box would colour the one in the notch.
  s->points = {{-1, -1}, {1, -1}, {1, 0}, {0, 0}, {0, 1}, {-1, 1}};
  frames();
  EXPECT_TRUE(near_color(at({-0.5f, 0.5f}), kBlue));
  EXPECT_TRUE(near_color(at({0.5f, -0.5f}), kBlue));
  EXPECT_TRUE(near_color(at({0.5f, 0.5f}), kBackground));
}

TEST_F(RenderTest, LinesHaveTheirWidth) {
  SpriteRenderer* s = sprite("line", SpriteShape::Line, {0, 0}, {1, 1}, kGreen);
  s->points = {{-3, 0}, {3, 0}};
  // The stroke covers 0.25 on either side of the x axis, so 0.1 is inside and 0.45 outside. The
  // sample at x = 3.4 lies beyond the end at 3, even if a cap added half the width and reached
  // 3.25.
  s->line_width = 0.5f;
  frames();
  EXPECT_TRUE(near_color(at({2, 0.1f}), kGreen));
  EXPECT_TRUE(near_color(at({2, 0.45f}), kBackground));
  EXPECT_TRUE(near_color(at({3.4f, 0}), kBackground));
}

// The view is 320 / 18, or about 17.8 units wide, so it ends near x = 8.9. The far box spans 39 to
// 41 and must not be counted.
TEST_F(RenderTest, OffscreenRenderersAreCulled) {
  sprite("far", SpriteShape::Box, {40, 0}, {2, 2}, kRed);
  sprite("near", SpriteShape::Box, {0, 0}, {2, 2}, kRed);
  frames();
  EXPECT_EQ(rs->stats().renderers_drawn, 1);
}

TEST_F(RenderTest, ManyShapesGoOutInOneBatch) {
  // The grid has 25 columns and 20 rows. Centres run from x = -8 to 8.8 and y = -4 to 3.6, so all
  // 500 shapes touch the view and none is culled. Shape kind alternates and the red channel
  // changes from sprite to sprite, yet neither may split the batch.
  for (int i = 0; i < 500; ++i)
    sprite("s", i % 2 ? SpriteShape::Circle : SpriteShape::RoundedBox,
           {-8.0f + (i % 25) * 0.7f, -4.0f + (i / 25) * 0.4f}, {0.5f, 0.3f}, {i / 500.0f, 0.5f, 1, 1});
  frames();
  EXPECT_EQ(rs->stats().renderers_drawn, 500);
  EXPECT_EQ(rs->stats().batches, 1);
}

// Gives each test a folder on disk that is emptied away afterwards, for saving pictures and for
// loading them back as resources.
class ScreenshotTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The process id keeps test programs that run at the same time out of each other's files.
    // Tests within one process reuse the same path, which works because TearDown removes it.
    dir = std::filesystem::temp_directory_path() / ("bc_render_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    // The roots are global, so they are cleared before a later test can look for images in the
    // deleted folder.
    resources::set_roots({});
    RenderTest::TearDown();
  }
  std::filesystem::path dir;
};

TEST_F(ScreenshotTest, WritesADecodablePngOfTheLastFrame) {
  sprite("box", SpriteShape::Box, {0, 0}, {2, 2}, kRed);
  frames();
  std::string file = (dir / "shot.png").string();
  ASSERT_TRUE(rs->save_screenshot(file));
  // A successful save must leave no temporary file beside the picture.
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
  SDL_Surface* loaded = IMG_Load(file.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  EXPECT_EQ(loaded->w, 320);
  EXPECT_EQ(loaded->h, 180);
  // On a little-endian machine this format lies in memory as red, green, blue, alpha bytes, which
  // the indexes below count on.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
  ASSERT_NE(rgba, nullptr);
  auto* px = static_cast<const uint8_t*>(rgba->pixels);
  // Rows are stepped by pitch, which is in bytes and may exceed width × 4.
  const uint8_t* centre = px + 90 * rgba->pitch + 160 * 4;
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(centre[1], 0);
  EXPECT_EQ(centre[2], 0);
  const uint8_t* corner = px + 2 * rgba->pitch + 2 * 4;
  // The background is 0.1 × 255 = 25.5, so the stored byte depends on rounding. The range accepts
  // 25 to 27.
  EXPECT_NEAR(corner[0], 26, 1);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(loaded);
}

TEST_F(ScreenshotTest, WithDrawingOffOnlyTheCapturedFrameIsDrawn) {
  rs->draw_enabled = false;
  SpriteRenderer* box = sprite("box", SpriteShape::Box, {0, 0}, {2, 2}, kRed);
  auto* seen = box->game_object().add_component<EventCounter>();
  frames(3);
  EXPECT_EQ(rs->frames_drawn(), 0u);
  EXPECT_EQ(seen->visible, 1);  // the game sees the same notifications
  // The colour changes after the last frame was stepped. The blue pixel below shows that the
  // screenshot draws the scene as it stands when it is asked for.
  box->color = kBlue;
  std::string file = (dir / "late.png").string();
  ASSERT_TRUE(rs->save_screenshot(file));
  EXPECT_EQ(rs->frames_drawn(), 1u);
  EXPECT_TRUE(near_color(rs->pixel(160, 90), kBlue));
  ASSERT_TRUE(rs->save_screenshot(file));  // the same frame, not drawn twice
  EXPECT_EQ(rs->frames_drawn(), 1u);
}

TEST_F(ScreenshotTest, FailsWithAnErrorWhenTheFolderIsMissing) {
  frames();
  // The test's own folder exists but the two levels below it do not, and saving is expected to
  // fail, not to create them. The log was emptied in SetUp, so an entry in it comes from this
  // test.
  EXPECT_FALSE(rs->save_screenshot((dir / "no" / "such" / "shot.png").string()));
  EXPECT_FALSE(log::errors().empty());
}

TEST_F(ScreenshotTest, ImagesAreDrawnTintedAndFlipped) {
  // Make a picture: red left half, blue right half, and use it as a sprite image.
  SpriteRenderer* left = sprite("l", SpriteShape::Box, {-4.5f, 0}, {9, 10}, kRed);
  // Together the boxes cover x from -9 to 9 and y from -5 to 5, slightly more than the view, so no
  // background gets into the picture and the colours meet at pixel 160.
  SpriteRenderer* right = sprite("r", SpriteShape::Box, {4.5f, 0}, {9, 10}, kBlue);
  camera->orthographic_size = 5;
  frames();
  ASSERT_TRUE(rs->save_screenshot((dir / "halves.png").string()));
  world.destroy(&left->game_object());
  world.destroy(&right->game_object());
  // The folder becomes a resource root, so the file saved above is found as "halves", without its
  // extension.
  resources::set_roots({dir});

  SpriteRenderer* img = sprite("img", SpriteShape::Box, {0, 0}, {4, 2}, Color::white());
  img->image = "halves";
  SpriteRenderer* flipped = sprite("flipped", SpriteShape::Box, {0, 3}, {4, 2}, Color::white());
  flipped->image = "halves";
  flipped->flip_x = true;
  // The tint multiplies the picture channel by channel. Cyan turns red (1, 0, 0) into black and
  // leaves blue (0, 0, 1) as it is.
  SpriteRenderer* tinted = sprite("tinted", SpriteShape::Box, {0, -3}, {4, 2}, {0, 1, 1, 1});
  tinted->image = "halves";
  frames();
  EXPECT_TRUE(near_color(at({-1.5f, 0}), kRed)) << describe(at({-1.5f, 0}));
  EXPECT_TRUE(near_color(at({1.5f, 0}), kBlue));
  EXPECT_TRUE(near_color(at({-1.5f, 3}), kBlue));
  EXPECT_TRUE(near_color(at({1.5f, 3}), kRed));
  EXPECT_TRUE(near_color(at({-1.5f, -3}), {0, 0, 0, 1})) << describe(at({-1.5f, -3}));  // red × cyan
  EXPECT_TRUE(near_color(at({1.5f, -3}), kBlue));
  // The 320 × 180 picture is fitted to the sprite's size of 4 × 2, so it ends at x = 2.
  EXPECT_TRUE(near_color(at({2.5f, 0}), kBackground));
}

TEST_F(ScreenshotTest, MissingImageDrawsNothingAndSaysSo) {
  resources::set_roots({dir});
  SpriteRenderer* img = sprite("img", SpriteShape::Box, {0, 0}, {4, 2}, Color::white());
  // The renderer also has a white box shape. The background colour expected at its centre shows
  // that the shape is not used in place of the missing image.
  img->image = "sprites/none";
  frames(2);
  EXPECT_TRUE(near_color(at({0, 0}), kBackground));
  ASSERT_EQ(log::errors().size(), 1u);  // once, not every frame
  EXPECT_NE(log::errors()[0].find("sprites/none"), std::string::npos);
}

}  // namespace
}  // namespace bc::test
