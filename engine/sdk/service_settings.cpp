/*
 * Assembles the service settings by letting each source write over the one before: built-in
 * defaults, the shipped resource, the data folder's file, the environment, then the command line.
 * Both JSON layers go through apply_service_settings() onto the same struct, so the order of the
 * calls is the order of precedence.
 */
#include "engine/sdk/service_settings.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/json_record.h"

template <>
struct bc::RecordFields<bc::sdk::ServiceSettings> {
  using S = bc::sdk::ServiceSettings;
  // Ties each JSON key to its member; a setting added to the struct is not read from JSON until it
  // is listed here.
  static constexpr auto fields = std::make_tuple(
      bc::field("config_url", &S::config_url), bc::field("ad_provider", &S::ad_provider),
      bc::field("collector_url", &S::collector_url), bc::field("store_page_android", &S::store_page_android),
      bc::field("store_page_ios", &S::store_page_ios), bc::field("facebook_page", &S::facebook_page),
      bc::field("instagram_page", &S::instagram_page), bc::field("share_link", &S::share_link),
      bc::field("store_web", &S::store_web), bc::field("banner_id", &S::banner_id),
      bc::field("interstitial_id", &S::interstitial_id), bc::field("rewarded_id", &S::rewarded_id),
      bc::field("native_id", &S::native_id), bc::field("test_device_id", &S::test_device_id));
};

namespace bc::sdk {

bool apply_service_settings(std::string_view text, std::string_view where, ServiceSettings& s) {
  std::string error;
  if (!map_json_text(text, s, where, &error)) {
    log::error("services: ", error, "; those settings are ignored");
    return false;
  }
  return true;
}

ServiceSettings load_service_settings(const std::filesystem::path& data_dir, std::string_view config_url_option) {
  ServiceSettings s;
  if (auto shipped = resources::load_text("services")) apply_service_settings(*shipped, "services", s);
  const auto local = data_dir / "services.json";
  if (auto text = data_folder::read_file(local)) apply_service_settings(*text, local.string(), s);
  // A variable that is set but empty counts as unset, so it cannot blank the endpoint. When both
  // this and the option are given, the option wins because it is applied last.
  if (const char* env = std::getenv("BONECRASH_CONFIG_URL"); env && *env) s.config_url = env;
  if (!config_url_option.empty()) s.config_url = config_url_option;
  return s;
}

}  // namespace bc::sdk
