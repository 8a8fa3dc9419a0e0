#pragma once
// The field list a plain record gives beside its definition, read by name from JSON by
// json_record.h. Kept apart so that naming a record's fields does not pull in the JSON library.
#include <concepts>
#include <string_view>
#include <tuple>

namespace bc {

/// One named field of a record: its JSON key and the member it fills.
template <class C, class M>
struct RecordField {
  std::string_view name;
  M C::*member;
};

template <class C, class M>
constexpr RecordField<C, M> field(std::string_view name, M C::*member) {
  return {name, member};
}

/// Specialise with `static constexpr auto fields = std::make_tuple(field(...), ...);`.
template <class T>
struct RecordFields;

template <class T>
concept JsonRecord = requires {
  RecordFields<T>::fields;
};

}  // namespace bc
