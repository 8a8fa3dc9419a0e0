// The recorder passes cheaply over sprites that stand still between samples; any one input of
// such a sprite changing must still reach the very next sample.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/replay/sample_codec.h"
#include "replay_fixture.h"

namespace bc::test {
namespace {

// A sprite that moves every sample keeps its angle and scales while its axes hold; turning or
// scaling on one axis only while it moves must still reach that sample.
TEST_F(ReplayTest, AMovingSpriteThatTurnsOrScalesOnOneAxisShowsItInThatSample) {
  recorder->start({});
  // Created after start, so its track has to be added while recording runs.
  SpriteRenderer* s = sprite("mover", {0, 0, 0});
  struct Step {
    float turn_deg;
    Vec3 scale;
  };
  // From the second step on, each step changes one thing or nothing: a turn at index 2, x scale at
  // 4, y scale at 5, a turn back at 7. Steps 1, 3 and 6 only move, so kept values must also stay
  // right.
  const std::vector<Step> steps = {{0, {1, 1, 1}},  {0, {1, 1, 1}},     {30, {1, 1, 1}},    {30, {1, 1, 1}},
                                   {30, {2, 1, 1}}, {30, {2, 0.5f, 1}}, {30, {2, 0.5f, 1}}, {-45, {2, 0.5f, 1}}};
  // Samples can hold changes against the one before, so state and offset are carried along and the
  // samples decoded in order, none skipped.
  replay::SampleState state;
  size_t offset = 0;
  for (size_t k = 0; k < steps.size(); ++k) {
    // A new x in each step keeps the sprite from ever counting as still.
    s->transform().set_position({0.25f * static_cast<float>(k + 1), 0.5f, 0});
    s->transform().set_rotation(Quat::from_z_deg(steps[k].turn_deg));
    s->transform().set_local_scale(steps[k].scale);
    frame();
    const replay::Replay& r = recorder->replay();
    offset = replay::decode_sample(r.stream, offset, r.tracks.size(), state);
    ASSERT_NE(offset, 0u);
    // The mover is the only sprite in this test, so the last track is its own.
    const replay::TrackState& st = state.tracks.back();
    const std::string when = "step " + std::to_string(k);
    EXPECT_EQ(st.x, replay::quantise(0.25f * static_cast<float>(k + 1), replay::kPositionUnit)) << when;
    EXPECT_EQ(st.sx, replay::quantise(steps[k].scale.x, replay::kScaleUnit)) << when;
    EXPECT_EQ(st.sy, replay::quantise(steps[k].scale.y, replay::kScaleUnit)) << when;
    // The angle is a 16-bit fraction of a full turn: 30 degrees gives 5461, and -45 gives -8192,
    // which the mask wraps to 57344.
    const int turns = static_cast<int>(std::lround(steps[k].turn_deg / 360.0 * 65536.0)) & 0xFFFF;
    EXPECT_LE(std::abs(static_cast<int>(st.angle) - turns), 2) << when;
  }
}

TEST_F(ReplayTest, AStillSpriteChangingAnyInputShowsInTheNextSample) {
  recorder->start({});
  std::vector<SpriteRenderer*> still;
  for (int i = 0; i < 6; ++i) still.push_back(sprite("still" + std::to_string(i), {i * 0.5f, 1, 0}));
  // Change c goes to sprite c % 6 and is not undone, so changes pile up: sprite 0 gets its green,
  // then a new sorting layer, and is then disabled.
  const std::vector<std::function<void(SpriteRenderer&)>> changes = {
      [](SpriteRenderer& s) { s.color.g = std::nextafter(s.color.g, 0.0f) * 0.5f; },
      [](SpriteRenderer& s) { s.size.x = 2; },
      [](SpriteRenderer& s) { s.shape = SpriteShape::Circle; },
      [](SpriteRenderer& s) { s.flip_x = true; },
      [](SpriteRenderer& s) { s.flip_y = true; },
      [](SpriteRenderer& s) { s.order_in_layer = 4; },
      [](SpriteRenderer& s) { s.sorting_layer = "fg"; },
      [](SpriteRenderer& s) { s.sorting_layer[0] = 'd'; },  // same length, in place
      [](SpriteRenderer& s) { s.color.a = 0.75f; },
      [](SpriteRenderer& s) { s.sorting_layer = "a layer name too long to keep inline"; },
      [](SpriteRenderer& s) {
        s.transform().set_position({9, 9, 0});
      },
      [](SpriteRenderer& s) {
        s.pivot = {0, 0};
      },
      [](SpriteRenderer& s) { s.set_enabled(false); },
      [](SpriteRenderer& s) { s.set_enabled(true); },
      [](SpriteRenderer& s) { s.game_object().layer = replay::kReplayLayer; },
  };
  // Decodes each new sample and checks every sprite's newest track against the sprite itself.
  replay::SampleState state;
  // Each call of check decodes exactly one sample from here, so it must be called once after every
  // frame or it would compare an old sample with the sprites of now.
  size_t offset = 0;
  auto check = [&](const std::string& when) {
    const replay::Replay& r = recorder->replay();
    offset = replay::decode_sample(r.stream, offset, r.tracks.size(), state);
    ASSERT_NE(offset, 0u) << when;
    for (SpriteRenderer* s : still) {
      int track = -1;
      // A sprite may own several tracks with the same creation index. The loop goes on past the
      // first match so that it ends on the newest, whose look must fit the sprite as it is now.
      for (size_t t = 0; t < r.tracks.size(); ++t)
        if (r.tracks[t].created == s->creation_index()) track = static_cast<int>(t);
      ASSERT_GE(track, 0) << when;
      const replay::TrackLook& look = r.tracks[track];
      const replay::TrackState& st = state.tracks[track];
      const std::string who = when + ", " + s->game_object().name;
      // A disabled sprite, or one on the replay layer, keeps its track, but its state must say it
      // is not visible. Its look and pose are then not compared.
      const bool recorded = s->enabled() && s->game_object().layer != replay::kReplayLayer;
      EXPECT_EQ(st.visible, recorded) << who;
      if (!recorded) continue;
      EXPECT_EQ(look.size, s->size) << who;
      EXPECT_EQ(look.shape, shape_name(s->shape)) << who;
      EXPECT_EQ(look.flip_x, s->flip_x) << who;
      EXPECT_EQ(look.flip_y, s->flip_y) << who;
      EXPECT_EQ(look.order_in_layer, s->order_in_layer) << who;
      EXPECT_EQ(look.sorting_layer, s->sorting_layer) << who;
      EXPECT_EQ(st.rgba, replay::pack_rgba(s->color)) << who;
      // Both sides go through the same rounding, so they can be compared exactly.
      EXPECT_EQ(st.x, replay::quantise(s->transform().position().x, replay::kPositionUnit)) << who;
    }
  };
  // A few frames without change let the sprites count as still before the first change comes.
  for (int f = 0; f < 4; ++f) {
    frame();
    check("still frame " + std::to_string(f));
  }
  for (size_t c = 0; c < changes.size(); ++c) {
    changes[c](*still[c % still.size()]);
    frame();
    check("change " + std::to_string(c));
    // A second frame without change shows that the new value is kept once the sprite is still
    // again.
    frame();
    check("after change " + std::to_string(c));
  }
  // Only sprite 2 was on the replay layer (14 % 6), and it must show again. Sprite 0, disabled by
  // change 12, stays hidden.
  for (SpriteRenderer* s : still) s->game_object().layer = 0;
  frame();
  check("back from the replay layer");
}

// Runs between the drawing system (which keeps every renderer's pose version as it tests
// visibility) and the recorder, as a late system of the game could.
class BetweenPassAndSample : public EngineSystem {
 public:
  std::function<void()> act;
  void render() override {
    if (act) act();
    // Cleared after its run, so an action set before a frame happens in that frame alone.
    act = nullptr;
  }
  // Must stay above the drawing system's order and below the recorder's, or the action would no
  // longer fall between the pass and the sample.
  [[nodiscard]] int order() const override { return 120; }
};

// Changes made after the visibility pass cannot be seen in what that pass kept, so the recorder
// has to notice them itself. Each part sets up one such change, takes one sample and looks at the
// sprite's newest track.
TEST_F(ReplayTest, AStillSpriteMovedOrDestroyedAfterTheVisibilityPassShowsInThatSample) {
  auto* between = world.add_system(std::make_unique<BetweenPassAndSample>());
  recorder->start({});
  GameObject* parent = world.create_object("parent");
  std::vector<SpriteRenderer*> still;
  for (int i = 0; i < 5; ++i) still.push_back(sprite("still" + std::to_string(i), {i * 0.5f, 1, 0}));
  // This sprite is never moved itself; only its parent is, so the change shows in its world
  // position but not in its own local one.
  still[3]->transform().set_parent(&parent->transform());
  // A type the registry does not know may hear of visibility: the pass tests this one in full.
  struct Listens : Component {};
  SpriteRenderer* listener = sprite("listener", {0, -1, 0});
  listener->game_object().add_component<Listens>();
  replay::SampleState state;
  size_t offset = 0;
  auto next_sample = [&] {
    frame();
    const replay::Replay& r = recorder->replay();
    offset = replay::decode_sample(r.stream, offset, r.tracks.size(), state);
    ASSERT_NE(offset, 0u);
  };
  auto shown = [&](uint64_t created, long long* x = nullptr) {
    const replay::Replay& r = recorder->replay();
    // Searches from the end, so the first match is the newest track. The test comes before the
    // decrement, so the unsigned index stops at 0 without wrapping. Without a match the result is
    // false and x is left as it was.
    for (size_t t = r.tracks.size(); t-- > 0;)
      if (r.tracks[t].created == created) {
        if (x) *x = state.tracks[t].x;
        return state.tracks[t].visible;
      }
    return false;
  };
  auto quantised_x = [](const SpriteRenderer* s) {
    return static_cast<long long>(replay::quantise(s->transform().position().x, replay::kPositionUnit));
  };
  for (int f = 0; f < 3; ++f) next_sample();

  between->act = [&] { still[0]->transform().set_position({7, 1, 0}); };
  next_sample();
  long long x = 0;
  EXPECT_TRUE(shown(still[0]->creation_index(), &x));
  EXPECT_EQ(x, quantised_x(still[0])) << "moved after the pass";

  between->act = [&] { parent->transform().set_position({-3, 0, 0}); };
  next_sample();
  EXPECT_TRUE(shown(still[3]->creation_index(), &x));
  EXPECT_EQ(x, quantised_x(still[3])) << "its parent moved after the pass";

  listener->transform().set_position({2, -1, 0});
  next_sample();
  EXPECT_TRUE(shown(listener->creation_index(), &x));
  EXPECT_EQ(x, quantised_x(listener)) << "a listener moved before the frame";

  // The sprites are gone after destroy, so their indices are copied while the pointers still hold.
  const uint64_t late = still[1]->creation_index(), early = still[2]->creation_index();
  between->act = [&] { world.destroy(&still[1]->game_object()); };
  next_sample();
  EXPECT_FALSE(shown(late)) << "destroyed after the pass";
  world.destroy(&still[2]->game_object());
  next_sample();
  EXPECT_FALSE(shown(early)) << "destroyed before the frame";
  // This sprite was never touched. Losing its neighbours must not hide it or give it another
  // track's position.
  EXPECT_TRUE(shown(still[4]->creation_index(), &x));
  EXPECT_EQ(x, quantised_x(still[4]));
}

}  // namespace
}  // namespace bc::test
