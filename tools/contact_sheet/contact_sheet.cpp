// Draws every vehicle with a rider seated in each of its mount positions, headless, and tiles the
// pictures into one PNG: row v is vehicle v (0: the rider alone), column p is mount position p.
//
//   bonecrash_contact_sheet [--out FILE.png] [--tile WxH] [--rider N] [--vehicles A:B] [--first-only]
//
// Without --rider the riders take turns, so every look shows up on the sheet.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/systems.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "progression/catalogue.h"

namespace {

// The vehicle range includes both ends, and a rider of -1 means that the riders take turns.
struct Args {
  std::string out = "contact_sheet.png";
  int tile_w = 360, tile_h = 240;
  int rider = -1;
  bool first_only = false;
  int first = 0, last = kVehicleCount - 1;
};

// Returns false for an unknown option, a missing value or a size or range out of bounds; main then
// prints the usage and exits with 2.
bool parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    std::string s = argv[i];
    // Moves `i` past the value, so the loop does not read it as an option; null when the command
    // line ends first.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (s == "--out") {
      const char* v = next();
      if (!v) return false;
      a.out = v;
    } else if (s == "--tile") {
      const char* v = next();
      if (!v || std::sscanf(v, "%dx%d", &a.tile_w, &a.tile_h) != 2 || a.tile_w < 64 || a.tile_h < 64) return false;
    } else if (s == "--rider") {
      const char* v = next();
      if (!v) return false;
      a.rider = std::atoi(v);
    } else if (s == "--vehicles") {
      const char* v = next();
      if (!v || std::sscanf(v, "%d:%d", &a.first, &a.last) != 2 || a.first < 0 || a.last >= kVehicleCount ||
          a.first > a.last)
        return false;
    } else if (s == "--first-only") {
      a.first_only = true;
    } else {
      return false;
    }
  }
  return true;
}

/// One tile: vehicle v with rider r posed in mount position p, framed to fit. RGBA rows.
std::vector<uint8_t> draw_tile(int v, int p, int r, const Args& a) {
  // Every tile has a world of its own, so nothing from the previous vehicle or rider can get into
  // the picture.
  bc::World world;
  bc::app::Options o;
  o.headless = true;
  o.width = a.tile_w;
  o.height = a.tile_h;
  // An empty result means failure: main compares the size of the pixel data and leaves that cell
  // blank.
  if (!bc::app::add_systems(world, o)) return {};
  bc::GameObject* cam = world.create_object("Main Camera");
  cam->tag = "MainCamera";
  auto* camera = cam->add_component<bc::Camera>();
  camera->background_color = bc::Color{0.62f, 0.82f, 0.95f, 1};
  bc::GameObject* ground = world.create_object("ground");
  auto* g = ground->add_component<bc::SpriteRenderer>();
  g->size = {40, 2};
  g->pivot = {0.5f, 1};
  g->color = bc::Color{0.45f, 0.62f, 0.35f, 1};
  g->sorting_layer = "bg";

  if (v > 0)
    world.instantiate(bc::TemplateRef{"templates/vehicles/vehicle" + std::to_string(v)}, bc::Vec3{},
                      bc::Quat::identity());
  bc::GameObject* rider = world.instantiate(bc::TemplateRef{"templates/riders/rider" + std::to_string(r)}, bc::Vec3{},
                                            bc::Quat::identity());
  // The clip name joins vehicle and position: vehicle 3 in position 1 plays "nv_3_anim_1".
  if (rider)
    if (auto* anim = rider->get_component_in_children<bc::Animator>(true))
      anim->play("nv_" + std::to_string(v) + "_anim_" + std::to_string(p));
  // The pose has to be applied before the sprite bounds are measured; the camera is framed from
  // them below.
  world.step_frame(0.02);

  // Starts as a 2 x 1 box at the origin instead of an empty one, so the camera size stays above
  // zero even when no sprite reports bounds.
  bc::Rect all{{-1, 0}, {1, 1}};
  for (bc::GameObject* root : world.roots()) {
    // The ground strip is 40 units wide and would shrink the vehicle to a speck if it counted.
    if (root == ground) continue;
    for (auto* s : root->get_components_in_children<bc::SpriteRenderer>()) {
      bc::Rect b;
      if (s->world_bounds(b)) {
        all.expand(b.min);
        all.expand(b.max);
      }
    }
  }
  float aspect = static_cast<float>(a.tile_w) / static_cast<float>(a.tile_h);
  bc::Vec2 c = all.centre(), size = all.size();
  // The orthographic size is half the visible height, so the width is divided by the aspect. A 3 x
  // 1.5 box on a 360 x 240 tile gives max(0.75, 1) * 1.12 + 0.1 = 1.22.
  camera->orthographic_size = std::max(size.y / 2, size.x / 2 / aspect) * 1.12f + 0.1f;
  cam->transform().set_position({c.x, c.y, -10});
  // Another frame is needed so that the picture is drawn with the camera just placed.
  world.step_frame(0.02);

  auto* rs = world.system<bc::RenderSystem>();
  std::string tmp = "/tmp/bonecrash_tile.png";
  // The PNG is scratch output and is deleted at once; a failed write counts as a failed tile, and
  // the pixels returned come from read_pixels.
  if (!rs || !rs->save_screenshot(tmp)) return {};
  std::remove(tmp.c_str());
  return rs->read_pixels();
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  if (!parse(argc, argv, a)) {
    std::cerr
        << "usage: bonecrash_contact_sheet [--out FILE.png] [--tile WxH] [--rider N] [--vehicles A:B] [--first-only]\n";
    return 2;
  }
  bc::app::register_all_types();
  bc::resources::set_roots({BONECRASH_SOURCE_RESOURCES, BONECRASH_GENERATED_RESOURCES});
  bc::log::set_echo(false);

  // Positions count from 0, hence the 1 added. The maximum is taken over the whole table, not just
  // the chosen vehicles, so the sheet's width does not depend on --vehicles.
  int cols = a.first_only ? 1 : 1 + *std::max_element(kHighestMount.begin(), kHighestMount.end());
  int rows = a.last - a.first + 1;
  int gap = 4;
  // Each tile brings one gap and the last term closes the far edge: 3 columns of 360 give 3 * 364
  // + 4 = 1096 pixels.
  int W = cols * (a.tile_w + gap) + gap, H = rows * (a.tile_h + gap) + gap;
  std::vector<uint8_t> sheet(static_cast<size_t>(W) * H * 4, 40);
  // The fill above also set alpha to 40; every fourth byte is raised to 255 to make the dark grey
  // background opaque.
  for (size_t i = 3; i < sheet.size(); i += 4) sheet[i] = 255;

  int turn = 0;
  for (int v = a.first; v <= a.last; ++v) {
    int last = a.first_only ? 0 : kHighestMount[static_cast<size_t>(v)];
    // `turn` advances for a skipped tile too, so one failure does not change which riders the
    // later tiles get.
    for (int p = 0; p <= last; ++p, ++turn) {
      int r = a.rider >= 0 ? a.rider : turn % kRiderCount;
      auto px = draw_tile(v, p, r, a);
      if (px.size() != static_cast<size_t>(a.tile_w) * a.tile_h * 4) {
        std::cerr << "contact sheet: vehicle " << v << " position " << p << " could not be drawn\n";
        continue;
      }
      // Rows count from the first chosen vehicle: with --vehicles 5:8, vehicle 5 is in row 0, at y
      // = 4.
      int ox = gap + p * (a.tile_w + gap), oy = gap + (v - a.first) * (a.tile_h + gap);
      for (int y = 0; y < a.tile_h; ++y)
        std::copy_n(&px[static_cast<size_t>(y) * a.tile_w * 4], static_cast<size_t>(a.tile_w) * 4,
                    &sheet[(static_cast<size_t>(oy + y) * W + ox) * 4]);
    }
  }
  for (const auto& e : bc::log::errors()) std::cerr << "error line: " << e << "\n";

  // The surface uses the memory of `sheet` without copying it, so the vector must stay alive and
  // unresized until the surface is freed.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(sheet.data(), W, H, 32, W * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s || IMG_SavePNG(s, a.out.c_str()) != 0) {
    std::cerr << "contact sheet: cannot write " << a.out << ": " << SDL_GetError() << "\n";
    return 1;
  }
  SDL_FreeSurface(s);
  std::cout << a.out << ": " << W << "x" << H << ", " << turn << " tiles\n";
  // Logged error lines make the exit code 1 even though the sheet has been written.
  return bc::log::errors().empty() ? 0 : 1;
}
