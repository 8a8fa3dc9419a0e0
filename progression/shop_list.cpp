/*
 * Keeps a shop's state in the preference store and redraws its widgets from there. Ownership and
 * use are stored as one key per entry, built by indexedKey from the okBuy_ and inUse_ prefixes,
 * with 1 meaning yes. A change therefore goes into the store first and reaches the screen through
 * refresh_list or preview. The balance comes from the Scrpit_Coin instance while there is one,
 * otherwise from the stored coin key.
 */
#include "progression/shop_list.h"

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/storage/pref_store.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "progression/Scrpit_Coin.h"
#include "progression/run_exit.h"
#include "content/pref_keys.h"

namespace {
bc::PrefStore& prefs() { return bc::PrefStore::instance(); }
}  // namespace

shop_list::shop_list(std::string_view okBuy, std::string_view inUse, std::string_view playKey)
    : okBuy_(okBuy), inUse_(inUse), playKey_(playKey) {}

bool shop_list::owned(int i) const { return prefs().get_int(indexedKey(okBuy_, i), 0) == 1; }
bool shop_list::in_use(int i) const { return prefs().get_int(indexedKey(inUse_, i), 0) == 1; }
// An index outside Coincharall costs 0, so the price list may be shorter than the list of look
// buttons.
int shop_list::price(int i) const { return i >= 0 && i < static_cast<int>(Coincharall.size()) ? Coincharall[i] : 0; }

const std::string& shop_list::entry_name(int i) const {
  static const std::string none;
  return i >= 0 && i < static_cast<int>(namecharall.size()) ? namecharall[i] : none;
}

// Ownership of entry 0 doubles as the sign that this has already run, so a later opening leaves
// the player's own choice in use.
void shop_list::first_start_marking() {
  if (owned(0)) return;
  prefs().set_int(indexedKey(okBuy_, 0), 1);
  prefs().set_int(indexedKey(inUse_, 0), 1);
  prefs().flush();
}

void shop_list::refresh_list(bool tint, int preview_offset) {
  for (int i = 0; i < entries(); ++i) {
    const bool own = owned(i);
    set_shown(ButtChar_look[i], !own);
    if (tint && colorall.size() >= 2) {
      const bc::Color c = own ? colorall[0] : colorall[1];
      if (i < static_cast<int>(objchar.size())) tint_object(objchar[i], c);
      const int p = i + preview_offset;
      if (p >= 0 && p < static_cast<int>(ObjCharOne.size())) tint_object(ObjCharOne[p], c);
    }
    if (!in_use(i)) prefs().set_int(indexedKey(inUse_, i), 0);
    if (i < static_cast<int>(objTrue.size())) set_shown(objTrue[i], in_use(i));
    if (i < static_cast<int>(txtCoinchar.size()))
      set_text(txtCoinchar[i], price(i) == 0 && !own && !free_label.empty() ? free_label : std::to_string(price(i)));
    if (i < static_cast<int>(txtNameChar.size())) set_text(txtNameChar[i], entry_name(i));
  }
}

// The offset turns an entry into an index of ObjCharOne. With -1, entry 3 shows object 2, while
// entry 0 gives -1, which hides them all and brings up fallback_preview. The price tag is hidden
// for the entry in use.
void shop_list::preview(int a, int preview_offset) {
  const int own = a + preview_offset;
  for (int p = 0; p < static_cast<int>(ObjCharOne.size()); ++p) set_shown(ObjCharOne[p], p == own);
  set_shown(fallback_preview, own < 0 || own >= static_cast<int>(ObjCharOne.size()));
  show_price_tag(!in_use(a));
  set_text(NameOne, entry_name(a));
  set_text(txtCoinOne, std::to_string(price(a)));
}

void shop_list::select(int a) {
  for (int i = 0; i < entries(); ++i) prefs().set_int(indexedKey(inUse_, i), i == a ? 1 : 0);
  if (!playKey_.empty()) prefs().set_int(playKey_, a);
}

void shop_list::mark_only(int a) {
  for (int i = 0; i < static_cast<int>(objTrue.size()); ++i) set_shown(objTrue[i], i == a);
}

void shop_list::show_price_tag(bool shown) {
  if (bc::Text* t = txtCoinOne.get())
    if (bc::Transform* parent = t->transform().parent()) parent->game_object().set_active(shown);
}

bool shop_list::can_afford(int a) const {
  Scrpit_Coin* wallet = Scrpit_Coin::instance.get();
  return (wallet ? wallet->coin : prefs().get_int(PrefKeys::CoinGame, 0)) >= price(a);
}

// The check comes before anything is taken, so a refused purchase changes nothing. Without a
// wallet the new balance is written directly: 500 coins less a price of 300 stores 200.
bool shop_list::pay_for(int a) {
  if (!can_afford(a)) return false;
  Scrpit_Coin* wallet = Scrpit_Coin::instance.get();
  const int balance = wallet ? wallet->coin : prefs().get_int(PrefKeys::CoinGame, 0);
  if (wallet) {
    wallet->addcoin(-price(a));
  } else {
    prefs().set_int(PrefKeys::CoinGame, balance - price(a));
    prefs().flush();
  }
  return true;
}

void set_shown(const bc::Ref<bc::GameObject>& o, bool shown) {
  if (bc::GameObject* g = o.get()) g->set_active(shown);
}

void tint_object(const bc::Ref<bc::GameObject>& o, bc::Color c) {
  if (bc::GameObject* g = o.get())
    if (auto* graphic = g->get_component<bc::Graphic>()) graphic->color = c;
}

void set_text(const bc::Ref<bc::Text>& t, const std::string& s) {
  if (bc::Text* x = t.get()) x->text = s;
}

// The stops are called before the load is requested. Without a current world the load is skipped,
// yet the flags and the time scale are still reset.
void leave_run_for(std::string_view scene) {
  run_exit::stop_run();
  if (bc::World* w = bc::World::current_or_null()) w->load_scene(std::string(scene));
  run_exit::clear_flags();
  bc::Time::set_time_scale(1.0f);
}
