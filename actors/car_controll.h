#pragma once
// The vehicle: prepares it when the run starts, gives it its launch pushes and its steady
// forward drive, arms and disarms the seat joints and its own joints on boost triggers and hard
// obstacles, and throws the rider off when it turns over. One per vehicle, on the main body.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "run/run_vehicle.h"

namespace bc {
class Rigidbody;
}

class car_controll : public bc::Component, public RunVehicle {
 public:
  /// The scene's one vehicle; a second one destroys its own object when it is created.
  static inline bc::Ref<car_controll> instance;

  // --- Template ---
  /// Force points, each with a rigid body; entry 0 is what the rider is fastened to.
  std::vector<bc::Ref<bc::GameObject>> targetaddForce;
  /// Part bodies. With driven wheels: entries 0..wheels−1 are the wheels (hinge joints armed),
  /// entries from 2 on the parts whose fixed joints are armed.
  std::vector<bc::Ref<bc::Rigidbody>> rigiCar;
  bool checkBanhxe = false;
  std::vector<bc::Ref<bc::GameObject>> banhxe;
  /// The launch pushes also lift (vehicles without driven wheels only).
  bool phyt = false;
  bool soundCar = false;
  bool boolcheckDH = false;
  /// Centres of mass, local to the main body: abc with boolcheckDH, abcLao without.
  bc::Vec3 abc, abcLao;

  // --- Runtime ---
  bc::Ref<bc::Rigidbody> rb;
  float addOthor = 5;
  bc::RoutineHandle coroutineX;
  float xy = 0;
  bool sdasda = false;
  int forceFly = 8;
  float ccc = 0;
  bool destroyFix = false;
  bool vacham = false;
  bool offforce = false;

  void awake() override;
  void start() override;
  void fixed_update() override;
  void on_trigger_enter(bc::Collider& other) override;
  void on_trigger_exit(bc::Collider& other) override;
  void on_destroy() override;

  /// Launch with strength xx (0 to 1); the run controller calls it once.
  void dellrigi(float xx) override;
  /// Restarts the launch-push chain 0.1 s from now.
  void addForeCar();
  /// Makes the vehicle's own joints breakable again.
  void fixfixjointcar();
  /// Cuts the drive.
  void checkoffaddfoce();

  /// One launch push after timex seconds (scaled), then the next one.
  bc::Routine showoffslowGame(float timex);
  /// The wheel effects, timex seconds (scaled) after the launch.
  bc::Routine showoffslowGame(float timex, float xx);

 private:
  void arm_own_joints_unbreakable();
  void throw_rider_off();
  [[nodiscard]] size_t wheel_count() const { return banhxe.size(); }
  bool duplicate_ = false;
};
