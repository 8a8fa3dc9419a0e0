#pragma once
// The map's marker holder: the 22 start markers (entry = vehicle number), the item slots the
// player taps in the placement view, and one item holder per slot whose child k is item k.
#include <vector>

#include "engine/core/component.h"
#include "progression/item_slots.h"

class scrpit_position : public ItemSlots {
 public:
  /// The scene's holder; a second one destroys its own object.
  static inline bc::Ref<scrpit_position> instance;

  std::vector<bc::Ref<bc::GameObject>> positionold;   // start markers, entry = vehicle number
  std::vector<bc::Ref<bc::GameObject>> objClickItem;  // item slots
  std::vector<bc::Ref<bc::GameObject>> objItem;       // item holders, one per slot

  void awake() override;
  void start() override;
  void on_destroy() override;

  /// Shows, in every holder, the child of the item chosen for its slot.
  void showitem();
  /// Does nothing (kept for scene controls that call it).
  void showClickItem();

  [[nodiscard]] bc::GameObject* item_holder(int slot) const override;
};
