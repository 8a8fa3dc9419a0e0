#pragma once
// The device's region, from the locale the game was started with (LC_ALL, LC_MESSAGES, LANG):
// "en_GB.UTF-8" is region "GB", "United Kingdom".
#include <string>
#include <string_view>

namespace bc::net {

/// The two-letter region code; empty when the locale names none.
[[nodiscard]] std::string region_code();
/// The English name of a region code; the code itself when it is not in the table.
[[nodiscard]] std::string region_english_name(std::string_view code);

}  // namespace bc::net
