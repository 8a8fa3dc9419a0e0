#pragma once
// The process-wide service objects: the hub (with the advertising, community, social and
// house-advert components as its children), the facade and the cross-promotion controller.
namespace bc {
class World;
}

namespace ZelvatMobileAds {

/// Makes each of the three root objects whose class has no live instance, as the loading
/// scene would: for starts that skip it (--scene) and for tests. Also sets the rule for the
/// sound of every video (see video_sound_level).
void create_service_objects_if_missing(bc::World& world);

/// The level of a video's sound, 0 to 1: it follows the music switch and music_volume, since a
/// promotion or rewarded clip is a soundtrack that replaces the music while it shows.
[[nodiscard]] float video_sound_level();

}  // namespace ZelvatMobileAds
