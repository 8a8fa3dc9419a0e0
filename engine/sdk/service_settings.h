#pragma once
// The maker's service settings: where remote configuration comes from, which advert provider
// runs, the analytics collector, the pages the game opens and the advert unit identifiers.
// Shipped values are the resource "services"; the data folder's services.json overrides any
// of them, the environment's BONECRASH_CONFIG_URL overrides the endpoint, and so does the
// command line's --config-url.
#include <filesystem>
#include <string>
#include <string_view>

namespace bc::sdk {

struct ServiceSettings {
  std::string config_url;             // remote configuration endpoint; empty: none
  std::string ad_provider = "house";  // "house" or "none"
  std::string collector_url;          // analytics batches; empty: local file only
  std::string store_page_android;
  std::string store_page_ios;
  std::string facebook_page;
  std::string instagram_page;
  std::string share_link;
  std::string store_web;  // base of the store's app-details pages
  std::string banner_id, interstitial_id, rewarded_id, native_id, test_device_id;
};

/// Reads the layers in order; a layer that cannot be read is skipped with an error line.
[[nodiscard]] ServiceSettings load_service_settings(const std::filesystem::path& data_dir,
                                                    std::string_view config_url_option);

/// Fills `s` from one JSON text (keys as the field names above); false with an error line.
bool apply_service_settings(std::string_view json_text, std::string_view where, ServiceSettings& s);

}  // namespace bc::sdk
