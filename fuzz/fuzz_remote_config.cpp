// The remote configuration record, as the service hub maps it from the fetched text (or the
// local copy) before the adverts and the cross promotion take their values from it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/storage/json_record.h"
#include "services/FileData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZelvatMobileAds::FileData record;
  std::string error;
  if (bc::map_json_text(std::string_view(reinterpret_cast<const char*>(data), size), record, "remote", &error)) {
    // What the hub hands on: the interval as seconds and the switches as flags.
    volatile float interval = static_cast<float>(record.timeIntersitialDefault);
    volatile bool icon = record.menuShowIcon == 1;
    (void)interval;
    (void)icon;
  }
  return 0;
}
