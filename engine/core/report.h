#pragma once
// Sections of the headless report that rooms above the engine contribute (the run's numbers).
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace bc::report {

/// Adds or replaces a top-level section, computed when the report is written.
void set_section(const std::string& key, std::function<nlohmann::json()> make);
void clear_sections();
/// Every contributed section.
[[nodiscard]] nlohmann::json sections();

}  // namespace bc::report
