/*
 * Enters the vehicle, rider and bystander components into the type registry, tying each string
 * name to a C++ class, field or method. The strings are the link to data: a renamed C++ member
 * only needs its pointer changed here, while a changed string no longer matches what refers to it.
 * Members that are not listed stay unknown to the registry and get their values from code. The one
 * thing set up besides types is a reset callback for state that boxes share.
 */
#include "actors/register.h"

#include "actors/StickEnemyRigibody.h"
#include "actors/StickMan.h"
#include "actors/StickManEnemy.h"
#include "actors/StickManRigibody.h"
#include "actors/StickManXuong.h"
#include "actors/car_controll.h"
#include "actors/gravity_Car.h"
#include "actors/scrpit_box.h"
#include "actors/scrpit_bx.h"
#include "engine/core/types.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "progression/run_exit.h"

void register_actors_types() {
  // Only the first call does the work; a second pass would enter the same names again and add a
  // second reset callback.
  static bool done = false;
  if (done) return;
  done = true;
  // The flag is static, so it outlives every box and scene. Without this reset, a hard hit in one
  // run would make all boxes ignore hits in the next.
  run_exit::on_clear([] { scrpit_box::vacham = false; });
  // Mostly the template half of the class; runtime state such as rb or offforce is left out, but
  // addOthor is registered although the header lists it under runtime.
  bc::types()
      .add<car_controll>("car_controll")
      .field("targetaddForce", &car_controll::targetaddForce)
      .field("rigiCar", &car_controll::rigiCar)
      .field("checkBanhxe", &car_controll::checkBanhxe)
      .field("banhxe", &car_controll::banhxe)
      .field("phyt", &car_controll::phyt)
      .field("soundCar", &car_controll::soundCar)
      .field("boolcheckDH", &car_controll::boolcheckDH)
      .field("abc", &car_controll::abc)
      .field("abcLao", &car_controll::abcLao)
      .field("addOthor", &car_controll::addOthor)
      .method("addForeCar", &car_controll::addForeCar)
      .method("fixfixjointcar", &car_controll::fixfixjointcar)
      .method("checkoffaddfoce", &car_controll::checkoffaddfoce);
  // poolType is inherited: scrpit_bx itself declares nothing but its joint-break handler.
  bc::types().add<scrpit_bx>("scrpit_bx").field("poolType", &scrpit_bx::poolType);
  bc::types().add<scrpit_box>("scrpit_box");
  bc::types().add<gravity_Car>("gravity_Car").field("gravityScale", &gravity_Car::gravityScale);

  bc::types()
      .add<StickManRigibody>("StickManRigibody")
      .field("spriteBone", &StickManRigibody::spriteBone)
      .field("MinForce", &StickManRigibody::MinForce)
      .field("MaxForce", &StickManRigibody::MaxForce)
      .field("tag0", &StickManRigibody::tag0)
      .field("tag1", &StickManRigibody::tag1)
      .field("tag2", &StickManRigibody::tag2)
      .field("tag3", &StickManRigibody::tag3)
      .field("_blowRadius", &StickManRigibody::_blowRadius)
      .method("colors", &StickManRigibody::colors)
      .method("setid", &StickManRigibody::setid)
      .method("faleSpring", &StickManRigibody::faleSpring)
      .method("dellSpring", &StickManRigibody::dellSpring)
      .method("checkAir", &StickManRigibody::checkAir);
  bc::types()
      .add<StickMan>("StickMan")
      .field("objArow", &StickMan::objArow)
      .field("colorThis", &StickMan::colorThis)
      .method("hindeRigibody", &StickMan::hindeRigibody)
      .method("setcolor", &StickMan::setcolor)
      .method("checkArrowScrpit", &StickMan::checkArrowScrpit);
  bc::types()
      .add<StickManXuong>("StickManXuong")
      .method("showBone", &StickManXuong::showBone)
      .method("alphatext", &StickManXuong::alphatext);

  // Shares the sprite, force and tag fields with StickManRigibody, but adds stickEnemy and
  // speedTween and has no spring or air methods.
  bc::types()
      .add<StickEnemyRigibody>("StickEnemyRigibody")
      .field("spriteBone", &StickEnemyRigibody::spriteBone)
      .field("stickEnemy", &StickEnemyRigibody::stickEnemy)
      .field("MinForce", &StickEnemyRigibody::MinForce)
      .field("MaxForce", &StickEnemyRigibody::MaxForce)
      .field("speedTween", &StickEnemyRigibody::speedTween)
      .field("tag0", &StickEnemyRigibody::tag0)
      .field("tag1", &StickEnemyRigibody::tag1)
      .field("tag2", &StickEnemyRigibody::tag2)
      .field("tag3", &StickEnemyRigibody::tag3)
      .method("colors", &StickEnemyRigibody::colors)
      .method("setid", &StickEnemyRigibody::setid);
  bc::types()
      .add<StickManEnemy>("StickManEnemy")
      .field("colorThis", &StickManEnemy::colorThis)
      .method("hindeRigibody", &StickManEnemy::hindeRigibody);
}
