#pragma once
// What the run hub asks of the vehicle it launches. The actors' car_controll implements it; the
// hub finds it on the vehicle object, so run/ need not include actors/.
class RunVehicle {
 public:
  virtual ~RunVehicle() = default;
  /// Launch with strength xx (0 to 1); the run controller calls it once.
  virtual void dellrigi(float xx) = 0;
};
