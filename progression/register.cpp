/*
 * Tells the engine's type registry about the progression components: each type gets a string name,
 * the fields a scene fills in and the methods that can be called by name.
 * register_progression_types adds the types one after another, with shop_fields supplying the part
 * that three of the shops have in common. The strings are what scenes and by-name calls depend on,
 * so a C++ member can be renamed freely only while its string stays the same. State that the code
 * works out at run time is left unregistered.
 */
#include "progression/register.h"

#include "engine/core/types.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/renderer_view.h"
#include "engine/ui/text.h"
#include "presentation/controll_sound.h"
#include "progression/LoadingRun.h"
#include "progression/Scrpit_Coin.h"
#include "progression/controllDaily.h"
#include "progression/controll_home.h"
#include "progression/controll_shopCar.h"
#include "progression/controll_shopChar.h"
#include "progression/controll_shopItem.h"
#include "progression/controll_shopmap.h"
#include "progression/menu_escape.h"
#include "progression/scrpit_eventAnim.h"
#include "progression/shop_previews.h"
#include "engine/physics/rigidbody.h"

namespace {

// The fields every shop lays out in its scene (the name and price tables are the code's).
template <class Shop>
bc::TypeBuilder<Shop>& shop_fields(bc::TypeBuilder<Shop>& b) {
  // The builder is returned so that each shop can chain its own methods onto the common fields.
  // Shop is the concrete class, so every member named here has to be reachable through it.
  return b.field("colorall", &Shop::colorall)
      .field("ObjCharOne", &Shop::ObjCharOne)
      .field("fallback_preview", &Shop::fallback_preview)
      .field("txtCoinOne", &Shop::txtCoinOne)
      .field("NameOne", &Shop::NameOne)
      .field("ButtChar_look", &Shop::ButtChar_look)
      .field("objTrue", &Shop::objTrue)
      .field("objchar", &Shop::objchar)
      .field("txtCoinchar", &Shop::txtCoinchar)
      .field("txtNameChar", &Shop::txtNameChar);
}

}  // namespace

void register_progression_types() {
  // Gives the sound code a way to find the home screen's switch objects. The instance is looked up
  // on each call, so the hook survives scene changes and yields an empty result where there is no
  // home. The pointers lead into the home component's own vectors and are valid only while it
  // lives, so they should not be kept.
  controll_sound::find_switches = [] {
    controll_home* home = controll_home::instance.get();
    return home ? SoundSwitchLooks{&home->clickSoundobj, &home->clickMusicobj} : SoundSwitchLooks{};
  };
  bc::types().add<LoadingRun>("LoadingRun").method("LoadLevel", &LoadingRun::LoadLevel);
  bc::types()
      .add<loading_progress>("loading_progress")
      .field("loader", &loading_progress::loader)
      .field("bar", &loading_progress::bar)
      .field("label", &loading_progress::label);
  // force and targetVelocityy are left out because start sets both anyway, and rider_pins_ is
  // filled during the crash. showRigibodyStick and showRigibodycar have to keep exactly these
  // names, since start passes them to invoke as strings.
  bc::types()
      .add<controll_home>("controll_home")
      .field("clickSoundMusic", &controll_home::clickSoundMusic)
      .field("clickSoundobj", &controll_home::clickSoundobj)
      .field("clickMusicobj", &controll_home::clickMusicobj)
      .field("effall", &controll_home::effall)
      .field("txtCoin", &controll_home::txtCoin)
      .field("shopmap", &controll_home::shopmap)
      .field("Stick", &controll_home::Stick)
      .field("carx", &controll_home::carx)
      .field("banhxe", &controll_home::banhxe)
      .field("rigiCar", &controll_home::rigiCar)
      .field("ObjPrefabsCoin", &controll_home::ObjPrefabsCoin)
      .field("EndRun", &controll_home::EndRun)
      .field("objBlackdaily", &controll_home::objBlackdaily)
      .field("txtCoinBlackdaily", &controll_home::txtCoinBlackdaily)
      .method("showRigibodyStick", &controll_home::showRigibodyStick)
      .method("showRigibodycar", &controll_home::showRigibodycar)
      .method("showCoinDaily", &controll_home::showCoinDaily);
  // Only the text is wired up by the scene; the payout code reaches this component through its
  // static instance.
  bc::types().add<Scrpit_Coin>("Scrpit_Coin").field("thisText", &Scrpit_Coin::thisText);
  // Mapmo and coinday are not scene data: the first is read from the preferences in awake, the
  // second is the table in the header. The three click methods can all be bound at once, because
  // paid_ lets just one of them pay.
  bc::types()
      .add<controllDaily>("controllDaily")
      .field("OBJ_Daily", &controllDaily::OBJ_Daily)
      .field("lookMap", &controllDaily::lookMap)
      .field("obj_true", &controllDaily::obj_true)
      .field("obj_num", &controllDaily::obj_num)
      .field("objglow", &controllDaily::objglow)
      .field("buttonclick", &controllDaily::buttonclick)
      .field("txtcoin", &controllDaily::txtcoin)
      .method("clickDaily", &controllDaily::clickDaily)
      .method("clickDailyClaim", &controllDaily::clickDailyClaim)
      .method("clickDailyClaimx2", &controllDaily::clickDailyClaimx2);
  {
    // The builder needs a name because shop_fields takes it by non-const reference. The braces end
    // its life so that the next shop can use the same name.
    auto b = bc::types().add<controll_shopCar>("controll_shopCar");
    shop_fields(b)
        .method("loadingnew", &controll_shopCar::loadingnew)
        .method("loadingshopCar", &controll_shopCar::loadingshopCar)
        .method("showcarOne", &controll_shopCar::showcarOne)
        .method("buttonclick_look", &controll_shopCar::buttonclick_look)
        .method("buttonclick_car", &controll_shopCar::buttonclick_car)
        .method("clickBuy", &controll_shopCar::clickBuy)
        .method("clickbackCar", &controll_shopCar::clickbackCar);
  }
  {
    // Apart from the names for riders, this matches the vehicle shop, and its loadingnew likewise
    // takes no argument.
    auto b = bc::types().add<controll_shopChar>("controll_shopChar");
    shop_fields(b)
        .method("loadingnew", &controll_shopChar::loadingnew)
        .method("loadingshopChar", &controll_shopChar::loadingshopChar)
        .method("showcharOne", &controll_shopChar::showcharOne)
        .method("buttonclick_look", &controll_shopChar::buttonclick_look)
        .method("buttonclick_char", &controll_shopChar::buttonclick_char)
        .method("clickBuy", &controll_shopChar::clickBuy)
        .method("clickbackChar", &controll_shopChar::clickbackChar);
  }
  {
    // loadingnew takes the slot number here, so whatever calls it by name has to supply one; slost
    // is not a field because that call sets it. There is no method for going back to the scene, as
    // placing or buying an item does not leave it.
    auto b = bc::types().add<controll_shopItem>("controll_shopItem");
    shop_fields(b)
        .method("loadingnew", &controll_shopItem::loadingnew)
        .method("loadingshopItem", &controll_shopItem::loadingshopItem)
        .method("showItemOne", &controll_shopItem::showItemOne)
        .method("buttonclick_look", &controll_shopItem::buttonclick_look)
        .method("buttonclick_car", &controll_shopItem::buttonclick_car)
        .method("clickBuy", &controll_shopItem::clickBuy);
  }
  // This shop does not go through shop_fields. Its labels are registered as txtCoinMap and
  // txtNameMap, and loadingshopMap copies them into the common lists, so registering txtCoinchar
  // and txtNameChar too would have no lasting effect. coinff is absent because the video callback
  // sets it. xxx has to stay callable by name, as it is the step that pays the video's coins.
  bc::types()
      .add<controll_shopmap>("controll_shopmap")
      .field("ButtChar_look", &controll_shopmap::ButtChar_look)
      .field("objTrue", &controll_shopmap::objTrue)
      .field("txtCoinMap", &controll_shopmap::txtCoinMap)
      .field("txtNameMap", &controll_shopmap::txtNameMap)
      .field("objCant", &controll_shopmap::objCant)
      .field("txtopenCoin", &controll_shopmap::txtopenCoin)
      .field("objBlack", &controll_shopmap::objBlack)
      .field("txtCoin", &controll_shopmap::txtCoin)
      .field("ObjPrefabsCoin", &controll_shopmap::ObjPrefabsCoin)
      .field("EndRun", &controll_shopmap::EndRun)
      .method("loadingshopMap", &controll_shopmap::loadingshopMap)
      .method("buttonclick_look", &controll_shopmap::buttonclick_look)
      .method("buttonclick_Map", &controll_shopmap::buttonclick_Map)
      .method("maprd", &controll_shopmap::maprd)
      .method("clickXEmvideoCoin", &controll_shopmap::clickXEmvideoCoin)
      .method("addeffectCoin", &controll_shopmap::addeffectCoin)
      .method("xxx", &controll_shopmap::xxx);
  bc::types()
      .add<scrpit_eventAnim>("scrpit_eventAnim")
      .field("xxMap", &scrpit_eventAnim::xxMap)
      .field("boolx", &scrpit_eventAnim::boolx)
      .method("checkevent", &scrpit_eventAnim::checkevent);
  // The order of panels matters, because back searches from the last entry and closes the first
  // open one it meets. A fallback has to be listed in panels as well: only there does back find it
  // again to close it and, when pauses is set, return the time scale to 1.
  bc::types()
      .add<menu_escape>("menu_escape")
      .field("panels", &menu_escape::panels)
      .field("fallback", &menu_escape::fallback)
      .field("pauses", &menu_escape::pauses)
      .field("blockers", &menu_escape::blockers)
      .method("back", &menu_escape::back);
  // Only data is registered here, in pairs of fields for vehicles, riders and items; no method is
  // callable by name.
  bc::types()
      .add<shop_previews>("shop_previews")
      .field("vehicle_views", &shop_previews::vehicle_views)
      .field("view_vehicle", &shop_previews::view_vehicle)
      .field("rider_views", &shop_previews::rider_views)
      .field("view_rider", &shop_previews::view_rider)
      .field("item_views", &shop_previews::item_views)
      .field("view_item", &shop_previews::view_item);
}
