/*
 * Keeps one catalogue holder alive across scene changes and answers lookups by vehicle id with a
 * linear scan of its records.
 */
#include "progression/Loading.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

void Loading::awake() {
  // A second holder destroys its own object and returns before touching instance, so the records
  // already loaded stay in use.
  if (instance && instance.get() != this) {
    world().destroy(&game_object());
    return;
  }
  instance = this;
  world().dont_destroy_on_load(&game_object());
  textthongtin = loadJson::LoadJsonDA("dapan");
  if (textthongtin.empty()) {
    bc::log::error("Loading: the catalogue \"dapan\" could not be read; runs cannot be set up");
    return;
  }
  // Faults are logged and nothing more: the records stay loaded even when some break a rule.
  for (const auto& fault : check_catalogue(textthongtin)) bc::log::error("Loading: dapan: ", fault);
}

std::vector<saveJsonPoint> Loading::GetResultByIDCarint_sl(int id) const {
  std::vector<saveJsonPoint> out;
  for (const auto& r : textthongtin)
    if (r.IDCar == id) out.push_back(r);
  return out;
}

// The pointer leads into textthongtin and goes stale once that list is changed.
const saveJsonPoint* Loading::first_of(int id) const {
  for (const auto& r : textthongtin)
    if (r.IDCar == id) return &r;
  bc::log::error("Loading: the catalogue has no record for vehicle ", id);
  return nullptr;
}

std::string Loading::GetResultByIDCarint_Point(int id) const {
  const saveJsonPoint* r = first_of(id);
  return r ? r->int_Point : std::string();
}

std::string Loading::GetResultByIDCar_Point(int id) const {
  const saveJsonPoint* r = first_of(id);
  return r ? r->int_PointCar : std::string();
}
