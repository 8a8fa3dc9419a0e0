/*
 * Edits one placement slot at a time. loadingnew sets slost, and a later buttonclick_car uses it
 * both to switch the visible child in the map and to write Loading::listItem, which remembers the
 * item for each slot. Looking and buying work through click and leave the slot as it is. No step
 * here leaves the scene, so the panel is redrawn after each change.
 */
#include "progression/controll_shopItem.h"

#include "content/map_counts.h"
#include "engine/core/log.h"
#include "engine/storage/pref_store.h"
#include "presentation/controll_sound.h"
#include "content/pref_keys.h"
#include "progression/Loading.h"
#include "progression/item_slots.h"

controll_shopItem::controll_shopItem() : shop_list(PrefKeys::Save_Item_okBuy, PrefKeys::Save_Item_True, "") {
  namecharall.assign(kItemNames.begin(), kItemNames.end());
  Coincharall.assign(kItemPrices.begin(), kItemPrices.end());
}

void controll_shopItem::start() {
  first_start_marking();
  showItemOne(0);
  loadingshopItem();
}

void controll_shopItem::loadingnew(int a) {
  slost = a;
  // A slot the list does not reach yet, or a missing Loading, previews item 0, the empty choice.
  int now = 0;
  if (Loading* holder = Loading::instance.get(); holder && a >= 0 && a < static_cast<int>(holder->listItem.size()))
    now = holder->listItem[a];
  showItemOne(now);
  loadingshopItem();
}

namespace {
// Item 0 clears the slot: it costs nothing and is not for sale, so it shows a word, not "0".
constexpr const char* kEmptyLabel = "EMPTY";
}  // namespace

// The label is replaced after refresh_list, which would otherwise write over it.
void controll_shopItem::loadingshopItem() {
  refresh_list(false, 0);
  if (!txtCoinchar.empty()) set_text(txtCoinchar[0], kEmptyLabel);
}

void controll_shopItem::showItemOne(int a) {
  preview(a, 0);
  if (a == 0) set_text(txtCoinOne, kEmptyLabel);
}

void controll_shopItem::buttonclick_look(int a) {
  controll_sound::Play2D(EffectName::button_click, 0, 1.0f);
  click = a;
  showItemOne(a);
}

void controll_shopItem::buttonclick_car(int a) {
  controll_sound::Play2D(EffectName::button_click, 0, 1.0f);
  select(a);
  ItemSlots* slots = ItemSlots::current.get();
  // The visible change and the stored one are independent: without a holder the error is logged,
  // yet the choice is still recorded below.
  if (bc::GameObject* holder = slots ? slots->item_holder(slost) : nullptr) {
    int k = 0;
    // Exactly one child can match. For item 2 the third child is switched on and the others off; a
    // number past the last child hides them all.
    for (bc::GameObject* child : holder->transform().children()) child->set_active(k++ == a);
  } else {
    bc::log::error("controll_shopItem: no item slot ", slost, " to place item ", a, " in");
  }
  if (Loading* holder = Loading::instance.get(); holder && slost >= 0) {
    // Slots may be filled in any order. Slot 3 with a list of one entry grows it to four, and the
    // slots in between get 0, which means empty.
    if (slost >= static_cast<int>(holder->listItem.size())) holder->listItem.resize(slost + 1, 0);
    holder->listItem[slost] = a;
  }
  loadingshopItem();
  showItemOne(a);
}

void controll_shopItem::clickBuy() {
  if (!can_afford(click)) {
    mark_only(click);
    return;
  }
  controll_sound::Play2D(EffectName::button_click, 0, 1.0f);
  pay_for(click);
  bc::PrefStore::instance().set_int(indexedKey(okBuy_, click), 1);
  select(click);
  show_price_tag(false);
  loadingshopItem();
}

// Leaves out o itself and gives an empty list for null. Children A and B, where A has a child A1,
// come out as A, A1, B.
std::vector<bc::GameObject*> controll_shopItem::Utils::GetChildren(const bc::GameObject* o) {
  std::vector<bc::GameObject*> out;
  if (!o) return out;
  for (bc::GameObject* child : o->transform().children()) {
    out.push_back(child);
    for (bc::GameObject* d : GetChildren(child)) out.push_back(d);
  }
  return out;
}
