// JSON text into records through the record mapper: the catalogue's records and one record
// with every field type the mapper supports.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/json_record.h"
#include "progression/catalogue.h"

namespace {
// The integers differ in width and sign, so one number can fit some fields and not others: 300
// fits small but not tiny, and -1 fits tiny and big but neither small nor huge.
struct Inner {
  bool flag = false;
  std::int8_t tiny = 0;
  std::uint16_t small = 0;
  std::int64_t big = 0;
  std::uint64_t huge = 0;
  float f = 0;
  double d = 0;
  std::string s;
};
// Reaches Inner both directly and through a list, and nests one list in another, so the mapper has
// to recurse in each of these ways.
struct Outer {
  int id = 0;
  std::vector<Inner> items;
  std::vector<std::vector<int>> grid;
  Inner one;
};
}  // namespace

// Specialised outside the unnamed namespace because a bc template can't be specialised from inside
// it, and ahead of the map_json_text call on Outer that needs it.
template <>
struct bc::RecordFields<Inner> {
  static constexpr auto fields =
      std::make_tuple(bc::field("flag", &Inner::flag), bc::field("tiny", &Inner::tiny),
                      bc::field("small", &Inner::small), bc::field("big", &Inner::big), bc::field("huge", &Inner::huge),
                      bc::field("f", &Inner::f), bc::field("d", &Inner::d), bc::field("s", &Inner::s));
};
template <>
struct bc::RecordFields<Outer> {
  static constexpr auto fields = std::make_tuple(bc::field("id", &Outer::id), bc::field("items", &Outer::items),
                                                 bc::field("grid", &Outer::grid), bc::field("one", &Outer::one));
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  lstClass catalogue;
  // The catalogue helpers run only on a catalogue that mapped successfully; their results are
  // dropped, as only a crash or a sanitizer report counts here.
  if (bc::map_json_text(text, catalogue, "fuzzed", &error)) {
    for (const auto& r : catalogue.listDapAn) (void)parse_part_ids(r.int_Point);
    (void)check_catalogue(catalogue.listDapAn);
  }
  // The same bytes are mapped again whether or not they made a catalogue, so one input exercises
  // both record shapes.
  Outer outer;
  (void)bc::map_json_text(text, outer, "fuzzed", &error);
  return 0;
}
