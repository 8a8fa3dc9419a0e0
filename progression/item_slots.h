#pragma once
// The map's item holders as the item shop sees them. The run's marker holder (scrpit_position)
// is one and is the current one while it lives, so the shop need not include run/.
#include "engine/core/component.h"

class ItemSlots : public bc::Component {
 public:
  /// The scene's holders; null where the scene has none.
  static inline bc::Ref<ItemSlots> current;

  /// The holder of item slot `slot` (its child k is item k); null when there is none.
  [[nodiscard]] virtual bc::GameObject* item_holder(int slot) const = 0;
};
