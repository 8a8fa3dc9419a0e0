// The quick JSON reader against nlohmann's parser on any bytes: it must never take what
// nlohmann refuses, and what it takes must be nlohmann's value, types and all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/json_reader.h"

namespace {

using nlohmann::json;

bool same_value(const json& a, const json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_object() || a.is_array()) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
      if (a.is_object() && ia.key() != ib.key()) return false;
      if (!same_value(*ia, *ib)) return false;
    }
    return true;
  }
  return a.dump() == b.dump();  // keeps -0.0 apart from 0.0
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  json reference = json::parse(text, nullptr, false);
  const bool reference_ok = !reference.is_discarded();
  auto quick = bc::json_reader::read(text);
  if (quick && (!reference_ok || !same_value(*quick, reference))) std::abort();
  return 0;
}
