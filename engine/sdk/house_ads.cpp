// The built-in ad providers: house adverts drawn by the game, and none at all.
#include <memory>

#include "engine/sdk/ads.h"

namespace bc::sdk {
namespace {

class HouseProvider;

// Holds the address of the provider's presenter pointer, not the presenter itself, so a presenter
// attached or swapped after create() is seen at the next call. The provider therefore has to
// outlive its units.
class HouseUnit : public AdUnit {
 public:
  HouseUnit(HouseAdPresenter** presenter, AdKind kind, AdEvents events)
      : presenter_(presenter), kind_(kind), events_(std::move(events)) {}

  void load() override {
    // Asks afresh at each load, so a unit that was loaded turns unloaded when the presenter is
    // gone or has nothing for this kind. The answer comes before load() returns.
    loaded_ = *presenter_ && (*presenter_)->can_present(kind_);
    if (loaded_) {
      if (events_.loaded) events_.loaded();
    } else if (events_.failed_to_load) {
      events_.failed_to_load(*presenter_ ? "nothing to promote" : "no presenter attached");
    }
  }
  [[nodiscard]] bool is_loaded() const override { return loaded_; }
  void show() override {
    HouseAdPresenter* p = *presenter_;
    if (!loaded_ || !p) {
      if (events_.failed_to_show) events_.failed_to_show();
      return;
    }
    // A banner keeps loaded_ set, so it can be hidden and shown again without another load.
    if (kind_ == AdKind::Banner) {
      p->set_banner_visible(true);
      return;
    }
    loaded_ = false;  // one show per load, as with a vendor's interstitial
    // The callback captures copies and not this, so it still works when the unit is destroyed
    // while the advert is on screen.
    AdEvents ev = events_;
    const AdKind kind = kind_;
    p->present(kind_, [ev, kind](bool watched) {
      // The reward is reported before the closing, and only for a rewarded advert watched to the
      // end.
      if (kind == AdKind::Rewarded && watched && ev.earned_reward) ev.earned_reward();
      if (ev.closed) ev.closed();
    });
  }
  void hide() override {
    if (kind_ == AdKind::Banner && *presenter_) (*presenter_)->set_banner_visible(false);
  }
  void destroy() override {
    // Takes a visible banner down first. With events_ emptied afterwards, a later load() or show()
    // on this unit reports nothing.
    hide();
    events_ = {};
    loaded_ = false;
  }

 private:
  HouseAdPresenter** presenter_;
  AdKind kind_;
  AdEvents events_;
  bool loaded_ = false;
};

class HouseProvider : public AdProvider {
 public:
  [[nodiscard]] std::string name() const override { return "house"; }
  void initialize(std::function<void(const std::map<std::string, AdapterState>&)> done) override {
    if (done) done({{"house", AdapterState::Ready}});
  }
  std::unique_ptr<AdUnit> create(AdKind kind, const std::string&, AdEvents events) override {
    // The unit identifier is ignored; the kind alone decides what is shown.
    return std::make_unique<HouseUnit>(&presenter_, kind, std::move(events));
  }
  [[nodiscard]] bool needs_internet() const override { return false; }
  void attach_presenter(HouseAdPresenter* p) override { presenter_ = p; }

 private:
  HouseAdPresenter* presenter_ = nullptr;
};

class NoUnit : public AdUnit {
 public:
  explicit NoUnit(AdEvents events) : events_(std::move(events)) {}
  void load() override {
    // Answers each load at once with a failure, so a caller waiting for an outcome still gets one.
    if (events_.failed_to_load) events_.failed_to_load("no adverts in this build");
  }
  [[nodiscard]] bool is_loaded() const override { return false; }
  void show() override {}

 private:
  AdEvents events_;
};

class NoProvider : public AdProvider {
 public:
  [[nodiscard]] std::string name() const override { return "none"; }
  void initialize(std::function<void(const std::map<std::string, AdapterState>&)> done) override {
    // Completes with an empty adapter map: initialisation ends, but no adapter is listed as ready.
    if (done) done({});
  }
  std::unique_ptr<AdUnit> create(AdKind, const std::string&, AdEvents events) override {
    return std::make_unique<NoUnit>(std::move(events));
  }
  [[nodiscard]] bool needs_internet() const override { return false; }
};

}  // namespace

std::unique_ptr<AdProvider> make_house_ad_provider() { return std::make_unique<HouseProvider>(); }
std::unique_ptr<AdProvider> make_no_ad_provider() { return std::make_unique<NoProvider>(); }

}  // namespace bc::sdk
