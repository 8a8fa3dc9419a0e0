#pragma once
// Every clip the game needs, and how the game finds them: the effect table (one entry
// per effect id, 0..30), the music and the engine loop of each vehicle (0..21).
#include <functional>
#include <string>
#include <vector>

#include "tools/synth/dsp.h"

namespace bc::synth {

struct ClipSpec {
  std::string name;   // file stem, snake_case
  std::string group;  // family of variants; the game indexes variants in catalogue order
  int variant;        // index within the group
  int rate;
  bool loop;
  double gain;  // suggested playback level when mixed with the rest
  std::function<Signal(int rate)> render;
};

struct EffectEntry {
  int id;
  std::string effect;  // the effect identifier's name
  std::string group;   // the clips played for it
};

struct EngineLoopEntry {
  int vehicle;
  std::string vehicle_name;
  std::string clip;  // empty: the vehicle has no loop
};

struct MusicEntry {
  int index;  // position in the game's music clip list
  std::string clip;
  double bpm;
  int bars;
};

/// Peak level of every finished clip: -1 dBFS.
extern const double kPeakTarget;

[[nodiscard]] const std::vector<ClipSpec>& clip_specs();
[[nodiscard]] const std::vector<EffectEntry>& effect_table();
[[nodiscard]] const std::vector<EngineLoopEntry>& engine_loops();
[[nodiscard]] const std::vector<MusicEntry>& music_entries();

/// The clip specs of one group, in variant order.
[[nodiscard]] std::vector<const ClipSpec*> group_clips(const std::string& group);
/// nullptr when there is no such clip.
[[nodiscard]] const ClipSpec* find_clip(const std::string& name);

/// Renders and finishes a clip: one-shots lose their silent tail, get click-free edges
/// and a peak of kPeakTarget; loops lose any offset and are brought to the same peak.
[[nodiscard]] Signal render_clip(const ClipSpec& spec);

}  // namespace bc::synth
