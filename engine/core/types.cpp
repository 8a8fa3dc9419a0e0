/*
 * Holds the registered component types and answers look-ups by name, by C++ type and, within a
 * type, by field or method. Member searches go from the type up its base chain, so a derived entry
 * hides a base one of the same name.
 */
#include "engine/core/types.h"

#include "engine/core/log.h"

namespace bc {

const FieldInfo* TypeInfo::find_field(std::string_view n) const {
  // Names of one length often share it: the first letter settles most before a full compare.
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f.name.size() == n.size() && (n.empty() || f.name.front() == n.front()) && f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::find_method(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

TypeInfo& TypeRegistry::add_info(const std::string& name, std::type_index type) {
  if (by_name_.count(name)) {
    log::error("types: component type \"", name, "\" is registered twice; the second registration is ignored");
    // The caller's builder goes on adding fields and methods to whatever is returned; a cleared
    // throwaway entry takes them and the first registration stays intact.
    scratch_ = TypeInfo{};
    return scratch_;
  }
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = type;
  TypeInfo& ref = *info;
  TypeInfo*& by_type = by_type_[type];
  // A class registered under a second name keeps both names, but the look-up by type now answers
  // with the later entry.
  if (by_type) by_type->found_by_type = false;
  by_type = &ref;
  ref.found_by_type = true;
  by_name_[name] = std::move(info);
  return ref;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [n, _] : by_name_) out.push_back(n);
  return out;
}

TypeRegistry& types() {
  static TypeRegistry r;
  return r;
}

}  // namespace bc
