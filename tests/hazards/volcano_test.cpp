// The volcano's trigger: rider and bystander parts are thrown up and score, a vehicle part is
// thrown only when it is a wheel ("banh") or a body-less piece of a vehicle body.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hazards/NuiLua.h"
#include "hazards_fixture.h"

namespace {

// Adds a crater to the world of the base fixture: a trigger box 2 wide and 1 high, placed at (4,
// -2, 0). A test either calls the volcano's on_trigger_enter itself or lets a falling ball reach
// the box.
class Volcano : public HazardsTest {
 protected:
  void SetUp() override {
    HazardsTest::SetUp();
    crater = world.create_object("crater");
    crater->transform().set_position({4, -2, 0});
    auto* box = crater->add_component<bc::BoxCollider>();
    box->size = {2, 1, 1};
    box->is_trigger = true;
    volcano = crater->add_component<NuiLua>();
  }

  // Both are plain pointers to things the world created, so the fixture does not delete them.
  bc::GameObject* crater = nullptr;
  NuiLua* volcano = nullptr;
};

/// Ordinary log lines written while it lives.
class LogCapture {
 public:
  // The path is the same for each capture, so a leftover file is removed first. Otherwise text()
  // could find a line written during an earlier case.
  LogCapture() : path_(std::filesystem::path(::testing::TempDir()) / "volcano_log.txt") {
    std::filesystem::remove(path_);
    bc::log::open_file(path_.string());
  }
  // The log is closed before its file is removed, as some platforms refuse to delete an open file.
  ~LogCapture() {
    bc::log::close_file();
    std::filesystem::remove(path_);
  }
  [[nodiscard]] std::string text() const {
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::filesystem::path path_;
};

// Each row hangs a part with a collider under a "car" holder, gives a body to either, both or
// neither, and checks which of them gains upward speed.
TEST_F(Volcano, ThrowsByTagNameAndBody) {
  enum class Who { own, parent, none };
  struct Case {
    std::string tag;
    std::string name;
    bool own_body;     // the collider's object has a body
    bool parent_body;  // its parent has one
    float mass;
    Who thrown;
    bool scores;
  } cases[] = {
      {"StickMan", "legLL", true, false, 1, Who::own, true},
      {"StickMan", "head", true, false, 5, Who::own, true},  // an acceleration: mass does not matter
      {"StickEnemy", "spine1", true, false, 1, Who::own, true},
      {"StickMan", "armLU", false, true, 1, Who::none, false},  // a part's own body only
      {"boxxe", "banh", true, false, 3, Who::own, false},
      {"boxxe", "khung", true, false, 1, Who::none, false},
      {"boxxe", "khung", true, true, 1, Who::none, false},
      {"boxxe", "ghe", false, true, 2, Who::parent, false},
      {"boxxe", "ghe", false, false, 1, Who::none, false},
      {"boxbg", "banh", true, false, 1, Who::none, false},
      {"item2", "deadbox", true, false, 1, Who::none, false},
  };
  for (const auto& c : cases) {
    const std::string label =
        c.tag + " \"" + c.name + "\"" + (c.own_body ? " with body" : "") + (c.parent_body ? " on a body" : "");
    bc::GameObject* holder = world.create_object("car");
    // The part ends up at (1, 5, 0), well away from the crater, so the direct call below is its
    // only trigger event.
    holder->transform().set_position({0, 5, 0});
    bc::Rigidbody* parent_rb = nullptr;
    if (c.parent_body) {
      parent_rb = holder->add_component<bc::Rigidbody>();
      // Without gravity the vertical speed comes from the throw alone. One 0.02 s step of falling
      // would add about 0.2 m/s, far over the 1e-3 tolerance.
      parent_rb->use_gravity = false;
      parent_rb->mass = c.mass;
    }
    bc::GameObject* o = world.create_object(c.name, &holder->transform());
    o->tag = c.tag;
    o->transform().set_local_position({1, 0, 0});
    auto* col = o->add_component<bc::SphereCollider>();
    bc::Rigidbody* own_rb = nullptr;
    if (c.own_body) {
      own_rb = o->add_component<bc::Rigidbody>();
      own_rb->use_gravity = false;
      own_rb->mass = c.mass;
    }
    frames(1);
    settle();
    // The score counters run on from row to row, so each row compares against its own starting
    // values.
    const int dame = run->scoreDame, in_game = run->scoreInGame;

    LogCapture log;
    volcano->on_trigger_enter(*col);
    frames(1);

    const float own_vy = own_rb ? own_rb->velocity().y : 0;
    const float parent_vy = parent_rb ? parent_rb->velocity().y : 0;
    // 1500 m/s² for one 0.02 s step.
    EXPECT_NEAR(own_vy, c.thrown == Who::own ? 30.0f : 0.0f, 1e-3) << label;
    EXPECT_NEAR(parent_vy, c.thrown == Who::parent ? 30.0f : 0.0f, 1e-3) << label;
    if (c.scores) {
      EXPECT_GE(run->scoreDame - dame, 101) << label;
      EXPECT_LE(run->scoreDame - dame, 199) << label;
      EXPECT_EQ(run->scoreInGame - in_game, run->scoreDame - dame) << label;
      // This must stop the test on failure, because the next line reads the first element.
      ASSERT_EQ(effect_count(5), 1) << label;
      EXPECT_EQ(effects(5)[0]->transform().position(), (bc::Vec3{4, -2, 0})) << label << ": at the volcano";
    } else {
      EXPECT_EQ(run->scoreDame, dame) << label;
      EXPECT_EQ(run->scoreInGame, in_game) << label;
      EXPECT_EQ(effect_count(5), 0) << label;
    }
    // True for the "banh" row tagged boxxe only; that throw alone may write the "3333" line.
    const bool wheel = c.tag == "boxxe" && c.thrown == Who::own;
    EXPECT_EQ(log.text().find(c.name + " 3333 ") != std::string::npos, wheel) << label << "\n" << log.text();
    world.destroy(holder);
  }
  EXPECT_EQ(error_lines(), "");
}

TEST_F(Volcano, RiderPartFallingIntoTheCraterIsThrownUp) {
  // The ball starts 3 above the crater's centre and falls at most about 2.5, reaching some 7 m/s.
  // A throw of 30 m/s therefore still leaves about 23, above the limit of 20.
  bc::Rigidbody* foot = ball("footL", "StickMan", {4, 1, 0});
  foot->use_gravity = true;
  float highest_up = 0;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    // The peak is kept frame by frame, since gravity slows the ball again before the loop ends.
    highest_up = std::max(highest_up, foot->velocity().y);
  }
  EXPECT_GT(highest_up, 20) << "30 m/s up, less the fall and gravity";
  EXPECT_GE(run->scoreDame, 101);
  // Two entries would score at least 202, so staying at or below 199 shows that there was just
  // one.
  EXPECT_LE(run->scoreDame, 199) << "scored once, on entering";
}

}  // namespace
