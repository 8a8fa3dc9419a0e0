#pragma once
// A reference to a template (prefab) resource, written "@templates/effects/impact" in data.
#include <string>

namespace bc {

struct TemplateRef {
  std::string path;  // resource path without '@'; empty: none
  [[nodiscard]] bool empty() const { return path.empty(); }
  explicit operator bool() const { return !path.empty(); }
  bool operator==(const TemplateRef&) const = default;
};

}  // namespace bc
