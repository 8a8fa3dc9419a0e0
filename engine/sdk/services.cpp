/*
 * Fills and empties the one process-wide set of providers, which callers reach through services().
 */
#include "engine/sdk/services.h"

#include "engine/core/log.h"
#include "engine/net/http.h"
#include "engine/sdk/http_remote_config.h"

namespace bc::sdk {

Services& services() {
  static Services s;
  return s;
}

void install_desktop_services(const ServiceSettings& settings, const std::filesystem::path& data_dir) {
  Services& s = services();
  s.settings = settings;
  // Assigning over an earlier provider destroys it, and HttpRemoteConfig's destructor waits for
  // its transfers there.
  s.remote_config = std::make_unique<HttpRemoteConfig>(settings.config_url);
  s.analytics = std::make_unique<JsonlAnalytics>(data_dir / "analytics.jsonl", settings.collector_url);
  if (settings.ad_provider == "none") {
    s.ads = make_no_ad_provider();
  } else {
    if (settings.ad_provider != "house")
      log::error("services: unknown advert provider \"", settings.ad_provider,
                 "\" (expected house or none); using house");
    s.ads = make_house_ad_provider();
  }
  s.social = make_desktop_social();
}

void shutdown_services() {
  Services& s = services();
  // Cancelling comes first so running transfers end early, and the providers are released only
  // after the network layer has shut down, since completions still use the remote configuration
  // object. The null test allows quitting before anything was installed.
  if (s.remote_config) s.remote_config->cancel();
  net::shutdown();
  s.remote_config.reset();
  s.analytics.reset();
  s.ads.reset();
  s.social.reset();
}

}  // namespace bc::sdk
