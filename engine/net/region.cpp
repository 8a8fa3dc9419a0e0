/*
 * Takes the two characters after the locale's first underscore as the region and looks its English
 * name up in a fixed table.
 */
#include "engine/net/region.h"

#include <cstdlib>
#include <map>

namespace bc::net {

std::string region_code() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // The first non-empty variable decides, even when it names no region: LC_ALL=C gives an empty
    // code whatever LANG holds.
    if (!v || !*v) continue;
    std::string_view s(v);
    const auto us = s.find('_');
    // Two characters must follow the underscore: "en_GB" passes, as 2 + 3 equals its size of 5,
    // while "en_G" with size 4 gives an empty code.
    if (us == std::string_view::npos || us + 3 > s.size()) return {};
    return std::string(s.substr(us + 1, 2));
  }
  return {};
}

std::string region_english_name(std::string_view code) {
  static const std::map<std::string_view, std::string_view> names = {
      {"US", "United States"}, {"GB", "United Kingdom"}, {"VN", "Vietnam"},     {"DE", "Germany"},
      {"FR", "France"},        {"ES", "Spain"},          {"IT", "Italy"},       {"BR", "Brazil"},
      {"IN", "India"},         {"JP", "Japan"},          {"KR", "South Korea"}, {"CN", "China"},
      {"RU", "Russia"},        {"CA", "Canada"},         {"AU", "Australia"},   {"MX", "Mexico"},
      {"ID", "Indonesia"},     {"TH", "Thailand"},       {"PH", "Philippines"}, {"NL", "Netherlands"},
      {"PL", "Poland"},        {"TR", "Turkey"},         {"SE", "Sweden"},      {"NO", "Norway"},
  };
  auto it = names.find(code);
  if (code.empty()) return "Unknown";
  return it == names.end() ? std::string(code) : std::string(it->second);
}

}  // namespace bc::net
