#pragma once
// One function per sound. Each takes the sample rate (and a variant number where a
// sound has variants) and returns the raw mix; the catalogue normalises and trims.
// Every recipe seeds its own random source, so a clip does not change when others do.
#include "tools/synth/dsp.h"

namespace bc::synth {

// Body and vehicle impacts.
[[nodiscard]] Signal soft_impact(int rate, int variant);
[[nodiscard]] Signal bone_crack(int rate, int variant);
[[nodiscard]] Signal hard_impact(int rate, int variant);
[[nodiscard]] Signal metal_wreck(int rate, int variant);
[[nodiscard]] Signal vehicle_clunk(int rate);
[[nodiscard]] Signal splat(int rate);

// Interface and reward sounds.
[[nodiscard]] Signal button_click(int rate);
[[nodiscard]] Signal coin_pickup(int rate);
[[nodiscard]] Signal coin_fly(int rate);
[[nodiscard]] Signal win_jingle(int rate);
[[nodiscard]] Signal countdown_beep(int rate);
[[nodiscard]] Signal countdown_end(int rate);

// Flight and hazards.
[[nodiscard]] Signal whoosh(int rate);
[[nodiscard]] Signal bounce(int rate);
[[nodiscard]] Signal explosion(int rate);
[[nodiscard]] Signal volcano_rumble(int rate);
[[nodiscard]] Signal gunshot(int rate, bool big);
[[nodiscard]] Signal bullet_hit(int rate);
[[nodiscard]] Signal saw_grind_loop(int rate);
[[nodiscard]] Signal saw_hit(int rate);

// Loops: each repeats seamlessly.
enum class Engine { electric, motorbike, sport_bike, cruiser, car, diesel, scooter, ufo };
[[nodiscard]] Signal engine_loop(int rate, Engine engine);
[[nodiscard]] Signal rolling_loop(int rate);
[[nodiscard]] Signal snow_slide_loop(int rate);
[[nodiscard]] Signal wind_loop(int rate);

struct MusicInfo {
  double bpm;
  int bars;
};
[[nodiscard]] MusicInfo music_info();
[[nodiscard]] Signal music_loop(int rate);

}  // namespace bc::synth
