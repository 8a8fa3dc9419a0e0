// Scene and template data into the object builder. An input that starts with '{' is a whole
// scene. Any other input is one component, "TypeName {fields...}": a name that is no
// registered type is replaced by the type its first byte picks, so mutations reach the field
// readers of every registered type.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "app/systems.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/types.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace {

std::vector<std::string> creatable_types() {
  std::vector<std::string> names;
  for (const std::string& n : bc::types().names())
    if (const bc::TypeInfo* t = bc::types().find(n); t && t->create) names.push_back(n);
  std::sort(names.begin(), names.end());  // the same byte picks the same type every run
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::string> names = [] {
    bc::log::set_echo(false);
    bc::resources::set_roots({BONECRASH_SOURCE_RESOURCES, BONECRASH_GENERATED_RESOURCES});
    bc::app::register_all_types();
    return creatable_types();
  }();
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  nlohmann::json scene;
  if (text[0] == '{') {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) return 0;
    scene = std::move(j);
  } else {
    const size_t brace = text.find('{');
    if (brace == std::string::npos) return 0;
    std::string name = text.substr(0, text.find_first_of(" {"));
    auto fields = nlohmann::json::parse(text.substr(brace), nullptr, false);
    if (fields.is_discarded() || !fields.is_object()) return 0;
    if (!std::binary_search(names.begin(), names.end(), name))
      name = names[static_cast<unsigned char>(text[0]) % names.size()];
    fields["type"] = name;
    scene = {{"objects", {{{"name", "fuzzed"}, {"components", {fields}}}}}};
  }
  {
    bc::World world;
    world.add_system(std::make_unique<bc::PhysicsWorld>());
    world.build_objects(scene, "fuzzed.json");
    world.step_frame(1.0 / 60);
  }
  bc::log::clear_errors();
  return 0;
}
