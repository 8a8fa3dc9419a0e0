/*
 * Checks the numbers that layout produces: where rectangles land in pixels, how the canvas scale
 * follows the screen, how a grid and a FitInside panel use their space, and which part of an image
 * a fill keeps. Most scene tests build a canvas, run layout() and read placements through
 * pixels(), in that order, because a placement belongs to the last pass. Canvas units have y up,
 * while the pixel rectangles count down from the top left. Grid fit, image fill and canvas scale
 * are also tested on bare components, without a world.
 */
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_painter.h"
#include "ui_fixture.h"

namespace bc::test {
namespace {

// Screen rectangle (left, top, width, height) of a laid-out object.
struct PixelRect {
  float left, top, width, height;
};

// Maps two opposite corners and then orders them, since the flip from y up to y down swaps top and
// bottom. The result is exact only for an object that is not turned. A missing placement fails the
// test and gives zeros, so the caller can go on.
PixelRect pixels(const UISystem& ui, GameObject* o) {
  auto p = ui.placement(*o);
  EXPECT_TRUE(p) << o->name;
  if (!p) return {};
  Vec2 a = p->map.apply(p->rect.min), b = p->map.apply(p->rect.max());
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// Anchors are fractions of the parent, and size is added to the span between them. Corner's
// anchors coincide, so it is 200 x 100; BottomHalf spans 1920 x 540 and loses 40 each way, leaving
// 1880 x 500.
const char* kLayoutScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Corner", "components": [{"type": "UIRect", "anchor_min": [1, 1], "anchor_max": [1, 1],
        "pivot": [1, 1], "position": [-20, -20], "size": [200, 100]}]},
    {"name": "BottomHalf", "components": [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 0.5],
        "size": [-40, -40]}]},
    {"name": "Panel", "components": [{"type": "UIRect", "size": [900, 700]}], "children": [
      {"name": "Line", "components": [{"type": "UIRect", "anchor_min": [0, 1], "anchor_max": [0, 1],
          "pivot": [0, 1], "position": [10, -10], "size": [100, 50]}]}]}
  ]}]})";

TEST_F(UiTest, AnchoredLayoutAtSeveralScreenSizes) {
  auto roots = build(kLayoutScene);
  ASSERT_EQ(roots.size(), 1u);
  GameObject* canvas = roots[0];
  auto* corner = canvas->transform().find("Corner");
  auto* half = canvas->transform().find("BottomHalf");
  auto* line = canvas->transform().find("Panel/Line");
  // At 1920 x 1080 the panel starts at 960 - 450 = 510 and 540 - 350 = 190, so Line is at 520,
  // 200. At 1280 x 720 offsets shrink to 2/3. At 2400 x 1080 the ratios are 1.25 and 1, and their
  // even blend is sqrt(1.25), about 1.118.
  struct Case {
    Vec2 screen;
    float scale;
    PixelRect corner, half, line;
  } cases[] = {
      {{1920, 1080}, 1.0f, {1700, 20, 200, 100}, {20, 560, 1880, 500}, {520, 200, 100, 50}},
      {{1280, 720},
       2.0f / 3,
       {1280 - 220 * 2.0f / 3, 40.0f / 3, 400.0f / 3, 200.0f / 3},
       {40.0f / 3, 1120.0f / 3, 1280 - 80.0f / 3, 360 - 80.0f / 3},
       {640 - 440 * 2.0f / 3, 360 - 340 * 2.0f / 3, 200.0f / 3, 100.0f / 3}},
      // Wider than the reference: width and height ratios blend evenly on a log scale.
      {{2400, 1080},
       std::sqrt(1.25f),
       {2400 - 220 * std::sqrt(1.25f), 20 * std::sqrt(1.25f), 200 * std::sqrt(1.25f), 100 * std::sqrt(1.25f)},
       {20 * std::sqrt(1.25f), 540 + 20 * std::sqrt(1.25f), 2400 - 40 * std::sqrt(1.25f), 540 - 40 * std::sqrt(1.25f)},
       {1200 - 440 * std::sqrt(1.25f), 540 - 340 * std::sqrt(1.25f), 100 * std::sqrt(1.25f), 50 * std::sqrt(1.25f)}},
  };
  for (const Case& c : cases) {
    ui->set_screen_size(c.screen);
    // The scale factor and the placements are those of the last pass, so a new screen size needs a
    // layout before anything is read.
    ui->layout();
    EXPECT_NEAR(canvas->get_component<Canvas>()->scale_factor(), c.scale, 1e-5);
    auto check = [&](Transform* t, PixelRect want) {
      PixelRect got = pixels(*ui, &t->game_object());
      EXPECT_NEAR(got.left, want.left, 1e-2) << t->game_object().name << " at " << c.screen.x;
      EXPECT_NEAR(got.top, want.top, 1e-2) << t->game_object().name << " at " << c.screen.x;
      EXPECT_NEAR(got.width, want.width, 1e-2) << t->game_object().name << " at " << c.screen.x;
      EXPECT_NEAR(got.height, want.height, 1e-2) << t->game_object().name << " at " << c.screen.x;
    };
    check(corner, c.corner);
    check(half, c.half);
    check(line, c.line);
  }
}

// Objects nested under moved, turned and scaled parents land where their world transform puts
// them (an overlay canvas's world units are pixels, y up), whatever the depth.
TEST_F(UiTest, NestedObjectsArePlacedThroughEveryParent) {
  auto roots = build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}]}]})");
  // Each level hangs under the one before it, so the fourth carries the moves, turns and scales of
  // all.
  Transform* parent = &roots[0]->transform();
  struct Level {
    Vec3 position, euler, scale;
  };
  const Level levels[] = {{{120, -40, 0}, {0, 0, 0}, {2, 2, 1}},
                          {{15, 5, 0}, {0, 0, 90}, {0.5f, 0.5f, 1}},
                          {{-30, 12, 0}, {0, 0, -30}, {1.5f, 1.5f, 1}},
                          {{4, -8, 0}, {0, 0, 10}, {1, 1, 1}}};
  std::vector<GameObject*> chain;
  for (const Level& l : levels) {
    GameObject* o = world.create_object("level" + std::to_string(chain.size()));
    o->transform().set_parent(parent, false);
    o->transform().set_local_position(l.position);
    o->transform().set_local_euler_angles(l.euler);
    o->transform().set_local_scale(l.scale);
    chain.push_back(o);
    parent = &o->transform();
  }
  ui->layout();
  const float screen_h = ui->screen_size().y;
  // The origin and a point on each axis settle an affine map; the fourth point checks it once
  // more.
  for (GameObject* o : chain)
    for (const Vec2 p : {Vec2{0, 0}, Vec2{10, 0}, Vec2{0, 10}, Vec2{-7, 3}}) {
      SCOPED_TRACE(testing::Message() << o->name << " point " << p.x << "," << p.y);
      auto placed = ui->placement(*o);
      ASSERT_TRUE(placed);
      const Vec2 got = placed->map.apply(p);
      // World y counts up from the bottom, so it is taken from the screen height to compare with
      // the placement's y down.
      const Vec3 w = o->transform().transform_point({p.x, p.y, 0});
      EXPECT_NEAR(got.x, w.x, 1e-3f);
      EXPECT_NEAR(got.y, screen_h - w.y, 1e-3f);
    }
}

// Placements are kept from pass to pass in one table; only the last pass's may be read, also
// when an object stops being laid out (hidden, destroyed) after many passes, and when it comes back.
TEST_F(UiTest, OnlyTheLastLayoutPassPlacesObjects) {
  auto roots = build(kLayoutScene);
  GameObject* canvas = roots[0];
  GameObject* corner = &canvas->transform().find("Corner")->game_object();
  GameObject* line = &canvas->transform().find("Panel/Line")->game_object();
  GameObject* panel = &canvas->transform().find("Panel")->game_object();
  ui->layout();
  ASSERT_TRUE(ui->placement(*line));
  panel->set_active(false);
  ui->layout();
  EXPECT_FALSE(ui->placement(*panel)) << "hidden";
  EXPECT_FALSE(ui->placement(*line)) << "under a hidden parent";
  EXPECT_TRUE(ui->placement(*corner));
  // In each of the 300 rounds the new object must be placed, and the hidden line must not come
  // back from an entry of an earlier pass.
  for (int i = 0; i < 300; ++i) {
    // Objects that come and go each pass: the table is swept now and then.
    GameObject* extra = world.create_object("extra");
    extra->transform().set_parent(&canvas->transform(), false);
    extra->add_component<UIRect>()->size = {10, 10};
    ui->layout();
    ASSERT_TRUE(ui->placement(*extra)) << "pass " << i;
    EXPECT_FALSE(ui->placement(*line)) << "pass " << i;
    world.destroy(extra);
    world.step_frame(1.0 / 60.0);
  }
  panel->set_active(true);
  ui->layout();
  EXPECT_TRUE(ui->placement(*line)) << "shown again";
  EXPECT_EQ(pixels(*ui, line).width, 100) << "and placed as before";
}

// A column takes 180 + 16 = 196 units and a row 150 + 16 = 166, with one spacing less at the end.
// For 770 across, 786 / 196 gives 4 columns, so 22 cells need 6 rows and the scale is 956 / 996,
// about 0.96.
TEST(GridLayoutFit, ColumnsAndScaleForTheSpaceThereIs) {
  GridLayout g;
  g.cell = {180, 150};
  g.spacing = {16, 16};
  g.max_columns = 6;
  // In the sliver the width would allow a scale of 76 / 196, about 0.39, but the height only 956 /
  // 3652, about 0.26, and the smaller one counts. No cells still give one column at scale 1.
  struct Case {
    int count;
    Vec2 size;
    int columns;
    float scale;
  } cases[] = {
      {22, {1250, 940}, 6, 1.0f},                      // wide: the designed six columns
      {22, {770, 940}, 4, (940 + 16) / (6 * 166.0f)},  // 4:3: four fit across, six rows shrink a little
      {22, {10000, 10000}, 6, 1.0f},                   // never more than max_columns
      {3, {1250, 940}, 3, 1.0f},                       // fewer cells than columns
      {22, {60, 940}, 1, (940 + 16) / (22 * 166.0f)},  // a sliver: one column, as large as 22 rows allow
      {0, {500, 500}, 1, 1.0f},
  };
  for (const Case& c : cases) {
    const GridLayout::Fit f = g.fit(c.count, c.size);
    EXPECT_EQ(f.columns, c.columns) << c.count << " in " << c.size.x << " x " << c.size.y;
    EXPECT_NEAR(f.scale, c.scale, 1e-4) << c.count << " in " << c.size.x << " x " << c.size.y;
  }
}

TEST_F(UiTest, AGridKeepsItsCellsInsideItsRectangleOnEveryScreenShape) {
  std::string cells;
  for (int i = 0; i < 22; ++i)
    cells += std::string(i ? "," : "") + R"({"name": "Cell)" + std::to_string(i) +
             R"(", "components": [{"type": "UIRect", "size": [10, 10]}]})";
  // match 1 scales by height, 2/3 on all three screens. The grid is 670 units narrower than the
  // canvas, so 1250, 770 and 1670 units wide.
  auto roots = build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "match": 1}], "children": [
    {"name": "Grid", "components": [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1], "position": [315, -42],
                                     "size": [-670, -145]},
                                    {"type": "GridLayout", "cell": [180, 150], "spacing": [16, 16], "max_columns": 6}],
     "children": [)" +
                     cells + "]}]}]}");
  GameObject* grid = &roots[0]->transform().find("Grid")->game_object();
  for (Vec2 screen : {Vec2{1280, 720}, Vec2{960, 720}, Vec2{1560, 720}}) {
    ui->set_screen_size(screen);
    ui->layout();
    const PixelRect box = pixels(*ui, grid);
    // The last row can be short (22 cells in 6 columns leave 4), so the right edge is the largest
    // over all cells, not that of the last one.
    float right = 0;
    for (int i = 0; i < 22; ++i) {
      const PixelRect r = pixels(*ui, &grid->transform().find("Cell" + std::to_string(i))->game_object());
      EXPECT_GE(r.left, box.left - 0.5f) << i << " at " << screen.x;
      EXPECT_LE(r.left + r.width, box.left + box.width + 0.5f) << i << " at " << screen.x;
      EXPECT_GE(r.top, box.top - 0.5f) << i << " at " << screen.x;
      EXPECT_LE(r.top + r.height, box.top + box.height + 0.5f) << i << " at " << screen.x;
      right = std::max(right, r.left + r.width);
    }
    // Centred across: as much room left as right.
    const PixelRect first = pixels(*ui, &grid->transform().find("Cell0")->game_object());
    EXPECT_NEAR(first.left - box.left, box.left + box.width - right, 1.0f) << screen.x;
  }
}

// At a height of 720 the scale is 2/3, so 480 pixels are 720 units, less than the 1260 wanted. The
// scale then drops to 480 / 1260, about 0.381, and Side is 228.6 pixels wide, while the panel's
// own rectangle still covers the screen.
TEST_F(UiTest, APanelThatFitsInsideCoversTheScreenAndShrinksOnlyWhenItLacksRoom) {
  auto roots = build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "match": 1}], "children": [
    {"name": "Panel", "components": [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1]},
                                     {"type": "FitInside", "min_size": [1260, 1080]}],
     "children": [{"name": "Side", "components": [{"type": "UIRect", "anchor_min": [0, 0.5], "anchor_max": [0, 0.5],
                                                   "pivot": [0, 0.5], "position": [30, 0], "size": [600, 900]}]}]}]}]})");
  GameObject* panel = &roots[0]->transform().find("Panel")->game_object();
  GameObject* side = &roots[0]->transform().find("Panel/Side")->game_object();
  struct Case {
    Vec2 screen;
    float side_width;                               // pixels
  } cases[] = {{{1280, 720}, 400},                  // room enough: 600 units at 720 / 1080
               {{960, 720}, 400},                   // 1440 units across: still enough
               {{480, 720}, 600 * 480.0f / 1260}};  // 720 units across: the panel shrinks to hold 1260
  for (const Case& c : cases) {
    ui->set_screen_size(c.screen);
    ui->layout();
    const PixelRect p = pixels(*ui, panel);
    EXPECT_NEAR(p.left, 0, 0.5f) << c.screen.x;
    EXPECT_NEAR(p.top, 0, 0.5f) << c.screen.x;
    EXPECT_NEAR(p.width, c.screen.x, 0.5f) << c.screen.x;
    EXPECT_NEAR(p.height, c.screen.y, 0.5f) << c.screen.x;
    EXPECT_NEAR(pixels(*ui, side).width, c.side_width, 0.5f) << c.screen.x;
  }
}

TEST_F(UiTest, OverlayWorldPositionsArePixelsAndMovingTheTransformMovesTheRect) {
  auto roots = build(kLayoutScene);
  ui->layout();
  Transform* panel = roots[0]->transform().find("Panel");
  // Overlay canvas: world = pixels from the bottom left.
  EXPECT_EQ(panel->position(), (Vec3{960, 540, 0}));
  panel->set_position({960 + 300, 540, 0});  // as a tween or animation would
  ui->layout();
  // The layout pass turns the moved world position back into an anchored one; at scale 1, 300
  // pixels are 300 units.
  EXPECT_EQ(panel->game_object().get_component<UIRect>()->anchored_position, (Vec2{300, 0}));
  EXPECT_NEAR(pixels(*ui, &panel->find("Line")->game_object()).left, 820, 1e-3);
  // The anchored position is kept across a screen change.
  ui->set_screen_size({1280, 720});
  ui->layout();
  // The panel's centre is 300 units right of the middle and its edge 450 left of that, so the edge
  // is at 640 - 150 * 2/3 = 540.
  EXPECT_NEAR(pixels(*ui, &panel->game_object()).left, 640 + (300 - 450) * 2.0f / 3, 1e-3);
  // Scale and rotation apply about the pivot.
  panel->set_local_scale({0.5f, 0.5f, 1});
  ui->layout();
  EXPECT_NEAR(pixels(*ui, &panel->game_object()).width, 900 * 0.5f * 2.0f / 3, 1e-3);
}

TEST_F(UiTest, LocateGivesTheScreenCentreOfShownElements) {
  auto roots = build(kLayoutScene);
  // No layout() call comes before this one. Corner runs from 1700 to 1900 across and 20 to 120
  // down, so its centre is 1800, 70.
  auto at = ui->locate("Canvas/Corner");
  ASSERT_TRUE(at);
  EXPECT_NEAR(at->x, 1800, 1e-3);
  EXPECT_NEAR(at->y, 70, 1e-3);
  roots[0]->transform().find("Corner")->game_object().set_active(false);
  EXPECT_FALSE(ui->locate("Canvas/Corner"));
  EXPECT_FALSE(ui->locate("Canvas/Nothing"));
}

// Shoelace sum: half the total of each point crossed with the next, the modulo pairing the last
// with the first. The result is signed, and 0 for no points.
float area(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) a += Vec2::cross(p[i], p[(i + 1) % p.size()]);
  return 0.5f * a;
}
// Signed areas are added, so a piece wound the other way would be taken off the total.
float area(const std::vector<std::vector<Vec2>>& ps) {
  float a = 0;
  for (auto& p : ps) a += area(p);
  return a;
}

TEST(ImageFill, VisibleAreaFollowsTheFillAmount) {
  // 100 x 40 around the origin: the whole is 4000 and a quadrant is 50 x 20 = 1000.
  LocalRect r{{-50, -20}, {100, 40}};
  // FillMethod::None ignores the amount, so 0.3 still shows all 4000. The Circle shape fills the
  // rectangle as an ellipse, half of which is pi * 50 * 20 / 2, about 1571.
  struct Case {
    ImageShape shape;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount, area;
  } cases[] = {
      {ImageShape::Rect, FillMethod::None, 0, true, 0.3f, 4000},
      {ImageShape::Rect, FillMethod::Horizontal, 0, true, 0.25f, 1000},
      {ImageShape::Rect, FillMethod::Vertical, 1, true, 0.5f, 2000},
      {ImageShape::Rect, FillMethod::Horizontal, 0, true, 0, 0},
      {ImageShape::Rect, FillMethod::Radial, 2, true, 0.25f, 1000},  // top to right: one quadrant
      {ImageShape::Rect, FillMethod::Radial, 0, false, 0.5f, 2000},
      {ImageShape::Rect, FillMethod::Radial, 3, true, 0.75f, 3000},
      {ImageShape::Rect, FillMethod::Radial, 1, true, 1.5f, 4000},  // clamped to whole
      {ImageShape::Circle, FillMethod::Horizontal, 1, true, 0.5f, kPi * 50 * 20 / 2},
  };
  for (const Case& c : cases) {
    Image img;
    img.shape = c.shape;
    img.fill_method = c.method;
    img.fill_origin = c.origin;
    img.fill_clockwise = c.clockwise;
    img.fill_amount = c.amount;
    // One per cent allows for a curve drawn as a polygon; the added 0.001 serves the case whose
    // expected area is 0.
    EXPECT_NEAR(area(image_polygons(img, r)), c.area, c.area * 0.01f + 1e-3f)
        << static_cast<int>(c.method) << " amount " << c.amount;
  }
  // Horizontal from the left keeps the left part.
  Image bar;
  bar.fill_method = FillMethod::Horizontal;
  bar.fill_amount = 0.25f;
  auto bar_parts = image_polygons(bar, r);
  ASSERT_EQ(bar_parts.size(), 1u);
  for (Vec2 p : bar_parts[0]) EXPECT_LE(p.x, -25 + 1e-4);
  // Radial from the top, clockwise: the first quarter is the top-right quadrant.
  Image dial;
  dial.fill_method = FillMethod::Radial;
  dial.fill_origin = 2;
  dial.fill_amount = 0.25f;
  auto dial_parts = image_polygons(dial, r);
  ASSERT_EQ(dial_parts.size(), 1u);
  for (Vec2 p : dial_parts[0]) {
    EXPECT_GE(p.x, -1e-4);
    EXPECT_GE(p.y, -1e-4);
  }
}

// The JSON itself parses; what fails is a shape the image does not know. The build then returns no
// roots, not even the canvas, and the message must name the source, the field and an accepted
// value.
TEST_F(UiTest, BadUiDataSaysWhereAndWhat) {
  auto roots = world.build_objects(nlohmann::json::parse(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Bar", "components": [{"type": "Image", "shape": "triangle"}]}]}]})"),
                                   "bad_scene");
  EXPECT_TRUE(roots.empty());
  ASSERT_FALSE(log::errors().empty());
  const std::string& e = log::errors().back();
  EXPECT_NE(e.find("bad_scene"), std::string::npos) << e;
  EXPECT_NE(e.find("shape"), std::string::npos) << e;
  EXPECT_NE(e.find("\"rounded_rect\""), std::string::npos) << e;
}

}  // namespace
}  // namespace bc::test

// match 1 scales by height alone, expand by the smaller ratio. At 960 x 720 the ratios are 0.5 and
// 0.667: expand gives a canvas of 1920 x 1440, height alone 1440 x 1080, narrower than the
// reference. At 1560 x 720 they are 0.8125 and 0.667, and both ways agree.
TEST(CanvasScale, ExpandFitsTheWholeReferenceOnEveryScreenShape) {
  struct Case {
    float w, h;
    bool expand;
    float scale;
  } cases[] = {
      {1920, 1080, false, 1.0f},   {1920, 1080, true, 1.0f},    // the reference itself
      {960, 720, false, 0.6667f},  {960, 720, true, 0.5f},      // 4:3: height alone would cut the sides
      {1560, 720, false, 0.6667f}, {1560, 720, true, 0.6667f},  // wider than 16:9: height rules both
  };
  for (const Case& c : cases) {
    bc::Canvas canvas;
    canvas.match = 1.0f;
    canvas.expand = c.expand;
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_NEAR(canvas.scale_for({c.w, c.h}), c.scale, 1e-3f);
    bc::Vec2 size = canvas.size_for({c.w, c.h});
    if (c.expand) {
      EXPECT_TRUE(size.x >= 1920 - 0.5f && size.y >= 1080 - 0.5f) << size.x << " x " << size.y;
    }
  }
}
