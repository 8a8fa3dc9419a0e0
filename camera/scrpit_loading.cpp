/*
 * Hides the overlay object and starts the camera's zoom pulse, skipping either when its reference
 * is empty.
 */
#include "camera/scrpit_loading.h"

#include "camera/scrpit_Camera.h"
#include "engine/core/world.h"

void scrpit_loading::okgame() {
  if (bc::GameObject* o = obj.get()) o->set_active(false);
  if (scrpit_Camera* cam = scrpit_Camera::instance.get()) cam->settingSize();
}
