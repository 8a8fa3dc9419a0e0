#pragma once
// The catalogue holder: reads "dapan" once and lives for the whole process; also carries the
// hazard items chosen for the map's item slots and two cross-scene flags.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "progression/catalogue.h"

class Loading : public bc::Component {
 public:
  static inline bc::Ref<Loading> instance;

  std::vector<saveJsonPoint> textthongtin;
  std::vector<savedClass> textthongtinx;  // never filled or read
  /// Per item slot, in slot order: the chosen variant (child number of the slot's holder).
  std::vector<int> listItem;
  /// listItem has been filled for the current visit to the play scene.
  bool checkaddList = false;
  /// A run has been started since the process began.
  bool checkshowMap = false;

  void awake() override;

  /// Every record of vehicle id, in file order (a new list; empty when there is none).
  [[nodiscard]] std::vector<saveJsonPoint> GetResultByIDCarint_sl(int id) const;
  /// int_Point of the first record of vehicle id; empty with an error line when there is none.
  [[nodiscard]] std::string GetResultByIDCarint_Point(int id) const;
  /// int_PointCar of the first record of vehicle id; empty with an error line when there is none.
  [[nodiscard]] std::string GetResultByIDCar_Point(int id) const;

 private:
  [[nodiscard]] const saveJsonPoint* first_of(int id) const;
};
