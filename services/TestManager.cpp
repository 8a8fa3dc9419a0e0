/*
 * Builds a small advert test panel and connects its buttons to the bridge. Toggling creates an
 * object whose start step adds the canvas and buttons if none were supplied, then attaches the
 * listeners, which write their outcome into the message line. One shared reference remembers the
 * open panel, so the next toggle closes it.
 */
#include "services/TestManager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/region.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "services/BridgeController.h"

namespace ZelvatMobileAds {
namespace {

// Yields null once the panel object is gone, so toggle() then opens a new one.
bc::Ref<bc::GameObject>& open_panel() {
  static bc::Ref<bc::GameObject> p;
  return p;
}

bc::GameObject* rect(bc::World& w, const char* name, bc::Transform* parent, bc::Vec2 pos, bc::Vec2 size) {
  bc::GameObject* o = w.create_object(name, parent);
  auto* r = o->add_component<bc::UIRect>();
  r->anchored_position = pos;
  r->size = size;
  return o;
}

bc::Text* text(bc::World& w, const char* name, bc::Transform* parent, const std::string& s) {
  auto* t = rect(w, name, parent, {0, 0}, {360, 80})->add_component<bc::Text>();
  t->text = s;
  t->font_size = 34;
  t->bold = true;
  t->color = bc::Color::white();
  t->alignment = bc::TextAnchor::MiddleCenter;
  // The label lies over its button, so it must let the tap through to it.
  t->raycast_target = false;
  return t;
}

bc::Button* button(bc::World& w, const char* name, bc::Transform* parent, bc::Vec2 pos, const std::string& label) {
  bc::GameObject* o = rect(w, name, parent, pos, {360, 80});
  auto* img = o->add_component<bc::Image>();
  img->shape = bc::ImageShape::RoundedRect;
  img->color = {0.2f, 0.35f, 0.55f, 1};
  text(w, "Label", &o->transform(), label);
  return o->add_component<bc::Button>();
}

}  // namespace

// The buttons sit 100 apart and are 80 high, which leaves a gap of 20 between neighbours.
void TestManager::build() {
  bc::World& w = world();
  auto* canvas = game_object().add_component<bc::Canvas>();
  canvas->sort_order = 950;
  bc::GameObject* back = rect(w, "Back", &transform(), {0, 0}, {440, 560});
  back->add_component<bc::Image>()->color = {0.05f, 0.05f, 0.08f, 0.9f};
  back->add_component<TestClick>();
  _showbanner = button(w, "ShowBanner", &transform(), {0, 200}, "SHOW BANNER");
  _hidebanner = button(w, "HideBanner", &transform(), {0, 100}, "HIDE BANNER");
  _inter = button(w, "Inter", &transform(), {0, 0}, "INTERSTITIAL");
  _reward = button(w, "Reward", &transform(), {0, -100}, "REWARDED");
  mess = text(w, "Mess", &transform(), "");
  // text() places its object at {0, 0}, where the interstitial button is, so the message line is
  // moved below the last button.
  mess->game_object().get_component<bc::UIRect>()->anchored_position = {0, -210};
}

void TestManager::start() {
  // The first button stands for the whole set: if it is supplied nothing is built, and the others
  // are checked one by one below.
  if (!_showbanner) build();
  // Listeners and advert callbacks can run after the panel was closed, so they hold a reference
  // that is tested before use.
  bc::Ref<TestManager> self(this);
  auto say = [self](const char* s) {
    if (TestManager* t = self.get(); t && t->mess) t->mess->text = s;
  };
  auto facade = [] { return BridgeController::instance.get(); };
  if (_showbanner)
    _showbanner->add_click_listener([=] {
      if (auto* b = facade()) b->ShowBannerAd();
      say("Showbanerr");
    });
  if (_hidebanner)
    _hidebanner->add_click_listener([=] {
      if (auto* b = facade()) b->HideBannerAD();
      say("HideBanner");
    });
  // Unlike the banner buttons, which write their message at once, these two write it only when the
  // bridge calls back.
  if (_inter) _inter->add_click_listener([=] { BridgeController::interstitial([=] { say("Show Inter"); }); });
  if (_reward) _reward->add_click_listener([=] { BridgeController::rewarded([=] { say("Show reward"); }); });
  bc::log::info("Country : ", bc::net::region_english_name(bc::net::region_code()));
}

void TestManager::toggle(bc::World& world) {
  if (bc::GameObject* p = open_panel().get()) {
    world.destroy(p);
    // Cleared here so that the next toggle opens a panel without depending on when the destroyed
    // object really goes away.
    open_panel() = nullptr;
    return;
  }
  bc::GameObject* p = world.create_object("TestManager");
  p->add_component<TestManager>();
  open_panel() = p;
}

void TestClick::on_pointer_tap() { bc::log::info("Native---- on click"); }

}  // namespace ZelvatMobileAds
