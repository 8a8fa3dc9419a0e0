/*
 * Keeps the 32 layer names in one table and turns names into indices and bit masks. define() moves
 * names_stamp after each change, and a NamedMask whose stamp differs matches its names again
 * through match().
 */
#include "engine/core/layers.h"

#include <array>

#include "engine/core/log.h"

namespace bc::layers {
namespace {
std::array<std::string, 32>& table() {
  static std::array<std::string, 32> t = [] {
    std::array<std::string, 32> a{};
    a[0] = "Default";
    a[1] = "TransparentFX";
    a[2] = "Ignore Raycast";
    a[4] = "Water";
    a[5] = "UI";
    return a;
  }();
  return t;
}
}  // namespace

int index_of(std::string_view name) {
  const auto& t = table();
  // Unnamed slots are skipped, so an empty name finds nothing rather than the first gap.
  for (int i = 0; i < 32; ++i)
    if (!t[static_cast<size_t>(i)].empty() && t[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string name_of(int index) {
  if (index < 0 || index >= 32) return {};
  return table()[static_cast<size_t>(index)];
}

void define(int index, std::string name) {
  if (index < 0 || index >= 32) {
    log::error("layers: index ", index, " for \"", name, "\" is outside 0..31");
    return;
  }
  table()[static_cast<size_t>(index)] = std::move(name);
  ++detail::names_stamp;
}

namespace {
struct Matched {
  uint32_t mask = 0;
  bool all_known = true;
};

Matched match(const std::string_view* names, size_t count) {
  Matched m;
  for (size_t k = 0; k < count; ++k) {
    int i = index_of(names[k]);
    if (i < 0) {
      log::error("layers: no layer named \"", names[k], "\"");
      m.all_known = false;
    } else {
      // With the built-in names, "Default" and "UI" are 0 and 5, giving 0x21.
      m.mask |= 1u << i;
    }
  }
  return m;
}
}  // namespace

uint32_t mask(std::initializer_list<std::string_view> names) { return match(names.begin(), names.size()).mask; }

void NamedMask::work_out() {
  const Matched m = match(names_.data(), count_);
  mask_ = m.mask;
  // The global stamp starts at 1 and counts up, so 0 never matches it and the next get() tries
  // again.
  stamp_ = m.all_known ? detail::names_stamp : 0;
}

}  // namespace bc::layers
