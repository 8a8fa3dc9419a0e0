#include "services/service_objects.h"

#include "engine/core/world.h"
#include "services/AdmobController.h"
#include "services/BridgeController.h"
#include "services/CommunityController.h"
#include "services/CrossPromotionController.h"
#include "services/FacebookController.h"
#include "services/HouseAdPanel.h"
#include "services/ServiceController.h"

namespace ZelvatMobileAds {

void create_service_objects_if_missing(bc::World& world) {
  if (!Zelvat::CrossPromotion::CrossPromotionController::instance)
    world.create_object("CrossPromotionController")->add_component<Zelvat::CrossPromotion::CrossPromotionController>();
  if (!BridgeController::instance) world.create_object("BridgeController")->add_component<BridgeController>();
  if (!ServiceController::instance) {
    bc::GameObject* hub = world.create_object("ServiceController");
    world.create_object("AdmobController", &hub->transform())->add_component<AdmobController>();
    world.create_object("CommunityController", &hub->transform())->add_component<CommunityController>();
    world.create_object("FacebookController", &hub->transform())->add_component<FacebookController>();
    world.create_object("HouseAds", &hub->transform())->add_component<HouseAdPanel>();
    hub->add_component<ServiceController>();
  }
}

}  // namespace ZelvatMobileAds
