/*
 * Steps a world by frames of known length and checks what its clocks, routines and delayed calls
 * have done by then. A routine runs inside start_routine up to its first wait and is then resumed
 * by the frames, until it ends, is stopped or loses its owner. Scaled waits, delayed calls and
 * physics steps follow the time scale; real waits do not. Most expected numbers are plain sums of
 * frame times, with 1/60 s as the usual frame and 0.02 s as the physics step.
 */
#include "core_fixture.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"

namespace bc::test {
namespace {

using TimeAndRoutines = CoreTest;

struct Waiter : Component {
  // Stays negative until a wait has ended; the loops below use that as their sign to go on.
  double resumed_real = -1;
  int steps_seen = 0;
  Routine scaled(float s) {
    co_await seconds(s);
    resumed_real = Time::unscaled_time();
  }
  Routine real(float s) {
    co_await realtime(s);
    resumed_real = Time::unscaled_time();
  }
  // Adds one for each frame that resumes it and never ends by itself. It writes through the
  // pointer, so the counter must outlive the routine.
  Routine count_frames(int* counter) {
    for (;;) {
      co_await next_frame();
      ++*counter;
    }
  }
  void fixed_update() override { ++steps_seen; }
};

Waiter* make_waiter(World& w) { return w.create_object("w")->add_component<Waiter>(); }

TEST_F(TimeAndRoutines, ScaledWaitFollowsTimeScale) {
  struct Case {
    float scale;
    double expect_real;  // < 0: never ends within 10 s
  } cases[] = {{1.0f, 1.0}, {0.3f, 1.0 / 0.3}, {2.0f, 0.5}, {0.0f, -1}};
  for (const auto& c : cases) {
    // A world for each case, so that its clock starts at 0 and the scale of the last case is gone.
    World w;
    Waiter* wt = make_waiter(w);
    w.set_time_scale(c.scale);
    wt->start_routine(wt->scaled(1.0f));
    // At most 600 frames, or 10 s. At scale 0.3 the wait takes 1 / 0.3 = 3.33 s, about 200 frames;
    // at scale 0 the loop runs out.
    for (int i = 0; i < 600 && wt->resumed_real < 0; ++i) w.step_frame(1.0 / 60.0);
    if (c.expect_real < 0) {
      EXPECT_LT(wt->resumed_real, 0) << "scale " << c.scale;
    } else {
      // Resumes on the first frame after the time has passed.
      EXPECT_NEAR(wt->resumed_real, c.expect_real, 1.0 / 60.0 + 1e-6) << "scale " << c.scale;
      EXPECT_GE(wt->resumed_real + 1e-6, c.expect_real) << "scale " << c.scale;
    }
  }
}

TEST_F(TimeAndRoutines, RealWaitIgnoresTimeScale) {
  for (float scale : {1.0f, 0.3f, 0.0f}) {
    World w;
    Waiter* wt = make_waiter(w);
    w.set_time_scale(scale);
    wt->start_routine(wt->real(1.0f));
    for (int i = 0; i < 120 && wt->resumed_real < 0; ++i) w.step_frame(1.0 / 60.0);
    EXPECT_NEAR(wt->resumed_real, 1.0, 1.0 / 60.0 + 1e-6) << "scale " << scale;
  }
}

TEST_F(TimeAndRoutines, PhysicsStepsPerRealSecond) {
  struct Case {
    float scale;
    // One real second at scale 0.3 is 0.3 s of game time, and 0.3 / 0.02 = 15. The count is exact,
    // so rounding in the sixty added frame times may not cost a step.
    int steps;
  } cases[] = {{1.0f, 50}, {0.3f, 15}, {0.0f, 0}};
  for (const auto& c : cases) {
    World w;
    Waiter* wt = make_waiter(w);
    w.set_time_scale(c.scale);
    for (int i = 0; i < 60; ++i) w.step_frame(1.0 / 60.0);
    EXPECT_EQ(wt->steps_seen, c.steps) << "scale " << c.scale;
    EXPECT_EQ(static_cast<int>(w.physics_steps()), c.steps);
  }
}

TEST_F(TimeAndRoutines, DeltaTimeReadsFixedStepInsidePhysicsStep) {
  struct Probe : Component {
    float seen = 0;
    void fixed_update() override { seen = Time::delta_time(); }
  };
  auto* p = world.create_object("p")->add_component<Probe>();
  // Three frames reach 0.05 s, enough for steps at 0.02 and 0.04 s. The frame's own time would
  // read 0.0167.
  frames(3);
  EXPECT_FLOAT_EQ(p->seen, 0.02f);
}

TEST_F(TimeAndRoutines, SlowFrameIsCappedSoTheGameSlows) {
  Waiter* wt = make_waiter(world);
  world.step_frame(2.0);
  EXPECT_LE(world.time(), 1.0 / 3.0 + 1e-6);
  // A third of a second holds 16 whole steps of 0.02 s; the limit leaves room for one more. Only
  // game time is capped, the unscaled clock takes the full 2 s.
  EXPECT_LE(wt->steps_seen, 17);
  EXPECT_DOUBLE_EQ(world.unscaled_time(), 2.0);
}

TEST_F(TimeAndRoutines, RoutineRunsAtOnceUpToFirstWaitAndResumesOnALaterFrame) {
  Waiter* wt = make_waiter(world);
  int n = 0;
  wt->start_routine(wt->count_frames(&n));
  EXPECT_EQ(n, 0);
  frames(1);
  EXPECT_EQ(n, 1);
  frames(3);
  EXPECT_EQ(n, 4);
}

TEST_F(TimeAndRoutines, RoutineStopsWhenObjectDeactivatedAndDoesNotComeBack) {
  Waiter* wt = make_waiter(world);
  int n = 0;
  wt->start_routine(wt->count_frames(&n));
  frames(2);
  GameObject* parent = world.create_object("parent");
  wt->transform().set_parent(&parent->transform());
  parent->set_active(false);  // via the parent counts too
  frames(2);
  parent->set_active(true);
  frames(2);
  EXPECT_EQ(n, 2);
}

TEST_F(TimeAndRoutines, DisablingTheComponentDoesNotStopItsRoutines) {
  Waiter* wt = make_waiter(world);
  int n = 0;
  wt->start_routine(wt->count_frames(&n));
  wt->set_enabled(false);
  frames(3);
  EXPECT_EQ(n, 3);
}

TEST_F(TimeAndRoutines, StopByHandleStopsExactlyThatRoutine) {
  Waiter* wt = make_waiter(world);
  int a = 0, b = 0;
  RoutineHandle ha = wt->start_routine(wt->count_frames(&a));
  wt->start_routine(wt->count_frames(&b));
  frames(1);
  EXPECT_TRUE(ha.running());
  ha.stop();
  EXPECT_FALSE(ha.running());
  frames(2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
}

TEST_F(TimeAndRoutines, EndedRoutinesLeaveTheScheduler) {
  struct Ender : Component {
    RoutineHandle self;
    Routine finish() { co_await next_frame(); }
    Routine stop_itself() {
      co_await next_frame();
      // Stops the routine while it is running: it carries on to the next wait and is not resumed
      // from there, so its frame must not be freed during this call.
      self.stop();
      co_await next_frame();
    }
  };
  enum class End { Finishes, StoppedByHandle, StopsItself, OwnerDestroyed };
  for (End end : {End::Finishes, End::StoppedByHandle, End::StopsItself, End::OwnerDestroyed}) {
    World w;
    auto* e = w.create_object("e")->add_component<Ender>();
    int n = 0;
    auto* counter = w.create_object("c")->add_component<Waiter>();
    counter->start_routine(counter->count_frames(&n));  // stays, and keeps being resumed
    RoutineHandle h = e->start_routine(end == End::Finishes ? e->finish() : e->stop_itself());
    // Soon enough, though the routine has already started: it is still at its first wait and reads
    // self only in a later frame.
    e->self = h;
    if (end == End::StoppedByHandle) h.stop();
    if (end == End::OwnerDestroyed) w.destroy(&e->game_object());
    for (int i = 0; i < 4; ++i) w.step_frame(1.0 / 60.0);
    // The one left is the counter's routine. Its four resumes in four frames show that taking the
    // other out of the list did not make the scheduler skip it.
    EXPECT_EQ(w.scheduler().count(), 1u) << static_cast<int>(end);
    EXPECT_FALSE(h.running()) << static_cast<int>(end);
    EXPECT_EQ(n, 4) << static_cast<int>(end);
  }
}

TEST_F(TimeAndRoutines, RoutineLivesOnTheComponentThatStartedIt) {
  Waiter* a = make_waiter(world);
  Waiter* b = world.create_object("other")->add_component<Waiter>();
  int n = 0;
  // The routine comes from a method of a, but b started it and so owns it; switching a off leaves
  // it running.
  b->start_routine(a->count_frames(&n));  // a's routine, started on b
  a->game_object().set_active(false);
  frames(2);
  EXPECT_EQ(n, 2);
  world.destroy(&b->game_object());
  frames(2);
  EXPECT_EQ(n, 3) << "runs in the frame of the destroy, then stops with its owner";
}

TEST_F(TimeAndRoutines, EndOfFrameAndPhysicsStepWaits) {
  struct Seq : Component {
    std::vector<std::string> log;
    Routine go() {
      co_await end_of_frame();
      log.push_back("eof" + std::to_string(Time::frame_count()));
      co_await physics_step();
      log.push_back("step" + std::to_string(World::current().physics_steps()));
      co_await wait_until([this] { return ready; });
      log.push_back("until" + std::to_string(Time::frame_count()));
    }
    bool ready = false;
  };
  auto* s = world.create_object("s")->add_component<Seq>();
  frames(1);  // nothing started yet
  s->start_routine(s->go());
  frames(1);
  EXPECT_EQ(s->log, (std::vector<std::string>{"eof2"}));
  frames(2, 0.02);
  EXPECT_EQ(s->log.size(), 2u);
  // The end of frame 2 is at 0.033 s, with one step done. Frame 3 reaches 0.053 s and holds step
  // 2, and the routine then waits for ready through frame 4.
  EXPECT_EQ(s->log[1], "step2");
  s->ready = true;
  frames(1);
  EXPECT_EQ(s->log.back(), "until5");
}

TEST_F(TimeAndRoutines, AwaitingAnotherRoutine) {
  struct Chain : Component {
    bool after = false;
    Routine inner() { co_await seconds(0.1f); }
    Routine outer() {
      RoutineHandle h = start_routine(inner());
      co_await h;
      after = true;
    }
  };
  auto* c = world.create_object("c")->add_component<Chain>();
  c->start_routine(c->outer());
  // The inner wait of 0.1 s takes six frames: after three it is still on, after nine both routines
  // are through.
  frames(3);
  EXPECT_FALSE(c->after);
  frames(6);
  EXPECT_TRUE(c->after);
}

TEST_F(TimeAndRoutines, DelayedCallsByName) {
  GameObject* o = world.create_object("o");
  auto* r = o->add_component<Recorder>();
  r->invoke("ping", 0.5f);
  r->invoke("ping", 0.5f);
  r->invoke("ping_with", 0.1f);  // int methods get 0 from a delayed call
  r->cancel_invoke("ping_with");
  EXPECT_TRUE(r->is_invoking("ping"));
  // 29 frames make 0.483 s, just short of the delay, and 31 make 0.517 s. The same name queued
  // twice counts as two calls, and cancelling the other name leaves both alone.
  frames(29);
  EXPECT_EQ(r->pinged, 0);
  frames(2);
  EXPECT_EQ(r->pinged, 2);
  EXPECT_FALSE(r->is_invoking("ping"));

  // Scaled time: stands still at time scale 0; goes on when the component is disabled.
  r->invoke("ping", 0.1f);
  world.set_time_scale(0);
  frames(30);
  EXPECT_EQ(r->pinged, 2);
  world.set_time_scale(1);
  r->set_enabled(false);
  frames(7);
  EXPECT_EQ(r->pinged, 3);
}

TEST_F(TimeAndRoutines, WaitsEndOnTheFrameThatReachesThemDespiteFloatFrameTimes) {
  // Five 0.02 s frames sum to a hair under 0.1 s in float steps; the wait is still over.
  GameObject* o = world.create_object("o");
  auto* r = o->add_component<Recorder>();
  r->invoke("ping", 0.1f);
  bool resumed = false;
  // The flag is passed as a parameter because a coroutine keeps its parameters but not the lambda:
  // the lambda is a temporary that is gone after this statement, and captures would go with it.
  r->start_routine([](bool& flag) -> Routine {
    co_await seconds(0.1f);
    flag = true;
  }(resumed));
  frames(4, 0.02);
  EXPECT_EQ(r->pinged, 0);
  EXPECT_FALSE(resumed);
  frames(1, 0.02);
  EXPECT_EQ(r->pinged, 1);
  EXPECT_TRUE(resumed);
}

TEST_F(TimeAndRoutines, DelayedCallOfUnknownMethodIsIgnoredWithAnErrorLine) {
  auto* r = world.create_object("o")->add_component<Recorder>();
  r->invoke("no_such", 0.1f);
  ASSERT_EQ(log::errors().size(), 1u);
  EXPECT_NE(log::errors()[0].find("no_such"), std::string::npos);
  frames(10);
  EXPECT_EQ(r->pinged, 0);
}

TEST_F(TimeAndRoutines, DelayedCallsMadeByADelayedCallRunOnTheNextFrame) {
  auto* r = world.create_object("o")->add_component<Recorder>();
  r->invoke_repeating("fan_out", 0.0f, 1.0f);
  r->invoke("ping", 0.0f);  // after the repeating one in the list
  frames(1);
  // fan_out queues its calls while the list is being walked. They have to wait, while this ping,
  // queued earlier, must still be reached.
  EXPECT_EQ(r->pinged, 1);
  frames(1);
  // The one ping from before plus 64 queued by fan_out, whose next turn is a second away.
  EXPECT_EQ(r->pinged, 65);
  EXPECT_TRUE(r->is_invoking("fan_out"));
}

TEST_F(TimeAndRoutines, RepeatingDelayedCall) {
  auto* r = world.create_object("o")->add_component<Recorder>();
  r->invoke_repeating("ping", 0.0f, 0.25f);
  frames(60);
  EXPECT_EQ(r->pinged, 5);  // at 0, 0.25, 0.5, 0.75 and 1.0
  r->cancel_invoke();
  frames(60);
  EXPECT_EQ(r->pinged, 5);
}

TEST_F(TimeAndRoutines, TimeScaleChangeTakesEffectNextFrame) {
  struct Setter : Component {
    float dt_after_set = -1;
    void update() override {
      if (Time::frame_count() == 2) {
        Time::set_time_scale(0.5f);
        dt_after_set = Time::delta_time();
      }
    }
  };
  auto* s = world.create_object("s")->add_component<Setter>();
  frames(3, 0.1);
  EXPECT_FLOAT_EQ(s->dt_after_set, 0.1f);
  // Frames 1 and 2 add 0.1 s each and frame 3, the first at half speed, adds 0.05.
  EXPECT_NEAR(world.time(), 0.25, 1e-6);
}

}  // namespace
}  // namespace bc::test
