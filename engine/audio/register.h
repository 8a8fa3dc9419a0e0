#pragma once
// Start-up of the audio room.
namespace bc {

class World;
struct AudioOptions;

/// Registers AudioSource (fields "clip", "volume", "loop", "mute", "play_on_awake"; methods
/// "play", "stop", "pause"). Safe to call more than once.
void register_audio_types();

/// Adds an AudioSystem (opening the device) unless the World has one.
void add_audio_system(World& world, const AudioOptions& options);

}  // namespace bc
