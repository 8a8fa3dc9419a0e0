// Rules of the run controller that a whole run cannot pin down: gauge, pushes, clocks,
// scoring and payout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/systems.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/storage/pref_store.h"
#include "engine/ui/text.h"
#include "presentation/CoinJump.h"
#include "run/Click_main.h"
#include "progression/Scrpit_Coin.h"
#include "pools/PoolsControll.h"
#include "progression/controll_home.h"
#include "run/controll_game.h"
#include "run/txtendgame.h"
#include "run/run_add_Force.h"
#include "run/run_hud.h"
#include "support/game_test_env.h"

namespace {

// Fixture around one run controller that stays disabled, so a test calls its methods directly and
// then steps the world to let its timers run. The world owns the objects; the pointers below are
// plain views into it and dangle once their object is destroyed. Tests number the scene slots in
// objAll by index, so the index used in a check is part of what is being checked.
class Controller : public ::testing::Test {
 protected:
  void SetUp() override {
    game_test::reset_environment();
    // A fixed seed makes the random draws of scores, coins and offsets repeat from one execution
    // to the next.
    bc::random::seed(11);
    physics = world.add_system(std::make_unique<bc::PhysicsWorld>());
    run = world.create_object("Run")->add_component<controll_game>();
    run->set_enabled(false);  // no start-up: these tests drive the pieces themselves
    // The highest slot the tests touch is 9, so ten are needed; a test that wants a shorter scene
    // shrinks the list itself.
    for (int i = 0; i < 10; ++i) run->objAll.emplace_back(world.create_object("slot" + std::to_string(i)));
    score_line = world.create_object("score")->add_component<bc::Text>();
    run->txtScoreingame = score_line;
  }
  void TearDown() override { bc::log::set_echo(true); }

  // At the default step 60 frames are one second of real time. Timers on real time go on while the
  // scale is 0, which is why tests can wait for a payout behind a stopped scene.
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) world.step_frame(dt);
  }

  /// A run ends once, so a case that needs another end plays it in a new run controller wired
  /// to the same scene objects (the old one goes as a reloaded scene would take it).
  void next_run() {
    // The old controller has to stay alive until its references are copied, so the destroy comes
    // after the copying. Only the fields copied here carry over; scores and counters begin afresh
    // in the new one.
    controll_game* old = run;
    run = world.create_object("Run")->add_component<controll_game>();
    run->set_enabled(false);
    run->objAll = old->objAll;
    run->txtScoreingame = old->txtScoreingame;
    run->txtallEndGame = old->txtallEndGame;
    run->objEndGame = old->objEndGame;
    run->ObjPrefabsCoin = old->ObjPrefabsCoin;
    run->EndRun = old->EndRun;
    run->positionRunCoin = old->positionRunCoin;
    run->objBlack = old->objBlack;
    world.destroy(&old->game_object());
    frames(1);
    // Assigned after the frame that follows the destroy, so whatever the old controller's teardown
    // does to the static pointer, the new one ends up in it.
    controll_game::instance = run;  // the countdown and the pool find the run through it
    // The end of a run leaves the scale at 0, and the next run would start in a frozen scene
    // without this.
    bc::Time::set_time_scale(1);
  }

  bc::World world;
  bc::PhysicsWorld* physics = nullptr;
  controll_game* run = nullptr;
  bc::Text* score_line = nullptr;
};

// The gauge is stepped through two references, the level and its direction, so the caller holds
// the state. The strength checks fit a square root: 1 gives 1 and 0.25 gives 0.5.
TEST(Gauge, StepsTurnsAndLaunchStrength) {
  float level = 0;
  bool falling = false;
  int frames_to_top = 0;
  // Each rise adds 0.04, so 25 calls bring the level to 1. Call 26 only sets the falling flag,
  // which ends the loop with the level still at the top.
  while (!falling) {
    run_add_Force::gauge_step(level, falling);
    ++frames_to_top;
  }
  // 25 rises and one frame for the turn.
  EXPECT_EQ(frames_to_top, 26);
  EXPECT_NEAR(level, 1.0f, 1e-5);
  // With the flag set the same call now lowers the level by one step: 1 - 0.04 = 0.96.
  run_add_Force::gauge_step(level, falling);
  EXPECT_NEAR(level, 0.96f, 1e-5);
  EXPECT_FLOAT_EQ(run_add_Force::launch_strength(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(run_add_Force::launch_strength(0.25f), 0.5f);
  // Rounding while the gauge falls can leave the level just under 0, where a plain square root
  // would give NaN and pass it on to the push.
  EXPECT_FLOAT_EQ(run_add_Force::launch_strength(-1e-7f), 0.0f) << "a hair below 0 launches with 0";
}

// The force is shared by the number of push points, and half strength halves each share: 0.5 ·
// 7500 · 0.02 = 75 m/s along x after one step.
TEST_F(Controller, RiderAlonePushSplitsTheForceOverPushPoints) {
  // Four push points of 1 kg: 30000 / 4 = 7500 N each, for one step: Δv = 7500 · 0.02 / 1.
  for (int i = 0; i < 4; ++i) {
    bc::GameObject* p = world.create_object("part" + std::to_string(i));
    auto* body = p->add_component<bc::Rigidbody>();
    // Without gravity the velocity read below comes from the push alone.
    body->use_gravity = false;
    run->stickPointFore.emplace_back(p);
  }
  frames(1, 0.02);
  run->addPointForePlay(0.5f);
  frames(1, 0.02);
  for (auto& p : run->stickPointFore)
    EXPECT_NEAR(p->get_component<bc::Rigidbody>()->velocity().x, 0.5f * 7500 * 0.02f, 1e-2);
  EXPECT_FALSE(run->objAll[0]->active_self());
  EXPECT_TRUE(run->objAll[1]->active_self());
  EXPECT_FALSE(run->objAll[5]->active_self());
  EXPECT_FALSE(controll_game::playgame);
  // With the frame already stepped after the push this makes 39 frames, 39 · 0.02 = 0.78 s, still
  // short of 0.8 s. The next single frame reaches it and the run goes live.
  frames(38, 0.02);
  EXPECT_FALSE(controll_game::playgame);
  frames(1, 0.02);
  EXPECT_TRUE(controll_game::playgame) << "live on the frame 0.8 s of scaled time after launch";
}

// Air time is cut down to whole seconds, and each counted second earns between 75 and 500 points.
// So 2.05 s counts 2 and scores 150 to 1000, while 0.9 s counts 0 and scores nothing.
TEST_F(Controller, AirClockCountsWholeRealSeconds) {
  struct Case {
    double seconds;
    int counted;
  } cases[] = {{1.9, 1}, {0.9, 0}, {2.05, 2}};
  for (const auto& c : cases) {
    run->timeFly = 0;
    run->scoreBay = 0;
    // At scale 0.3 the 1.9 s case spans only 0.57 s of scaled time. A clock on scaled time would
    // count 0 there instead of 1, so the case tells the two clocks apart.
    world.set_time_scale(0.3f);  // real time: slow motion does not stretch it
    run->checkFly(true);
    run->checkFly(true);  // a second take-off report changes nothing
    frames(static_cast<int>(c.seconds * 60));
    run->checkFly(false);
    // Two more seconds on the ground show that landing really stops the clock: one left running
    // would raise the count past the expected value.
    frames(120);
    EXPECT_EQ(run->timeFly, c.counted) << c.seconds;
    EXPECT_EQ(run->scoreBay > 0, c.counted > 0);
    EXPECT_GE(run->scoreBay, 75 * c.counted);
    EXPECT_LE(run->scoreBay, 500 * c.counted);
  }
}

// A second break during slow motion restarts the one second instead of adding to it or being
// ignored. Without the restart the scale would be back at 1 by the second check, 1.3 s after the
// first break.
TEST_F(Controller, SlowMotionLastsOneRealSecondAndRestarts) {
  run->slowGame();
  frames(36);  // 0.6 s
  EXPECT_FLOAT_EQ(world.time_scale(), 0.3f);
  run->slowGame();
  frames(42);  // 1.3 s after the first break, 0.7 s after the second
  EXPECT_FLOAT_EQ(world.time_scale(), 0.3f);
  // Now 62 frames, about 1.03 s, have passed since the second break, so the restarted second has
  // just run out.
  frames(20);
  EXPECT_FLOAT_EQ(world.time_scale(), 1.0f);
}

// The number of entries in PointCharHinge sets how many breaks slot 8 survives. With three entries
// the first two calls only count and the third hides it.
TEST_F(Controller, SeatedControlHidesAtTheThirdBreakOfThreeJoints) {
  run->PointCharHinge = {"1", "4", "5"};
  run->objAll[8]->set_active(true);
  run->abccheckJoint();
  run->abccheckJoint();
  EXPECT_TRUE(run->objAll[8]->active_self());
  run->abccheckJoint();
  EXPECT_FALSE(run->objAll[8]->active_self());
  // The rider alone: the first break hides it.
  run->PointCharHinge.clear();
  // The count is still at 2 from the first half. It is cleared so that the hiding below is due to
  // the empty list and not to breaks already counted.
  run->sttcheck = 0;
  run->objAll[8]->set_active(true);
  run->abccheckJoint();
  EXPECT_FALSE(run->objAll[8]->active_self());
}

// Sweeps the list length from 0 to 4 to pin the threshold and the counter together. An empty list
// behaves like a list of one: the first break hides the control.
TEST_F(Controller, SeatedControlHidesAfterAsManyBreaksAsSeatJointsAndStaysHidden) {
  for (int joints = 0; joints <= 4; ++joints) {
    SCOPED_TRACE(std::to_string(joints) + " seat joints");
    run->PointCharHinge.assign(static_cast<size_t>(joints), "1");
    run->sttcheck = 0;
    run->objAll[8]->set_active(true);
    const int to_hide = std::max(joints, 1);
    for (int k = 1; k <= to_hide + 2; ++k) {
      run->abccheckJoint();
      EXPECT_EQ(run->objAll[8]->active_self(), k < to_hide) << "break " << k;
      // The counter stops one short of the threshold. With four joints it reads 1, 2, 3 and then
      // stays at 3 while the fourth and later breaks hide the control, which is why a control
      // shown again goes at the next break.
      EXPECT_EQ(run->sttcheck, std::min(k, to_hide - 1)) << "the count stops at the threshold";
    }
    // Shown again by anything else, the next break hides it at once.
    run->objAll[8]->set_active(true);
    run->abccheckJoint();
    EXPECT_FALSE(run->objAll[8]->active_self());
  }
  run->objAll.resize(5);  // a scene without the control: breaks are still counted
  run->PointCharHinge = {"1", "4", "5"};
  run->sttcheck = 0;
  // With five slots index 8 does not exist, so a break has to check the length of the list before
  // touching the control, yet still count.
  run->abccheckJoint();
  EXPECT_EQ(run->sttcheck, 1);
}

// addscoreDame draws a value into scoreBone and adds it to scoreDame, but leaves the run's total
// alone. addscoreall(0) then adds that stored draw to the total, while kinds 1 to 4 make their own
// draw and add it both to the total and to a field of their own.
TEST_F(Controller, DamageDrawsAndScoreKinds) {
  struct Range {
    int kind, lo, hi;
  } damage[] = {{0, 51, 99}, {1, 101, 199}, {2, 201, 399}, {3, 1, 75}, {4, 101, 199}, {5, 101, 199}, {8, 101, 199}};
  for (const auto& d : damage) {
    // One draw could fall inside wrong limits by luck, so each kind is drawn 200 times. Both
    // limits are inclusive.
    for (int i = 0; i < 200; ++i) {
      int before = run->scoreDame;
      run->addscoreDame(d.kind);
      ASSERT_GE(run->scoreBone, d.lo);
      ASSERT_LE(run->scoreBone, d.hi);
      ASSERT_EQ(run->scoreDame, before + run->scoreBone);
    }
  }
  // An unknown kind sets scoreBone to 0 rather than leaving the last draw there, so the add that
  // follows cannot count an old draw again.
  run->addscoreDame(9);
  EXPECT_EQ(run->scoreBone, 0);
  int total = run->scoreInGame;
  run->addscoreall(0);
  EXPECT_EQ(run->scoreInGame, total) << "a draw of no kind adds nothing";
  run->addscoreDame(0);
  int bone = run->scoreBone;
  run->addscoreall(0);
  run->addscoreall(0);
  EXPECT_EQ(run->scoreInGame, total + 2 * bone) << "two adds after one draw add it twice";
  struct Kind {
    int kind;
    // A pointer to member lets one loop check that each kind feeds its own field by exactly what
    // the total gained.
    int controll_game::*kept;
    int lo, hi;
  } kinds[] = {{1, &controll_game::scoreBay, 75, 500},
               {2, &controll_game::scoreQuay, 150, 300},
               {3, &controll_game::scoreVoXUong, 100, 300},
               {4, &controll_game::scorexevo, 75, 799}};
  for (const auto& k : kinds) {
    int kept = run->*k.kept, before = run->scoreInGame;
    run->addscoreall(k.kind);
    int added = run->scoreInGame - before;
    EXPECT_EQ(run->*k.kept - kept, added);
    EXPECT_GE(added, k.lo);
    EXPECT_LE(added, k.hi);
  }
  int before = run->scoreInGame;
  // An unknown kind changes no score, but the score line is still rewritten.
  run->addscoreall(5);
  EXPECT_EQ(run->scoreInGame, before);
  EXPECT_EQ(score_line->text, "Score :" + std::to_string(before)) << "every call refreshes the line";
}

// Ending the run fills the panel, stores a new best, stops the scene and starts a payout that
// lands about two seconds later in real time. The checks after each wait follow that order.
TEST_F(Controller, EndPanelLinesBestScoreAndPayout) {
  auto* wallet = world.create_object("wallet")->add_component<Scrpit_Coin>();
  world.create_object("pools")->add_component<PoolsControll>();
  run->ObjPrefabsCoin = bc::TemplateRef{"templates/ui/coin"};
  run->EndRun = world.create_object("EndRun");
  run->objEndGame = world.create_object("EndPanel");
  run->objEndGame->set_active(false);
  for (int i = 0; i < 8; ++i) run->txtallEndGame.emplace_back(world.create_object("line")->add_component<bc::Text>());
  auto* best_line = world.create_object("best")->add_component<bc::Text>();
  run->txtBestScore = best_line;
  // The stored map number is part of the key for the best score, so map 3 reads and writes
  // Save_bestScore3.
  bc::PrefStore::instance().set_int("Save_MapPlay", 3);
  bc::PrefStore::instance().set_int("Save_bestScore3", 1000);
  run->scoreInGame = 1234;
  run->scoreDame = 777;
  run->scoreBay = 900;
  run->timeFly = 3;
  run->scoreQuay = 300;
  run->intFlip = 1;
  run->showEndgame();
  std::vector<std::string> lines;
  for (auto& t : run->txtallEndGame) lines.push_back(t->text);
  // The first line is the payout, the total divided by 10 as integers: 1234 / 10 = 123. The last
  // is the best score, which is the new total because 1234 beats the stored 1000.
  EXPECT_EQ(lines, (std::vector<std::string>{"123", "777", "900(~3 Seconds)", "300(1 Flips)", "0(0 Parts)",
                                             "0(0 Parts)", "Score :1234", "BEST SCORE : 1234"}));
  EXPECT_EQ(bc::PrefStore::instance().get_int("Save_bestScore3"), 1234);
  EXPECT_EQ(best_line->text, "BEST SCORE : 1234") << "the run's own best line agrees with the panel";
  EXPECT_FLOAT_EQ(world.time_scale(), 0.0f);
  EXPECT_TRUE(run->objEndGame->active_self());
  // The pause button hides beside the panel; a pause and resume taken anyway keep the world still.
  Click_main menu;
  menu.settingMain(2);
  menu.settingMain(3);
  EXPECT_FLOAT_EQ(world.time_scale(), 0.0f);
  // After 70 frames, about 1.17 s, the coins are in flight but the wallet is still at 0. The 60
  // frames further on bring it to 2.17 s, when the 123 has been added.
  frames(70);  // real time: the payout runs while the scene stands still
  auto coins = world.find_with_tag("Untagged");
  int flying = 0;
  for (bc::GameObject* o : coins)
    if (o->get_component<CoinJump>()) ++flying;
  EXPECT_EQ(flying, 3);
  EXPECT_EQ(wallet->coin, 0);
  frames(60);
  EXPECT_EQ(wallet->coin, 123);
  EXPECT_TRUE(run->run_paid_out());

  // A score equal to the stored best leaves it, and the line shows the stored value.
  next_run();
  run->scoreInGame = 1234;
  bc::PrefStore::instance().set_int("Save_bestScore3", 1234);
  run->showEndgame();
  EXPECT_EQ(run->txtallEndGame[7]->text, "BEST SCORE : 1234");
}

// Two causes lead to the same ending: leaving the map starts the countdown on the first update,
// and a run that never settles gets it after 30 s. Each case has its own world and calls update by
// hand, since the controller is disabled.
TEST_F(Controller, ARunThatCannotComeToRestIsCountedDownAndEnds) {
  struct Case {
    const char* what;
    bool leave_map;
    float seconds_to_countdown;
  } cases[] = {{"rider left the map", true, 0.02f}, {"rider never rests", false, 30.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bc::World w;
    auto* r = w.create_object("Run")->add_component<controll_game>();
    r->set_enabled(false);  // no set-up; update is driven below
    bc::GameObject* box = w.create_object("box Map");
    // The map is a square from -10 to 10 on both axes. The bounds are handed over directly because
    // set-up does not run here.
    box->add_component<bc::PolygonCollider>()->points = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    r->remember_map_bounds(*box);
    bc::GameObject* rider = w.create_object("rider");
    bc::GameObject* root = w.create_object("spine1", &rider->transform());
    r->objchar = rider;
    bc::GameObject* countdown = w.create_object("countdown");
    countdown->add_component<txtendgame>();
    countdown->set_active(false);
    r->txtAnim = countdown;
    r->objEndGame = w.create_object("EndPanel");
    r->objEndGame->set_active(false);
    controll_game::playgame = true;
    // The child called spine1 is moved, not the rider above it, so the check depends on the
    // controller following the root. At y = -12 it is 2 below the lower edge.
    if (c.leave_map) root->transform().set_position({0, -12, 0});  // fell off the bottom
    float t = 0;
    // The 40 s limit ends the loop if the countdown never shows, so a failure is reported by the
    // time check instead of hanging.
    while (!countdown->active_self() && t < 40) {
      w.step_frame(0.02);
      r->update();
      t += 0.02f;
    }
    EXPECT_NEAR(t, c.seconds_to_countdown, 0.03f);
    // The rider's root may hide it again; the run still ends once the countdown's time is up.
    for (int i = 0; i < 150 && !r->end_panel_open(); ++i) {
      countdown->set_active(false);
      w.step_frame(0.02);
      r->update();
    }
    EXPECT_TRUE(r->end_panel_open());
    EXPECT_TRUE(r->objEndGame->active_self());
    bc::Time::set_time_scale(1);
    // playgame is static, so a true left here would outlive this case's world.
    controll_game::playgame = false;
  }
}

// Two amounts are owed when the controller goes, 1234 / 10 = 123 and the bonus of 200. With 40
// stored before, the store must end at 363.
TEST_F(Controller, LeavingBeforeThePayoutLandsStillPaysIt) {
  // Home tapped half a second after the panel opened, with the wallet torn down first: the
  // promised coins (payout and a video bonus) still reach the store, once.
  auto* wallet = world.create_object("wallet")->add_component<Scrpit_Coin>();
  run->objEndGame = world.create_object("EndPanel");
  bc::PrefStore::instance().set_int("CoinGame", 40);
  run->scoreInGame = 1234;
  run->showEndgame();
  run->coinVD = 200;
  run->addcoinVideo();
  frames(30);
  EXPECT_EQ(bc::PrefStore::instance().get_int("CoinGame"), 40);
  // The wallet goes a full frame before the controller, so at its teardown the controller has no
  // wallet to pay into and must get the coins to the store without one.
  world.destroy(&wallet->game_object());
  frames(1);
  world.destroy(&run->game_object());
  frames(1);
  EXPECT_EQ(bc::PrefStore::instance().get_int("CoinGame"), 40 + 123 + 200);
  // Two more seconds go past the time at which the payout would have landed, so a timer that
  // survived the teardown would show up as a second payment.
  frames(120);
  EXPECT_EQ(bc::PrefStore::instance().get_int("CoinGame"), 40 + 123 + 200);
}

// The number of coins is fixed and says nothing of the amount: totals of 9 and 0 pay nothing and
// still send three. The cases run in one world so that the later ones must draw on the pool filled
// by the first.
TEST_F(Controller, ThreeCoinsFlyWhateverThePayoutAndAllGoBackToTheirPool) {
  auto* wallet = world.create_object("wallet")->add_component<Scrpit_Coin>();
  world.create_object("pools")->add_component<PoolsControll>();
  run->ObjPrefabsCoin = bc::TemplateRef{"templates/ui/coin"};
  run->EndRun = world.create_object("EndRun");
  run->EndRun->transform().set_position({-8, 6, 0});
  run->positionRunCoin = world.create_object("RunCoin");
  run->positionRunCoin->transform().set_position({2, 3, 5});
  run->objBlack = world.create_object("black");
  run->objBlack->set_active(false);
  run->objAll[6]->transform().set_position({4, -2, 0});
  struct Case {
    int total, paid;
  } cases[] = {{9, 0}, {1234, 123}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    next_run();
    run->scoreInGame = c.total;
    const int before = wallet->coin;
    run->showEndgame();
    frames(62);  // 1 s of real time, behind a stopped scene
    // Checked before the lookup, so a pool that was never made stops the test here instead of
    // giving a null pointer to the lines below.
    ASSERT_TRUE(PoolsControll::instance->poolDiction.count("templates/ui/coin"));
    Pool* pool = PoolsControll::instance->poolDiction["templates/ui/coin"].get();
    std::vector<CoinJump*> flying;
    for (const auto& o : pool->lstPoolActive)
      if (o->active_self()) flying.push_back(o->get_component<CoinJump>());
    ASSERT_EQ(flying.size(), 3u) << "three coins, even for a payout of nothing";
    EXPECT_EQ(pool->lstPoolActive.size(), 3u) << "coins are reused from one payout to the next";
    EXPECT_TRUE(run->objBlack->active_self());
    for (CoinJump* coin : flying) {
      EXPECT_EQ(coin->destxxx.get(), run->EndRun.get());
      EXPECT_GE(coin->rdtime, 1.0f);
      EXPECT_LE(coin->rdtime, 1.2f);
    }
    EXPECT_EQ(wallet->coin, before);
    // About 2 s after the end the amount is in the wallet and the dark cover is gone, although a
    // coin with the longest flight may still be on its way.
    frames(60);
    EXPECT_EQ(wallet->coin - before, c.paid);
    EXPECT_FALSE(run->objBlack->active_self());
    frames(30);  // the last coin lands by 1.2 s and flashes for 0.2 s
    // The pointers taken during the flight can still be read because the pool keeps its coins and
    // only deactivates them.
    for (CoinJump* coin : flying) EXPECT_FALSE(coin->game_object().active_self()) << "back in the pool";
    EXPECT_EQ(pool->lstPoolInActive.size(), 3u);
  }
}

// Both payouts place coins at random around a point, but use different points and spreads: the end
// of a run takes positionRunCoin within 1 unit, the video bonus takes slot 6 within 3 units.
TEST_F(Controller, CoinsStartAroundTheirPayoutPointFlatOnTheScreen) {
  world.create_object("wallet")->add_component<Scrpit_Coin>();
  world.create_object("pools")->add_component<PoolsControll>();
  run->ObjPrefabsCoin = bc::TemplateRef{"templates/ui/coin"};
  run->EndRun = world.create_object("EndRun");
  run->positionRunCoin = world.create_object("RunCoin");
  run->positionRunCoin->transform().set_position({2, 3, 5});
  run->objAll[6]->transform().set_position({4, -2, 0});
  // The coins as placed: a jump moves its coin from the frame after it starts.
  auto placed_coins = [&] {
    std::vector<bc::Vec3> at;
    // Steps one frame at a time and stops at the first that shows an active coin, because a later
    // reading would include movement. The 80 frames leave room for the second that passes before
    // the coins appear.
    for (int f = 0; f < 80 && at.empty(); ++f) {
      world.step_frame(1.0 / 60);
      // The pool is made with the first coin, so there is none to look in during the first wait.
      if (!PoolsControll::instance->poolDiction.count("templates/ui/coin")) continue;
      for (const auto& o : PoolsControll::instance->poolDiction["templates/ui/coin"]->lstPoolActive)
        if (o->active_self()) at.push_back(o->transform().position());
    }
    frames(120);  // every coin lands and goes back
    return at;
  };
  struct Case {
    bool video;
    bc::Vec3 around;
    float spread;
  } cases[] = {{false, {2, 3, 0}, 1.0f}, {true, {4, -2, 0}, 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.video ? "video payout" : "end of run");
    next_run();
    if (c.video)
      run->addcoinVideo();
    else
      run->showEndgame();
    std::vector<bc::Vec3> at = placed_coins();
    ASSERT_EQ(at.size(), 3u);
    for (bc::Vec3 p : at) {
      EXPECT_LE(std::abs(p.x - c.around.x), c.spread);
      EXPECT_LE(std::abs(p.y - c.around.y), c.spread);
      // The end-of-run point lies at z = 5, so copying the whole position would fail here.
      EXPECT_FLOAT_EQ(p.z, 0) << "z is 0 whatever the payout point's z";
    }
    EXPECT_FALSE(at[0] == at[1]) << "each coin draws its own offset";
  }
}

// rdcoinvide draws an offer from 150 to 299 and shows it in slot 9. addcoinVideo pays that amount,
// showing it with a plus sign in slot 7 while slot 6 is visible, and hides slot 6 once the coins
// are paid.
TEST_F(Controller, VideoBonusPaysItsDrawAndOffersANewOne) {
  auto* wallet = world.create_object("wallet")->add_component<Scrpit_Coin>();
  run->objAll[9]->add_component<bc::Text>();
  run->objAll[7]->add_component<bc::Text>();
  run->objAll[6]->set_active(false);
  std::vector<int> paid;
  for (int round = 0; round < 2; ++round) {
    run->rdcoinvide();
    // Copied before the payout, so the checks below hold to the amount that was offered even if
    // coinVD changes later.
    int offered = run->coinVD;
    EXPECT_GE(offered, 150);
    EXPECT_LE(offered, 299);
    EXPECT_EQ(run->objAll[9]->get_component<bc::Text>()->text, std::to_string(offered));
    int before = wallet->coin;
    run->addcoinVideo();
    EXPECT_TRUE(run->objAll[6]->active_self());
    EXPECT_EQ(run->objAll[7]->get_component<bc::Text>()->text, "+" + std::to_string(offered));
    frames(130);
    EXPECT_EQ(wallet->coin - before, offered);
    EXPECT_FALSE(run->objAll[6]->active_self());
    paid.push_back(offered);
  }
}

// The run is ended with an air clock and a slow-motion timer still pending, then fed late reports.
// Either timer could change the score or the time scale behind the panel if the ending did not put
// a stop to it.
TEST_F(Controller, ARunEndsOnceAndNothingScoresBehindTheEndPanel) {
  auto* wallet = world.create_object("wallet")->add_component<Scrpit_Coin>();
  run->objEndGame = world.create_object("EndPanel");
  for (int i = 0; i < 8; ++i) run->txtallEndGame.emplace_back(world.create_object("line")->add_component<bc::Text>());
  bc::GameObject* countdown = world.create_object("countdown");
  auto* digits = countdown->add_component<txtendgame>();
  digits->objTxt = world.create_object("digit")->add_component<bc::Text>();
  run->txtAnim = countdown;
  run->scoreInGame = 1234;
  run->checkFly(true);  // in the air as the run ends: the air clock is running
  frames(30);
  run->slowGame();  // a head break half a second before the end
  frames(6);
  // Three requests to end the same run follow, two from the countdown and one direct. Only one may
  // pay, so the wallet must finish at 123 and not at a multiple of it.
  digits->num0();
  digits->num0();  // the countdown shown again reaches 0 a second time
  run->showEndgame();
  std::vector<std::string> panel;
  for (auto& t : run->txtallEndGame) panel.push_back(t->text);
  const std::string line = score_line->text;

  // Behind the panel: the rider's root still reports flight, flips and breaks.
  run->checkFly(false);
  run->checkFly(true);
  run->addscoreDame(2);
  run->addscoreall(0);
  run->addscoreall(2);
  run->slowGame();
  // Four seconds outlast the one second of slow motion and the roughly two seconds of the payout,
  // so whatever was pending has had its chance to act before the checks.
  frames(240);  // 4 s of real time
  EXPECT_FLOAT_EQ(world.time_scale(), 0.0f) << "no slow motion sets the scale back behind the panel";
  EXPECT_EQ(run->scoreInGame, 1234);
  EXPECT_EQ(run->timeFly, 0);
  EXPECT_EQ(run->scoreBay, 0);
  EXPECT_EQ(run->scoreDame, 0);
  EXPECT_EQ(score_line->text, line);
  std::vector<std::string> after;
  for (auto& t : run->txtallEndGame) after.push_back(t->text);
  EXPECT_EQ(after, panel);
  EXPECT_EQ(wallet->coin, 123) << "paid once";
  bc::Time::set_time_scale(1);
}

// Whichever object is torn down first, the coins owed must reach the store exactly once, 40 + 123
// = 163, and without an error being logged on the way.
TEST_F(Controller, LeavingDuringThePayoutPaysWithoutAnErrorLine) {
  // The scene goes while the payout waits: wallet and run controller are destroyed together,
  // in either order of their destroy callbacks.
  for (bool wallet_first : {true, false}) {
    SCOPED_TRACE(wallet_first ? "wallet first" : "run first");
    auto* wallet = world.create_object("wallet")->add_component<Scrpit_Coin>();
    bc::PrefStore::instance().set_int("CoinGame", 40);
    // Wallet and store start from the same balance, so the result is the same whether the coins go
    // through the wallet or straight to the store.
    wallet->coin = 40;
    next_run();
    run->scoreInGame = 1234;
    run->showEndgame();
    frames(90);  // 1.5 s: the coins fly, nothing is paid yet
    bc::log::clear_errors();
    // Both objects are looked up before either destroy, since the components used to find them may
    // be gone afterwards.
    bc::GameObject* w = &wallet->game_object();
    bc::GameObject* r = &run->game_object();
    world.destroy(wallet_first ? w : r);
    world.destroy(wallet_first ? r : w);
    frames(1);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(bc::log::errors().empty()) << bc::log::errors().front();
    EXPECT_EQ(bc::PrefStore::instance().get_int("CoinGame"), 40 + 123);
    // next_run copies its references from the current controller, so the second pass needs a live
    // one in place of the one just destroyed.
    run = world.create_object("Run")->add_component<controll_game>();
    run->set_enabled(false);
    run->objEndGame = world.create_object("EndPanel");
    bc::Time::set_time_scale(1);
  }
}

// Positions are stored from 0 and shown from 1, so vehicle 5 at position 1 reads 2/4. The number
// after the slash depends on the vehicle: 7 for vehicle 0, 4 for vehicles 5 and 21.
TEST_F(Controller, TheMountControlNamesThePositionAmongTheVehiclesPositions) {
  auto* caption = world.create_object("caption")->add_component<pose_caption>();
  caption->label = caption->game_object().add_component<bc::Text>();
  struct Case {
    int vehicle, position;
    const char* shown;
  } cases[] = {{0, 0, "POSE 1/7"}, {5, 1, "POSE 2/4"}, {21, 3, "POSE 4/4"}};
  for (const Case& c : cases) {
    run->intCar = c.vehicle;
    run->PointPosition = c.position;
    frames(1);
    EXPECT_EQ(caption->label->text, c.shown);
  }
  // Both numbers are rounded to the nearest whole: 41.6 becomes 42 and 17.4 becomes 17.
  EXPECT_EQ(height_marker::line(41.6f, 17.4f), "42 m UP  17 m/s");
}

}  // namespace

// The list must match what the start of a run will create from the stored choices, in the order
// map, rider, vehicle, effects, coin. A choice that yields no template is left out rather than
// listed as an empty path.
TEST_F(Controller, TheTemplatesReadAheadAreThoseTheStoredChoicesInstantiate) {
  auto refs = [](const std::string& stem, int n) {
    std::vector<bc::TemplateRef> out;
    for (int i = 0; i < n; ++i) out.push_back({stem + std::to_string(i)});
    return out;
  };
  run->obj_nhanvat = refs("riders/r", 3);
  run->obj_car = refs("vehicles/v", 4);  // entry k is vehicle k + 1
  // The empty entry in the middle must be skipped without ending the list, so fx/b is still
  // expected after it.
  run->effall = {{"fx/a"}, {}, {"fx/b"}};
  run->ObjPrefabsCoin = {"ui/coin"};
  struct Case {
    int rider, vehicle, map;
    bool random_map;
    std::vector<std::string> expected;
  };
  // Vehicle 0 means no vehicle, and a stored 3 picks entry 2, vehicles/v2. In the last case rider
  // 7 of 3 and vehicle 9 of 4 drop out, while map 99 turns into map 0.
  const std::vector<Case> cases = {
      {0, 0, 0, false, {"Level/Simple Stairs0", "riders/r0", "fx/a", "fx/b", "ui/coin"}},
      {2, 3, 5, false, {"Level/Simple Stairs5", "riders/r2", "vehicles/v2", "fx/a", "fx/b", "ui/coin"}},
      {1, 4, 2, true, {"riders/r1", "vehicles/v3", "fx/a", "fx/b", "ui/coin"}},  // the map is drawn at start
      {7, 9, 99, false, {"Level/Simple Stairs0", "fx/a", "fx/b", "ui/coin"}},    // out of range: start falls back
  };
  for (const Case& c : cases) {
    bc::PrefStore::instance().set_int("Save_ChaPlay", c.rider);
    bc::PrefStore::instance().set_int("Save_CarPlay", c.vehicle);
    bc::PrefStore::instance().set_int("Save_MapPlay", c.map);
    controll_home::checkrdmap = c.random_map;
    EXPECT_EQ(run->run_template_paths(), c.expected) << "rider " << c.rider << ", vehicle " << c.vehicle;
  }
  // The flag is static and the third case sets it, so it is put back for the tests that follow.
  controll_home::checkrdmap = false;
}
