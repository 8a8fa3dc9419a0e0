/*
 * Plays scripted pointer events against a built canvas and checks what the buttons make of them:
 * which calls run, in which frame, and whether a press goes on to the scene. The fixture keeps two
 * receivers, one called by the play button and one in the scene behind the UI, so their got lists
 * tell who took a press. Tests queue events with script() and then advance with frames(). The
 * visible report, group alpha and error logging are checked on the same scene.
 */
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "ui_fixture.h"

namespace bc::test {
namespace {

// A full-screen panel (an image, not a button), a play button in the middle calling the
// receiver's hit(7), and a closed modal panel.
const char* kScene = R"({"objects": [
  {"name": "Receiver", "components": [{"type": "UiTestReceiver"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "components": [
        {"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1]},
        {"type": "Image", "color": "#00000040"},
        {"type": "CanvasGroup", "alpha": 0.5}],
     "children": [
      {"name": "Play", "components": [
          {"type": "UIRect", "size": [300, 120]},
          {"type": "Image", "color": "#FFFFFFCC", "shape": "rounded_rect"},
          {"type": "Button", "on_click": [
              {"target": "#Receiver", "type": "UiTestReceiver", "method": "hit", "arg": 7},
              {"target": "#Receiver", "method": "reset"}]}],
       "children": [
        {"name": "Label", "components": [
            {"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1]},
            {"type": "Text", "text": "<color=yellow>PLAY</color>", "font_size": 48},
            {"type": "CanvasGroup", "alpha": 0.5}]}]},
      {"name": "Close", "components": [
          {"type": "UIRect", "anchor_min": [1, 1], "anchor_max": [1, 1], "pivot": [1, 1], "size": [100, 100]},
          {"type": "Image"},
          {"type": "Button", "on_click": [{"target": "#Canvas/Modal", "type": "GameObject", "method": "set_active", "arg": 1}]}]}]},
    {"name": "Modal", "active": false, "components": [
        {"type": "UIRect", "size": [600, 400], "position": [0, -300]},
        {"type": "Image"},
        {"type": "UIBlocker"}]}
  ]}]})";

class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Roots come in the order of the JSON, the receiver and then the canvas; the count is asserted
    // because both are reached by index.
    auto roots = build(kScene);
    ASSERT_EQ(roots.size(), 2u);
    receiver = roots[0]->get_component<Receiver>();
    canvas = roots[1];
    play = canvas->transform().find("Panel/Play")->game_object().get_component<Button>();
    // Scene taps land on this object, so an empty slot->got means that the UI kept the press.
    behind = world.create_object("Slot");
    slot = behind->add_component<Receiver>();
  }
  Receiver* receiver = nullptr;
  Receiver* slot = nullptr;
  GameObject* canvas = nullptr;
  Button* play = nullptr;
};

TEST_F(ButtonTest, ScriptedClickCallsTheBoundMethodsInOrder) {
  script(
      "frame=2 pointer_down ui=#Canvas/Panel/Play\n"
      "frame=4 pointer_up ui=#Canvas/Panel/Play\n");
  std::vector<std::string> held;
  for (int f = 1; f <= 5; ++f) {
    // One frame per round, so index f - 1 holds the state after frame f. In the release frame
    // held() is already false while released_this_frame() is true, hence "- up".
    frames(1);
    held.push_back(std::string(play->held() ? "held" : "-") + (play->pressed_this_frame() ? " down" : "") +
                   (play->released_this_frame() ? " up" : ""));
  }
  EXPECT_EQ(held, (std::vector<std::string>{"-", "held down", "held", "- up", "-"}));
  // The click runs in the frame of the release, 4, and its bindings run in the order they are
  // listed.
  EXPECT_EQ(receiver->got, (std::vector<std::string>{"hit 7 @4", "reset"}));
  // The press was the button's: the scene object behind it was not tapped.
  EXPECT_TRUE(slot->got.empty());
}

TEST_F(ButtonTest, TapByLabelPressesAndReleasesOnTheVisibleText) {
  // The label is matched against the text as shown, without its color markup. An index counts
  // matches from 0, so index=1 asks for a second PLAY and fails.
  script(
      "frame=2 tap label=PLAY\n"
      "frame=3 tap label=QUIT\n"            // no text reads it
      "frame=5 tap index=1 label=PLAY\n");  // only one PLAY is shown
  frames(7);
  EXPECT_EQ(receiver->got, (std::vector<std::string>{"hit 7 @3", "reset"})) << "released the frame after the press";
  ASSERT_EQ(log::errors().size(), 2u);
  EXPECT_NE(log::errors()[0].find("no visible text reads \"QUIT\""), std::string::npos) << log::errors()[0];
  EXPECT_NE(log::errors()[1].find("\"PLAY\" (match 1)"), std::string::npos) << log::errors()[1];
}

// A shop over a view, both with a BACK: the label names the one a tap reaches first, the
// covered one after it.
TEST_F(UiTest, TapByLabelPrefersTheTextATapReaches) {
  // Builds one button labelled BACK; arg tells in the receiver's list which of the two was
  // clicked.
  auto back = [](const char* name, int arg, const char* pos) {
    return std::string(R"({"name": ")") + name + R"(", "components": [
        {"type": "UIRect", "size": [200, 80], "position": )" +
           pos + R"(},
        {"type": "Image"},
        {"type": "Button", "on_click": [{"target": "#Receiver", "type": "UiTestReceiver", "method": "hit", "arg": )" +
           std::to_string(arg) + R"(}]}],
      "children": [{"name": "Label", "components": [
        {"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1]}, {"type": "Text", "text": "BACK"}]}]})";
  };
  auto roots = build(std::string(R"({"objects": [
    {"name": "Receiver", "components": [{"type": "UiTestReceiver"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)") +
                     back("ViewBack", 1, "[700, -400]") + R"(,
      {"name": "Shop", "components": [{"type": "UIRect", "anchor_min": [0, 0], "anchor_max": [1, 1]},
                                      {"type": "Image"}, {"type": "UIBlocker"}],
       "children": [)" +
                     back("ShopBack", 2, "[-300, -300]") + R"(]}]}]})");
  ASSERT_EQ(roots.size(), 2u);
  auto* receiver = roots[0]->get_component<Receiver>();
  // The first tap finds the shop's BACK. The second finds the view's, but the shop's image and
  // UIBlocker cover that spot, so no button gets the press; as a match exists, no error is logged
  // either.
  script("frame=2 tap label=BACK\nframe=5 tap index=1 label=BACK\n");
  frames(8);
  EXPECT_EQ(receiver->got, (std::vector<std::string>{"hit 2 @3"})) << "the shop's BACK; the covered one gets nothing";
  EXPECT_TRUE(log::errors().empty());
}

TEST_F(ButtonTest, VisibleReportListsTextsAndControls) {
  // The modal has neither a text nor a button, so showing it adds nothing to the two lists.
  canvas->transform().find("Modal")->game_object().set_active(true);
  auto r = ui->visible_report();
  ASSERT_EQ(r["texts"].size(), 1u);
  EXPECT_EQ(r["texts"][0]["text"], "PLAY");
  EXPECT_EQ(r["texts"][0]["path"], "Canvas/Panel/Play/Label");
  // Left, top, width, height in pixels: the label fills the 300 x 120 button centred at 960, 540,
  // so 960 - 150 = 810 and 540 - 60 = 480.
  EXPECT_EQ(r["texts"][0]["rect"], nlohmann::json({810, 480, 300, 120}));
  ASSERT_EQ(r["controls"].size(), 2u);
  EXPECT_EQ(r["controls"][0]["label"], "PLAY");
  EXPECT_EQ(r["controls"][1]["path"], "Canvas/Panel/Close");
  EXPECT_EQ(r["controls"][1]["label"], "");
  play->interactable = false;
  EXPECT_EQ(ui->visible_report()["controls"][0]["interactable"], false);
  canvas->transform().find("Panel")->game_object().set_active(false);
  EXPECT_TRUE(ui->visible_report()["texts"].empty());
}

TEST_F(ButtonTest, PressTintsAndListenersHearDownAndUp) {
  std::vector<std::string> heard;
  play->add_down_listener([&] { heard.push_back("down"); });
  play->add_up_listener([&] { heard.push_back("up"); });
  play->add_click_listener([&] { heard.push_back("click"); });
  auto* image = play->game_object().get_component<Image>();
  // 960, 540 is the middle of Play. The events are a frame apart so that the pressed tint can be
  // read before the release puts the normal one back.
  script("frame=1 pointer_down x=960 y=540\nframe=2 pointer_up x=960 y=540\n");
  frames(1);
  EXPECT_EQ(image->tint, play->pressed_color);
  frames(1);
  EXPECT_EQ(image->tint, play->normal_color);
  EXPECT_EQ(heard, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(ButtonTest, ReleaseAwayFromTheButtonIsNoClick) {
  // The move takes the pointer off the button in frame 2, so the release in frame 3 ends the hold
  // without a click.
  script("frame=1 pointer_down x=960 y=540\nframe=2 pointer_move x=100 y=100\nframe=3 pointer_up x=100 y=100\n");
  frames(3);
  EXPECT_TRUE(receiver->got.empty());
  EXPECT_FALSE(play->held());
  EXPECT_TRUE(slot->got.empty());  // the press itself was on the button
}

TEST_F(ButtonTest, DownAndUpInOneFrameStillClicks) {
  // Both events fall in frame 2, so no frame ends with the button held; the click must still run
  // in that frame.
  script("frame=2 pointer_down x=960 y=540\nframe=2 pointer_up x=960 y=540\n");
  frames(2);
  EXPECT_EQ(receiver->got, (std::vector<std::string>{"hit 7 @2", "reset"}));
}

TEST_F(ButtonTest, PressesBesideButtonsTapTheSceneEvenOverAShownPanel) {
  // 100, 900 is on the panel's image but on no button. An image alone does not keep a press, and
  // the scene is tapped in the frame of the press, 2, not of the release.
  script("frame=2 pointer_down x=100 y=900\nframe=3 pointer_up x=100 y=900\n");
  frames(3);
  EXPECT_EQ(slot->got, (std::vector<std::string>{"tap @2"}));
  ASSERT_EQ(picked_at.size(), 1u);
  EXPECT_EQ(picked_at[0], (Vec2{100, 900}));
}

TEST_F(ButtonTest, AModalPanelBlocksSceneTapsEverywhere) {
  // The close button's call opens the modal panel.
  script(
      "frame=1 pointer_down ui=#Canvas/Panel/Close\nframe=2 pointer_up ui=#Canvas/Panel/Close\n"
      "frame=3 pointer_down x=100 y=100\nframe=4 pointer_up x=100 y=100\n");
  frames(2);
  ASSERT_TRUE(canvas->transform().find("Modal")->game_object().active_self());
  // The modal covers x 660 to 1260 and y 640 to 1040, so 100, 100 lies outside it. A shown
  // UIBlocker stops scene taps there too.
  frames(2);
  EXPECT_TRUE(slot->got.empty());
  EXPECT_TRUE(ui->modal_active());
  canvas->transform().find("Modal")->game_object().set_active(false);
  // Script frames count from the start of the world, not from this call: four have run, so the
  // next is 5.
  script("frame=5 pointer_down x=100 y=100\n");
  frames(1);
  EXPECT_EQ(slot->got, (std::vector<std::string>{"tap @5"}));
}

TEST_F(ButtonTest, CanvasGroupsMultiplyAlphaAndGateButtons) {
  // drawn_alpha() is read after a layout pass, here and again once the flag below is set. The last
  // two hex digits of a color are its alpha: CC is 204, so the play image draws at 0.5 * 204 / 255
  // = 0.4.
  ui->layout();
  auto* panel_image = canvas->transform().find("Panel")->game_object().get_component<Graphic>();
  auto* label = canvas->transform().find("Panel/Play/Label")->game_object().get_component<Graphic>();
  auto* play_image = play->game_object().get_component<Graphic>();
  EXPECT_NEAR(ui->drawn_alpha(*panel_image), 0.5f * 64 / 255.0f, 1e-5);
  EXPECT_NEAR(ui->drawn_alpha(*play_image), 0.5f * 204 / 255.0f, 1e-5);
  EXPECT_NEAR(ui->drawn_alpha(*label), 0.25f, 1e-5);  // two groups of 0.5, text alpha 1
  auto* label_group = canvas->transform().find("Panel/Play/Label")->game_object().get_component<CanvasGroup>();
  label_group->ignore_parent_groups = true;
  ui->layout();
  EXPECT_NEAR(ui->drawn_alpha(*label), 0.5f, 1e-5);
  label_group->ignore_parent_groups = false;

  // A group that is not interactable: the press is still the button's, but nothing runs.
  auto* group = canvas->transform().find("Panel")->game_object().get_component<CanvasGroup>();
  group->interactable = false;
  script("frame=1 pointer_down x=960 y=540\nframe=2 pointer_up x=960 y=540\n");
  frames(2);
  EXPECT_TRUE(receiver->got.empty());
  EXPECT_TRUE(slot->got.empty());
  EXPECT_EQ(play_image->tint, play->disabled_color);

  // A group that does not block raycasts lets the press through to the scene.
  group->interactable = true;
  group->blocks_raycasts = false;
  script("frame=3 pointer_down x=960 y=540\nframe=4 pointer_up x=960 y=540\n");
  frames(2);
  EXPECT_TRUE(receiver->got.empty());
  EXPECT_EQ(slot->got, (std::vector<std::string>{"tap @3"}));
}

TEST_F(ButtonTest, MissingTargetsAndMethodsAreReported) {
  // The first binding names a method the receiver lacks, the second a component its object lacks.
  // The first failure does not stop the second call, whose error is therefore the last.
  play->on_click = {{Ref<GameObject>(&receiver->game_object()), "UiTestReceiver", "nosuch", 0},
                    {Ref<GameObject>(&receiver->game_object()), "Canvas", "hit", 1}};
  play->click();
  ASSERT_GE(log::errors().size(), 2u);
  EXPECT_NE(log::errors()[log::errors().size() - 1].find("no Canvas on Receiver"), std::string::npos)
      << log::errors().back();
  EXPECT_TRUE(receiver->got.empty());
}

}  // namespace
}  // namespace bc::test
