// The four shops' rules on lists built in code: first opening, preview, look, choose, buy,
// placement and the map shop's adverts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/vehicle_counts.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/pref_store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "progression/Scrpit_Coin.h"
#include "progression/controll_home.h"
#include "progression/controll_shopCar.h"
#include "progression/controll_shopChar.h"
#include "progression/controll_shopItem.h"
#include "progression/controll_shopmap.h"
#include "content/pref_keys.h"
#include "progression/Loading.h"
#include "run/scrpit_position.h"
#include "services/BridgeController.h"
#include "support/game_test_env.h"

namespace {

using Zelvat::Bridge::AdvertProvider;
using Zelvat::Bridge::ScriptedAdvertProvider;
using Outcome = ScriptedAdvertProvider::Outcome;

// The store is one shared instance for the whole process, which is why the fixture has to reset it
// between tests and between the cases of a table.
bc::PrefStore& prefs() { return bc::PrefStore::instance(); }
// Falls back to -1 when the key was never written, so a check can tell a missing entry from a
// stored 0.
int stored(std::string_view stem, int i) { return prefs().get_int(indexedKey(stem, i), -1); }

// Builds a shop in a bare world and drives it through its button handlers. A test calls wallet()
// first, then build(), then frame() so that the shop's start runs; only after that do the stored
// keys and shown objects mean anything.
class Shops : public ::testing::Test {
 protected:
  // The advert hook is static and outlives a test, so it is cleared on both sides. Otherwise a
  // provider plugged in by one test would still be asked in the next.
  void SetUp() override {
    game_test::reset_environment();
    BridgeController::find_adverts = nullptr;
  }
  void TearDown() override { BridgeController::find_adverts = nullptr; }

  // The balance goes into the store before the component exists, so it is there whenever the
  // component reads it. Call this before balance(), which follows coins_.
  void wallet(int coins) {
    prefs().set_int(PrefKeys::CoinGame, coins);
    coins_ = world().create_object("Wallet")->add_component<Scrpit_Coin>();
  }
  int balance() const { return coins_->coin; }

  bc::GameObject* obj(const std::string& name, bool active = true) {
    bc::GameObject* o = world().create_object(name);
    o->set_active(active);
    return o;
  }
  bc::Text* label(const std::string& name) { return obj(name)->add_component<bc::Text>(); }

  /// Lays out `count` entries and `previews` preview objects on a shop, as a scene would.
  template <class Shop>
  Shop* build(int count, int previews) {
    // The lists run in parallel: index i of every list but the previews belongs to entry i. The
    // look buttons and check marks start hidden, so one that is shown later was switched on by the
    // shop.
    Shop* s = obj("Shop")->template add_component<Shop>();
    for (int i = 0; i < count; ++i) {
      s->ButtChar_look.emplace_back(obj("look" + std::to_string(i), false));
      s->objTrue.emplace_back(obj("check" + std::to_string(i), false));
      bc::GameObject* e = obj("entry" + std::to_string(i));
      e->add_component<bc::Image>();
      s->objchar.emplace_back(e);
      s->txtCoinchar.emplace_back(label("price" + std::to_string(i)));
      s->txtNameChar.emplace_back(label("name" + std::to_string(i)));
    }
    // Previews have their own count because they need not match the entries: vehicles have one
    // fewer, maps have none.
    for (int i = 0; i < previews; ++i) {
      bc::GameObject* p = obj("preview" + std::to_string(i), false);
      p->add_component<bc::Image>();
      s->ObjCharOne.emplace_back(p);
    }
    s->fallback_preview = obj("fallback", false);
    // The price text is a child of the tag. The shop is given only the text, while the tests watch
    // whether the parent object is active.
    bc::GameObject* tag = obj("tag");
    s->txtCoinOne = world().create_object("tagPrice", &tag->transform())->add_component<bc::Text>();
    price_tag = tag;
    s->NameOne = label("previewName");
    // Index 0 is the colour of an owned entry, index 1 the grey of a locked one.
    s->colorall = {bc::Color{1, 1, 1, 1}, bc::Color{0.5f, 0.5f, 0.5f, 1}};
    return s;
  }
  void frame() { world().step_frame(1.0 / 60); }
  // An empty reference counts as not shown, so a missing object fails an EXPECT_TRUE instead of
  // crashing the test.
  static bool shown(const bc::Ref<bc::GameObject>& o) { return o && o->active_self(); }
  template <class Shop>
  static std::vector<int> checks(const Shop* s) {
    // Gathers the indices of all visible check marks. Comparing the result with {n} proves both
    // that n is marked and that no other entry is.
    std::vector<int> out;
    for (size_t i = 0; i < s->objTrue.size(); ++i)
      if (shown(s->objTrue[i])) out.push_back(static_cast<int>(i));
    return out;
  }

  bc::World& world() { return *owned_; }
  /// A new scene for the next case of a table.
  void fresh_world() {
    // The old world goes first, so its objects are gone before the environment is reset. coins_
    // and price_tag still point into it afterwards, so wallet() and build() must run again before
    // either is used.
    owned_.reset();
    game_test::reset_environment();
    owned_ = std::make_unique<bc::World>();
  }
  std::unique_ptr<bc::World> owned_ = std::make_unique<bc::World>();
  // Both raw pointers refer to objects owned by the world and are valid only as long as it lives.
  Scrpit_Coin* coins_ = nullptr;
  bc::GameObject* price_tag = nullptr;
};

TEST_F(Shops, FirstOpeningOwnsEntryZeroAndLocksTheRest) {
  wallet(0);
  // One preview fewer than vehicles, since vehicle 0 has none. Preview i therefore belongs to
  // vehicle i + 1.
  auto* car = build<controll_shopCar>(kVehicleCount, kVehicleCount - 1);
  frame();  // start: first-start marking, preview, refresh
  EXPECT_EQ(stored(PrefKeys::Save_Car_okBuy, 0), 1);
  EXPECT_EQ(stored(PrefKeys::Save_Car_True, 0), 1);
  EXPECT_EQ(checks(car), std::vector<int>{0});
  EXPECT_FALSE(shown(car->ButtChar_look[0]));
  // Ownership of the other entries is shown by the lock and the grey colour; their in-use key is
  // an explicit 0, not a missing key, which stored() would report as -1.
  for (int i = 1; i < kVehicleCount; ++i) {
    EXPECT_TRUE(shown(car->ButtChar_look[i])) << i;
    EXPECT_EQ(car->objchar[i]->get_component<bc::Image>()->color, car->colorall[1]) << i;
    EXPECT_EQ(stored(PrefKeys::Save_Car_True, i), 0) << "refresh writes 0 where not 1";
  }
  EXPECT_EQ(car->txtNameChar[13]->text, "sport motorcycle");
  EXPECT_EQ(car->txtCoinchar[13]->text, "50000");
  // Vehicle 0 (the rider alone) has no preview object: none is shown, and it is in use, so no price.
  for (const auto& p : car->ObjCharOne) EXPECT_FALSE(shown(p));
  EXPECT_TRUE(shown(car->fallback_preview)) << "the rider alone's picture stands in";
  EXPECT_FALSE(price_tag->active_self());
  car->buttonclick_look(7);
  EXPECT_TRUE(shown(car->ObjCharOne[6]));
  EXPECT_FALSE(shown(car->fallback_preview)) << "only one picture at a time";
}

// Riders have as many previews as entries, so entry 5 shows preview 5 without the shift used for
// vehicles. Entry 0 is in use after the first opening, which makes it the one without a price tag.
TEST_F(Shops, PreviewShowsThePriceTagExceptForTheEntryInUse) {
  wallet(0);
  auto* rider = build<controll_shopChar>(kRiderCount, kRiderCount);
  frame();
  rider->buttonclick_look(5);
  EXPECT_EQ(rider->click, 5);
  EXPECT_TRUE(shown(rider->ObjCharOne[5]));
  EXPECT_FALSE(shown(rider->ObjCharOne[0]));
  EXPECT_TRUE(price_tag->active_self());
  EXPECT_EQ(rider->NameOne->text, "Old Man");
  EXPECT_EQ(rider->txtCoinOne->text, "5000");
  rider->buttonclick_look(0);
  EXPECT_FALSE(price_tag->active_self()) << "the entry in use shows no price";
}

TEST_F(Shops, BuyingVehiclesAndRiders) {
  // The first two rows pin the comparison: entry 2 costs 1500, so 1500 coins buy it and leave 0,
  // while 1499 are refused. Without a look the purchase falls on entry 0.
  struct Case {
    const char* what;
    bool rider;
    int balance, entry;
    bool look_first;
    bool bought;
  } cases[] = {
      {"balance exactly the price", false, 1500, 2, true, true},
      {"one coin short", false, 1499, 2, true, false},
      {"buy before any look: entry 0 at no cost", false, 0, 0, false, true},
      {"rider with enough", true, 2000, 1, true, true},
      {"rider too dear", true, 500, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_world();
    wallet(c.balance);
    // The base pointer serves the checks common to both shops. Of the two typed pointers exactly
    // one is set per case, and the conditionals below use car to choose between them.
    shop_list* shop = nullptr;
    controll_shopCar* car = nullptr;
    controll_shopChar* rider = nullptr;
    if (c.rider)
      shop = rider = build<controll_shopChar>(kRiderCount, kRiderCount);
    else
      shop = car = build<controll_shopCar>(kVehicleCount, kVehicleCount - 1);
    frame();
    // Both arms of the conditional must have type void, hence the cast on the vehicle's arm.
    if (c.look_first) (car ? static_cast<void>(car->buttonclick_look(c.entry)) : rider->buttonclick_look(c.entry));
    car ? car->clickBuy() : rider->clickBuy();
    const auto okBuy = c.rider ? PrefKeys::Save_Char_okBuy : PrefKeys::Save_Car_okBuy;
    const auto inUse = c.rider ? PrefKeys::Save_Char_True : PrefKeys::Save_Car_True;
    const auto play = c.rider ? PrefKeys::Save_ChaPlay : PrefKeys::Save_CarPlay;
    if (c.bought) {
      EXPECT_EQ(stored(okBuy, c.entry), 1);
      EXPECT_EQ(stored(inUse, c.entry), 1);
      EXPECT_EQ(prefs().get_int(play, -1), c.entry);
      // The expected balance is worked out from the shop's own price, so the table does not repeat
      // prices.
      EXPECT_EQ(balance(), c.balance - shop->price(c.entry));
      EXPECT_EQ(prefs().get_int(PrefKeys::CoinGame, -1), balance()) << "stored at once";
      EXPECT_EQ(world().pending_scene(), std::optional<std::string>("SampleScene")) << "the play scene reloads";
    } else {
      // Tested as "not 1" because a refused entry may have no ownership key at all, in which case
      // stored() gives -1.
      EXPECT_NE(stored(okBuy, c.entry), 1);
      EXPECT_EQ(stored(inUse, c.entry), 0);
      // A refusal moves only the visible check mark. The stored selection stays on entry 0, and
      // that is what loadingnew() reads back below.
      EXPECT_EQ(stored(inUse, 0), 1);
      EXPECT_EQ(balance(), c.balance);
      EXPECT_EQ(checks(shop), std::vector<int>{c.entry}) << "the check mark moves to the entry under preview";
      EXPECT_FALSE(world().pending_scene());
      // Reopening puts it back on the entry in use.
      car ? car->loadingnew() : rider->loadingnew();
      EXPECT_EQ(checks(shop), std::vector<int>{0});
    }
  }
}

TEST_F(Shops, ChoosingAnOwnedVehicleSelectsItAndReloads) {
  wallet(0);
  // Ownership is written before the first frame, so the shop opens on a player who already has two
  // vehicles rather than on a first start.
  prefs().set_int(indexedKey(PrefKeys::Save_Car_okBuy, 0), 1);
  prefs().set_int(indexedKey(PrefKeys::Save_Car_okBuy, 7), 1);
  auto* car = build<controll_shopCar>(kVehicleCount, kVehicleCount - 1);
  frame();
  // This handler selects an owned entry and costs nothing, so a balance of 0 is enough. The in-use
  // mark must leave entry 0 as it reaches entry 7.
  car->buttonclick_car(7);
  EXPECT_EQ(prefs().get_int(PrefKeys::Save_CarPlay, -1), 7);
  EXPECT_EQ(stored(PrefKeys::Save_Car_True, 7), 1);
  EXPECT_EQ(stored(PrefKeys::Save_Car_True, 0), 0);
  EXPECT_TRUE(shown(car->ObjCharOne[6])) << "vehicle 7's preview is object 6";
  EXPECT_EQ(car->objchar[7]->get_component<bc::Image>()->color, car->colorall[0]);
  EXPECT_EQ(world().pending_scene(), std::optional<std::string>("SampleScene"));
}

// Adds what the item shop places things into: the Loading holder with one item number per slot,
// and two slot objects with one child per item.
class ItemShop : public Shops {
 protected:
  // The base SetUp must run first, because it resets the environment. The holder and the slots
  // then get a frame of their own, so they have started before a test builds the shop.
  void SetUp() override {
    Shops::SetUp();
    holder = world().create_object("Loading")->add_component<Loading>();
    holder->listItem = {0, 0};
    slots = world().create_object("Slots")->add_component<scrpit_position>();
    for (int s = 0; s < 2; ++s) {
      bc::GameObject* slot = obj("slot" + std::to_string(s));
      // Child k is the look of item k. Only child 0, the empty look, is active at the start,
      // matching the zeros in listItem.
      for (int k = 0; k < kItemCount; ++k)
        world().create_object("look" + std::to_string(k), &slot->transform())->set_active(k == 0);
      slots->objItem.emplace_back(slot);
    }
    frame();
  }
  // Returns the positions of the active children, so {3} means that item 3 is visible in the slot
  // and every other look is hidden.
  std::vector<int> shown_children(int s) const {
    std::vector<int> out;
    int k = 0;
    for (bc::GameObject* c : slots->objItem[s]->transform().children()) {
      if (c->active_self()) out.push_back(k);
      ++k;
    }
    return out;
  }
  Loading* holder = nullptr;
  scrpit_position* slots = nullptr;
};

TEST_F(ItemShop, PlaceEmptyAndBuyWithoutPlacing) {
  wallet(300);
  prefs().set_int(indexedKey(PrefKeys::Save_Item_okBuy, 3), 1);
  auto* shop = build<controll_shopItem>(9, 9);
  frame();
  // The argument is the slot being filled. It stays in slost, and the clicks that follow act on
  // that slot, so slot 0 keeps its 0 in listItem.
  shop->loadingnew(1);
  EXPECT_EQ(shop->slost, 1);
  shop->buttonclick_car(3);
  EXPECT_EQ(shown_children(1), std::vector<int>{3});
  EXPECT_EQ(holder->listItem, (std::vector<int>{0, 3}));
  EXPECT_EQ(stored(PrefKeys::Save_Item_True, 3), 1);
  EXPECT_EQ(checks(shop), std::vector<int>{3});
  shop->loadingnew(1);
  EXPECT_TRUE(shown(shop->ObjCharOne[3])) << "opening a slot previews the item in it";
  // Item 0 empties the slot.
  shop->buttonclick_car(0);
  EXPECT_EQ(shown_children(1), std::vector<int>{0});
  EXPECT_EQ(holder->listItem[1], 0);
  EXPECT_EQ(shop->txtCoinchar[0]->text, "EMPTY") << "the empty entry has no price";
  EXPECT_EQ(shop->txtCoinOne->text, "EMPTY");
  EXPECT_EQ(shop->txtCoinchar[2]->text, "250");
  // Buying PALE (250) marks it but leaves the slot as it was.
  shop->buttonclick_look(2);
  shop->clickBuy();
  EXPECT_EQ(stored(PrefKeys::Save_Item_okBuy, 2), 1);
  EXPECT_EQ(checks(shop), std::vector<int>{2});
  EXPECT_EQ(shown_children(1), std::vector<int>{0});
  EXPECT_EQ(balance(), 50);
  EXPECT_FALSE(world().pending_scene()) << "the item shop stays open";
  // Too dear: TNT costs 5000.
  shop->buttonclick_look(3);
  shop->clickBuy();
  EXPECT_EQ(balance(), 50);
}

TEST_F(ItemShop, ArrivingHomeEmptiesEverySlot) {
  // Both slots are filled and the flag is raised, so the checks fail unless arriving home changes
  // them. The list ends with no elements at all, not with zeros.
  holder->listItem = {4, 7};
  holder->checkaddList = true;
  world().create_object("Home")->add_component<controll_home>();
  frame();
  EXPECT_TRUE(holder->listItem.empty());
  EXPECT_FALSE(holder->checkaddList);
}

// Four names are created but three come back, since the root itself is left out. "a1" before "b"
// shows that a branch is finished before the next sibling; a null root or a leaf gives an empty
// list.
TEST(ShopUtils, GetChildrenIsDepthFirstPreOrder) {
  bc::World w;
  bc::GameObject* root = w.create_object("root");
  bc::GameObject* a = w.create_object("a", &root->transform());
  w.create_object("a1", &a->transform());
  w.create_object("b", &root->transform());
  std::vector<std::string> names;
  for (bc::GameObject* o : controll_shopItem::Utils::GetChildren(root)) names.push_back(o->name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "a1", "b"}));
  EXPECT_TRUE(controll_shopItem::Utils::GetChildren(nullptr).empty());
  EXPECT_TRUE(controll_shopItem::Utils::GetChildren(w.create_object("leaf")).empty());
}

// Adds the map shop's own fields, which the common build() does not know, and the means to script
// adverts.
class MapShop : public Shops {
 protected:
  controll_shopmap* make(int coins) {
    wallet(coins);
    auto* shop = build<controll_shopmap>(kMapCount, 0);
    // The map lists refer to the same labels as the common ones, so the tests can read through
    // txtCoinchar what the shop writes through txtCoinMap.
    shop->txtCoinMap = shop->txtCoinchar;
    shop->txtNameMap = shop->txtNameChar;
    shop->objCant = obj("cant", false);
    shop->txtopenCoin = label("cantText");
    shop->objBlack = obj("payout", false);
    shop->txtCoin = label("payoutText");
    shop->ObjPrefabsCoin = bc::TemplateRef{"templates/ui/coin"};
    frame();
    return shop;
  }
  // The hook keeps a reference to the provider, so the provider must live for as long as the shop
  // may ask for an advert.
  void plug(ScriptedAdvertProvider& p) {
    BridgeController::find_adverts = [&p]() -> AdvertProvider* { return &p; };
  }
};

TEST_F(MapShop, FirstOpeningAndBuying) {
  auto* shop = make(0);
  EXPECT_EQ(checks(shop), std::vector<int>{0});
  for (int i = 1; i < kMapCount; ++i) EXPECT_TRUE(shown(shop->ButtChar_look[i])) << "map " << i << " shows its lock";
  // Map 15 is too dear.
  shop->buttonclick_look(15);
  EXPECT_TRUE(shown(shop->objCant));
  EXPECT_EQ(shop->txtopenCoin->text, "YOU NEED <color=orange>120000</color> TO OPEN THIS MAP");
  EXPECT_EQ(checks(shop), std::vector<int>{15});
  EXPECT_NE(stored(PrefKeys::Save_Map_okBuy, 15), 1);
  EXPECT_EQ(prefs().get_int(PrefKeys::Save_MapPlay, 0), 0);
  // Map 16 costs 0: its list price says FREE while it is locked, a priced map shows its price.
  EXPECT_EQ(shop->txtCoinchar[16]->text, "FREE");
  EXPECT_EQ(shop->txtCoinchar[15]->text, "120000");
  // Bought with a balance of 0, selected, and no run starts.
  shop->buttonclick_look(16);
  EXPECT_EQ(shop->txtCoinchar[16]->text, "0") << "owned, it reads as the others do";
  EXPECT_EQ(stored(PrefKeys::Save_Map_okBuy, 16), 1);
  EXPECT_EQ(prefs().get_int(PrefKeys::Save_MapPlay, -1), 16);
  EXPECT_EQ(checks(shop), std::vector<int>{16});
  EXPECT_FALSE(shown(shop->ButtChar_look[16]));
  EXPECT_FALSE(world().pending_scene());
}

TEST_F(MapShop, PlayingWaitsForTheInterstitialToClose) {
  ScriptedAdvertProvider ads;
  ads.interstitials = {Outcome::Watched};
  // Holds back the closing of the advert until close_shown() is called, which lets the test look
  // at the state in between.
  ads.close_later = true;
  plug(ads);
  // Raised beforehand so that the last check can see that playing a chosen map lowers it.
  controll_home::checkrdmap = true;
  auto* shop = make(0);
  prefs().set_int(indexedKey(PrefKeys::Save_Map_okBuy, 2), 1);
  shop->buttonclick_Map(2);
  EXPECT_FALSE(world().pending_scene()) << "nothing before the advert closes";
  EXPECT_EQ(prefs().get_int(PrefKeys::Save_MapPlay, 0), 0);
  ads.close_shown();
  EXPECT_EQ(world().pending_scene(), std::optional<std::string>("SampleScene"));
  EXPECT_EQ(prefs().get_int(PrefKeys::Save_MapPlay, -1), 2);
  EXPECT_FALSE(controll_home::checkrdmap);
}

TEST_F(MapShop, VideoRewards) {
  struct Case {
    Outcome outcome;
    bool paid;
  } cases[] = {{Outcome::NotReady, false}, {Outcome::Skipped, false}, {Outcome::Watched, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    ScriptedAdvertProvider ads;
    // One outcome for each of the two videos the case asks for: the coin video, then the random
    // map.
    ads.rewardeds = {c.outcome, c.outcome};
    plug(ads);
    fresh_world();
    // Plugged in again after the reset, so the hook is set whatever the reset does to it.
    plug(ads);
    auto* shop = make(0);
    // The message is opened by hand, so that its closing after a watched video can be seen.
    shop->objCant->set_active(true);
    shop->clickXEmvideoCoin();
    EXPECT_EQ(shown(shop->objCant), !c.paid) << "a video not watched leaves the message open";
    EXPECT_EQ(shown(shop->objBlack), c.paid);
    if (c.paid) {
      // The amount varies from run to run, so only its bounds are fixed; the text and the balance
      // are then compared with coinff.
      EXPECT_GE(shop->coinff, 100);
      EXPECT_LE(shop->coinff, 249);
      EXPECT_EQ(shop->txtCoin->text, "+" + std::to_string(shop->coinff));
      shop->xxx();  // the payout panel's animation event
      // 70 frames are about 1.17 seconds, enough to pass the one-second delay.
      for (int i = 0; i < 70; ++i) frame();
      EXPECT_EQ(balance(), shop->coinff) << "added one second later";
      EXPECT_FALSE(shown(shop->objBlack));
    }
    // The flag is static and survives fresh_world(), so it is lowered before maprd() and again
    // before the next case.
    controll_home::checkrdmap = false;
    shop->maprd();
    EXPECT_EQ(controll_home::checkrdmap, c.paid);
    EXPECT_EQ(world().pending_scene().has_value(), c.paid);
    controll_home::checkrdmap = false;
  }
}

}  // namespace
