// The RenderSystem's hooks: overlay passes, the debug overlay, the window path, data loading.
#include <cstdlib>

#include "engine/core/types.h"
#include "engine/render/draw_list.h"
#include "engine/render/particle_system.h"
#include "engine/render/sdl_access.h"
#include "engine/render/virtual_camera.h"
#include "render_fixture.h"

namespace bc::test {
namespace {

/// Fills a rectangle of screen pixels through the internal drawing path, as the UI room does.
void fill_pixels(RenderSystem& rs, Vec2 min, Vec2 max, Color c) {
  // The fill is queued in a local list and handed over with render_internal::submit, so it reaches
  // the screen without a renderer component or the camera's view: min and max are plain pixel
  // positions.
  DrawList l;
  // Corners go round the outline, min, right of min, max, below min. Listed in another order, the
  // edges could cross and the polygon would no longer be a rectangle.
  std::vector<Vec2> quad{min, {max.x, min.y}, max, {min.x, max.y}};
  l.fill(quad, nullptr, c);
  render_internal::submit(rs, l);
}

// The passes are registered in the order 20, 10 but must run as 10, 20: the number decides, not
// the order of registration. The blue square lies inside the green one, so it only survives at the
// centre if it is drawn last.
TEST_F(RenderTest, OverlayPassesDrawOverTheSceneInOrder) {
  sprite("box", SpriteShape::Box, {0, 0}, {4, 4}, kRed);
  std::vector<int> ran;
  rs->add_overlay_pass(20, [&] {
    ran.push_back(20);
    fill_pixels(*rs, {150, 80}, {170, 100}, kBlue);
  });
  // The returned handle is kept because removal goes by handle; the pass numbered 20 stays
  // registered throughout.
  int green = rs->add_overlay_pass(10, [&] {
    ran.push_back(10);
    fill_pixels(*rs, {140, 70}, {180, 110}, kGreen);
  });
  frames();
  EXPECT_EQ(ran, (std::vector<int>{10, 20}));
  // One sample for each depth of the stack: x = 160 is inside blue (150 to 170), x = 145 is inside
  // green (140 to 180) but left of blue, and x = 130 is left of both, where the box shows.
  EXPECT_TRUE(near_color(rs->pixel(160, 90), kBlue));
  EXPECT_TRUE(near_color(rs->pixel(145, 90), kGreen));
  EXPECT_TRUE(near_color(rs->pixel(130, 90), kRed));
  rs->remove_overlay_pass(green);
  // Emptied so that the next check sees the second frame's calls alone.
  ran.clear();
  frames();
  EXPECT_EQ(ran, (std::vector<int>{20}));
  // Where green was, the box is back: the frame is drawn anew and keeps nothing of the removed
  // pass.
  EXPECT_TRUE(near_color(rs->pixel(145, 90), kRed));
}

TEST_F(RenderTest, DebugOverlayDrawsItsSourcesOnlyWhenOn) {
  int calls = 0;
  std::vector<std::string> texts;
  rs->set_debug_source([&](DebugDraw& d) {
    ++calls;
    d.line({-4, 0, 0}, {4, 0, 0}, kGreen);
    d.circle({0, 0, 0}, 3, kYellow);
    d.text(5, 5, "contacts: 0", Color::white());
  });
  // The view is copied into an owned string, since the text behind it need not outlive the call.
  rs->set_debug_text_drawer([&](int, int, std::string_view s, Color) { texts.emplace_back(s); });
  frames();
  EXPECT_EQ(calls, 0);
  // (2, 0) lies on the line the source would draw, so background here means nothing was drawn.
  EXPECT_TRUE(near_color(at({2, 0}), kBackground));
  rs->toggle_debug_overlay();
  frames();
  EXPECT_EQ(calls, 1);
  // The sources' lines, then the renderer's own line of what it drew.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "contacts: 0");
  EXPECT_TRUE(texts[1].starts_with("draw 0 sprites")) << texts[1];
  Color line = rs->pixel(196, 90);  // (2, 0) sits on the line's pixel row
  Color line2 = rs->pixel(196, 89);
  // The line can land on row 89 or row 90, so a strong green in either one passes.
  EXPECT_TRUE(line.g > 0.5f || line2.g > 0.5f) << describe(line) << describe(line2);
  Color ring = at({0, 3});
  Color ring2 = at({0, 3.05f});
  EXPECT_TRUE(ring.r > 0.5f || ring2.r > 0.5f) << describe(ring);
  // A second source joins the first instead of replacing it: one frame then raises calls from 1 to
  // 3, and after the removal the next frame adds just one, giving 4.
  int extra = rs->add_debug_source([&](DebugDraw&) { ++calls; });
  frames();
  EXPECT_EQ(calls, 3);
  rs->remove_debug_source(extra);
  frames();
  EXPECT_EQ(calls, 4);
}

TEST_F(RenderTest, NoCameraClearsToBlackAndStillRunsOverlays) {
  sprite("box", SpriteShape::Box, {0, 0}, {2, 2}, kRed);
  camera->set_enabled(false);
  bool ran = false;
  rs->add_overlay_pass(0, [&] { ran = true; });
  frames();
  EXPECT_TRUE(ran);
  // The enabled box covers the centre, so black there shows that without a camera the scene is
  // skipped, not merely its background.
  EXPECT_TRUE(near_color(rs->pixel(160, 90), Color::black()));
}

TEST_F(RenderTest, ComponentsLoadFromSceneData) {
  sorting_layers::set({"bg", "Default", "fg"});
  auto scene = nlohmann::json::parse(R"({"objects": [
    {"name": "Target", "transform": {"position": [2, 3]}},
    {"name": "Rig", "components": [
      {"type": "VirtualCamera", "follow": "#Target", "orthographic_size": 14, "damping": [0.5, 0.25],
       "offset": [0, 1, 0], "priority": 20},
      {"type": "CameraConfiner2D", "points": [[-50, -20], [50, -20], [50, 30], [-50, 30]]}]},
    {"name": "Ball", "components": [
      {"type": "SpriteRenderer", "shape": "circle", "size": [1, 1], "color": "#FF8800",
       "sorting_layer": "fg", "order_in_layer": 3, "outline_color": "#00000080", "outline_width": 0.05}]},
    {"name": "Sparks", "components": [
      {"type": "ParticleSystem", "looping": false, "duration": 0.5, "start_lifetime": [0.2, 0.4],
       "start_speed": 3, "start_color": ["#FFFF00", "#FF0000"], "gravity_modifier": 0.5,
       "simulation_space": "world", "rate_over_time": 0, "bursts": [{"time": 0, "count": [10, 20]}],
       "shape": "circle", "radius": 0.5, "color_over_lifetime": ["#FFFFFF", "#FFFFFF00"],
       "size_over_lifetime": [1, 0], "particle_shape": "box", "play_on_awake": false}]}
  ]})");
  world.build_objects(scene, "test scene");
  auto* s = world.find("Ball")->get_component<SpriteRenderer>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->shape, SpriteShape::Circle);
  // 0x88 is 136, so the channel must be 136 / 255, about 0.533: the hex byte is scaled linearly on
  // loading.
  EXPECT_FLOAT_EQ(s->color.g, 0x88 / 255.0f);
  EXPECT_EQ(s->sorting_layer, "fg");
  EXPECT_EQ(s->order_in_layer, 3);
  EXPECT_FLOAT_EQ(s->outline_width, 0.05f);
  auto* v = world.find("Rig")->get_component<VirtualCamera>();
  ASSERT_NE(v, nullptr);
  // The text "#Target" has to resolve to the object of that name in the same scene.
  EXPECT_EQ(v->follow.get(), world.find("Target"));
  EXPECT_FLOAT_EQ(v->damping.y, 0.25f);
  EXPECT_EQ(v->priority, 20);
  EXPECT_EQ(world.find("Rig")->get_component<CameraConfiner2D>()->points.size(), 4u);
  auto* p = world.find("Sparks")->get_component<ParticleSystem>();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->looping);
  // A pair in the data becomes a range, here 0.2 to 0.4; the burst count [10, 20] is read the same
  // way.
  EXPECT_FLOAT_EQ(p->start_lifetime.max, 0.4f);
  EXPECT_EQ(p->simulation_space, SimulationSpace::World);
  EXPECT_EQ(p->shape, EmissionShape::Circle);
  EXPECT_EQ(p->particle_shape, ParticleShape::Box);
  ASSERT_EQ(p->bursts.size(), 1u);
  EXPECT_EQ(p->bursts[0].max_count, 20);
  // b is the second colour of the pair: #FF0000 has no green, while the first, #FFFF00, has full
  // green, so swapped ends would fail.
  EXPECT_FLOAT_EQ(p->start_color.b.g, 0);
  EXPECT_FLOAT_EQ(p->color_over_lifetime.b.a, 0);
  // A frame must run before the next check, since the virtual camera's size of 14 reaches the real
  // camera during the step. It also gives the particle system the chance to start, which
  // play_on_awake false must prevent.
  frames();
  EXPECT_FLOAT_EQ(camera->orthographic_size, 14);
  EXPECT_FALSE(p->is_playing());
  EXPECT_TRUE(types().find("Camera")->find_field("background_color"));
}

// Each bad value must be reported through the log with both the scene's name and the path of the
// field, down to the array index as in bursts[0].count.
TEST_F(RenderTest, BadDataSaysWhereAndWhat) {
  struct Case {
    const char* component;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"type": "SpriteRenderer", "shape": "star"})", "shape"},
      {R"({"type": "ParticleSystem", "simulation_space": "galaxy"})", "simulation_space"},
      {R"({"type": "ParticleSystem", "bursts": [{"time": 0, "count": "many"}]})", "bursts[0].count"},
      {R"({"type": "ParticleSystem", "start_speed": [1, 2, 3]})", "start_speed"},
  };
  for (const Case& c : cases) {
    auto scene =
        nlohmann::json::parse(std::string(R"({"objects": [{"name": "X", "components": [)") + c.component + "]}]}");
    // Errors from the previous case would otherwise satisfy the checks below.
    log::clear_errors();
    world.build_objects(scene, "bad.json");
    // An assertion rather than an expectation, because back() on an empty list is undefined.
    ASSERT_FALSE(log::errors().empty()) << "accepted " << c.component;
    const std::string& m = log::errors().back();
    EXPECT_NE(m.find("bad.json"), std::string::npos) << m;
    EXPECT_NE(m.find(c.expected), std::string::npos) << m;
  }
}

TEST(WindowTest, WindowPathDrawsPresentsAndScreenshotsOnTheDummyDriver) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  register_render_types();
  log::set_echo(false);
  World world;
  auto made = RenderSystem::create_window("test", 200, 100, false);
  ASSERT_NE(made, nullptr) << (log::errors().empty() ? "" : log::errors().back());
  // The world takes ownership of the system; the raw pointer is good for as long as the world
  // lives.
  RenderSystem* rs = world.add_system(std::move(made));
  EXPECT_FALSE(rs->headless());
  EXPECT_EQ(rs->screen_size(), (ScreenSize{200, 100}));
  EXPECT_NE(render_internal::sdl_window(*rs), nullptr);
  GameObject* cam = world.create_object("cam");
  cam->add_component<Camera>()->background_color = kGreen;
  auto* s = world.create_object("box")->add_component<SpriteRenderer>();
  s->color = kRed;
  world.step_frame(1.0 / 60.0);
  EXPECT_TRUE(near_color(rs->pixel(100, 50), kRed));
  EXPECT_TRUE(near_color(rs->pixel(2, 2), kGreen));
  std::vector<uint8_t> px = rs->read_pixels();
  ASSERT_EQ(px.size(), 200u * 100u * 4u);
  // Pixels are packed row by row, four bytes each, red first: (50 * 200 + 100) * 4 = 40400 is the
  // red byte at the centre, and the next line reads byte 1609, the green of pixel (2, 2).
  EXPECT_EQ(px[(50 * 200 + 100) * 4 + 0], 255);
  EXPECT_EQ(px[(2 * 200 + 2) * 4 + 1], 255);

  // What the window shows is the drawn frame, also once it has been resized.
  SDL_Window* window = render_internal::sdl_window(*rs);
  auto shows_the_frame = [&](int w, int h) {
    const std::vector<uint8_t> frame = rs->read_pixels();
    // Fetched on every call, because a resize invalidates the surface SDL handed out before.
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    // The sizes are compared first, as the loops index both buffers by w and h.
    if (!shown || shown->w != w || shown->h != h || frame.size() != static_cast<size_t>(w) * h * 4) return false;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Uint8 r, g, b;
        // pitch counts bytes per row, hence the division by 4 to step in 32-bit pixels. SDL_GetRGB
        // goes through the surface's format, so its channel order need not match the frame's.
        SDL_GetRGB(static_cast<const Uint32*>(shown->pixels)[y * shown->pitch / 4 + x], shown->format, &r, &g, &b);
        const uint8_t* f = &frame[(static_cast<size_t>(y) * w + x) * 4];
        if (r != f[0] || g != f[1] || b != f[2]) return false;
      }
    return true;
  };
  EXPECT_TRUE(shows_the_frame(200, 100));
  SDL_SetWindowSize(window, 260, 120);
  SDL_PumpEvents();
  world.step_frame(1.0 / 60.0);
  EXPECT_EQ(rs->screen_size(), (ScreenSize{260, 120}));
  EXPECT_TRUE(near_color(rs->pixel(130, 60), kRed));
  // x = 258 did not exist at the old width of 200, so green here proves the added strip is drawn.
  EXPECT_TRUE(near_color(rs->pixel(258, 2), kGreen));
  EXPECT_TRUE(shows_the_frame(260, 120));

  // Resized while a frame is drawn (the window's pixels are made anew under it): that frame is
  // not shown, the next one is, at the new size.
  bool resize_now = true;
  rs->add_overlay_pass(0, [&] {
    // Resizes once only: the pass stays registered, and the second step must run at a settled
    // size.
    if (!resize_now) return;
    resize_now = false;
    SDL_SetWindowSize(window, 300, 140);
    SDL_PumpEvents();
    (void)SDL_GetWindowSurface(window);
  });
  world.step_frame(1.0 / 60.0);
  world.step_frame(1.0 / 60.0);
  EXPECT_EQ(rs->screen_size(), (ScreenSize{300, 140}));
  EXPECT_TRUE(near_color(rs->pixel(150, 70), kRed));
  EXPECT_TRUE(shows_the_frame(300, 140));
  log::set_echo(true);
}

}  // namespace
}  // namespace bc::test
