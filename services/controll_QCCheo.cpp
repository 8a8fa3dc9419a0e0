/*
 * Shows cross-promotion pictures and videos over a scene and opens the store link when the icon is
 * tapped. At start it builds its own canvas parts if the scene supplied no images, then, if
 * cross-promotion is enabled, runs a delayed routine. That routine reads the pictures, switches
 * and video address from the cross-promotion controller and reveals what is both switched on and
 * available.
 */
#include "services/controll_QCCheo.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/media/video_player.h"
#include "engine/net/url_opener.h"
#include "engine/render/runtime_images.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "services/CrossPromotionController.h"

namespace {

using Zelvat::CrossPromotion::CrossPromotionController;

bc::GameObject* ui_object(bc::World& w, const char* name, bc::Transform* parent, bc::Vec2 anchor, bc::Vec2 pos,
                          bc::Vec2 size) {
  bc::GameObject* o = w.create_object(name, parent);
  auto* r = o->add_component<bc::UIRect>();
  // Equal anchors pin the object to one point of its parent, so size is its real size and pos an
  // offset from that point. The icon, with anchor {0, 0.5} and pos {130, 80}, sits 130 in from the
  // left edge and 80 above mid-height.
  r->anchor_min = r->anchor_max = anchor;
  r->anchored_position = pos;
  r->size = size;
  return o;
}

/// A video object: a black frame, the picture, and a close control.
bc::GameObject* video_object(bc::World& w, const char* name, bc::Transform* parent, bc::Ref<bc::VideoPlayer>& player) {
  bc::GameObject* o = ui_object(w, name, parent, {0.5f, 0.5f}, {0, 0}, {1000, 600});
  o->add_component<bc::Image>()->color = {0, 0, 0, 1};
  bc::GameObject* pic = ui_object(w, "Picture", &o->transform(), {0.5f, 0.5f}, {0, 0}, {960, 540});
  pic->add_component<bc::Image>();
  auto* vp = pic->add_component<bc::VideoPlayer>();
  // Handed back to the caller, which sets the address and starts playback later.
  player = vp;
  bc::Ref<bc::GameObject> self(o);
  // The result is ignored, so the frame is hidden whether playback succeeded or not. The reference
  // covers the object being destroyed before the video ends.
  vp->on_finished = [self](bool) {
    if (bc::GameObject* g = self.get()) g->set_active(false);
  };
  bc::GameObject* close = ui_object(w, "Close", &o->transform(), {1, 1}, {-40, -40}, {70, 70});
  auto* img = close->add_component<bc::Image>();
  img->shape = bc::ImageShape::Circle;
  img->color = {0.85f, 0.2f, 0.2f, 1};
  close->add_component<bc::Button>()->add_click_listener([self] {
    if (bc::GameObject* g = self.get()) g->set_active(false);
  });
  o->set_active(false);
  return o;
}

}  // namespace

void controll_QCCheo::awake() {
  if (instance && instance.get() != this) {
    world().destroy(&game_object());
    return;
  }
  instance = this;
}

void controll_QCCheo::start() {
  if (instance.get() != this) return;
  // Images set by the scene mean that its own layout is used and none of the default parts are
  // created.
  if (showPelmar.empty()) build_default_parts();
  showiconBanner();
}

void controll_QCCheo::build_default_parts() {
  bc::World& w = world();
  auto* canvas = game_object().add_component<bc::Canvas>();
  canvas->sort_order = 800;
  canvas->match = 1;
  bc::Transform* root = &transform();
  bc::GameObject* icon = ui_object(w, "Icon", root, {0, 0.5f}, {130, 80}, {160, 160});
  icon->add_component<bc::Image>();
  icon->add_component<Click_Pelmar>();
  bc::Ref<Click_Pelmar> click(icon->get_component<Click_Pelmar>());
  icon->add_component<bc::Button>()->add_click_listener([click] {
    if (Click_Pelmar* c = click.get()) c->buttonIcon();
  });
  icon->set_active(false);
  bc::GameObject* banner = ui_object(w, "Banner", root, {0.5f, 0}, {0, 110}, {900, 150});
  banner->add_component<bc::Image>();
  banner->set_active(false);
  // The order matters: panel_routine() takes slot 0 as the icon and slot 1 as the banner.
  showPelmar = {icon->get_component<bc::Image>(), banner->get_component<bc::Image>()};
  showvideo = video_object(w, "StartVideo", root, appvideo);
  showvideoEnd = video_object(w, "EndVideo", root, appvideoEnd);
}

void controll_QCCheo::showiconBanner() {
  const auto* cp = CrossPromotionController::instance.get();
  // The switch is read once, here; if the controller is absent or disabled at this moment, the
  // routine is not started at all.
  if (cp && cp->EnableCrossPromotion) start_routine(panel_routine(1.0f));
}

bc::Routine controll_QCCheo::panel_routine(float delay) {
  co_await bc::seconds(delay);
  // Looked up after the wait, since the controller seen before it may be gone by now.
  CrossPromotionController* cp = CrossPromotionController::instance.get();
  if (!cp) co_return;
  // With native_size the rectangle takes the picture's pixel size, so a 256 by 128 picture turns
  // the 160 by 160 icon into 256 by 128. If no runtime image is found under that name, the
  // laid-out size stays.
  auto show_picture = [](bc::Image* img, const std::string& tex, bool native_size) {
    img->game_object().set_active(true);
    img->sprite = tex;
    if (native_size)
      if (const auto* px = bc::runtime_images::get(tex))
        if (auto* r = img->game_object().get_component<bc::UIRect>())
          r->size = {static_cast<float>(px->width), static_cast<float>(px->height)};
  };
  // Three conditions must hold: the slot is filled, the controller has a picture, and the switch
  // equals exactly 1.
  if (showPelmar.size() > 0 && showPelmar[0] && !cp->appIcon.empty() &&
      CrossPromotionController::EnableIconOnMenu() == 1)
    show_picture(showPelmar[0].get(), cp->appIcon, true);
  if (showPelmar.size() > 1 && showPelmar[1] && !cp->appBanner.empty() &&
      CrossPromotionController::EnableBannerOnSetting() == 1)
    show_picture(showPelmar[1].get(), cp->appBanner, false);
  // Set before the call, so later runs skip the start video even if dcmmvideo() found it switched
  // off.
  if (!clgtx) {
    clgtx = true;
    dcmmvideo();
  }
  // The end video is tied to this exact scene name; in other scenes only the pictures and the
  // start video can appear.
  if (world().scene_name() == "SampleScene" && CrossPromotionController::EnableVideoOnEndgame() == 1 && showvideoEnd) {
    showvideoEnd->set_active(true);
    if (appvideoEnd) {
      appvideoEnd->url = cp->GetVideoURL();
      appvideoEnd->play();
    }
  }
}

void controll_QCCheo::dcmmvideo() {
  CrossPromotionController* cp = CrossPromotionController::instance.get();
  if (!cp || CrossPromotionController::EnableVideoOnStart() != 1 || !showvideo) return;
  showvideo->set_active(true);
  if (appvideo) {
    appvideo->url = cp->GetVideoURL();
    appvideo->play();
  }
}

void controll_QCCheo::showlink() {
  const CrossPromotionController* cp = CrossPromotionController::instance.get();
  // Without a package name there is no store page to open, so the tap does nothing.
  if (!cp || cp->AndroidAppPackage.empty()) return;
  bc::net::open_url(cp->store_link());
}

void Click_Pelmar::buttonIcon() {
  bc::log::info("link dau");
  // Goes through the current instance, so a tap is only logged when no panel controller exists.
  if (controll_QCCheo* p = controll_QCCheo::instance.get()) p->showlink();
}

// Keeps the first object alive across scene loads and destroys later copies, so reloading a scene
// that contains one does not add a second. controll_QCCheo has the same duplicate check but does
// not ask to survive a load.
void Pelmar::awake() {
  if (instance && instance.get() != this) {
    world().destroy(&game_object());
    return;
  }
  instance = this;
  world().dont_destroy_on_load(&game_object());
}
