#pragma once
// Adverts as the game's advertising controller expects of a mobile advertising SDK: an
// initialisation that reports its mediation adapters, and ad units (banner, interstitial,
// rewarded video) that load, report loaded / failed, show, and report closed and reward
// earned. Notifications may arrive on any thread; handlers only record what happened.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace bc::sdk {

enum class AdKind { Banner, Interstitial, Rewarded };
enum class AdapterState : int { NotReady = 0, Ready = 1 };

struct AdEvents {
  std::function<void()> loaded;
  std::function<void(const std::string& error)> failed_to_load;
  std::function<void()> failed_to_show;
  std::function<void()> closed;
  std::function<void()> earned_reward;
  std::function<void()> leaving_application;
};

class AdUnit {
 public:
  virtual ~AdUnit() = default;
  virtual void load() = 0;
  [[nodiscard]] virtual bool is_loaded() const = 0;
  virtual void show() = 0;
  /// Banners only.
  virtual void hide() {}
  /// Releases the unit; no notification follows.
  virtual void destroy() {}
};

/// What a house advert shows: drawn by the game, which knows what it has to promote.
class HouseAdPresenter {
 public:
  virtual ~HouseAdPresenter() = default;
  /// Whether there is something to show for this kind now (the load succeeds when there is).
  [[nodiscard]] virtual bool can_present(AdKind kind) const = 0;
  /// Shows a full-screen advert; closed(watched_to_end) is called once when the player closes it.
  virtual void present(AdKind kind, std::function<void(bool watched_to_end)> closed) = 0;
  virtual void set_banner_visible(bool visible) = 0;
};

class AdProvider {
 public:
  virtual ~AdProvider() = default;
  [[nodiscard]] virtual std::string name() const = 0;
  /// Starts the SDK; done gets every mediation adapter's state.
  virtual void initialize(std::function<void(const std::map<std::string, AdapterState>&)> done) = 0;
  /// A new unit; unit_id is the provider's identifier of the advert slot.
  [[nodiscard]] virtual std::unique_ptr<AdUnit> create(AdKind kind, const std::string& unit_id, AdEvents events) = 0;
  /// Whether showing adverts depends on the network (a vendor SDK) or not (house adverts).
  [[nodiscard]] virtual bool needs_internet() const { return true; }
  virtual void open_test_suite() {}
  /// The game's drawing side, for providers that draw their adverts in the game.
  virtual void attach_presenter(HouseAdPresenter*) {}
};

/// "house": the game's own adverts through the attached presenter; no network.
[[nodiscard]] std::unique_ptr<AdProvider> make_house_ad_provider();
/// "none": initialises, but no advert ever loads.
[[nodiscard]] std::unique_ptr<AdProvider> make_no_ad_provider();

}  // namespace bc::sdk
