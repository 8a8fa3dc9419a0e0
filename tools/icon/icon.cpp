// Draws the game's icon with the game's own renderer: a rider on the sport motorcycle on a
// sky-blue square, one PNG per size.
//
//   bonecrash_icon --out DIR [--sizes 64,128,256,512]
//
// Writes DIR/N.png for every size N.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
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

namespace {

// These numbers go into the template and clip names: vehicle13, rider0 and nv_13_anim_0.
constexpr int kVehicle = 13;  // the sport motorcycle
constexpr int kMount = 0;
constexpr int kRider = 0;

// Builds a new world at the wanted size, poses the pair, measures it, then aims the camera and
// draws. Returns false if the systems, either template or the PNG fails.
bool draw_icon(int size, const std::string& file) {
  bc::World world;
  bc::app::Options o;
  o.headless = true;
  o.width = size;
  o.height = size;
  if (!bc::app::add_systems(world, o)) return false;
  bc::GameObject* cam = world.create_object("Main Camera");
  cam->tag = "MainCamera";
  auto* camera = cam->add_component<bc::Camera>();
  camera->background_color = bc::Color{0.36f, 0.68f, 0.93f, 1};

  // Bike and rider share this parent, so a single search below it finds the sprites of both.
  bc::GameObject* pivot = world.create_object("pivot");
  bc::GameObject* bike = world.instantiate(bc::TemplateRef{"templates/vehicles/vehicle" + std::to_string(kVehicle)},
                                           bc::Vec3{}, bc::Quat::identity(), &pivot->transform());
  bc::GameObject* rider = world.instantiate(bc::TemplateRef{"templates/riders/rider" + std::to_string(kRider)},
                                            bc::Vec3{}, bc::Quat::identity(), &pivot->transform());
  if (!bike || !rider) return false;
  if (auto* anim = rider->get_component_in_children<bc::Animator>(true))
    anim->play("nv_" + std::to_string(kVehicle) + "_anim_" + std::to_string(kMount));
  world.step_frame(0.02);
  // The bobbing arrow over the head says "tap here" in the game; an icon has no use for it.
  if (bc::Transform* arrow = rider->transform().find("head/arrow")) arrow->game_object().set_active(false);

  // The first sprite's bounds replace this box instead of growing it; otherwise the origin would
  // be forced into the frame and push the subject off centre.
  bc::Rect all{{0, 0}, {0, 0}};
  bool first = true;
  for (auto* s : pivot->get_components_in_children<bc::SpriteRenderer>()) {
    bc::Rect b;
    if (!s->world_bounds(b)) continue;
    if (first) all = b;
    all.expand(b.min);
    all.expand(b.max);
    first = false;
  }
  bc::Vec2 c = all.centre(), extent = all.size();
  // The picture is square, so half the longer side decides, with 8% of margin: a 3 x 2 subject
  // gives 1.62.
  camera->orthographic_size = std::max(extent.x, extent.y) / 2 * 1.08f;
  cam->transform().set_position({c.x, c.y, -10});
  // The first frame ran before the camera was aimed; this one draws the framed picture.
  world.step_frame(0.02);

  auto* rs = world.system<bc::RenderSystem>();
  return rs && rs->save_screenshot(file);
}

}  // namespace

// Exits with 2 for bad arguments, and with 1 when an icon fails or an error line was logged.
int main(int argc, char** argv) {
  std::string out;
  std::vector<int> sizes{64, 128, 256, 512};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--sizes" && i + 1 < argc) {
      // A given list replaces the default sizes instead of adding to them.
      sizes.clear();
      std::stringstream in(argv[++i]);
      // Text that is not a number becomes 0 here, and the range check below turns it down:
      // "64,abc" ends in the usage message.
      for (std::string n; std::getline(in, n, ',');) sizes.push_back(std::atoi(n.c_str()));
    } else {
      // An unknown option, or one without its value, empties `out` so that it takes the same usage
      // exit as a missing --out.
      out.clear();
      break;
    }
  }
  if (out.empty() || std::any_of(sizes.begin(), sizes.end(), [](int s) { return s < 16 || s > 2048; })) {
    std::fprintf(stderr, "usage: bonecrash_icon --out DIR [--sizes 64,128,256,512] (sizes 16 to 2048)\n");
    return 2;
  }
  // Types and resource roots must be set up before the first icon, because draw_icon builds its
  // objects from templates.
  bc::app::register_all_types();
  bc::resources::set_roots({BONECRASH_SOURCE_RESOURCES, BONECRASH_GENERATED_RESOURCES});
  bc::log::set_echo(false);
  std::filesystem::create_directories(out);
  for (int size : sizes) {
    std::string file = out + "/" + std::to_string(size) + ".png";
    if (!draw_icon(size, file)) {
      std::fprintf(stderr, "icon: cannot draw %s\n", file.c_str());
      // Stops at the first failure; the sizes already written stay in the folder.
      return 1;
    }
  }
  for (const auto& e : bc::log::errors()) std::fprintf(stderr, "error line: %s\n", e.c_str());
  return bc::log::errors().empty() ? 0 : 1;
}
