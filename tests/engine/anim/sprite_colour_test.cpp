/*
 * Runs a clip and then a tween on a real SpriteRenderer, to show that both reach its colour.
 */
#include "anim_fixture.h"
#include "engine/render/sprite_renderer.h"

namespace bc::test {
namespace {

TEST_F(AnimTest, SpriteColourFollowsClipsAndTweens) {
  GameObject* bone = world.create_object("bone");
  auto* sprite = bone->add_component<SpriteRenderer>();
  animated(bone, R"({"curves": [
      {"property": "color", "keys": [{"time": 0, "value": [0.5, 0.5, 0.5, 1]}]},
      {"property": "renderer.enabled", "keys": [{"time": 0, "value": 0}]}]})",
           false);
  EXPECT_EQ(sprite->color, Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_FALSE(sprite->enabled());
  // Stopped first, so that the clip's constant colour key cannot write alpha 1 over the tween.
  bone->get_component<Animator>()->set_enabled(false);
  tween::alpha(bone, 0, 0.5f);
  frames(2, 0.25);
  EXPECT_EQ(sprite->color, Color(0.5f, 0.5f, 0.5f, 0));
}

}  // namespace
}  // namespace bc::test
