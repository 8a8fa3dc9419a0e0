/*
 * Loads scenes and templates from JSON and checks both the objects that come out and the way the
 * files are read. The first half goes through the world: fields, references, nested templates,
 * error texts, and loads made at once, at the end of a frame or in the background. The second half
 * writes its own files into a temporary folder, points the resource roots there and checks the
 * layer below: one parse per text, and a worker that reads files ahead. Counters of that worker
 * are compared as differences from a value taken before, and waiting for it settles them before
 * they are read.
 */
#include "core_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace bc::test {
namespace {

using Scenes = CoreTest;

TEST_F(Scenes, LoadsObjectsFieldsAndReferences) {
  ASSERT_TRUE(world.load_scene_now("basic"));
  GameObject* a = world.find("A");
  ASSERT_NE(a, nullptr);
  auto* ra = a->get_component<Recorder>();
  EXPECT_EQ(ra->value, 7);
  EXPECT_EQ(ra->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ra->other.get(), world.find("B/Deep"));
  EXPECT_EQ(ra->peer.get(), world.find("B")->get_component<Recorder>());
  EXPECT_EQ(a->tag, "boxbg");
  EXPECT_EQ(a->transform().position(), (Vec3{1, 2, 0}));
  // The angle comes back out of a rotation, so it is compared with a tolerance where the positions
  // are exact.
  EXPECT_NEAR(a->transform().euler_angles().z, 90.0f, 1e-3);
  EXPECT_EQ(world.find("B/Deep")->transform().position(), (Vec3{4, 2, 0}));
  EXPECT_FALSE(world.find("B")->get_component<Recorder>()->enabled());
  // Inactive objects load but get no creation until activated.
  EXPECT_EQ(world.find("Sleeper"), nullptr);
  EXPECT_TRUE(of("sleeper").empty());
}

TEST_F(Scenes, CreationOfEveryObjectRunsBeforeAnyStart) {
  ASSERT_TRUE(world.load_scene_now("basic"));
  frames(1);
  // Starting at the journal's size, beyond the last index, lets std::min pick the earliest start,
  // while last_awake ends on the latest awake. One awake after a start would turn the comparison
  // round.
  size_t last_awake = 0, first_start = journal().size();
  for (size_t i = 0; i < journal().size(); ++i) {
    if (journal()[i].find(":awake") != std::string::npos) last_awake = i;
    if (journal()[i].find(":start") != std::string::npos) first_start = std::min(first_start, i);
  }
  EXPECT_LT(last_awake, first_start);
}

TEST_F(Scenes, InstantiateRunsCreationBeforeReturningAndKeepsInternalReferences) {
  GameObject* parent = world.create_object("parent");
  parent->transform().set_position({10, 0, 0});
  journal().clear();
  GameObject* copy =
      world.instantiate(TemplateRef{"templates/pair"}, Vec3{1, 1, 0}, Quat::identity(), &parent->transform());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(journal(), (std::vector<std::string>{"root:awake", "root:enable", "kid:awake", "kid:enable"}));
  // The parent stands at x = 10, and that is not added to the position asked for.
  EXPECT_EQ(copy->transform().position(), (Vec3{1, 1, 0}));
  EXPECT_EQ(copy->transform().parent(), &parent->transform());
  auto* r = copy->get_component<Recorder>();
  EXPECT_EQ(r->other.get(), &copy->transform().child(0)->game_object());
  // The field names the template it sits in. It is kept as a path, so building a copy does not
  // build another one inside it without end.
  EXPECT_EQ(r->spawn.path, "templates/pair");
  GameObject* second = world.instantiate(TemplateRef{"templates/pair"});
  EXPECT_NE(second->get_component<Recorder>()->other.get(), r->other.get()) << "each copy refers to its own child";
}

TEST_F(Scenes, NestedTemplateInstanceWithOverrides) {
  ASSERT_TRUE(world.load_scene_now("nested"));
  GameObject* inst = world.find("Renamed");
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->get_component<Recorder>()->value, 42);
  EXPECT_EQ(inst->transform().position(), (Vec3{5, 0, 0}));
  // A reference from outside the instance finds a child that came from the template, through the
  // name the scene gave the instance.
  EXPECT_EQ(world.find("Pointer")->get_component<Recorder>()->other.get(), world.find("Renamed/Kid"));
}

TEST_F(Scenes, MalformedFilesFailWithNameplaceAndExpectation) {
  struct Case {
    const char* scene;
    const char* must_contain;
  } cases[] = {
      {"bad_json", "scenes/bad_json.json: not valid JSON"},
      {"bad_type", "objects[0].components[0].type: expected a registered component type, not \"Nope\""},
      {"bad_field", "objects[0].components[0].value: expected an integer"},
      {"bad_ref", "objects[0].components[0].other: no object at \"#Missing\""},
      {"bad_ref_type", "objects[0].components[0].peer: object \"#Y\" has no component of the expected type"},
      {"unknown_field", "objects[0].components[0].colour: expected a field of Recorder"},
      {"missing_template", "objects[0].template: expected an existing, well-formed template"},
      {"bad_set_fields", "objects[0].set[0].fields: expected an object of fields"},
  };
  for (const auto& c : cases) {
    // Errors pile up across loads, so without this a later case could find its text among the
    // lines of an earlier one.
    log::clear_errors();
    EXPECT_FALSE(world.load_scene_now(c.scene)) << c.scene;
    ASSERT_FALSE(log::errors().empty()) << c.scene;
    // A failed load may log more than one line; the expected text may stand in any of them.
    std::string all;
    for (const auto& e : log::errors()) all += e + "\n";
    EXPECT_NE(all.find(c.must_contain), std::string::npos) << c.scene << ": " << all;
    EXPECT_TRUE(world.roots().empty()) << "nothing half-built stays behind: " << c.scene;
  }
}

TEST_F(Scenes, LoadReplacesSceneAtEndOfFrameKeepingSurvivors) {
  ASSERT_TRUE(world.load_scene_now("basic"));
  GameObject* keeper = world.create_object("Keeper");
  world.dont_destroy_on_load(keeper);
  world.load_scene("nested");
  EXPECT_NE(world.find("A"), nullptr) << "still there until the end of the frame";
  frames(1);
  EXPECT_EQ(world.find("A"), nullptr);
  EXPECT_NE(world.find("Renamed"), nullptr);
  EXPECT_EQ(world.find("Keeper"), keeper);
  EXPECT_EQ(world.scene_name(), "nested");
}

TEST_F(Scenes, LoadByBuildIndex) {
  world.load_scene(1);
  frames(1);
  EXPECT_EQ(world.scene_name(), "nested");
  EXPECT_EQ(world.scene_build_index(), 1);
  // No scene has this index; the error is logged by the call itself, with no frame needed.
  world.load_scene(9);
  EXPECT_FALSE(log::errors().empty());
}

TEST_F(Scenes, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
  ASSERT_TRUE(world.load_scene_now("basic"));
  AsyncLoad* op = world.load_scene_async("nested");
  // Set before any frame runs, or the load could finish and swap the scene before it is held back.
  op->allow_scene_activation = false;
  frames(5);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->is_done());
  EXPECT_EQ(world.scene_name(), "basic");
  op->allow_scene_activation = true;
  frames(1);
  EXPECT_TRUE(op->is_done());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(world.scene_name(), "nested");
}

TEST_F(Scenes, AFileIsParsedOncePerProcessUntilItsTextChanges) {
  const auto root = std::filesystem::temp_directory_path() / ("bc_scene_cache_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "templates");
  // The stream is a temporary, so the file is flushed and closed when the statement ends and the
  // next load sees the whole text.
  const auto write = [&](int value) {
    std::ofstream(root / "templates" / "box.json")
        << R"({"name": "Box", "components": [{"type": "Recorder", "value": )" << value << "}]}";
  };
  resources::set_roots({root});
  write(1);
  const auto first = resources::load_json("templates/box", "templates/box");
  ASSERT_NE(first, nullptr);
  // The pointers are compared, not the contents: equal pointers mean that both calls share one
  // parsed document.
  EXPECT_EQ(resources::load_json("templates/box", "templates/box"), first) << "the same text is not parsed again";
  {
    World other;
    EXPECT_EQ(other.instantiate(TemplateRef{"templates/box"})->get_component<Recorder>()->value, 1);
  }
  write(2);  // the same length: only the text tells the files apart
  // A world keeps the templates it has built from, so each version of the file is read through a
  // new world; an old one would hide what the file cache does.
  World later;
  EXPECT_EQ(later.instantiate(TemplateRef{"templates/box"})->get_component<Recorder>()->value, 2);
  { std::ofstream(root / "templates" / "box.json") << R"({"name": "Box", "components": [)"; }
  World broken;
  EXPECT_EQ(broken.instantiate(TemplateRef{"templates/box"}), nullptr) << "a file broken since is not served stale";
  std::filesystem::remove_all(root);
}

TEST_F(Scenes, AReadStartedAheadIsWaitedForAndABrokenFileIsReportedOnce) {
  const auto root = std::filesystem::temp_directory_path() / ("bc_scene_prefetch_test_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "scenes");
  std::ofstream(root / "scenes" / "ahead.json") << R"({"objects": [{"name": "Early"}]})";
  std::ofstream(root / "scenes" / "torn.json") << R"({"objects": [{"name": )";
  std::ofstream(root / "scenes" / "build_order.json") << R"({"scenes": ["ahead", "torn"]})";
  resources::set_roots({root});
  resources::prefetch_json("scenes/ahead");
  resources::prefetch_json("scenes/torn");
  resources::prefetch_json("scenes/absent");  // says nothing; the load does
  EXPECT_TRUE(log::errors().empty());
  ASSERT_TRUE(world.load_scene_now("ahead"));
  EXPECT_NE(world.find("Early"), nullptr);
  // The count runs on across loads and tests, so only the rise by one is checked.
  const int broken = resources::broken_count();
  EXPECT_FALSE(world.load_scene_now("torn"));
  EXPECT_EQ(resources::broken_count(), broken + 1);
  // Just one line: the worker met the same broken file first and kept quiet about it.
  ASSERT_EQ(log::errors().size(), 1u);
  EXPECT_NE(log::errors()[0].find("scenes/torn.json: not valid JSON"), std::string::npos) << log::errors()[0];
  EXPECT_FALSE(world.load_scene_now("absent"));
  EXPECT_EQ(log::errors().size(), 2u);
  std::filesystem::remove_all(root);
}

TEST_F(Scenes, ColoursAndListPlacesReadAsWritten) {
  struct Case {
    nlohmann::json text;
    Color expected;
  };
  // Six digits give an alpha of 1 and eight carry it in the last pair, so 3C becomes 60 / 255.
  // Upper and lower case letters mix freely, and an array of three numbers also gets an alpha of
  // 1. The expected values use the same division by 255, which is why they can be compared
  // exactly.
  const std::vector<Case> cases = {
      {"#ff8000", {1, 128 / 255.0f, 0, 1}},
      {"#A0b1C2", {0xA0 / 255.0f, 0xB1 / 255.0f, 0xC2 / 255.0f, 1}},
      {"#0F1e2D3c", {0x0F / 255.0f, 0x1E / 255.0f, 0x2D / 255.0f, 0x3C / 255.0f}},
      {nlohmann::json::array({0.5, 0.25, 1}), {0.5f, 0.25f, 1, 1}},
  };
  for (const Case& c : cases) {
    LoadContext ctx("colours.json");
    Color got;
    FieldCodec<Color>::load(got, c.text, ctx);
    EXPECT_EQ(got.r, c.expected.r) << c.text;
    EXPECT_EQ(got.g, c.expected.g) << c.text;
    EXPECT_EQ(got.b, c.expected.b) << c.text;
    EXPECT_EQ(got.a, c.expected.a) << c.text;
  }
  LoadContext ctx("colours.json");
  std::vector<Color> list;
  const std::string key = "tints";
  // Puts "tints" into the place named by errors; the list adds the index, counted from 0, so the
  // bad second entry is reported as tints[1].
  LoadContext::Scope s(ctx, key);
  try {
    FieldCodec<std::vector<Color>>::load(list, nlohmann::json::array({"#000000", "#12345g"}), ctx);
    ADD_FAILURE() << "a colour with a letter beyond f loaded";
  } catch (const LoadError& e) {
    EXPECT_STREQ(e.what(), "colours.json: tints[1]: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
  }
}

// A folder of template files for the read-ahead tests, removed with the fixture. The process id
// keeps suites running side by side out of each other's files.
struct TemplateFolder {
  std::filesystem::path root;
  // Clears what an earlier run with the same process id may have left, then makes this folder the
  // only resource root, so templates are looked up here from now on.
  explicit TemplateFolder(const std::string& name)
      : root(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "templates");
    resources::set_roots({root});
  }
  ~TemplateFolder() { std::filesystem::remove_all(root); }
  // Replaces an existing file, and closes it before returning, so a read started afterwards finds
  // it complete.
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(root / "templates" / (name + ".json")) << text;
  }
};

TEST_F(Scenes, TemplatesReadAheadAreHandedOverWithTheTemplatesTheyReferTo) {
  TemplateFolder dir("bc_template_prefetch_test");
  // Only outer is asked for by name; middle is reached as its child and inner through a field of
  // middle's component. One child is missing on purpose, and the worker has to pass over it.
  dir.write(
      "outer",
      R"({"name": "Outer", "children": [{"template": "@templates/middle"}, {"template": "@templates/missing"}]})");
  dir.write("middle",
            R"({"name": "Middle", "components": [{"type": "Recorder", "value": 2, "spawn": "@templates/inner"}]})");
  dir.write("inner", R"({"name": "Inner", "components": [{"type": "Recorder", "value": 3}]})");
  dir.write("torn", R"({"name": "Torn", "components": [)");
  dir.write("holder", R"({"name": "Holder", "children": [{"template": "@templates/torn"}]})");
  std::ofstream(dir.root / "templates" / "picture.png") << "not json";
  // This text looks like a template reference but names a picture, so the worker finds no JSON
  // behind it and must neither complain nor spoil pointer itself.
  dir.write("pointer", R"({"name": "Pointer", "components": [{"type": "Recorder", "label": "@templates/picture"}]})");

  const auto before = resources::prefetch_counts();
  resources::prefetch_templates({"templates/outer", "templates/holder", "templates/pointer", "templates/absent"});
  // The worker must be done before the loads begin, or some of them could overtake it and the
  // number handed over would change from run to run.
  resources::wait_for_prefetches();
  EXPECT_TRUE(log::errors().empty()) << "reading ahead is silent; the load reports";

  // The missing child fails the build, so the outer template is checked by its parts.
  GameObject* middle = world.instantiate(TemplateRef{"templates/middle"});
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->get_component<Recorder>()->value, 2);
  EXPECT_EQ(world.instantiate(TemplateRef{"templates/inner"})->get_component<Recorder>()->value, 3);
  EXPECT_NE(world.instantiate(TemplateRef{"templates/pointer"}), nullptr);
  EXPECT_NE(resources::load_json("templates/outer", "templates/outer"), nullptr);
  EXPECT_EQ(resources::prefetch_counts().handed_over - before.handed_over, 4) << "outer, middle, inner, pointer";

  // Building holder needs the torn child, so the whole instance fails and nothing is returned.
  EXPECT_EQ(world.instantiate(TemplateRef{"templates/holder"}), nullptr);
  const auto errors = log::errors();
  EXPECT_EQ(
      std::count_if(errors.begin(), errors.end(),
                    [](const std::string& e) { return e.find("templates/torn: not valid JSON") != std::string::npos; }),
      1)
      << "a broken file read ahead is reported once, by its load";
}

TEST_F(Scenes, ATemplateEditedAfterItWasReadAheadIsReadAgain) {
  TemplateFolder dir("bc_template_prefetch_edit_test");
  dir.write("box", R"({"name": "Box", "components": [{"type": "Recorder", "value": 1}]})");
  resources::prefetch_templates({"templates/box"});
  resources::wait_for_prefetches();
  dir.write("box", R"({"name": "Box", "components": [{"type": "Recorder", "value": 2}]})");  // same length
  const auto file = dir.root / "templates" / "box.json";
  // Both writes can fall within one tick of the file clock, and the length is equal too; moving
  // the time two seconds on makes the edit visible.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
  const auto before = resources::prefetch_counts();
  EXPECT_EQ(world.instantiate(TemplateRef{"templates/box"})->get_component<Recorder>()->value, 2);
  // The value read ahead is out of date, so it must not count as handed over: the load read the
  // file itself.
  EXPECT_EQ(resources::prefetch_counts().handed_over, before.handed_over);
}

TEST_F(Scenes, LoadsRacingTheReadAheadGetEveryFileRight) {
  // Loads right after the start find each file queued, being read or done; all must agree.
  for (int round = 0; round < 20; ++round) {
    // Made anew in each round, so the same eight names hold different texts every time.
    TemplateFolder dir("bc_template_prefetch_race_test");
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) {
      const std::string name = "t" + std::to_string(i);
      // Chains the files: t0 names t1 and so on up to t7, which names none. The worker can thus
      // find all eight from the first.
      const std::string next = i < 7 ? R"(, "spawn": "@templates/t)" + std::to_string(i + 1) + "\"" : "";
      // Each value belongs to one round and one file: file 5 in round 3 holds 35. Text left from
      // another round, or mixed up between files, would show as a wrong number.
      dir.write(name, R"({"name": "T", "components": [{"type": "Recorder", "value": )" +
                          std::to_string(round * 10 + i) + next + "}]}");
      paths.push_back("templates/" + name);
    }
    resources::prefetch_templates({paths.front()});
    World fresh;  // a World keeps the templates it has built from
    // The loads start at the far end of the chain while the worker starts at its head, so they
    // meet somewhere in between. The counter is signed so that the loop can end below 0.
    for (int i = 7; i >= 0; --i) {
      GameObject* o = fresh.instantiate(TemplateRef{paths[static_cast<size_t>(i)]});
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->get_component<Recorder>()->value, round * 10 + i);
    }
    // The folder is deleted at the end of the round; the worker must have finished with its files
    // by then.
    resources::wait_for_prefetches();
  }
  EXPECT_TRUE(log::errors().empty());
}

TEST_F(Scenes, ALoadWaitsForTheFileTheWorkerIsParsingAndTakesItsValue) {
  TemplateFolder dir("bc_template_prefetch_wait_test");
  // A name of its own per run: the worker skips a file the process has parsed already.
  static int run = 0;
  // The counter matters when the test is repeated within one process.
  const std::string busy = "busy" + std::to_string(run++);
  dir.write(busy, R"({"name": "Busy", "components": [{"type": "Recorder", "value": 4}]})");
  const auto before = resources::prefetch_counts();
  // Shared with the worker thread, as the callback below holds it by reference. It tells the test
  // that the worker has the file in hand, so the load cannot come too early.
  std::atomic<bool> parsing{false};
  // The worker holds the file as being parsed until a load waits for it (or gives up, so a
  // load that never waits fails the test instead of hanging it).
  resources::prefetch_json("templates/" + busy, [&](const nlohmann::json&, std::vector<std::string>&) {
    parsing = true;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The waited count rises only when a load starts to wait for a file, which here is the
    // instantiate call below. That releases the worker, which in turn lets the load go on.
    while (resources::prefetch_counts().waited == before.waited && std::chrono::steady_clock::now() < give_up)
      std::this_thread::yield();
  });
  while (!parsing) std::this_thread::yield();

  GameObject* o = world.instantiate(TemplateRef{"templates/" + busy});
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->get_component<Recorder>()->value, 4);
  // The callback uses locals of this test, so the worker has to be through with it before they go
  // out of scope.
  resources::wait_for_prefetches();
  const auto after = resources::prefetch_counts();
  EXPECT_EQ(after.waited, before.waited + 1);
  EXPECT_EQ(after.handed_over, before.handed_over + 1) << "the load took the worker's parse";
  EXPECT_EQ(after.taken_back, before.taken_back);
  EXPECT_TRUE(log::errors().empty());
}

class EarlyBird : public Component {
 public:
  int value = 0;
  void awake() override { journal().push_back("early:awake"); }
  // Writes down the value as it is at the time of the hook; a hook run before the fields were read
  // would record 0 instead of the 5 in the file.
  void note_loaded() const { journal().push_back("early:loaded " + std::to_string(value)); }
};

TEST_F(Scenes, ALoadedHookRunsOnceTheFieldsAreReadBeforeTheRestIsBuilt) {
  // A static initialiser runs once per process, so repeating the test does not register the type a
  // second time.
  static const bool registered = [] {
    types().add<EarlyBird>("EarlyBird").field("value", &EarlyBird::value).on_loaded(&EarlyBird::note_loaded);
    return true;
  }();
  (void)registered;
  TemplateFolder dir("bc_loaded_hook_test");
  dir.write("pair", R"({"name": "Pair", "components": [{"type": "EarlyBird", "value": 5}],
                        "children": [{"name": "Kid", "components": [{"type": "Recorder", "label": "kid"}]}]})");
  ASSERT_NE(world.instantiate(TemplateRef{"templates/pair"}), nullptr);
  // The hook comes before every awake, and the parent awakes before its child. EarlyBird records
  // no enabling, so only the child shows one.
  EXPECT_EQ(journal(), (std::vector<std::string>{"early:loaded 5", "early:awake", "kid:awake", "kid:enable"}));
}

}  // namespace
}  // namespace bc::test
