/*
 * Draws the game's own adverts on one canvas: a card for a map or vehicle not yet owned, a
 * rewarded clip with a countdown, and a banner strip. awake attaches the panel to the ad service
 * as its presenter, and build creates the widgets, hidden, at the first need. kind_ tells which
 * advert is on show: present sets it, update counts the time while it is set, and finish clears it
 * and hands the result to the stored callback. The banner does not depend on kind_ and is refitted
 * on each update.
 */
#include "services/HouseAdPanel.h"

#include <algorithm>
#include <cmath>

#include "content/map_counts.h"
#include "content/vehicle_counts.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/media/video_player.h"
#include "engine/sdk/services.h"
#include "engine/storage/pref_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/fit_inside.h"
#include "engine/ui/ui_rect.h"
#include "content/pref_keys.h"
#include "services/CrossPromotionController.h"

namespace ZelvatMobileAds {
namespace {

// Anchors are fractions of the parent, and size is added to the span between them. With anchors
// from {0, 0} to {1, 1} an empty size therefore fills the parent, and a negative one leaves
// margins.
bc::GameObject* panel(bc::World& w, const char* name, bc::Transform* parent, bc::Vec2 amin, bc::Vec2 amax, bc::Vec2 pos,
                      bc::Vec2 size) {
  bc::GameObject* o = w.create_object(name, parent);
  auto* r = o->add_component<bc::UIRect>();
  r->anchor_min = amin;
  r->anchor_max = amax;
  r->anchored_position = pos;
  r->size = size;
  return o;
}

bc::Image* fill(bc::GameObject* o, bc::Color c, bc::ImageShape shape = bc::ImageShape::Rect) {
  auto* img = o->add_component<bc::Image>();
  img->color = c;
  img->shape = shape;
  return img;
}

// The strip spans the top between the frame-rate line (F2) at the top left and the top-right
// controls (the run's pause button and either scene's coin counter). On a narrow screen it gives
// up the frame-rate corner rather than shrink to a sliver whose text cannot be read.
constexpr float kLeftInset = 200, kRightInset = 490, kNarrowLeftInset = 10, kMinBannerWidth = 300;

bc::Text* label(bc::World& w, const char* name, bc::Transform* parent, bc::Vec2 pos, bc::Vec2 size,
                const std::string& s, int font, bc::Color c) {
  bc::GameObject* o = panel(w, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
  auto* t = o->add_component<bc::Text>();
  t->text = s;
  t->font_size = font;
  t->color = c;
  t->bold = true;
  t->alignment = bc::TextAnchor::MiddleCenter;
  // Labels let clicks through; otherwise the "X" would lie in front of its own button.
  t->raycast_target = false;
  return t;
}

bool owned(std::string_view stem, int i) {
  return bc::PrefStore::instance().get_int(std::string(stem) + std::to_string(i), 0) == 1;
}

constexpr bc::Color kGold{1.0f, 0.78f, 0.2f, 1};
constexpr bc::Color kWhite{1, 1, 1, 1};

}  // namespace

// Names the first thing not owned, maps before vehicles. Both loops start at 1, so index 0 is
// never offered. With map 1 owned and map 2 not, the result is "map 2"; an empty text means
// everything is owned. present takes this text apart again, so the wording must change in both
// places.
std::string HouseAdPanel::promotion() {
  for (int m = 1; m < kMapCount; ++m)
    if (!owned(PrefKeys::Save_Map_okBuy, m)) return "map " + std::to_string(m);
  for (int v = 1; v < kVehicleCount; ++v)
    if (!owned(PrefKeys::Save_Car_okBuy, v)) return "vehicle " + std::to_string(v);
  return {};
}

void HouseAdPanel::awake() {
  if (auto* ads = bc::sdk::services().ads.get()) ads->attach_presenter(this);
}

void HouseAdPanel::on_destroy() {
  // The service was given a plain pointer to this panel; taking it back keeps the service from
  // calling a destroyed object.
  if (auto* ads = bc::sdk::services().ads.get()) ads->attach_presenter(nullptr);
}

bool HouseAdPanel::can_present(bc::sdk::AdKind kind) const {
  // The clip and the banner always have something; a card needs something not owned.
  return kind != bc::sdk::AdKind::Interstitial || !promotion().empty();
}

void HouseAdPanel::build() {
  // The widgets are made once; later calls stop here.
  if (canvas_) return;
  bc::World& w = world();
  bc::GameObject* root = w.create_object("HouseAdCanvas", &transform());
  auto* canvas = root->add_component<bc::Canvas>();
  canvas->sort_order = 1100;  // over every other canvas, debug panels included
  canvas->match = 1;
  canvas_ = root;
  bc::Transform* rt = &root->transform();

  bc::GameObject* card = panel(w, "Card", rt, {0, 0}, {1, 1}, {}, {});
  fill(card, {0.07f, 0.09f, 0.14f, 0.97f});
  // On a screen narrower than the frame (a phone held upright) the card shrinks to fit.
  card->add_component<bc::FitInside>()->min_size = {1160, 1080};
  bc::GameObject* frame = panel(w, "Frame", &card->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1100, 700});
  fill(frame, {0.16f, 0.22f, 0.34f, 1}, bc::ImageShape::RoundedRect);
  label(w, "Tag", &frame->transform(), {0, 260}, {1000, 80}, "BONECRASH", 44, {0.6f, 0.7f, 0.85f, 1});
  card_title_ = label(w, "Title", &frame->transform(), {0, 120}, {1000, 120}, "NEW MAP", 96, kGold);
  card_name_ = label(w, "Name", &frame->transform(), {0, -20}, {1000, 100}, "", 72, kWhite);
  label(w, "Hint", &frame->transform(), {0, -200}, {1000, 80}, "Crash it now in the map shop", 40,
        {0.8f, 0.85f, 0.95f, 1});
  card->set_active(false);
  card_ = card;

  bc::GameObject* clip = panel(w, "Clip", rt, {0, 0}, {1, 1}, {}, {});
  fill(clip, {0.02f, 0.02f, 0.04f, 1});
  // The stage is 1400 wide: on a narrower screen the whole clip shrinks to keep it whole.
  clip->add_component<bc::FitInside>()->min_size = {1460, 1080};
  bc::GameObject* stage = panel(w, "Stage", &clip->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {1400, 700});
  fill(stage, {0.35f, 0.62f, 0.85f, 1});
  // The ground spans the stage's width. Its centre lies 60 above the lower edge and it is 120
  // high, so it covers 0 to 120.
  bc::GameObject* ground = panel(w, "Ground", &stage->transform(), {0, 0}, {1, 0}, {0, 60}, {0, 120});
  fill(ground, {0.3f, 0.5f, 0.25f, 1});
  // The decorative crash: a cart rolls into a wall and throws its rider, who tumbles away.
  bc::GameObject* cart = panel(w, "Cart", &stage->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {-500, -190}, {200, 70});
  fill(cart, {0.85f, 0.25f, 0.2f, 1}, bc::ImageShape::RoundedRect);
  // The wheels are children of the cart, so moving the cart carries them along.
  for (float x : {-60.0f, 60.0f})
    fill(panel(w, "Wheel", &cart->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {x, -40}, {60, 60}),
         {0.15f, 0.15f, 0.18f, 1}, bc::ImageShape::Circle);
  clip_cart_ = cart;
  fill(panel(w, "Wall", &stage->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {330, -100}, {60, 260}),
       {0.55f, 0.55f, 0.6f, 1});
  // The rider draws nothing itself: it is the pivot for head, body, arms and legs, so one position
  // and one rotation move the whole figure.
  bc::GameObject* rider = panel(w, "Rider", &stage->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {-500, -80}, {10, 10});
  fill(panel(w, "Head", &rider->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 80}, {56, 56}), {1, 0.8f, 0.45f, 1},
       bc::ImageShape::Circle);
  fill(panel(w, "Body", &rider->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {20, 80}), kWhite);
  fill(panel(w, "Arms", &rider->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {90, 14}), kWhite);
  fill(panel(w, "LegL", &rider->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {-16, -40}, {14, 70}), kWhite);
  fill(panel(w, "LegR", &rider->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {16, -40}, {14, 70}), kWhite);
  clip_rider_ = rider;
  bc::GameObject* video = panel(w, "Video", &stage->transform(), {0, 0}, {1, 1}, {}, {});
  auto* vimg = fill(video, kWhite);
  vimg->raycast_target = false;
  auto* player = video->add_component<bc::VideoPlayer>();
  bc::Ref<bc::GameObject> video_ref(video);
  player->on_finished = [video_ref](bool) {
    if (bc::GameObject* v = video_ref.get()) v->set_active(false);  // the drawn crash goes on
  };
  video->set_active(false);
  clip_video_ = video;
  countdown_ = label(w, "Countdown", &clip->transform(), {0, -420}, {1200, 90}, "", 52, kGold);
  clip->set_active(false);
  clip_ = clip;

  // The negative width is taken off the canvas width and the centre moves by (200 - 490) / 2 =
  // -145. On a canvas 1920 wide the strip is 1230 wide and runs from 200 to 1430, leaving 490 free
  // at the right.
  bc::GameObject* banner =
      panel(w, "Banner", rt, {0, 1}, {1, 1}, {(kLeftInset - kRightInset) / 2, -50}, {-(kLeftInset + kRightInset), 90});
  fill(banner, {0.1f, 0.12f, 0.2f, 0.92f});
  banner_text_ = label(w, "Text", &banner->transform(), {0, 0}, {-20, -10},
                       "BONECRASH  -  new maps and vehicles in the shop", 36, kGold);
  // label anchors its text to a centre point. Stretching the anchors turns the size {-20, -10}
  // into margins of 10 at the sides and 5 above and below, so the text area follows the banner
  // when fit_banner resizes it.
  if (auto* r = banner_text_->game_object().get_component<bc::UIRect>()) {
    r->anchor_min = {0, 0};
    r->anchor_max = {1, 1};
  }
  banner_text_->best_fit = true;
  banner_text_->min_size = 16;
  banner_text_->max_size = 36;
  banner->set_active(false);
  banner_ = banner;

  // One button serves both card and clip. It hangs on the canvas root, so hiding either of them
  // does not hide it, and present and finish have to switch it themselves.
  bc::GameObject* close = panel(w, "Close", rt, {1, 1}, {1, 1}, {-90, -90}, {110, 110});
  fill(close, {0.85f, 0.2f, 0.2f, 1}, bc::ImageShape::Circle);
  label(w, "X", &close->transform(), {0, 0}, {110, 110}, "X", 60, kWhite);
  auto* button = close->add_component<bc::Button>();
  bc::Ref<HouseAdPanel> self(this);
  button->add_click_listener([self] {
    if (HouseAdPanel* p = self.get()) p->close();
  });
  close->set_active(false);
  close_button_ = close;
}

void HouseAdPanel::present(bc::sdk::AdKind kind, std::function<void(bool)> closed) {
  // Must come first: the code below uses the widgets without testing for null.
  build();
  closed_ = std::move(closed);
  shown_for_ = 0;
  if (kind == bc::sdk::AdKind::Interstitial) {
    const std::string what = promotion();
    if (what.empty()) {  // everything was bought since the card loaded: nothing left to show
      auto closed_now = std::move(closed_);
      closed_ = nullptr;
      if (closed_now) closed_now(false);
      return;
    }
    kind_ = Showing::Card;
    // Takes promotion's text apart: in "vehicle 4" the space is at position 7, so the number is
    // read from position 8. std::stoi would throw without digits, but a text that is not empty
    // always ends in a number.
    const bool map = what.starts_with("map ");
    const int n = std::stoi(what.substr(what.find(' ') + 1));
    card_title_->text = map ? "NEW MAP" : "NEW VEHICLE";
    card_name_->text = map ? std::string(kMapNames[static_cast<size_t>(n)]) : "Vehicle " + std::to_string(n);
    card_->set_active(true);
    // The card starts without a way to close it; update shows the button after kCloseAfter
    // seconds.
    close_button_->set_active(false);
    bc::log::info("house advert: interstitial card for ", what);
  } else {
    kind_ = Showing::Clip;
    // Cleared so that, with no controller, the address from an earlier clip is not played again.
    video_url_.clear();
    if (auto* cp = Zelvat::CrossPromotion::CrossPromotionController::instance.get()) video_url_ = cp->GetVideoURL();
    clip_->set_active(true);
    // A clip can be closed from the start, at the price of the reward.
    close_button_->set_active(true);
    if (!video_url_.empty()) {
      // The cross-promotion video when one is configured, over the drawn crash.
      clip_video_->set_active(true);
      auto* player = clip_video_->get_component<bc::VideoPlayer>();
      player->url = video_url_;
      player->play();
    }
    // Sets the first frame right away, so the end position and countdown of an earlier clip are
    // not seen until the next update.
    animate_clip();
    bc::log::info("house advert: rewarded clip of ", kClipSeconds, " s");
  }
}

void HouseAdPanel::animate_clip() {
  // The maximum stops a late frame from counting below zero. Rounding up shows 3 while 2.1 seconds
  // are left, and 0 only once the time is used up.
  const float left = std::max(0.0f, kClipSeconds - shown_for_);
  countdown_->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
  // The cart reaches the wall at 40 % of the clip; the rider flies on over it and tumbles down.
  const float t = shown_for_ / kClipSeconds;
  const float hit = 0.4f;
  // The minimum holds the cart at the wall after the hit. At t = 0.2 it is at -500 + 700 * 0.5 =
  // -150, and from 0.4 on at 200; being 200 wide, its front is then at 300, the wall's left edge.
  const float cart_x = -500.0f + 700.0f * std::min(t, hit) / hit;
  clip_cart_->transform().set_local_position({cart_x, -190, 0});
  if (t < hit) {
    clip_rider_->transform().set_local_position({cart_x, -80, 0});
    // Undoes the tumble left over from an earlier clip.
    clip_rider_->transform().set_local_rotation(bc::Quat::euler(0, 0, 0));
  } else {
    const float f = (t - hit) / (1 - hit);  // 0..1 of the flight
    const float x = 200.0f + 420.0f * f;
    // At f = 0 this gives -80, the riding height, so the flight starts without a jump. The curve
    // peaks near -1 at f = 0.375 and would end at -220, but the maximum below stops the rider at
    // -200. Meanwhile x runs from 200 to 620 and the body makes one and a half turns.
    const float y = -80.0f + 420.0f * f - 560.0f * f * f;
    clip_rider_->transform().set_local_position({x, std::max(y, -200.0f), 0});
    clip_rider_->transform().set_local_rotation(bc::Quat::euler(0, 0, -540.0f * f));
  }
}

// Before build has run there is no button, and the answer is false.
bool HouseAdPanel::close_shown() const { return close_button_ && close_button_->active_self(); }

float HouseAdPanel::banner_left_inset(float canvas_width) {
  // A canvas 1280 wide leaves 590 for the strip and keeps the inset of 200. At 900 only 210 would
  // be left, so the inset drops to 900 - 490 - 300 = 110 and the strip is exactly 300 wide. At 780
  // that sum is -10, the inset stops at 10 and the strip shrinks to 280.
  if (canvas_width - kLeftInset - kRightInset >= kMinBannerWidth) return kLeftInset;
  return std::max(kNarrowLeftInset, canvas_width - kRightInset - kMinBannerWidth);
}

void HouseAdPanel::fit_banner() {
  bc::GameObject* banner = banner_.get();
  bc::GameObject* root = canvas_.get();
  if (!banner || !root || !banner->active_self()) return;
  auto* canvas = root->get_component<bc::Canvas>();
  auto* r = banner->get_component<bc::UIRect>();
  if (!canvas || !r) return;
  // The canvas size is read each time because it can change while the banner is up. The two lines
  // below repeat build's formula with the new inset.
  const float left = banner_left_inset(canvas->size().x);
  r->anchored_position.x = (left - kRightInset) / 2;
  r->size.x = -(left + kRightInset);
}

void HouseAdPanel::update() {
  // Comes before the early return because the banner is also shown while no other advert runs.
  fit_banner();
  if (kind_ == Showing::None) return;
  // Unscaled time keeps the advert going while the game's time scale is 0.
  shown_for_ += bc::Time::unscaled_delta_time();
  if (kind_ == Showing::Card) {
    // A card has no time limit: it stays until the player closes it.
    if (shown_for_ >= kCloseAfter && !close_button_->active_self()) close_button_->set_active(true);
    return;
  }
  animate_clip();
  if (shown_for_ >= kClipSeconds) finish(true);
}

void HouseAdPanel::close() {
  // Testing the button as well means that a direct call cannot cut short the card's waiting time.
  if (kind_ == Showing::None || !close_shown()) return;
  finish(false);
}

void HouseAdPanel::finish(bool watched) {
  const bool clip = kind_ == Showing::Clip;
  // The state is cleared and the widgets are hidden before the callback runs; if the callback
  // presents another advert, nothing here undoes it.
  kind_ = Showing::None;
  if (card_) card_->set_active(false);
  if (clip_video_) clip_video_->set_active(false);
  if (clip_) clip_->set_active(false);
  if (close_button_) close_button_->set_active(false);
  bc::log::info(clip ? (watched ? "house advert: clip watched to the end" : "house advert: clip closed early")
                     : "house advert: card closed");
  // Moved out and emptied before the call, because the callback may lead to present, which stores
  // a new one; clearing afterwards would wipe it.
  auto closed = std::move(closed_);
  closed_ = nullptr;
  // True only for a clip that ran its full length; a card or a clip closed early reports false.
  if (closed) closed(clip && watched);
}

void HouseAdPanel::set_banner_visible(bool visible) {
  // The banner may be asked for before any advert was presented, so the widgets may not exist yet.
  build();
  banner_->set_active(visible);
}

}  // namespace ZelvatMobileAds
