/*
 * Enters the hazard and map components in the engine's type registry, with the fields and methods
 * that can be reached by name. The strings are the lookup keys, so whatever refers to a member by
 * name depends on their exact spelling. Members left out are mostly running state that the
 * components set themselves.
 */
#include "hazards/register.h"

#include "engine/core/types.h"
#include "hazards/Bomb.h"
#include "hazards/NuiLua.h"
#include "hazards/SCrpit_bongnay.h"
#include "hazards/ScrGun.h"
#include "hazards/Scrsaw.h"
#include "hazards/danPlay.h"
#include "hazards/layer_no_particle.h"
#include "hazards/scrpit_patical.h"
#include "hazards/trapControll.h"
#include "run/click_MainItem.h"
#include "run/scrpit_position.h"

void register_hazards_types() {
  // Set before the first add, so a repeated call returns at once and no type is added twice.
  static bool done = false;
  if (done) return;
  done = true;
  auto& t = bc::types();

  // dir, lstPosMoving and _tranform are left out because start derives them from rightToLeft and
  // the child objects.
  t.add<trapControll>("trapControll")
      .field("poolType", &trapControll::poolType)
      .field("trapType", &trapControll::trapType)
      .field("rightToLeft", &trapControll::rightToLeft)
      .field("speed", &trapControll::speed);
  t.add<Scrsaw>("Scrsaw")
      .field("_blowForce", &Scrsaw::_blowForce)
      .field("_blowRadius", &Scrsaw::_blowRadius)
      .field("speed", &Scrsaw::speed);
  t.add<SCrpit_bongnay>("SCrpit_bongnay")
      .field("_blowForce", &SCrpit_bongnay::_blowForce)
      .field("_blowRadius", &SCrpit_bongnay::_blowRadius);
  // poolType is inherited, so this expression is a pointer to a member of CanPoolObject; field has
  // to accept members of a base class. The same holds for trapControll and danPlay.
  t.add<scrpit_patical>("scrpit_patical").field("poolType", &scrpit_patical::poolType);
  t.add<layer_no_particle>("layer_no_particle");

  // timeShot is not exposed, and start sets it to 1 in any case; bullets_ahead keeps its default
  // of 12 unless code changes it.
  t.add<ScrGun>("ScrGun")
      .field("danPow1", &ScrGun::danPow1)
      .field("pointShot", &ScrGun::pointShot)
      .field("duoisung", &ScrGun::duoisung)
      .field("closest", &ScrGun::closest);
  // speed and vel are left out: the gun sets both at each shot, through d->speed and setVel.
  t.add<danPlay>("danPlay")
      .field("poolType", &danPlay::poolType)
      .field("EnemyTarget", &danPlay::EnemyTarget)
      .field("BgLayer", &danPlay::BgLayer)
      .field("BgSprite", &danPlay::BgSprite)
      .field("idDan", &danPlay::idDan);
  // checkBoom is running state and stays out, while Blow is added as a method so it can be called
  // by name.
  t.add<Bomb>("Bomb")
      .field("_triggerForce", &Bomb::_triggerForce)
      .field("_blowForce", &Bomb::_blowForce)
      .field("_blowRadius", &Bomb::_blowRadius)
      .field("xx", &Bomb::xx)
      .method("Blow", &Bomb::Blow);
  t.add<NuiLua>("NuiLua")
      .field("tag1", &NuiLua::tag1)
      .field("tagStick", &NuiLua::tagStick)
      .field("tagStickEnemy", &NuiLua::tagStickEnemy)
      .field("obj", &NuiLua::obj);

  t.add<scrpit_position>("scrpit_position")
      .field("positionold", &scrpit_position::positionold)
      .field("objClickItem", &scrpit_position::objClickItem)
      .field("objItem", &scrpit_position::objItem)
      .method("showitem", &scrpit_position::showitem)
      .method("showClickItem", &scrpit_position::showClickItem);
  t.add<click_MainItem>("click_MainItem").field("intclick", &click_MainItem::intclick);
}
