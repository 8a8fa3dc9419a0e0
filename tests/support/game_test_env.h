#pragma once
// The process-wide state a game test starts from: every game type registered, the log quiet and
// empty, resources from the source tree (optionally behind a fixture folder) and an empty,
// in-memory preference store.
#include <string>

#include "app/systems.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/storage/pref_store.h"

namespace game_test {

inline void reset_environment(const char* fixture_root = nullptr) {
  bc::app::register_all_types();
  bc::log::set_echo(false);
  bc::log::clear_errors();
  if (fixture_root)
    bc::resources::set_roots({fixture_root, BONECRASH_SOURCE_RESOURCES, BONECRASH_GENERATED_RESOURCES});
  else
    bc::resources::set_roots({BONECRASH_SOURCE_RESOURCES, BONECRASH_GENERATED_RESOURCES});
  bc::PrefStore::instance().close();
  bc::PrefStore::instance().remove_all();
}

/// The error lines logged so far, one a line, for failure messages.
inline std::string error_lines() {
  std::string out;
  for (const auto& e : bc::log::errors()) out += e + "\n";
  return out;
}

}  // namespace game_test
