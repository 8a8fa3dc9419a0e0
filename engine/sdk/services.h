#pragma once
// The process's service providers, installed at start-up (desktop defaults from the settings)
// or by a test (scripted ones). The game's service components reach them here.
#include <filesystem>
#include <memory>

#include "engine/sdk/ads.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/remote_config.h"
#include "engine/sdk/service_settings.h"
#include "engine/sdk/social.h"

namespace bc::sdk {

struct Services {
  ServiceSettings settings;
  std::unique_ptr<RemoteConfig> remote_config;
  std::unique_ptr<Analytics> analytics;
  std::unique_ptr<AdProvider> ads;
  std::unique_ptr<Social> social;
};

[[nodiscard]] Services& services();

/// The desktop providers for these settings: HTTP remote configuration, analytics lines in
/// data_dir/analytics.jsonl, the named advert provider ("house" when unknown, with an error
/// line), the desktop social provider.
void install_desktop_services(const ServiceSettings& settings, const std::filesystem::path& data_dir);

/// Quit: cancels what is in flight and releases every provider (their workers are joined).
void shutdown_services();

}  // namespace bc::sdk
