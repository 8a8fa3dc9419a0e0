#include "hazards/ScrGun.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "hazards/danPlay.h"
#include "hazards/hazard_rules.h"
#include "pools/PoolsControll.h"

namespace {
// Frame times summed in floats fall a hair short of whole seconds (50 frames of 0.02 s add up
// to 0.9999996): without this allowance every shot would come a frame late.
constexpr float kTimeSlack = 1e-4f;
}  // namespace

void ScrGun::start() {
  timeShot = 1;
  PoolsControll::Reserve(danPow1, bullets_ahead);
}

void ScrGun::update() {
  timeRun += bc::Time::delta_time();
  if (timeRun + kTimeSlack >= timeShot) {
    timeRun = 0;
    shoot();
  }
}

void ScrGun::shoot() {
  if (!pointShot || !duoisung || danPow1.empty()) {
    bc::log::error("ScrGun: \"", name(), "\" needs a bullet template, a muzzle and a tail to fire");
    return;
  }
  bc::GameObject* bullet = PoolsControll::GetObjectPool(danPow1);
  if (!bullet) return;
  boxOBJ = bullet;
  const bc::Vec3 barrel = pointShot->transform().position() - duoisung->transform().position();
  bullet->transform().set_position(pointShot->transform().position());
  bullet->transform().set_rotation(bc::Quat::from_z_deg(hazard_rules::up_along_deg(barrel)));
  if (danPlay* d = bullet->get_component<danPlay>()) {
    d->speed = 10;
    d->setVel(barrel);
  } else {
    bc::log::error("ScrGun: the bullet template \"@", danPow1.path, "\" has no danPlay");
  }
}
