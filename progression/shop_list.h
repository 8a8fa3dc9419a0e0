#pragma once
// What the four shops share: a list of catalogue entries (name, price, owned look, check
// mark, look button) and a large preview, all read back from the stored keys at each refresh.
// Each shop names its keys and its preview rule; the rest is here.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace bc {
class Text;
}

class shop_list : public bc::Component {
 public:
  std::vector<std::string> namecharall;
  std::vector<int32_t> Coincharall;
  /// [0] tint of entries owned, [1] of entries not owned (vehicle and rider shops).
  std::vector<bc::Color> colorall;
  std::vector<bc::Ref<bc::GameObject>> ObjCharOne;
  /// Shown while the previewed entry has no object in ObjCharOne (the rider alone in the
  /// vehicle shop), so the preview is never blank; may be empty.
  bc::Ref<bc::GameObject> fallback_preview;
  bc::Ref<bc::Text> txtCoinOne;
  bc::Ref<bc::Text> NameOne;
  std::vector<bc::Ref<bc::GameObject>> ButtChar_look;
  std::vector<bc::Ref<bc::GameObject>> objTrue;
  std::vector<bc::Ref<bc::GameObject>> objchar;
  std::vector<bc::Ref<bc::Text>> txtCoinchar;
  std::vector<bc::Ref<bc::Text>> txtNameChar;
  int32_t click = 0;
  /// Shown instead of "0" as the list price of an entry that costs nothing and is not owned
  /// yet; empty: the number.
  std::string free_label;

  /// Number of list entries (the look buttons set it, as the scene lays them out).
  [[nodiscard]] int entries() const { return static_cast<int>(ButtChar_look.size()); }
  [[nodiscard]] bool owned(int i) const;
  [[nodiscard]] bool in_use(int i) const;
  [[nodiscard]] int price(int i) const;
  [[nodiscard]] const std::string& entry_name(int i) const;

 protected:
  shop_list(std::string_view okBuy, std::string_view inUse, std::string_view playKey);

  /// Entry 0 owned and in use on the first opening.
  void first_start_marking();
  /// Look buttons, tints, check marks (writing 0 where not 1), labels. preview_offset maps an
  /// entry to its preview object (-1 for vehicles, which have none for entry 0).
  void refresh_list(bool tint, int preview_offset);
  /// Shows entry a in the large preview.
  void preview(int a, int preview_offset);
  /// Writes 1 to the in-use key of `a` and 0 to every other; `a` to the play key.
  void select(int a);
  /// Shows the check mark on `a` only (display, nothing stored).
  void mark_only(int a);
  /// Shows or hides the large preview's price tag (the parent of txtCoinOne).
  void show_price_tag(bool shown);
  [[nodiscard]] bool can_afford(int a) const;
  /// Takes the price of `a` when the balance allows; false when it does not.
  bool pay_for(int a);

  std::string okBuy_, inUse_, playKey_;
};

/// Shows or hides an object when it is set.
void set_shown(const bc::Ref<bc::GameObject>& o, bool shown);
/// Sets the colour of the first graphic on an object (its image or picture).
void tint_object(const bc::Ref<bc::GameObject>& o, bc::Color c);
void set_text(const bc::Ref<bc::Text>& t, const std::string& s);
/// The run-ending clean-up and a load of `scene`: engine loop off, run flags cleared, time 1.
void leave_run_for(std::string_view scene);
