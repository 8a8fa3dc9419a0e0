#pragma once
// A World with physics, a run controller that scores but does not set a run up, the run's six
// effect templates behind a pool registry, and a silent sound controller whose one-shots can be
// counted: enough for one hazard and the bodies it meets.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app/systems.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/register.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/storage/pref_store.h"
#include "engine/ui/text.h"
#include "presentation/controll_sound.h"
#include "pools/PoolsControll.h"
#include "run/controll_game.h"
#include "support/game_test_env.h"

class HazardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture root first: it holds a small "home" scene.
    game_test::reset_environment(BONECRASH_TEST_FIXTURES "/hazards");
    bc::random::seed(3);
    controll_game::check_stop = false;
    physics = world.add_system(std::make_unique<bc::PhysicsWorld>());
    world.create_object("Pools")->add_component<PoolsControll>();
    run = world.create_object("Run")->add_component<controll_game>();
    run->set_enabled(false);  // scores only: no set-up of a run
    for (int i = 0; i < 10; ++i) run->objAll.emplace_back(world.create_object("slot" + std::to_string(i)));
    run->txtScoreingame = world.create_object("score")->add_component<bc::Text>();
    for (int i = 0; i < 6; ++i) run->effall.push_back(bc::TemplateRef{"templates/effects/effect" + std::to_string(i)});
  }
  void TearDown() override {
    controll_game::check_stop = false;
    bc::log::set_echo(true);
  }

  /// The silent sound controller; its effects source counts the one-shots still sounding.
  /// The controller outlives scene loads and a second one removes itself, so the live one is
  /// kept when there is one.
  controll_sound* make_sound() {
    if (controll_sound::instance) {
      sound = controll_sound::instance;
      return sound.get();
    }
    bc::AudioOptions silent;
    silent.mode = bc::AudioMode::Silent;
    if (!world.system<bc::AudioSystem>()) bc::add_audio_system(world, silent);
    auto scene = nlohmann::json::parse(R"({"objects": [{"name": "Sound",
      "components": [{"type": "controll_sound", "musicSource": "#Sound/Music", "effectSourse": "#Sound/Effects",
                      "xeLoop": "#Sound/Loop", "Itemlaze": "#Sound/Engine"}],
      "children": [
        {"name": "Music", "components": [{"type": "AudioSource", "loop": true, "play_on_awake": false}]},
        {"name": "Effects", "components": [{"type": "AudioSource", "play_on_awake": false}]},
        {"name": "Loop", "components": [{"type": "AudioSource", "loop": true, "play_on_awake": false}]},
        {"name": "Engine", "components": [{"type": "AudioSource", "loop": true, "play_on_awake": false}]}]}]})");
    auto roots = world.build_objects(scene, "hazards-sound");
    sound = roots.empty() ? nullptr : roots[0]->get_component<controll_sound>();
    return sound.get();
  }
  [[nodiscard]] int one_shots() const {
    return sound && sound->effectSourse ? sound->effectSourse->one_shots_playing() : 0;
  }

  /// A ball of radius 0.5 with a body (no gravity) on an object with that name and tag.
  bc::Rigidbody* ball(const std::string& name, const std::string& tag, bc::Vec3 at, float mass = 1) {
    bc::GameObject* o = world.create_object(name);
    o->tag = tag;
    o->transform().set_position(at);
    o->add_component<bc::SphereCollider>();
    auto* rb = o->add_component<bc::Rigidbody>();
    rb->mass = mass;
    rb->use_gravity = false;
    return rb;
  }

  /// What a contact with that object reports to the hazard.
  static bc::Collision touch(bc::GameObject* other, float speed = 5) {
    bc::Collision c;
    c.game_object = other;
    c.collider = other->get_component<bc::Collider>();
    c.rigidbody = other->get_component<bc::Rigidbody>();
    c.relative_velocity = {0, -speed, 0};
    return c;
  }

  /// The active objects that the pool of effect entry k has handed out.
  std::vector<bc::GameObject*> effects(int entry) const {
    std::vector<bc::GameObject*> out;
    PoolsControll* pools = PoolsControll::instance.get();
    if (!pools) return out;
    auto it = pools->poolDiction.find(run->effall[static_cast<size_t>(entry)].path);
    if (it == pools->poolDiction.end() || !it->second) return out;
    for (const auto& o : it->second->lstPoolActive)
      if (o && o->active_self()) out.push_back(o.get());
    return out;
  }
  [[nodiscard]] int effect_count(int entry) const { return static_cast<int>(effects(entry).size()); }

  /// Runs frames until no effect is showing and no one-shot is sounding (at most 10 s).
  void settle() {
    auto busy = [this] {
      for (int e = 0; e < 6; ++e)
        if (effect_count(e) > 0) return true;
      return one_shots() > 0;
    };
    for (int i = 0; i < 500 && busy(); ++i) frames(1);
    ASSERT_FALSE(busy()) << "effects or sounds still running after 10 s";
  }

  void frames(int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) world.step_frame(dt);
  }
  static std::string error_lines() { return game_test::error_lines(); }

  bc::World world;
  bc::PhysicsWorld* physics = nullptr;
  controll_game* run = nullptr;
  bc::Ref<controll_sound> sound;
};
