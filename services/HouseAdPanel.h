#pragma once
// The house adverts, drawn by the game over everything else: an interstitial is a full-screen
// card promoting a map (or a vehicle) the player does not own, closable after 1.5 s; a
// rewarded video is a 6 s clip with a countdown and a close control, rewarded only when it
// ran to the end; the banner is a strip at the top. Timed in real seconds, so a frozen game
// (the end panel) still counts down.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/live.h"
#include "engine/sdk/ads.h"

namespace bc {
class Text;
class Button;
}  // namespace bc

namespace ZelvatMobileAds {

class HouseAdPanel : public bc::Component, public bc::sdk::HouseAdPresenter {
 public:
  static constexpr float kCloseAfter = 1.5f;
  static constexpr float kClipSeconds = 6.0f;

  void awake() override;
  void update() override;
  void on_destroy() override;

  [[nodiscard]] bool can_present(bc::sdk::AdKind kind) const override;
  void present(bc::sdk::AdKind kind, std::function<void(bool)> closed) override;
  void set_banner_visible(bool visible) override;

  /// The player's close control (the X); refused while it is not yet shown.
  void close();
  [[nodiscard]] bool showing() const { return kind_ != Showing::None; }
  [[nodiscard]] bool close_shown() const;
  /// What the interstitial card promotes now: "map N" / "vehicle N", empty when all are owned.
  [[nodiscard]] static std::string promotion();
  /// The banner's distance from the left edge on a canvas that wide (its right inset is fixed).
  [[nodiscard]] static float banner_left_inset(float canvas_width);

 private:
  enum class Showing { None, Card, Clip };
  void build();
  void finish(bool watched);
  void animate_clip();
  void fit_banner();

  Showing kind_ = Showing::None;
  float shown_for_ = 0;
  std::function<void(bool)> closed_;
  bc::Ref<bc::GameObject> canvas_, card_, clip_, banner_, close_button_;
  bc::Ref<bc::Text> card_title_, card_name_, countdown_, banner_text_;
  bc::Ref<bc::GameObject> clip_rider_, clip_cart_, clip_video_;
  std::string video_url_;
};

}  // namespace ZelvatMobileAds
