#pragma once
// Opening an address in the system's browser or store app. Only http and https addresses are
// opened; anything else is refused with an error line. Desktop: xdg-open, started without a
// shell so the address is passed as one argument and never interpreted.
#include <functional>
#include <string>
#include <string_view>

namespace bc::net {

/// Opens url; false (with an error line) when it is not http(s) or no opener could start.
bool open_url(std::string_view url);

/// Replaces the system opener (tests, headless runs); an empty function restores it.
void set_url_opener(std::function<bool(const std::string&)> opener);

}  // namespace bc::net
