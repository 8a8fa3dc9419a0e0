/*
 * Ties the audio component's fields and methods to their registered names and gives a World its
 * AudioSystem; both functions can be repeated without registering or adding anything twice.
 */
#include "engine/audio/register.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/types.h"
#include "engine/core/world.h"

namespace bc {

void register_audio_types() {
  static bool done = false;
  // The flag is shared by the whole process, so further Worlds reuse one registration.
  if (done) return;
  done = true;
  types()
      .add<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip_)
      .field("volume", &AudioSource::volume_)
      .field("loop", &AudioSource::loop_)
      .field("mute", &AudioSource::mute_)
      .field("play_on_awake", &AudioSource::play_on_awake_)
      .method("play", &AudioSource::play)
      .method("stop", &AudioSource::stop)
      .method("pause", &AudioSource::pause);
}

void add_audio_system(World& world, const AudioOptions& options) {
  if (!world.system<AudioSystem>()) world.add_system(std::make_unique<AudioSystem>(world, options));
}

}  // namespace bc
