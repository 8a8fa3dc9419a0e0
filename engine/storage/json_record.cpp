/*
 * Supplies the non-template text work behind the record reader: parsing JSON without letting
 * exceptions out, and wording the place and found value in its error messages.
 */
#include "engine/storage/json_record.h"

namespace bc::json_record_detail {

std::string describe(const nlohmann::json& j) {
  // Without this, null would read "null null", its type name followed by its dump.
  if (j.is_null()) return "null";
  if (j.is_object() || j.is_array()) return j.type_name();
  std::string text = j.dump();
  constexpr std::size_t kMax = 40;
  // The 40 counts bytes of the dump, a string's opening quote included; the dots come on top, so
  // at most 43.
  if (text.size() > kMax) text = text.substr(0, kMax) + "...";
  return log::concat(j.type_name(), " ", text);
}

std::optional<nlohmann::json> parse(std::string_view text, std::string& error) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {  // parse errors, and numbers beyond a double
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag: the rest says where.
    if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos) {
      what.erase(0, close + 2);
    }
    error = what;
    return std::nullopt;
  }
}

std::string where(std::string_view resource, std::string_view path) {
  // The path is empty when the outermost value itself has the wrong type, such as an array where a
  // record is expected.
  if (path.empty()) return log::concat(resource, ": at the top: ");
  return log::concat(resource, ": at \"", path, "\": ");
}

}  // namespace bc::json_record_detail
