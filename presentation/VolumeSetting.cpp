/*
 * Ties a slider to one stored volume. The saved number, or 100 when there is none, is limited to 0
 * to 100 and set before the listener is added, so restoring it does not write it back.
 */
#include "presentation/VolumeSetting.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/storage/pref_store.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "presentation/controll_sound.h"

void VolumeSetting::start() {
  auto* slider = game_object().get_component<bc::Slider>();
  if (!slider) {
    bc::log::error("VolumeSetting on ", game_object().name, ": expected a Slider on the same object");
    return;
  }
  if (key.empty()) bc::log::error("VolumeSetting on ", game_object().name, ": expected a \"key\"");
  const int stored = bc::PrefStore::instance().get_int(key, 100);
  slider->set_value(std::clamp(stored, 0, 100), false);
  show(slider->value());
  slider->add_change_listener([this](int v) {
    // Stored first, because apply_volumes reads the volume from the store.
    bc::PrefStore::instance().set_int(key, v);
    controll_sound::apply_volumes();
    show(v);
  });
}

void VolumeSetting::show(int value) {
  if (bc::Text* t = label.get()) t->text = title + " " + std::to_string(value);
}
