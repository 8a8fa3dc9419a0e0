#pragma once
// An ad provider driven by a test: every unit created is kept, loads are counted with the
// game time they happened at, and the test says when a unit loaded, failed, closed or earned
// its reward. Notifications can be fired from any thread, as a vendor SDK's are.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/sdk/ads.h"

namespace bc::sdk {

class ScriptedAdProvider : public AdProvider {
 public:
  struct Unit : AdUnit {
    AdKind kind;
    std::string id;
    AdEvents events;
    bool loaded = false;
    bool visible = false;
    int loads = 0, shows = 0;
    std::function<void(Unit&)> on_load;  // how a load answers; none: it stays loading

    void load() override {
      ++loads;
      loaded = false;
      if (on_load) on_load(*this);
    }
    [[nodiscard]] bool is_loaded() const override { return loaded; }
    void show() override {
      ++shows;
      visible = true;
    }
    void hide() override { visible = false; }
    void destroy() override { destroyed = true; }
    bool destroyed = false;

    void fire_loaded() {
      loaded = true;
      if (events.loaded) events.loaded();
    }
    void fire_failed() {
      loaded = false;
      if (events.failed_to_load) events.failed_to_load("scripted failure");
    }
    /// The player closes a shown advert; for a rewarded video, after watching it to the end or not.
    void fire_closed(bool earned = false) {
      visible = false;
      loaded = false;
      if (earned && events.earned_reward) events.earned_reward();
      if (events.closed) events.closed();
    }
  };

  /// What the controller holds: forwards to a Unit the provider keeps, so a test can still
  /// fire a notification of a unit the controller has replaced.
  struct Handle : AdUnit {
    explicit Handle(std::shared_ptr<Unit> u) : unit(std::move(u)) {}
    void load() override { unit->load(); }
    [[nodiscard]] bool is_loaded() const override { return unit->is_loaded(); }
    void show() override { unit->show(); }
    void hide() override { unit->hide(); }
    void destroy() override { unit->destroy(); }
    std::shared_ptr<Unit> unit;
  };

  [[nodiscard]] std::string name() const override { return "scripted"; }
  void initialize(std::function<void(const std::map<std::string, AdapterState>&)> done) override {
    init_done = std::move(done);
    if (complete_init_at_once) finish_init();
  }
  void finish_init() {
    if (init_done) init_done(adapters);
  }
  std::unique_ptr<AdUnit> create(AdKind kind, const std::string& id, AdEvents events) override {
    auto u = std::make_shared<Unit>();
    u->kind = kind;
    u->id = id;
    u->events = std::move(events);
    u->on_load = load_answer[kind];
    created.push_back(u);
    return std::make_unique<Handle>(u);
  }
  [[nodiscard]] bool needs_internet() const override { return internet; }
  void open_test_suite() override { ++test_suites; }

  /// The newest unit of that kind (units are owned by the caller; the newest is the live one).
  [[nodiscard]] Unit* latest(AdKind kind) const {
    for (auto it = created.rbegin(); it != created.rend(); ++it)
      if ((*it)->kind == kind) return it->get();
    return nullptr;
  }
  [[nodiscard]] int units_of(AdKind kind) const {
    int n = 0;
    for (const auto& u : created) n += u->kind == kind;
    return n;
  }
  /// Loads of every unit of that kind so far.
  [[nodiscard]] int loads_of(AdKind kind) const {
    int n = 0;
    for (const auto& u : created)
      if (u->kind == kind) n += u->loads;
    return n;
  }

  std::map<std::string, AdapterState> adapters{{"scripted", AdapterState::Ready}};
  std::map<AdKind, std::function<void(Unit&)>> load_answer;  // given to each new unit
  bool complete_init_at_once = true;
  bool internet = true;
  int test_suites = 0;
  std::vector<std::shared_ptr<Unit>> created;

 private:
  std::function<void(const std::map<std::string, AdapterState>&)> init_done;
};

}  // namespace bc::sdk
