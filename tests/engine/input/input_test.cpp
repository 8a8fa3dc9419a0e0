/*
 * Follows input from names and script text to what a component reads during a frame. Name lookup
 * and the two script forms are checked on their own, and InputState is fed by hand, with
 * begin_frame before each batch of events. The fixture tests go the whole way: a script, SDL
 * events or a posted event go in, the world steps, and a Probe component writes down what Input
 * reports as one string per frame. Input is reached through static calls, so the last test checks
 * that they also answer when the world has no input system.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"

namespace bc {
namespace {

// Lookup ignores case and accepts a few spellings of one key, such as "Escape" and "esc" or "left
// shift" and "LeftShift". A name that is unknown or empty gives None.
TEST(Keys, NamesInTheirUsualForms) {
  struct Case {
    const char* name;
    Key key;
  } cases[] = {
      {"space", Key::Space},
      {"Escape", Key::Escape},
      {"esc", Key::Escape},
      {"F3", Key::F3},
      {"f11", Key::F11},
      {"UpArrow", Key::Up},
      {"left", Key::Left},
      {"W", Key::W},
      {"d", Key::D},
      {"1", Key::Num1},
      {"Alpha7", Key::Num7},
      {"left shift", Key::LeftShift},
      {"LeftShift", Key::LeftShift},
      {"return", Key::Return},
      {"f13", Key::None},
      {"", Key::None},
  };
  for (const Case& c : cases) EXPECT_EQ(key_from_name(c.name), c.key) << c.name;
  // Starts at 1, leaving out value 0. For the rest, the name a key reports must lead back to that
  // key, including keys that the table above does not list.
  for (int i = 1; i < kKeyCount; ++i)
    EXPECT_EQ(key_from_name(key_name(static_cast<Key>(i))), static_cast<Key>(i)) << key_name(static_cast<Key>(i));
}

TEST(PadButtons, NamesRoundTripAndUnknownsAreNone) {
  EXPECT_EQ(pad_button_from_name("A"), PadButton::A);
  // The underscore here and the blank in the next name show that either may separate the words.
  EXPECT_EQ(pad_button_from_name("dpad_left"), PadButton::DpadLeft);
  EXPECT_EQ(pad_button_from_name("Left Shoulder"), PadButton::LeftShoulder);
  EXPECT_EQ(pad_button_from_name("z"), PadButton::None);
  EXPECT_EQ(pad_button_from_name(""), PadButton::None);
  for (int i = 1; i < kPadButtonCount; ++i) {
    auto b = static_cast<PadButton>(i);
    EXPECT_EQ(pad_button_from_name(pad_button_name(b)), b) << pad_button_name(b);
  }
}

// Sets only the type and the key; the other fields keep their defaults.
InputEvent key(InputEvent::Type t, Key k) {
  InputEvent e;
  e.type = t;
  e.key = k;
  return e;
}

TEST(InputStateAxes, RiseFallAndSnapLikeTheReferenceInputManager) {
  InputState s;
  // One frame of fixed length: begin_frame first, then the events, and the axes last so that they
  // move according to the keys as they stand after those events.
  auto frame = [&](std::vector<InputEvent> events) {
    s.begin_frame();
    for (auto& e : events) s.apply(e);
    s.update_axes(0.1f);
    return s.axis("Horizontal");
  };
  using T = InputEvent::Type;
  // Sensitivity 3: 0.3 a tenth of a second, up to 1.
  EXPECT_NEAR(frame({key(T::KeyDown, Key::Right)}), 0.3f, 1e-5);
  // No new event, but Right is still held, so the axis climbs by another 3 * 0.1. The fourth step
  // would reach 1.2 and is held at 1.
  EXPECT_NEAR(frame({}), 0.6f, 1e-5);
  EXPECT_NEAR(frame({}), 0.9f, 1e-5);
  EXPECT_NEAR(frame({}), 1.0f, 1e-5);
  // Gravity 3 on release.
  EXPECT_NEAR(frame({key(T::KeyUp, Key::Right)}), 0.7f, 1e-5);
  // Snap: the opposite key starts from zero, not from 0.7.
  EXPECT_NEAR(frame({key(T::KeyDown, Key::A)}), -0.3f, 1e-5);
  // The raw value has no ramp: it is at -1 in the same frame in which the smoothed one has only
  // reached -0.3.
  EXPECT_FLOAT_EQ(s.axis_raw("Horizontal"), -1.0f);
  // Both ways at once cancel and fall back.
  EXPECT_NEAR(frame({key(T::KeyDown, Key::D)}), 0.0f, 1e-5);
  EXPECT_FLOAT_EQ(s.axis("Vertical"), 0.0f);
  // An unknown axis name reads as zero and is not an error.
  EXPECT_FLOAT_EQ(s.axis("NoSuchAxis"), 0.0f);
}

TEST(InputStatePointer, DownAndUpInOneFrameIsAPressAndARelease) {
  // A click shorter than a frame must not get lost, so press and release are reported separately
  // from the held state, which is already false again by the time it is read.
  InputState s;
  s.begin_frame();
  s.apply({InputEvent::Type::PointerDown, {10, 20}});
  s.apply({InputEvent::Type::PointerUp, {12, 22}});
  EXPECT_TRUE(s.pointer_pressed());
  EXPECT_TRUE(s.pointer_released());
  EXPECT_FALSE(s.pointer_held());
  // Both events stay in the list in the order they came, while the position is that of the last
  // one.
  ASSERT_EQ(s.pointer_events().size(), 2u);
  EXPECT_EQ(s.pointer_events()[0].type, PointerEvent::Type::Down);
  EXPECT_EQ(s.pointer_position(), (Vec2{12, 22}));
  // A new frame forgets the presses and releases of the one before; without this a click would be
  // reported again.
  s.begin_frame();
  EXPECT_FALSE(s.pointer_pressed());
  EXPECT_FALSE(s.pointer_released());
  // An up without a down is no release.
  s.apply({InputEvent::Type::PointerUp, {1, 1}});
  EXPECT_FALSE(s.pointer_released());
}

TEST(InputScriptParse, JsonAndLinesGiveTheSameEvents) {
  const char* json = R"([
    {"frame": 3, "type": "pointer_down", "x": 100, "y": 200},
    {"t": 0.5, "type": "pointer_up", "ui": "#Canvas/Play"},
    {"frame": 4, "type": "key_down", "key": "F3"},
    {"frame": 5, "type": "scroll", "dy": -2}
  ])";
  // A # inside a value, as in ui=#Canvas/Play, belongs to the value; at the start of a line or
  // after blanks it opens a comment.
  const char* lines =
      "# a comment\n"
      "frame=3 pointer_down x=100 y=200\n"
      "\n"
      "t=0.5 pointer_up ui=#Canvas/Play   # aimed at the play button\n"
      "frame=4 key_down key=F3\n"
      "frame=5 scroll dy=-2\n";
  // Both texts face the same expectations, which is what keeps the two forms interchangeable.
  for (const char* text : {json, lines}) {
    std::string err;
    auto s = parse_input_script(text, "script", &err);
    ASSERT_TRUE(s) << err;
    ASSERT_EQ(s->events.size(), 4u);
    EXPECT_EQ(s->events[0].frame, 3u);
    EXPECT_EQ(s->events[0].type, InputEvent::Type::PointerDown);
    EXPECT_EQ(*s->events[0].position, (Vec2{100, 200}));
    EXPECT_DOUBLE_EQ(*s->events[1].t, 0.5);
    // The leading # is kept here; it is dropped only when the locator is asked for the element.
    EXPECT_EQ(s->events[1].ui, "#Canvas/Play");
    // A ui target has no position yet: its centre is looked up when the event is due.
    EXPECT_FALSE(s->events[1].position);
    EXPECT_EQ(s->events[2].key, Key::F3);
    EXPECT_FLOAT_EQ(s->events[3].scroll, -2.0f);
  }
}

TEST(InputScriptParse, TapsByLabelInBothForms) {
  const char* json = R"([{"t": 2.0, "type": "tap", "label": "BUY"},
                         {"t": 5, "type": "tap", "label": "Hole Slice", "index": 1}])";
  // In the line form a label runs to the end of the line so that it may contain blanks, which is
  // why index stands before it.
  const char* lines = "t=2 tap label=BUY\nt=5 tap index=1 label=Hole Slice  \n";
  for (const char* text : {json, lines}) {
    std::string err;
    auto s = parse_input_script(text, "script", &err);
    ASSERT_TRUE(s) << err;
    ASSERT_EQ(s->events.size(), 2u);
    EXPECT_TRUE(s->events[0].tap);
    // A tap is stored as a pointer down with the tap flag set, so code that looks at the type
    // alone sees a press.
    EXPECT_EQ(s->events[0].type, InputEvent::Type::PointerDown);
    EXPECT_EQ(s->events[0].label, "BUY");
    // The first entry gives no index and gets 0.
    EXPECT_EQ(s->events[0].index, 0);
    EXPECT_EQ(s->events[1].label, "Hole Slice") << "the rest of the line, trailing blanks aside";
    EXPECT_EQ(s->events[1].index, 1);
  }
}

TEST(InputScriptParse, BrokenEntriesSayWhereAndWhat) {
  // The expected text is only a part of the message, so wording around it may change. Among the
  // range cases, 4294967296 is 2^32, which would wrap to 0 in 32 bits, and 1e300 is far beyond the
  // largest float, about 3.4e38.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {R"([{"type": "pointer_down", "x": 1, "y": 2}])", "events[0]: expected \"frame\" or \"t\""},
      {R"([{"frame": 1, "type": "swipe", "x": 1, "y": 2}])", "events[0].type: expected one of"},
      {R"([{"frame": 1, "type": "pointer_down", "label": "BUY"}])", "expected \"label\" only on a tap"},
      {R"([{"frame": 1, "type": "tap", "label": "BUY", "x": 1, "y": 2}])", "expected only one of \"label\""},
      {R"([{"frame": 1, "type": "tap"}])", "expected \"x\" and \"y\" or \"ui\""},
      {"t=1 tap label=\n", "line 1: expected the text of a visible label"},
      {"t=1 tap index=-1 label=BUY\n", "line 1: expected index from 0"},
      {R"([{"frame": 1, "type": "pointer_down"}])", "expected \"x\" and \"y\" or \"ui\""},
      {R"([{"frame": 1, "type": "key_down", "key": "hyper"}])", "events[0].key: expected a known key name"},
      {R"({"frames": []})", "expected an array of events"},
      {"frame=1 pointer_move x=3\n", "line 1: expected x and y together"},
      {"frame=1 pointer_down x=3 y=4\nframe=2 pointer_up z=1\n", "line 2: expected one of frame, t"},
      {"t=abc key_up key=a\n", "line 1: expected a number for t"},
      {R"([{"frame": 1, "type": "pad_down", "button": "turbo"}])", "events[0].button: expected a known gamepad button"},
      {"frame=1 pad_up\n", "line 1: expected \"button\" with a known gamepad button name"},
      {"[1, 2", "expected valid JSON"},
      // Numbers past their target's range: refused, never converted with undefined results.
      {"frame=1.6e31 key_down key=a\n", "line 1: expected a whole frame number"},
      {"t=1 tap index=0555555555555555555555555. label=BUY\n", "line 1: expected index from 0 to 2147483647"},
      {R"([{"frame": 1, "type": "tap", "index": 4294967296, "label": "BUY"}])",
       "events[0].index: expected a whole number"},
      {R"([{"frame": -1, "type": "quit"}])", "events[0].frame: expected a frame number >= 0"},
      {R"([{"frame": 1, "type": "pointer_down", "x": 1e300, "y": 0}])", "expected \"x\" and \"y\" within the range"},
      {"frame=1 pointer_down x=1e300 y=0\n", "line 1: expected a number within the range of a float for x"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(parse_input_script(c.text, "script", &err)) << c.text;
    // Refusing the script is not enough: the message has to name the entry or say what was
    // expected there.
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.text << " gave: " << err;
  }
}

// Records what Input reports each frame.
struct Probe : Component {
  // One string per update, in frame order, so seen[0] belongs to frame 1.
  std::vector<std::string> seen;
  void update() override {
    // The frame number is written even when nothing happened, so a quiet frame leaves "6:" and a
    // skipped one would show. The checks below run in a fixed order, which lets tests compare
    // whole strings.
    std::string f = std::to_string(World::current().frame_count()) + ":";
    if (Input::pointer_pressed())
      f += "pressed@" + std::to_string(int(Input::pointer_position().x)) + "," +
           std::to_string(int(Input::pointer_position().y)) + " ";
    if (Input::pointer_held()) f += "held ";
    if (Input::pointer_released()) f += "released ";
    // Asked by name here and by Key value in the next lines, so both ways of asking are used.
    if (Input::key_pressed("space")) f += "space-down ";
    if (Input::key_held(Key::Space)) f += "space ";
    if (Input::key_released(Key::Space)) f += "space-up ";
    if (Input::pad_pressed(PadButton::A)) f += "A-down ";
    if (Input::pad_held(PadButton::A)) f += "A ";
    if (Input::pad_released(PadButton::A)) f += "A-up ";
    if (Input::pad_pressed(PadButton::DpadLeft)) f += "left-down ";
    // The axis gives a tenth of the scrolled amount: dy=2 is seen as 0.2, and std::to_string
    // prints it as 0.200000.
    if (Input::axis("Mouse ScrollWheel") != 0) f += "wheel" + std::to_string(Input::axis("Mouse ScrollWheel")) + " ";
    seen.push_back(f);
  }
};

class InputSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_echo(false);
    // Logged errors outlive a single test; clearing them makes sure that an error found later was
    // caused by this one.
    log::clear_errors();
    // The world takes ownership of the system; the raw pointer is good only as long as the world
    // is.
    input = world.add_system(std::make_unique<InputSystem>());
    // The SDL queue is shared by the whole process, so events left by an earlier test would
    // otherwise arrive in this one's first frame.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    probe = world.create_object("probe")->add_component<Probe>();
  }
  // The echo setting is global and has to be put back for the tests that follow.
  void TearDown() override { log::set_echo(true); }
  void frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) world.step_frame(dt);
  }
  World world;
  InputSystem* input = nullptr;
  Probe* probe = nullptr;
};

TEST_F(InputSystemTest, ScriptedEventsArriveAtTheirFramesThroughTheQueue) {
  std::string err;
  // A pointer_up needs no x and y, whereas a pointer_down without a target is refused. Lines timed
  // by frame and by t can be mixed in one script.
  auto s = parse_input_script(
      "frame=2 pointer_down x=100 y=200\n"
      "frame=3 pointer_up\n"
      "t=0.35 key_down key=space\n"  // unscaled time passes 0.35 in frame 4 (0.4)
      "frame=5 key_up key=space\n"
      "frame=5 scroll dy=2\n",
      "s", &err);
  ASSERT_TRUE(s) << err;
  input->set_script(*s);
  // One frame more than the script needs: the sixth shows that the scroll lasts a single frame and
  // that nothing arrives late.
  frames(6);
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"1:", "2:pressed@100,200 held ", "3:released ",
                                                   "4:space-down space ", "5:space-up wheel0.200000 ", "6:"}));
  EXPECT_TRUE(input->script_finished());
}

TEST_F(InputSystemTest, ScriptedGamepadButtonsArriveLikeKeysAndSwitchTheLastDevice) {
  std::string err;
  auto s = parse_input_script(
      "frame=1 key_down key=space\n"
      "frame=2 pad_down button=a\n"
      "frame=2 pad_down button=dpad_left\n"
      "frame=3 pad_up button=a\n"
      "frame=4 pointer_down x=5 y=5\n",
      "s", &err);
  ASSERT_TRUE(s) << err;
  input->set_script(*s);
  std::vector<InputDevice> devices;
  // Stepped one frame at a time, because the last device has to be read after each frame.
  for (int i = 0; i < 4; ++i) {
    frames(1);
    devices.push_back(Input::last_device());
  }
  // Space stays held from frame 1 on, yet the device turns to Gamepad in frame 2 and stays there:
  // a held key does not count as new input, and a button release does not switch away.
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"1:space-down space ", "2:space A-down A left-down ",
                                                   "3:space A-up ", "4:pressed@5,5 held space "}));
  EXPECT_EQ(devices, (std::vector<InputDevice>{InputDevice::Keyboard, InputDevice::Gamepad, InputDevice::Gamepad,
                                               InputDevice::Pointer}));
}

TEST_F(InputSystemTest, UiTargetsAreAimedAtTheLocatedCentre) {
  std::vector<std::string> asked;
  input->set_ui_locator([&](std::string_view path) -> std::optional<Vec2> {
    // Notes each path as it is asked for, to show that the # has been removed and that missing
    // elements are looked up too.
    asked.emplace_back(path);
    if (path == "Canvas/Play") return Vec2{640, 360};
    return std::nullopt;
  });
  input->set_script(*parse_input_script(
      R"([{"frame": 1, "type": "pointer_down", "ui": "#Canvas/Play"},
          {"frame": 2, "type": "pointer_up", "ui": "#Canvas/Gone"}])",
      "s", nullptr));
  frames(2);
  EXPECT_EQ(asked, (std::vector<std::string>{"Canvas/Play", "Canvas/Gone"}));
  EXPECT_EQ(probe->seen[0], "1:pressed@640,360 held ");
  // A missing element posts nothing and says so.
  EXPECT_EQ(probe->seen[1], "2:held ");
  ASSERT_FALSE(log::errors().empty());
  EXPECT_NE(log::errors().back().find("#Canvas/Gone"), std::string::npos);
}

TEST_F(InputSystemTest, FirstFingerDrivesThePointerAndMouseCopiesOfTouchesAreIgnored) {
  // SDL gives finger positions as fractions of the window. At this size (0.5, 0.25) becomes pixel
  // (500, 125).
  input->set_screen_size({1000, 500});
  auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    // SDL copies the event into its queue, so the local variable may go away.
    SDL_PushEvent(&e);
  };
  finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
  finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // second finger
  SDL_Event copy{};
  copy.type = SDL_MOUSEBUTTONDOWN;
  // SDL marks mouse events it makes out of touches with this id. If the copy were let through, the
  // pointer would jump to (3, 3).
  copy.button.which = SDL_TOUCH_MOUSEID;
  copy.button.button = SDL_BUTTON_LEFT;
  copy.button.x = 3;
  copy.button.y = 3;
  SDL_PushEvent(&copy);
  frames(1);
  EXPECT_EQ(probe->seen[0], "1:pressed@500,125 held ");
  finger(SDL_FINGERUP, 8, 0.9f, 0.9f);  // not the pointer's finger
  frames(1);
  EXPECT_EQ(probe->seen[1], "2:held ");
  // The release carries its own position, which the pointer takes over: 0.1 * 1000 and 0.2 * 500
  // give (100, 100).
  finger(SDL_FINGERUP, 7, 0.1f, 0.2f);
  frames(1);
  EXPECT_EQ(probe->seen[2], "3:released ");
  EXPECT_EQ(Input::pointer_position(), (Vec2{100, 100}));
}

TEST_F(InputSystemTest, WindowCloseRequestsQuit) {
  EXPECT_FALSE(Input::quit_requested());
  InputEvent q;
  q.type = InputEvent::Type::Quit;
  // Posting needs no system instance, and the request is looked for only after the next frame has
  // run.
  InputSystem::post(q);
  frames(1);
  EXPECT_TRUE(Input::quit_requested());
}

TEST(InputWithoutSystem, ReadsNothing) {
  // This world gets no InputSystem, so the static calls have nothing to ask and must still return
  // plain answers.
  World w;
  EXPECT_FALSE(Input::pointer_held());
  EXPECT_FALSE(Input::key_pressed(Key::Escape));
  EXPECT_EQ(Input::state(), nullptr);
}

}  // namespace
}  // namespace bc
