/*
 * Holds one process-wide table of JSON makers by key; gathering runs them in key order.
 */
#include "engine/core/report.h"

#include <map>
#include <nlohmann/json.hpp>

namespace bc::report {
namespace {
// Built on first use, so registering during static initialisation works too.
std::map<std::string, std::function<nlohmann::json()>>& table() {
  static std::map<std::string, std::function<nlohmann::json()>> t;
  return t;
}
}  // namespace

void set_section(const std::string& key, std::function<nlohmann::json()> make) { table()[key] = std::move(make); }
void clear_sections() { table().clear(); }

nlohmann::json sections() {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [k, fn] : table()) out[k] = fn();
  return out;
}

}  // namespace bc::report
