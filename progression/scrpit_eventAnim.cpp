/*
 * Forwards an animation event to the map shop's xxx() when boolx has an entry 1 that is non-zero.
 */
#include "progression/scrpit_eventAnim.h"

#include "engine/core/log.h"
#include "progression/controll_shopmap.h"

void scrpit_eventAnim::awake() { bc::log::info(name()); }

void scrpit_eventAnim::checkevent() {
  if (boolx.size() > 1 && boolx[1] != 0)
    if (controll_shopmap* shop = xxMap.get()) shop->xxx();
}
