// Bystanders: struck once they score once and are flung away from the blow, whatever the speed;
// their parts belong to their own figure, never turn red and score nothing by themselves.
#include "actors/StickEnemyRigibody.h"
#include "actors/StickManEnemy.h"
#include "actors/StickManRigibody.h"
#include "actors/StickManXuong.h"
#include "actors_fixture.h"
#include "engine/render/sprite_renderer.h"
#include "pools/PoolsControll.h"

namespace {

const bc::Color kShirt{0.2f, 0.4f, 0.6f, 1};

// Builds figures from hand-made parts and strikes them by calling on_collision_enter directly, so
// a test chooses the striker and the speed without steering real bodies into each other.
class Bystander : public ActorsTest {
 protected:
  // The base SetUp comes first because it resets the environment and seeds the random numbers
  // before the run controller is made.
  void SetUp() override {
    ActorsTest::SetUp();
    make_run();
  }

  StickManEnemy* make_figure(bc::Vec3 at = {}) {
    StickManEnemy* f = world.create_object("bystander")->add_component<StickManEnemy>();
    f->transform().set_position(at);
    return f;
  }

  /// A kinematic part of `figure` with a sprite and a hidden bone sprite, as the templates build
  /// them; the first part made is the figure's first child, the one that is flung.
  StickEnemyRigibody* make_part(StickManEnemy* figure, const std::string& name, bc::Vec3 local = {}) {
    // Kinematic, so the part stays where it is put until a strike hands it to physics. The tests
    // read that flag to tell whether the figure was released.
    bc::GameObject* o = make_body(name, "Untagged", {}, true);
    o->transform().set_parent(&figure->transform());
    // Set after the parent, so that the offset is measured from the figure and not from the
    // world's origin.
    o->transform().set_local_position(local);
    o->add_component<bc::SpriteRenderer>()->color = kShirt;
    bc::GameObject* bone = world.create_object("bone", &o->transform());
    bone->add_component<bc::SpriteRenderer>();
    bone->add_component<StickManXuong>();
    // Hidden from the start, so an active bone later on proves that a strike showed it.
    bone->set_active(false);
    auto* p = o->add_component<StickEnemyRigibody>();
    p->spriteBone = bone->get_component<bc::SpriteRenderer>();
    p->stickEnemy = figure;
    return p;
  }

  /// A figure of three parts at the origin: spine1 (flung), spine2 and head.
  StickManEnemy* make_standard_figure() {
    StickManEnemy* f = make_figure();
    make_part(f, "spine1");
    make_part(f, "spine2", {0, 0.3f, 0});
    make_part(f, "head", {0, 0.6f, 0});
    return f;
  }
  // The index follows the order in which the parts were made. at() throws if the list is shorter
  // than the test expects, which is why the tests run a frame before they use it.
  static StickEnemyRigibody* part_of(StickManEnemy* f, size_t i) { return f->listRigibody.at(i).get(); }
  static bc::Rigidbody* flung_body(StickManEnemy* f) {
    return f->transform().child(0)->game_object().get_component<bc::Rigidbody>();
  }

  /// Every counter of the run but the total and the damage: a bystander must leave them alone.
  std::vector<int> other_counters() const {
    return {run->scoreBay, run->scoreQuay, run->scoreVoXUong, run->scorexevo, run->intBra, run->intFlip, run->timeFly};
  }
};

// A figure hit from several sides must count one strike, the first. The later calls use other
// parts and higher speeds, so a guard kept per part and not per figure would fail here.
TEST_F(Bystander, StruckByTheRiderThenTheVehicleScoresAndFlingsOnce) {
  StickManEnemy* figure = make_standard_figure();
  bc::GameObject* rider_part = make_body("armLU", "Untagged", {-1, 0.5f, 0}, true);
  auto* rider = rider_part->add_component<StickManRigibody>();
  bc::GameObject* car = make_body("car", "boxxe", {-2, 0, 0}, true);
  // The rider's component replaces the "Untagged" tag during this frame. Without it the bystander
  // would see an unknown tag and ignore the blow.
  frames(1);
  ASSERT_TRUE(rider_part->compare_tag("StickMan"));

  // Both sides of the rider's contact report it; then the vehicle arrives.
  part_of(figure, 1)->on_collision_enter(hit(rider_part, 12));
  // Damage is random, so the first draw is kept and later values are compared with it instead of
  // with a fixed number.
  const int drawn = run->scoreDame;
  const bc::Vec3 fling = flung_body(figure)->velocity();
  rider->on_collision_enter(hit(&part_of(figure, 1)->game_object(), 12));
  // The car stands at x = -2, so a fling of its own at speed 20 would be 2 · 20 · 2 = 80 along x,
  // far from the 24 expected below.
  part_of(figure, 0)->on_collision_enter(hit(car, 20));
  part_of(figure, 2)->on_collision_enter(hit(car, 30));

  EXPECT_TRUE(figure->check);
  EXPECT_GE(drawn, 101);
  EXPECT_LE(drawn, 199);
  EXPECT_EQ(run->scoreDame, drawn) << "one damage draw for the figure";
  EXPECT_EQ(run->scoreInGame, drawn) << "and it reaches the total once";
  // (figure − rider part) · 12 · 2, from the rider's strike only.
  EXPECT_NEAR(fling.x, 24, 1e-3);
  EXPECT_NEAR(fling.y, -12, 1e-3);
  EXPECT_NEAR((flung_body(figure)->velocity() - fling).length(), 0, 1e-3);
  frames(1);
  EXPECT_NEAR(flung_body(figure)->velocity().x, 24, 0.5) << "the fling survives the next physics step";
}

// The table brackets two limits: the cooldown stops ending somewhere between 9.99 and 12, and the
// bone starts to show between 12 and 16. Release, fling and damage must be the same on both sides
// of them.
TEST_F(Bystander, EveryStrikeOfTheRiderOrVehicleReleasesAndFlingsEvenALightOne) {
  struct Case {
    const char* tag;
    float speed;
    bool bone;   // the struck part's bone shows
    bool ready;  // the struck part leaves its cooldown a second later
  } cases[] = {
      {"boxxe", 5, false, true},  {"boxxe", 9.99f, false, true}, {"boxxe", 12, false, false},
      {"boxxe", 20, true, false}, {"StickMan", 5, false, true},  {"StickMan", 16, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.speed));
    // The run controller is shared by the cases, so the two totals start again from 0. The other
    // counters are compared with a snapshot instead.
    run->scoreDame = run->scoreInGame = 0;
    StickManEnemy* figure = make_standard_figure();
    // One unit to the left of the figure, which makes the direction (1, 0, 0) and the expected
    // fling twice the speed: 9.99 gives 19.98.
    bc::GameObject* other = make_body("striker", c.tag, {-1, 0, 0}, true);
    frames(60);  // colours recorded
    const auto counters = other_counters();
    StickEnemyRigibody* struck = part_of(figure, 2);
    struck->on_collision_enter(hit(other, c.speed));

    // Only the third part was struck, yet the whole list is checked, because a strike on one part
    // has to release them together.
    for (const auto& p : figure->listRigibody) {
      EXPECT_FALSE(p->thisRigibody->is_kinematic) << "the figure is handed to physics";
      EXPECT_TRUE(p->thisRigibody->interpolate);
    }
    // Away from the blow, in proportion to the relative speed: (1, 0, 0) · speed · 2.
    EXPECT_NEAR(flung_body(figure)->velocity().x, 2 * c.speed, 1e-3);
    EXPECT_GE(run->scoreDame, 101);
    EXPECT_LE(run->scoreDame, 199);
    EXPECT_EQ(run->scoreInGame, run->scoreDame);
    EXPECT_EQ(other_counters(), counters) << "no broken bone, flip or wreck is counted for a bystander";
    EXPECT_EQ(struck->spriteBone->game_object().active_self(), c.bone);
    if (c.bone) {
      EXPECT_TRUE(struck->spriteBone->game_object().get_component<StickManXuong>()->checkBone);
    }
    EXPECT_EQ(struck->spriteThis->color, kShirt) << "a bystander part never turns red";
    // 60 frames of 0.02 s are 1.2 s, enough for a cooldown of one second to end if it is going to.
    frames(60);
    EXPECT_EQ(struck->vacham, !c.ready);
    world.destroy(&figure->game_object());
    world.destroy(other);
    frames(1);
  }
}

// Each striker gets a part of its own, since a part that has been hit stays in cooldown and would
// hide the effect of the next contact.
TEST_F(Bystander, ItemFlingsWithoutReleaseSceneryAndUnknownTagsDoNothing) {
  StickManEnemy* figure = make_standard_figure();
  bc::GameObject* ground = make_body("ground", "boxbg", {0, -3, 0}, true);
  bc::GameObject* crate = make_body("crate", "Untagged", {2, 0, 0}, true);
  bc::GameObject* item = make_body("spikes", "item2", {1, 0, 0}, true);
  frames(1);
  part_of(figure, 0)->on_collision_enter(hit(ground, 30));
  part_of(figure, 1)->on_collision_enter(hit(crate, 30));
  // Four seconds, well past the one-second cooldown, so a part still waiting afterwards was not
  // merely slow.
  frames(200);
  EXPECT_FALSE(figure->check);
  EXPECT_EQ(run->scoreDame, 0);
  EXPECT_TRUE(part_of(figure, 0)->vacham) << "scenery leaves the part in cooldown for good";
  EXPECT_TRUE(part_of(figure, 1)->vacham);
  EXPECT_FALSE(part_of(figure, 0)->spriteBone->game_object().active_self());

  // Speed 3 would be a light touch, but an item scores at that speed too. This also shows that the
  // scenery contacts before it did not use up the figure's single strike.
  part_of(figure, 2)->on_collision_enter(hit(item, 3));
  EXPECT_TRUE(figure->check);
  EXPECT_GE(run->scoreDame, 101);
  EXPECT_EQ(run->scoreInGame, run->scoreDame);
  for (const auto& p : figure->listRigibody) EXPECT_TRUE(p->thisRigibody->is_kinematic) << "an item does not release";
  frames(60);
  EXPECT_TRUE(part_of(figure, 2)->vacham);
}

// The same blow, a vehicle at speed 5, releases the figure, scores and lets the part recover in
// the table test above. Here the loaded scene is the only reason for the different result.
TEST_F(Bystander, AtHomeAStrikeDoesNothingAndThePartStaysInCooldown) {
  ASSERT_TRUE(world.load_scene_now("home"));
  // SetUp made its controller before the scene was loaded, so run and countdown are pointed at new
  // objects.
  make_run();
  StickManEnemy* figure = make_standard_figure();
  bc::GameObject* car = make_body("car", "boxxe", {-1, 0, 0}, true);
  frames(1);
  part_of(figure, 0)->on_collision_enter(hit(car, 5));
  // 1.6 s, longer than the cooldown that would have ended in a play scene.
  frames(80);
  EXPECT_FALSE(figure->check);
  EXPECT_EQ(run->scoreDame, 0);
  EXPECT_TRUE(part_of(figure, 0)->thisRigibody->is_kinematic);
  EXPECT_TRUE(part_of(figure, 0)->vacham);
}

// The first palette has two colours, so the test can only ask that the parts agree and that the
// colour is one of them. The second has one, which makes its result exact.
TEST_F(Bystander, PartsBelongToTheirFigureAndEachFigureTakesItsOwnPaletteColour) {
  StickManEnemy* first = make_figure();
  first->colorThis = {bc::Color{1, 0, 0, 1}, bc::Color{0, 1, 0, 1}};
  StickEnemyRigibody* root = make_part(first, "spine1");
  StickEnemyRigibody* head = make_part(first, "head");
  // The hinges are added before the first frame, because the parts set up their pose springs
  // during it.
  auto* head_hinge = head->game_object().add_component<bc::HingeJoint>();
  auto* root_hinge = root->game_object().add_component<bc::HingeJoint>();
  StickManEnemy* second = make_figure({5, 0, 0});
  second->colorThis = {bc::Color{0, 0, 1, 1}};
  StickEnemyRigibody* other = make_part(second, "spine1");
  frames(1);

  EXPECT_EQ(StickManEnemy::instance.get(), first) << "the first figure keeps the slot";
  EXPECT_EQ(head->idchidChar, 6);
  // Slot 6 is where a rider's head registers. The bystander's head gets the same id but must leave
  // the slot empty.
  EXPECT_EQ(run->listIDpart[6].get(), nullptr) << "bystander parts are not the rider's";
  EXPECT_EQ(run->listIDpart[1].get(), nullptr);
  EXPECT_TRUE(head->game_object().compare_tag("StickEnemy"));
  ASSERT_EQ(first->listRigibody.size(), 2u);
  ASSERT_EQ(second->listRigibody.size(), 1u);
  EXPECT_EQ(second->listRigibody[0].get(), other);
  EXPECT_FLOAT_EQ(head_hinge->spring.spring, 1000);
  EXPECT_FLOAT_EQ(head_hinge->spring.damper, 100);
  EXPECT_FALSE(head_hinge->use_spring);
  EXPECT_FLOAT_EQ(root_hinge->spring.spring, 0) << "spine1 gets no pose spring";

  frames(10);  // past 0.1 s
  EXPECT_EQ(root->spriteThis->color, head->spriteThis->color) << "one colour for the whole figure";
  EXPECT_TRUE(root->spriteThis->color == first->colorThis[0] || root->spriteThis->color == first->colorThis[1]);
  EXPECT_EQ(other->spriteThis->color, (bc::Color{0, 0, 1, 1})) << "from its own palette";
}

// Two joints have to break before the control in objAll[8] goes away. One break comes from a
// bystander and one from the rider, and neither is a seat joint, so the test shows that they share
// one count.
TEST_F(Bystander, LimbJointBreaksOfRiderAndBystanderCountTowardTheSeatedControl) {
  // The rider's elbow keeps its pose spring until a break releases it; its root never has one.
  bc::GameObject* elbow = make_body("armLL", "Untagged");
  elbow->add_component<StickManRigibody>();
  auto* elbow_hinge = elbow->add_component<bc::HingeJoint>();
  bc::GameObject* hip = make_body("spine1", "Untagged");
  hip->add_component<StickManRigibody>();
  auto* hip_hinge = hip->add_component<bc::HingeJoint>();
  // A rider knee and a bystander arm hang on joints that gravity will break.
  bc::GameObject* knee = make_body("legLL", "Untagged", {3, 0, 0});
  knee->add_component<StickManRigibody>();
  // With no connected body the joint holds the knee to the world, so gravity loads it.
  auto* knee_joint = knee->add_component<bc::FixedJoint>();
  StickManEnemy* figure = make_figure({-3, 0, 0});
  StickEnemyRigibody* root = make_part(figure, "spine1");
  StickEnemyRigibody* arm = make_part(figure, "armLU", {0.3f, 0, 0});
  auto* arm_joint = arm->game_object().add_component<bc::FixedJoint>();
  // The root stays kinematic and does not move, so the arm hangs from it and its weight pulls on
  // the joint.
  arm_joint->connected_body = root->game_object().get_component<bc::Rigidbody>();
  for (bc::GameObject* o : {knee, &arm->game_object()}) {
    o->get_component<bc::Rigidbody>()->is_kinematic = false;
    o->get_component<bc::Rigidbody>()->use_gravity = true;
  }
  run->PointCharHinge = {"1", "4"};  // two seat joints, neither of which breaks here
  // Shown by hand, since the controller's own start, which is disabled in make_run, does not set
  // it up.
  run->objAll[8]->set_active(true);
  frames(1);
  EXPECT_EQ(run->sttcheck, 0);
  // The first frame switched the elbow's spring off. Both are switched on again here so that a
  // release by the break can be seen.
  elbow_hinge->use_spring = true;
  hip_hinge->use_spring = true;

  // Lowered only after the first frame, so sttcheck is first seen at 0 with both joints whole. The
  // limit is far below the arm's weight and the joint gives way at once.
  arm_joint->break_force = 0.001f;
  frames(5);
  EXPECT_EQ(arm->game_object().get_component<bc::FixedJoint>(), nullptr);
  EXPECT_EQ(run->sttcheck, 1);
  EXPECT_TRUE(run->objAll[8]->active_self()) << "one break counted of two";
  EXPECT_FALSE(elbow_hinge->use_spring) << "a bystander's break releases the rider's pose springs";
  // The hip is named spine1, the root, and a break leaves its spring setting alone.
  EXPECT_TRUE(hip_hinge->use_spring);

  // The second break takes the count from 1 to 2, the number of entries in PointCharHinge, and
  // that hides the control.
  knee_joint->break_force = 0.001f;
  frames(5);
  EXPECT_EQ(knee->get_component<bc::FixedJoint>(), nullptr);
  EXPECT_FALSE(run->objAll[8]->active_self()) << "a limb joint counts as much as a seat joint";
}

}  // namespace
