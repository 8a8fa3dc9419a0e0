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
}

uint32_t mask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto n : names) {
    int i = index_of(n);
    if (i < 0)
      log::error("layers: no layer named \"", n, "\"");
    else
      m |= 1u << i;
  }
  return m;
}

}  // namespace bc::layers
