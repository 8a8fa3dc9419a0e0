/*
 * Checks how keys and gamepad buttons move the focus inside a scope, click the focused button, and
 * reach shortcuts once no scope is open. The fixture's tap() scripts a press and a release for the
 * next two frames and runs them, so the steps of a test follow one another. Each button calls the
 * same receiver with its own number, which tells who was clicked. The last test checks the choice
 * of the nearest candidate without a scene.
 */
#include "engine/ui/button.h"
#include "engine/ui/focus.h"
#include "ui_fixture.h"

namespace bc::test {
namespace {

// x and y are canvas units from the centre, y up. extra goes in right after the Button component,
// so it must be empty or start with a comma.
std::string btn(const char* name, float x, float y, int arg, const char* extra = "") {
  return std::string(R"({"name": ")") + name +
         R"(", "components": [{"type": "UIRect", "size": [200, 100], "position": [)" + std::to_string(x) + ", " +
         std::to_string(y) +
         R"(]}, {"type": "Image"}, {"type": "Button", "on_click": [{"target": "#Receiver", "type": "UiTestReceiver", "method": "hit", "arg": )" +
         std::to_string(arg) + "}]}" + extra + "]}";
}

// A 2 x 2 menu (A B over C Back) whose back button is Back, a closed popup with one button, and
// a HUD button outside both with J and the gamepad's B as its shortcut.
std::string scene() {
  return std::string(R"({"objects": [
    {"name": "Receiver", "components": [{"type": "UiTestReceiver"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Menu", "components": [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1]},
                                      {"type": "FocusScope", "first": "#Canvas/Menu/B", "back": "#Canvas/Menu/Back"}],
       "children": [)") +
         btn("A", -300, 200, 1) + "," + btn("B", 300, 200, 2) + "," + btn("C", -300, -200, 3) + "," +
         btn("Back", 300, -200, 4) + R"(]},
      {"name": "Popup", "active": false, "components": [{"type": "UIRect", "size": [600, 400]}, {"type": "FocusScope"}],
       "children": [)" +
         btn("Ok", 0, 0, 9) + R"(]},
      )" +
         btn("Jump", -800, -450, 5, R"(, {"type": "KeyShortcut", "key": "j", "pad": "b"})") + R"(
    ]}]})";
}

class Focus : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    auto roots = build(scene());
    ASSERT_EQ(roots.size(), 2u);
    receiver = roots[0]->get_component<Receiver>();
    canvas = roots[1];
  }
  GameObject* child(const char* path) const {
    Transform* t = canvas->transform().find(path);
    return t ? &t->game_object() : nullptr;
  }
  std::string focused() const {
    Button* b = ui->focused();
    return b ? b->game_object().name : "none";
  }
  // Presses and releases `what` (a key or, with pad, a gamepad button) and runs two frames.
  void tap(const std::string& what, bool pad = false) {
    const char* field = pad ? "button" : "key";
    // Script frames count from the start of the world, so the press goes into the next frame and
    // the release into the one after; both have run when this returns.
    uint64_t f = world.frame_count() + 1;
    script("frame=" + std::to_string(f) + (pad ? " pad_down " : " key_down ") + field + "=" + what + "\n" +
           "frame=" + std::to_string(f + 1) + (pad ? " pad_up " : " key_up ") + field + "=" + what + "\n");
    frames(2);
  }
  Receiver* receiver = nullptr;
  GameObject* canvas = nullptr;
};

TEST_F(Focus, ArrowsAndTheDpadMoveToTheNearestButtonThatWay) {
  frames(1);
  EXPECT_EQ(focused(), "B") << "the scope's first button";
  // The steps form one walk from B, each starting where the last ended: A, C, C, Back, B, B.
  struct Step {
    const char* what;
    bool pad;
    const char* then;
  } steps[] = {
      {"left", false, "A"},         {"down", false, "C"},   {"down", false, "C"},  // nothing below: stays
      {"dpad_right", true, "Back"}, {"dpad_up", true, "B"}, {"right", false, "B"},
  };
  for (const Step& s : steps) {
    tap(s.what, s.pad);
    EXPECT_EQ(focused(), s.then) << "after " << s.what;
  }
  EXPECT_TRUE(receiver->got.empty()) << "moving clicks nothing";
}

TEST_F(Focus, ConfirmClicksTheFocusedButtonAndBackClicksTheBackButton) {
  frames(1);
  tap("return");
  tap("left");
  tap("a", true);
  tap("escape");
  // The gamepad's b is also Jump's shortcut, but while the menu is open it goes to Back: hit 4,
  // not hit 5.
  tap("b", true);
  ASSERT_EQ(receiver->got.size(), 4u);
  // Five characters are enough for the button's number and leave out the frame after the @.
  EXPECT_EQ(receiver->got[0].substr(0, 5), "hit 2");
  EXPECT_EQ(receiver->got[1].substr(0, 5), "hit 1");
  EXPECT_EQ(receiver->got[2].substr(0, 5), "hit 4");
  EXPECT_EQ(receiver->got[3].substr(0, 5), "hit 4");
}

TEST_F(Focus, APanelOpenedOverTheMenuTakesTheKeysUntilItCloses) {
  frames(1);
  GameObject* popup = child("Popup");
  ASSERT_NE(popup, nullptr);
  popup->set_active(true);
  frames(1);
  EXPECT_EQ(focused(), "Ok");
  tap("return");
  // The key does not fall through to the menu's Back either, so the receiver holds a single hit.
  tap("escape");  // the popup has no back button
  ASSERT_EQ(receiver->got.size(), 1u);
  EXPECT_EQ(receiver->got[0].substr(0, 5), "hit 9");
  popup->set_active(false);
  frames(1);
  EXPECT_EQ(focused(), "B");
}

TEST_F(Focus, ShortcutsOutsideTheMenuWaitUntilNoMenuHasTheKeys) {
  frames(1);
  tap("j");
  EXPECT_TRUE(receiver->got.empty()) << "the menu has the keys";
  child("Menu")->set_active(false);
  frames(1);
  EXPECT_EQ(focused(), "none");
  tap("j");
  tap("b", true);
  ASSERT_EQ(receiver->got.size(), 2u);
  EXPECT_EQ(receiver->got[0].substr(0, 5), "hit 5");
  EXPECT_EQ(receiver->got[1].substr(0, 5), "hit 5");
}

TEST_F(Focus, TheRingShowsOnlyAfterTheKeyboardOrAGamepad) {
  frames(1);
  EXPECT_FALSE(ui->focus_ring_shown()) << "nothing pressed yet: the pointer";
  tap("left");
  EXPECT_TRUE(ui->focus_ring_shown());
  // A pointer press hides the ring even at 5, 5, where there is no button.
  script("frame=" + std::to_string(world.frame_count() + 1) + " pointer_down x=5 y=5\n");
  frames(1);
  EXPECT_FALSE(ui->focus_ring_shown());
  tap("dpad_down", true);
  EXPECT_TRUE(ui->focus_ring_shown());
}

TEST(FocusGeometry, SidewaysOffsetsCostTwiceAStraightOne) {
  int a = 0, b = 0, c = 0;
  // The ints lend only their addresses, as identities. Offsets have y down, so going up a costs
  // 300 + 2 * 100 = 500. No candidate has a positive y, so Down finds none and gives null.
  std::vector<FocusCandidate<int>> cs = {{&a, {100, -300}}, {&b, {400, 0}}, {&c, {-500, 0}}};
  EXPECT_EQ(next_focus<int>({0, 0}, FocusMove::Right, cs), &b) << "100 along + 600 across loses to 400 along";
  EXPECT_EQ(next_focus<int>({0, 0}, FocusMove::Up, cs), &a);
  EXPECT_EQ(next_focus<int>({0, 0}, FocusMove::Left, cs), &c);
  EXPECT_EQ(next_focus<int>({0, 0}, FocusMove::Down, cs), nullptr);
}

}  // namespace
}  // namespace bc::test
