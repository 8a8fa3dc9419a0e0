// The daily reward's date file: its first line, and a date-time that parses is written back
// and must read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/storage/date_time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bc::DateLine line = bc::parse_date_line(std::string_view(reinterpret_cast<const char*>(data), size));
  if (line.kind == bc::DateLine::Kind::Parsed) {
    auto again = bc::parse_date_time(bc::format_date_time(line.value));
    if (!again || *again != line.value) std::abort();
    (void)bc::DateTime::from_wall_seconds(line.value.wall_seconds());
  }
  return 0;
}
