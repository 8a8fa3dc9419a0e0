// Draws every map template as the placement view shows it (camera size 25, wider on tiles narrower
// than 16:9, on "point_setup", the item slots shown) into one contact sheet PNG, each tile
// labelled with its number and name.
//
//   bonecrash_map_sheet --out maps.png [--items] [--tiles DIR] [--maps 0,3,7] [--tile 640x360]
//
// --items shows a hazard item in every slot (slot i holds item i % 8 + 1, shifted per map) instead
// of the empty look, after a second of play so traps, guns and the volcano are caught moving.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/systems.h"
#include "camera/scrpit_Camera.h"
#include "content/map_counts.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "run/scrpit_position.h"

namespace {

// An empty `tiles` means no separate PNG per map; an empty `maps` is filled by parse with every
// map.
struct Args {
  std::string out = "map_sheet.png";
  std::string tiles;
  bool items = false;
  int w = 640, h = 360;
  std::vector<int> maps;
};

// On success `maps` holds at least one number, all of them in range, provided there are any maps;
// main divides by a column count taken from it.
bool parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    std::string s = argv[i];
    // A missing value comes back as an empty string: --tile then fails its match, while --maps
    // leaves the list empty and so selects every map.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (s == "--out")
      a.out = next();
    else if (s == "--tiles")
      a.tiles = next();
    else if (s == "--items")
      a.items = true;
    else if (s == "--tile") {
      if (std::sscanf(next().c_str(), "%dx%d", &a.w, &a.h) != 2) return false;
    } else if (s == "--maps") {
      std::stringstream in(next());
      std::string n;
      while (std::getline(in, n, ',')) {
        char* end = nullptr;
        long map = std::strtol(n.c_str(), &end, 10);
        // strtol stops at the first character it cannot use, so the test of `end` rejects "3x". An
        // empty item, as in "0,,3", would read as 0 and needs its own test.
        if (n.empty() || *end != '\0' || map < 0 || map >= kMapCount) {
          std::fprintf(stderr, "--maps: \"%s\" is not a map number from 0 to %d\n", n.c_str(), kMapCount - 1);
          return false;
        }
        // Order and repeats are kept: "3,3" draws map 3 twice.
        a.maps.push_back(static_cast<int>(map));
      }
    } else {
      return false;
    }
  }
  if (a.maps.empty())
    for (int n = 0; n < kMapCount; ++n) a.maps.push_back(n);
  return true;
}

// Anchors and pivot all sit in the top left corner, so the position is an offset from there: 24 to
// the right and 16 down.
void add_label(bc::World& world, const std::string& text) {
  bc::GameObject* canvas = world.create_object("LabelCanvas");
  canvas->add_component<bc::Canvas>();
  bc::GameObject* label = world.create_object("Label", &canvas->transform());
  auto* rect = label->add_component<bc::UIRect>();
  rect->anchor_min = {0, 1};
  rect->anchor_max = {0, 1};
  rect->pivot = {0, 1};
  rect->anchored_position = {24, -16};
  rect->size = {1200, 90};
  auto* t = label->add_component<bc::Text>();
  t->text = text;
  t->font_size = 64;
  t->bold = true;
  t->color = {1, 1, 1, 1};
}

/// One map drawn in the placement view; RGBA rows, top first.
std::vector<uint8_t> draw_map(int n, const Args& a) {
  bc::World world;
  bc::app::Options opts;
  opts.headless = true;
  opts.width = a.w;
  opts.height = a.h;
  if (!bc::app::add_systems(world, opts)) return {};
  auto* rs = world.system<bc::RenderSystem>();
  rs->draw_enabled = true;

  bc::GameObject* map =
      world.instantiate(bc::TemplateRef{"Level/Simple Stairs" + std::to_string(n)}, bc::Vec3{}, bc::Quat::identity());
  if (!map) return {};
  bc::GameObject* cam_obj = world.create_object("Main Camera");
  cam_obj->tag = "MainCamera";
  auto* cam = cam_obj->add_component<bc::Camera>();
  cam->orthographic_size = scrpit_Camera::placement_size(static_cast<float>(a.w) / static_cast<float>(a.h));
  // Without a "point_setup" in the map, the camera keeps the position it was created with.
  if (bc::GameObject* spot = world.find("point_setup")) cam_obj->transform().set_position(spot->transform().position());
  add_label(world, std::to_string(n) + "  " + std::string(kMapNames[static_cast<size_t>(n)]));

  world.step_frame(1.0 / 60);  // starts: holders show their chosen child 0.1 s later
  if (scrpit_position* holder = scrpit_position::instance.get()) {
    for (auto& slot : holder->objClickItem)
      if (slot) slot->set_active(true);
    // Slot i on map n shows child (i + n) % 8 + 1: on map 0, slot 0 shows child 1, slot 7 child 8
    // and slot 8 child 1 again; on map 3, slot 0 shows child 4. Child 0 is never picked, and
    // children 1 to 8 must exist because the result is dereferenced.
    if (a.items)
      for (size_t i = 0; i < holder->objItem.size(); ++i)
        if (bc::GameObject* items = holder->objItem[i].get())
          items->transform()
              .child(static_cast<int>((i + static_cast<size_t>(n)) % 8 + 1))
              ->game_object()
              .set_active(true);
  }
  // Ten frames are about 0.17 s, enough to get past the 0.1 s delay of the holders; 60 frames give
  // the items their second of play.
  for (int f = 0; f < (a.items ? 60 : 10); ++f) world.step_frame(1.0 / 60);
  return rs->read_pixels();
}

}  // namespace

// Exits with 2 for bad arguments, and with 1 if a map or a PNG failed or an error line was logged.
int main(int argc, char** argv) {
  Args a;
  if (!parse(argc, argv, a)) {
    std::fprintf(stderr,
                 "usage: bonecrash_map_sheet --out FILE.png [--items] [--tiles DIR] [--maps 0,3] [--tile WxH]\n");
    return 2;
  }
  bc::resources::set_roots({BONECRASH_SOURCE_RESOURCES, BONECRASH_GENERATED_RESOURCES});
  bc::app::register_all_types();

  // Up to four columns; with fewer maps the sheet is only as wide as it needs to be.
  const int cols = a.maps.size() >= 4 ? 4 : static_cast<int>(a.maps.size());
  // Rounds up, so a part-filled last row still gets its space: 10 maps in 4 columns make (10 + 3)
  // / 4 = 3 rows.
  const int rows = (static_cast<int>(a.maps.size()) + cols - 1) / cols;
  const int gap = 8;
  // There is one more gap than there are tiles in each direction: 4 columns of 640 give 2560 + 5 *
  // 8 = 2600 pixels.
  const int W = cols * a.w + (cols + 1) * gap, H = rows * a.h + (rows + 1) * gap;
  std::vector<uint8_t> sheet(static_cast<size_t>(W) * H * 4, 0);
  for (size_t i = 3; i < sheet.size(); i += 4) sheet[i] = 255;
  int failures = 0;
  for (size_t k = 0; k < a.maps.size(); ++k) {
    const int n = a.maps[k];
    std::vector<uint8_t> px = draw_map(n, a);
    // draw_map returns no pixels on failure. The cell then stays black and the others keep their
    // places, since the position comes from `k`.
    if (px.size() != static_cast<size_t>(a.w) * a.h * 4) {
      std::fprintf(stderr, "map %d: nothing drawn\n", n);
      ++failures;
      continue;
    }
    // Tile 5 of a four-column sheet is in column 1, row 1: at 640 x 360 its corner is x = 8 + 648
    // = 656, y = 8 + 368 = 376.
    const int ox = gap + static_cast<int>(k % cols) * (a.w + gap), oy = gap + static_cast<int>(k / cols) * (a.h + gap);
    for (int y = 0; y < a.h; ++y)
      std::copy_n(&px[static_cast<size_t>(y) * a.w * 4], a.w * 4, &sheet[(static_cast<size_t>(oy + y) * W + ox) * 4]);
    // The folder is not created here, so it must exist already. A tile that cannot be saved counts
    // as a failure, but the sheet is still finished.
    if (!a.tiles.empty()) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), a.w, a.h, 32, a.w * 4, SDL_PIXELFORMAT_RGBA32);
      std::string file = a.tiles + "/map" + std::to_string(n) + ".png";
      if (!s || IMG_SavePNG(s, file.c_str()) != 0) ++failures;
      SDL_FreeSurface(s);
    }
  }
  // The surface only points at the pixels in `sheet`, which must outlive it; a row takes W * 4
  // bytes.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(sheet.data(), W, H, 32, W * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s || IMG_SavePNG(s, a.out.c_str()) != 0) {
    std::fprintf(stderr, "could not write %s\n", a.out.c_str());
    return 1;
  }
  SDL_FreeSurface(s);
  for (const auto& e : bc::log::errors()) std::fprintf(stderr, "error line: %s\n", e.c_str());
  std::printf("%s: %zu maps\n", a.out.c_str(), a.maps.size());
  // The sheet may be complete on disk and the exit code still 1, so a caller should not take the
  // file alone as success.
  return failures || !bc::log::errors().empty() ? 1 : 0;
}
