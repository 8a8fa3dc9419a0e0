// Input scripts, in both their forms (JSON and one event a line).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  (void)bc::parse_input_script(std::string_view(reinterpret_cast<const char*>(data), size), "fuzzed", &error);
  return 0;
}
