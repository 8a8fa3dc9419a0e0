// The rider's parts: ids and registration, the contact classes and their cooldown, bone breaks
// and their fade, the head's slow motion, flips and the low-speed countdown.
#include "actors/StickMan.h"
#include "actors/StickManRigibody.h"
#include "actors/StickManXuong.h"
#include "actors/car_controll.h"
#include "actors_fixture.h"
#include "engine/core/time.h"
#include "engine/render/sprite_renderer.h"
#include "pools/PoolsControll.h"

namespace {

// Puts parts with real bodies under a figure and feeds them contacts by hand. Results are read
// from the run controller's counters, mostly as differences, because one controller serves a whole
// test.
class Rider : public ActorsTest {
 protected:
  void SetUp() override {
    ActorsTest::SetUp();
    make_run();
    figure = world.create_object("rider")->add_component<StickMan>();
  }

  /// A part with a sprite and a hidden bone sprite below it.
  StickManRigibody* make_part(const std::string& name) {
    // Not kinematic but free of gravity, so the part keeps its place until a test gives it a
    // velocity.
    bc::GameObject* o = make_body(name, "Untagged");
    o->transform().set_parent(&figure->transform());
    o->add_component<bc::SpriteRenderer>()->color = bc::Color{0.2f, 0.4f, 0.6f, 1};
    bc::GameObject* bone = world.create_object("bone", &o->transform());
    bone->add_component<bc::SpriteRenderer>();
    bone->add_component<StickManXuong>();
    bone->set_active(false);
    auto* p = o->add_component<StickManRigibody>();
    p->spriteBone = bone->get_component<bc::SpriteRenderer>();
    return p;
  }
  // Each call makes another ground body. It lies below the parts and is used as the other side of
  // a made-up contact.
  bc::GameObject* scenery() { return make_body("ground", "boxbg", {0, -5, 0}, true); }
  bool bone_shown(StickManRigibody* p) { return p->spriteBone->game_object().active_self(); }

  StickMan* figure = nullptr;
};

// A part named "Head" is still tagged and listed by its figure, but the name lookup is
// case-sensitive, so it keeps id 0 and is not put in the run's table.
TEST_F(Rider, PartsTakeTheirIdFromTheExactNameAndRegister) {
  StickManRigibody* head = make_part("head");
  StickManRigibody* wrong = make_part("Head");
  frames(1);
  EXPECT_EQ(head->idchidChar, 6);
  EXPECT_EQ(run->listIDpart[6].get(), head);
  EXPECT_TRUE(head->checkHead);
  EXPECT_EQ(wrong->idchidChar, 0);
  EXPECT_FALSE(wrong->checkHead);
  for (const auto& entry : run->listIDpart) EXPECT_NE(entry.get(), wrong);
  EXPECT_TRUE(head->game_object().compare_tag("StickMan"));
  ASSERT_EQ(figure->listRigibody.size(), 2u);
}

TEST_F(Rider, PoseSpringsOnEveryPartButTheRootStartOff) {
  StickManRigibody* root = make_part("spine1");
  StickManRigibody* arm = make_part("armLU");
  auto* root_hinge = root->game_object().add_component<bc::HingeJoint>();
  auto* arm_hinge = arm->game_object().add_component<bc::HingeJoint>();
  // On before the first frame, so that finding it off afterwards proves the setup switched it off.
  arm_hinge->use_spring = true;
  // Turned before the first frame too, because the pose at that time becomes the spring's target.
  arm->transform().set_rotation(bc::Quat::from_z_deg(60));
  frames(1);
  EXPECT_FLOAT_EQ(arm_hinge->spring.spring, 1000);
  EXPECT_FLOAT_EQ(arm_hinge->spring.damper, 100);
  EXPECT_NEAR(arm_hinge->spring.target_position, 0.5f, 1e-5) << "the rotation's z component, sin 30°";
  EXPECT_FALSE(arm_hinge->use_spring);
  EXPECT_FLOAT_EQ(root_hinge->spring.spring, 0) << "spine1 gets no pose spring";
  // Going by what the checks show, dellSpring switches the spring on and faleSpring switches it
  // off.
  arm->dellSpring();
  EXPECT_TRUE(arm_hinge->use_spring);
  arm->faleSpring();
  EXPECT_FALSE(arm_hinge->use_spring);
}

// The speeds sit on either side of the limits: 10 already draws the higher damage and 16 already
// breaks the bone, while 9.99 and 15.99 stay in the class below.
TEST_F(Rider, ContactClassesAgainstScenery) {
  struct Case {
    float speed;
    int lo, hi;  // the damage drawn
    int bones;
  } cases[] = {{9.99f, 1, 75, 0}, {10, 51, 99, 0}, {15.99f, 51, 99, 0}, {16, 101, 199, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    // A new part for every speed, since a struck part ignores contacts during its cooldown.
    StickManRigibody* p = make_part("legLL");
    frames(1);
    int dame = run->scoreDame, bones = run->intBra;
    p->on_collision_enter(hit(scenery(), c.speed));
    int drawn = run->scoreDame - dame;
    EXPECT_GE(drawn, c.lo);
    EXPECT_LE(drawn, c.hi);
    EXPECT_EQ(run->intBra - bones, c.bones);
    EXPECT_EQ(bone_shown(p), c.bones == 1);
    EXPECT_TRUE(p->vacham);
    world.destroy(&p->game_object());
    frames(1);
  }
}

TEST_F(Rider, ASecondContactWithinTheSecondIsIgnoredEvenABreak) {
  StickManRigibody* p = make_part("armRU");
  bc::GameObject* ground = scenery();
  frames(60);  // the part's colour is recorded one second after start
  bc::Color normal = p->spriteThis->color;
  p->on_collision_enter(hit(ground, 12));
  int total = run->scoreInGame, bones = run->intBra;
  EXPECT_EQ(p->spriteThis->color, (bc::Color{1, 0, 0, 1})) << "a hit flashes red";
  // Half a second after the hit, so the part is still in cooldown and even speed 30, a sure break
  // otherwise, must change nothing.
  frames(25);
  p->on_collision_enter(hit(ground, 30));
  EXPECT_EQ(run->scoreInGame, total);
  EXPECT_EQ(run->intBra, bones);
  // Together with the 25 frames before, this makes 1.1 s since the first hit. The ignored contact
  // in between must not have started the second again.
  frames(30);
  EXPECT_FALSE(p->vacham) << "ready again one second after the hit";
  EXPECT_EQ(p->spriteThis->color, normal);
  p->on_collision_enter(hit(ground, 30));
  EXPECT_EQ(run->intBra, bones + 1);
}

// A body tagged as the vehicle that also has a hinge is taken for a wheel. The same speed of 20
// against a vehicle body without a hinge breaks the bone.
TEST_F(Rider, AWheelLeavesThePartInCooldownForGood) {
  StickManRigibody* p = make_part("footL");
  bc::GameObject* wheel = make_body("wheel", "boxxe", {}, true);
  wheel->add_component<bc::HingeJoint>();
  frames(1);
  p->on_collision_enter(hit(wheel, 20));
  EXPECT_EQ(run->intBra, 0);
  frames(200);
  EXPECT_TRUE(p->vacham);
  int total = run->scoreInGame;
  // Speed 30 against the ground would normally break the bone, so unchanged counters show that the
  // part really is out of play.
  p->on_collision_enter(hit(scenery(), 30));
  EXPECT_EQ(run->scoreInGame, total);
  EXPECT_EQ(run->intBra, 0);
}

// The light touch comes first, while the total is still 0, and uses its own part, so the break
// that follows is the only thing that can fill the score.
TEST_F(Rider, VehicleContacts) {
  StickManRigibody* light = make_part("legRU");
  StickManRigibody* hard = make_part("legLU");
  bc::GameObject* body = make_body("car", "boxxe", {}, true);
  frames(1);
  light->on_collision_enter(hit(body, 5));
  EXPECT_EQ(run->scoreInGame, 0) << "a light touch of the vehicle scores nothing";
  // 1.1 s, after which the lightly touched part must be ready again, unlike one that touched a
  // wheel.
  frames(55);
  EXPECT_FALSE(light->vacham);
  hard->on_collision_enter(hit(body, 20));
  EXPECT_EQ(run->intBra, 1);
  EXPECT_GE(run->scoreVoXUong, 100);
  EXPECT_EQ(run->scoreInGame, run->scoreVoXUong) << "a bone break against the vehicle adds only the bone score";
}

TEST_F(Rider, ImpactEffectsShowWhereTheShapesMet) {
  world.create_object("Pools")->add_component<PoolsControll>();
  for (int i = 0; i < 6; ++i) run->effall.push_back(bc::TemplateRef{"templates/effects/effect" + std::to_string(i)});
  struct Case {
    float speed;
    int effect;  // light knock, hit, break
    bool with_points;
  } cases[] = {{5, 3, true}, {12, 5, true}, {20, 5, true}, {12, 5, false}};
  // Each case moves 10 units on, so an effect left at an earlier case's place cannot pass for the
  // new one.
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << (c.with_points ? "" : ", no contact points"));
    x += 10;
    StickManRigibody* p = make_part("legRL");
    p->transform().set_position({x, 2, 0});
    frames(1);
    bc::Collision col = hit(scenery(), c.speed);
    bc::Vec3 met{x + 0.4f, 1.2f, 0};
    if (c.with_points) {
      // The two points lie 0.1 to each side of the meeting place, so the effect belongs at their
      // average. In the first case they are at x = 10.5 and 10.3 and the effect is due at 10.4.
      // Taking just one of them would miss by 0.1, far beyond the tolerance.
      col.contacts.push_back({met + bc::Vec3{0.1f, 0, 0}, {0, 1, 0}, -0.01f, nullptr, nullptr});
      col.contacts.push_back({met - bc::Vec3{0.1f, 0, 0}, {0, 1, 0}, -0.01f, nullptr, nullptr});
    }
    // Taking the object and giving it back lets the test hold a pointer to the very one that the
    // part will show.
    bc::GameObject* fx = PoolsControll::GetObjectPool(run->effall[static_cast<size_t>(c.effect)]);
    ASSERT_NE(fx, nullptr);
    PoolsControll::Repool(fx);  // handed back: the part's effect takes the same object
    p->on_collision_enter(col);
    ASSERT_TRUE(fx->active_self()) << "effect " << c.effect << " shown";
    // Without contact points there is nothing to average, and the effect falls back to the part's
    // own position.
    bc::Vec3 want = c.with_points ? met : bc::Vec3{x, 2, 0};
    EXPECT_NEAR(fx->transform().position().x, want.x, 1e-4f);
    EXPECT_NEAR(fx->transform().position().y, want.y, 1e-4f);
    world.destroy(&p->game_object());
    frames(1);
  }
}

// The head is struck last, so the checks for normal speed run before anything has slowed the
// clock.
TEST_F(Rider, OnlyTheHeadsBreakSlowsTime) {
  StickManRigibody* knee = make_part("legRL");
  StickManRigibody* capital = make_part("Head");  // not the head: names are case-sensitive
  StickManRigibody* head = make_part("head");
  frames(1);
  for (StickManRigibody* p : {knee, capital}) {
    SCOPED_TRACE(p->name());
    int dame = run->scoreDame, bones = run->intBra;
    p->on_collision_enter(hit(scenery(), 20));
    frames(1);
    EXPECT_FLOAT_EQ(bc::Time::time_scale(), 1);
    EXPECT_EQ(run->intBra, bones + 1);
    EXPECT_GE(run->scoreDame - dame, 101) << "an ordinary bone's damage";
    EXPECT_LE(run->scoreDame - dame, 199);
  }
  int dame = run->scoreDame;
  head->on_collision_enter(hit(scenery(), 20));
  frames(1);
  EXPECT_FLOAT_EQ(bc::Time::time_scale(), 0.3f);
  EXPECT_GE(run->scoreDame - dame, 201) << "the head's break draws from 201 to 399";
  EXPECT_LE(run->scoreDame - dame, 399);
  // The time scale is a static of bc::Time and not of this world, and TearDown does not restore
  // it, so the test does.
  bc::Time::set_time_scale(1);
}

// Speed 3 is far below the limit for a hit, which shows that the seat joint becomes breakable on a
// mere touch of the ground.
TEST_F(Rider, GroundContactsMakeTheSeatJointsBreakable) {
  StickManRigibody* hip = make_part("spine1");
  bc::GameObject* car = make_body("car", "boxxe", {}, true);
  frames(1);
  // Ties the hip to the vehicle as a seat would. The joint must exist before the contact, since
  // its break_force is what the contact changes.
  hip->game_object().add_component<bc::FixedJoint>()->connected_body = car->get_component<bc::Rigidbody>();
  run->PointCharHinge = {"1"};
  hip->on_collision_enter(hit(scenery(), 3));
  EXPECT_FLOAT_EQ(hip->game_object().get_component<bc::FixedJoint>()->break_force, 1500);
}

// The alpha drops by 5/255 a frame: after 25 frames it is (255 - 125)/255 = 130/255, and after 51
// frames 255 - 255 = 0, when the bone is hidden.
TEST_F(Rider, BoneFadesOver51FramesAndASecondBreakDoesNotRestartIt) {
  StickManRigibody* p = make_part("armLL");
  frames(1);
  p->on_collision_enter(hit(scenery(), 20));
  auto* bone = p->spriteBone->game_object().get_component<StickManXuong>();
  ASSERT_TRUE(bone->checkBone);
  EXPECT_NEAR(p->spriteBone->color.r, 114.0f / 255, 1e-5);
  int frames_shown = 0;
  // The limit of 100 ends the loop if the fade never finishes, so the test fails instead of
  // hanging.
  while (p->spriteBone->game_object().active_self() && frames_shown < 100) {
    frames(1);
    ++frames_shown;
    // A second break in the middle of the fade. If it began again here, the alpha at frame 25
    // would be 180/255 and the bone would last until frame 61.
    if (frames_shown == 10) bone->showBone();
    if (frames_shown == 25) {
      EXPECT_NEAR(p->spriteBone->color.a, 130.0f / 255, 1e-4);
      EXPECT_NEAR(p->spriteBone->outline_color.a, p->spriteBone->color.a, 1e-4) << "the rim fades with the grey";
    }
  }
  EXPECT_EQ(frames_shown, 51);
  EXPECT_FALSE(bone->checkBone);
}

// The controller and the figure are made again after the load, so both belong to the home scene.
TEST_F(Rider, HomeBreakShowsTheBoneButItNeverFades) {
  ASSERT_TRUE(world.load_scene_now("home"));
  make_run();
  figure = world.create_object("rider")->add_component<StickMan>();
  StickManRigibody* p = make_part("legLL");
  frames(1);
  EXPECT_EQ(run->listIDpart[9].get(), nullptr) << "no registration at home";
  p->on_collision_enter(hit(scenery(), 20));
  // More than the 51 frames a fade takes in a play scene, so a bone still shown is not just
  // halfway through.
  frames(80);
  EXPECT_TRUE(bone_shown(p));
  EXPECT_EQ(run->scoreDame, 0);
  EXPECT_EQ(run->intBra, 0);
}

TEST_F(Rider, RootCountsFlipsInBothDirections) {
  StickManRigibody* root = make_part("spine1");
  auto* rb = root->game_object().get_component<bc::Rigidbody>();
  // Without drag the spin stays at 100, and the sums below come out exactly.
  rb->angular_drag = 0;
  frames(1);
  controll_game::playgame = true;
  rb->set_angular_velocity({0, 0, 100});
  // The root adds its raw z spin once a frame, not scaled by the frame time: 300 after three
  // frames, 400 after four, which passes 360 and counts a flip.
  frames(4);  // 4 · 100 > 360
  EXPECT_EQ(run->intFlip, 1);
  EXPECT_GE(run->scoreQuay, 150);
  rb->set_angular_velocity({0, 0, -100});
  // The other way the sum runs -100, -200, -300 and passes -360 only on the fourth frame. A sum
  // still holding the earlier 400 would be at 100 here.
  frames(3);
  EXPECT_EQ(run->intFlip, 1) << "the count restarted from 0: -300 is not past it yet";
  frames(1);
  EXPECT_EQ(run->intFlip, 2);
}

// The root has no gravity and no velocity, so it counts as slow as soon as playgame is set. dmmx
// follows the countdown, true while it shows and false once the root moves at 5.
TEST_F(Rider, SlowRootShowsTheCountdownAndMovingAgainHidesIt) {
  StickManRigibody* root = make_part("spine1");
  auto* rb = root->game_object().get_component<bc::Rigidbody>();
  frames(1);
  controll_game::playgame = true;
  frames(1);
  EXPECT_TRUE(root->dmmx);
  EXPECT_TRUE(countdown->active_self());
  rb->set_velocity({5, 0, 0});
  frames(1);
  EXPECT_FALSE(root->dmmx);
  EXPECT_FALSE(countdown->active_self());
}

TEST_F(Rider, FigureHandsItsPartsToPhysicsAndDrawsAPaletteColour) {
  StickManRigibody* a = make_part("spine1");
  StickManRigibody* b = make_part("head");
  // Cleared before the first frame, so releasing this part depends on the reference being found
  // again from its object.
  a->thisRigibody = nullptr;
  a->game_object().get_component<bc::Rigidbody>()->is_kinematic = true;
  b->game_object().get_component<bc::Rigidbody>()->is_kinematic = true;
  // A palette of one colour makes the random choice certain, so the exact colour can be checked on
  // both parts.
  figure->colorThis = {bc::Color{0.9f, 0.1f, 0.1f, 1}};
  frames(1);
  figure->hindeRigibody();
  EXPECT_FALSE(a->game_object().get_component<bc::Rigidbody>()->is_kinematic);
  EXPECT_TRUE(b->game_object().get_component<bc::Rigidbody>()->interpolate);
  figure->setcolor();
  // Ten frames, 0.2 s, pass before the colours are read, so they need not change within the call
  // itself.
  frames(10);
  EXPECT_EQ(a->spriteThis->color, (bc::Color{0.9f, 0.1f, 0.1f, 1}));
  EXPECT_EQ(b->spriteThis->color, (bc::Color{0.9f, 0.1f, 0.1f, 1}));
}

}  // namespace
