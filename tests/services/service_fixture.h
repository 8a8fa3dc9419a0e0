#pragma once
// What the service tests share: a loopback HTTP server on 127.0.0.1 that the test starts and
// stops, a fresh set of providers, and frame pumping with a wall-clock limit (the service
// workers run on real threads).
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/http.h"
#include "engine/sdk/http_remote_config.h"
#include "engine/sdk/scripted_ads.h"
#include "engine/sdk/services.h"
#include "services/AdmobController.h"
#include "services/BridgeController.h"
#include "services/CrossPromotionController.h"
#include "services/ServiceController.h"
#include "support/game_test_env.h"
#include "support/loopback_server.h"

namespace service_test {

using test_support::LoopbackServer;

/// Resets the game state and installs fresh providers: HTTP remote configuration of
/// `endpoint`, a scripted ad provider (returned), no analytics or social provider.
inline bc::sdk::ScriptedAdProvider* fresh_services(const std::string& endpoint) {
  game_test::reset_environment();
  bc::log::clear_recent();
  bc::sdk::shutdown_services();
  bc::sdk::Services& s = bc::sdk::services();
  s.settings = {};
  s.remote_config = std::make_unique<bc::sdk::HttpRemoteConfig>(endpoint);
  auto ads = std::make_unique<bc::sdk::ScriptedAdProvider>();
  auto* raw = ads.get();
  s.ads = std::move(ads);
  return raw;
}

inline bool logged(const std::string& line) {
  const auto lines = bc::log::recent();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline bool logged_prefix(const std::string& prefix) {
  const auto lines = bc::log::recent();
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
}

inline int count_logged_prefix(const std::string& prefix) {
  const auto lines = bc::log::recent();
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

/// Runs frames of 1/60 s until done() or `wall_seconds` of real time; returns the frames run.
inline int pump(bc::World& w, const std::function<bool()>& done, double wall_seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wall_seconds);
  int frames = 0;
  while (!done() && std::chrono::steady_clock::now() < end) {
    w.step_frame(1.0 / 60);
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return frames;
}

/// Drops the service objects' statics between tests (each test has its own World).
inline void clear_instances() {
  ZelvatMobileAds::ServiceController::instance = nullptr;
  Zelvat::Bridge::BridgeController::instance = nullptr;
  Zelvat::CrossPromotion::CrossPromotionController::instance = nullptr;
}

}  // namespace service_test
