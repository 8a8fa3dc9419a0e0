// Broken resource files, as a modder or a bad disk makes them: each is an error line naming
// the file and the place in it, never a crash, a hang or an uncaught exception.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/systems.h"
#include "content/vehicle_counts.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "presentation/controll_sound.h"
#include "support/game_test_env.h"

namespace {

namespace fs = std::filesystem;

// Creates the parent folders first, because an ofstream does not make them and would fail
// silently. The temporary stream closes at the end of the statement, so the text is on disk before
// a scene is loaded.
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// Opens `depth` objects, puts one empty object in the innermost list, then closes them all. A
// depth of 1 gives {"name": "n", "children": [{}]}. Loops instead of recursing, so 20000 levels
// cost the test itself no stack.
std::string nested_children(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += R"({"name": "n", "children": [)";
  s += "{}";
  for (int i = 0; i < depth; ++i) s += "]}";
  return s;
}

// The object text goes in verbatim as the single entry of the list, which is why the expected
// places start at objects[0].
std::string scene_with(const std::string& object) { return R"({"objects": [)" + object + "]}"; }

// A sound controller reading the manifest of the overlay folder.
const char* kSoundScene = R"({"objects": [{"name": "Sound", "components": [{"type": "controll_sound"}]}]})";

struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // path under the overlay, text
  // Each part is looked for on its own, so their order in the line is not checked.
  std::vector<std::string> says;                           // parts of the one error line
};

// Each case writes its files to an emptied overlay folder, loads the scene "test" over the shipped
// resources and steps one frame. It passes when exactly one more file counts as broken and the
// first error line holds each expected part.
TEST(BrokenContent, EveryBrokenFileIsAnErrorNamingTheFileAndPlace) {
  const fs::path root = fs::temp_directory_path() / ("bc-broken-" + std::to_string(getpid()));
  // The number cases fail at different stages. 2147483648 is one past the largest int and 4e107
  // far past it, but both fit a double, so the file parses and the error can name the field. 1e999
  // does not fit a double, so the parse itself fails and the expected text names no field.
  const Case cases[] = {
      {"a template that includes itself",
       {{"templates/loop.json", R"({"template": "@templates/loop"})"},
        {"scenes/test.json", scene_with(R"({"template": "@templates/loop"})")}},
       {"loop.json -> ", "loop.json", "does not include itself"}},
      {"two templates that include each other",
       {{"templates/a.json", R"({"name": "a", "children": [{"template": "@templates/b"}]})"},
        {"templates/b.json", R"({"name": "b", "children": [{"template": "@templates/a"}]})"},
        {"scenes/test.json", scene_with(R"({"template": "@templates/a"})")}},
       {"a.json -> ", "b.json -> ", "children[0].template"}},
      {"20,000 nested children",
       {{"scenes/test.json", scene_with(nested_children(20000))}},
       {"scenes/test.json", "nested at most 64 deep"}},
      {"a child path of the wrong type",
       {{"scenes/test.json", scene_with(R"({"name": "o", "set": [{"path": 5, "type": "Transform", "fields": {}}]})")}},
       {"scenes/test.json", "objects[0].set[0].path", "expected a string"}},
      {"an order in layer beyond an int",
       {{"scenes/test.json",
         scene_with(R"({"name": "o", "components": [{"type": "SpriteRenderer", "order_in_layer": 4e107}]})")}},
       {"scenes/test.json", "components[0].order_in_layer", "a whole number from -2147483648 to 2147483647"}},
      {"an integer above 2^31",
       {{"scenes/test.json",
         scene_with(R"({"name": "o", "components": [{"type": "SpriteRenderer", "order_in_layer": 2147483648}]})")}},
       {"scenes/test.json", "order_in_layer", "a whole number"}},
      {"a layer out of range",
       {{"scenes/test.json", scene_with(R"({"name": "o", "layer": 99})")}},
       {"scenes/test.json", "objects[0].layer", "from 0 to 31"}},
      {"a number beyond a double",
       {{"scenes/test.json", scene_with(R"({"name": "o", "transform": {"position": [1e999, 0]}})")}},
       {"test.json", "not valid JSON"}},
      {"a sound effect id that is no number",
       {{"sounds/manifest.json", R"({"effects": [{"id": "win", "clips": []}]})"}, {"scenes/test.json", kSoundScene}},
       {"manifest.json", "effects[0].id", "an integer"}},
      {"a vehicle index past the catalogue in the sound manifest",
       {{"sounds/manifest.json", R"({"effects": [], "engine_loops": [{"vehicle": 2000000000, "clip": "x"}]})"},
        {"scenes/test.json", kSoundScene}},
       {"manifest.json", "engine_loops[0].vehicle", "from -1 to " + std::to_string(kVehicleCount - 1)}},
      {"a catalogue number beyond a double",
       {{"dapan.json", R"({"listDapAn": [{"IDCar": 1e999}]})"},
        {"scenes/test.json", R"({"objects": [{"name": "L", "components": [{"type": "Loading"}]}]})"}},
       {"dapan", "malformed JSON", "number overflow"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files of the previous case must go, or a leftover template or manifest would break this one
    // too.
    fs::remove_all(root);
    for (const auto& [path, text] : c.files) write(root / path, text);
    game_test::reset_environment();
    // The overlay is listed ahead of the shipped folders, so its dapan.json or
    // sounds/manifest.json is found in place of the shipped one.
    bc::resources::set_roots({root, BONECRASH_SOURCE_RESOURCES, BONECRASH_GENERATED_RESOURCES});
    // The instance is static and outlives the world of a case, so it is cleared before the next
    // controller is made.
    controll_sound::instance.reset();
    // Taken as a starting point because only the difference matters, whatever earlier cases have
    // added.
    const int broken_before = bc::resources::broken_count();
    {
      bc::World world;
      world.load_scene_now("test");
      // Surviving the load is not enough: the world must also get through a frame with the broken
      // content.
      world.step_frame(1.0 / 60);
    }
    EXPECT_EQ(bc::resources::broken_count(), broken_before + 1) << "counted as a broken file, so a start stops";
    // Must be an ASSERT, since errors()[0] below is out of bounds on an empty list. It leaves the
    // whole test, so the remaining cases do not run.
    ASSERT_FALSE(bc::log::errors().empty());  // the first line names the file; a consequence may follow
    for (const std::string& part : c.says)
      EXPECT_NE(bc::log::errors()[0].find(part), std::string::npos)
          << "no \"" << part << "\" in: " << bc::log::errors()[0];
  }
  fs::remove_all(root);
}

}  // namespace
