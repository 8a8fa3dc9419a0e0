/*
 * Reads the stored vehicle and map numbers, both 0 when nothing is stored; valid maps run from 0
 * to kMapCount - 1.
 */
#include "progression/stored_choice.h"

#include "engine/storage/pref_store.h"
#include "content/pref_keys.h"

int stored_vehicle() { return bc::PrefStore::instance().get_int(PrefKeys::Save_CarPlay, 0); }
int stored_map() {
  const int map = bc::PrefStore::instance().get_int(PrefKeys::Save_MapPlay, 0);
  return map >= 0 && map < kMapCount ? map : 0;
}
