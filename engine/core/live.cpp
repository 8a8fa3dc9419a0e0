/*
 * Hands out slots with a generation number and reuses freed ones, so that an id kept from a freed
 * object no longer matches its slot.
 */
#include "engine/core/live.h"

#include <vector>

namespace bc::live {
namespace {
struct Table {
  std::vector<uint32_t> generations{0};  // slot 0 is never handed out
  std::vector<uint32_t> free_slots;
};
Table& table() {
  static Table t;
  return t;
}
}  // namespace

LiveId acquire() {
  Table& t = table();
  uint32_t slot;
  if (!t.free_slots.empty()) {
    slot = t.free_slots.back();
    t.free_slots.pop_back();
  } else {
    slot = static_cast<uint32_t>(t.generations.size());
    t.generations.push_back(1);
    // push_back may have moved the array that alive() reads.
    detail::generations = {t.generations.data(), static_cast<uint32_t>(t.generations.size())};
  }
  return {slot, t.generations[slot]};
}

void release(LiveId id) {
  Table& t = table();
  // A second release of the same id does nothing, so no slot is listed free twice.
  if (id.slot == 0 || id.slot >= t.generations.size() || t.generations[id.slot] != id.generation) return;
  ++t.generations[id.slot];
  t.free_slots.push_back(id.slot);
}

}  // namespace bc::live
