#pragma once
// The process-wide service objects: the hub (with the advertising, community, social and
// house-advert components as its children), the facade and the cross-promotion controller.
namespace bc {
class World;
}

namespace ZelvatMobileAds {

/// Makes each of the three root objects whose class has no live instance, as the loading
/// scene would: for starts that skip it (--scene) and for tests.
void create_service_objects_if_missing(bc::World& world);

}  // namespace ZelvatMobileAds
