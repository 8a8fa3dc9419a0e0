/*
 * Builds fixed tables of sounds and turns any clip spec into finished samples. Each table is built
 * once, on the first call of its accessor, and later calls return the same object. A spec holds a
 * render function rather than audio, so listing the clips is cheap and synthesis starts only in
 * render_clip. The effect, engine and music tables refer to specs by plain strings, groups for
 * effects and clip names for the other two, so a renamed clip must be renamed there too.
 */
#include "tools/synth/catalogue.h"

#include <cmath>

#include "tools/synth/recipes.h"

namespace bc::synth {

// About 0.891 of full scale. It may be computed at start-up, so static initialisers in other files
// should not read it.
const double kPeakTarget = std::pow(10.0, -1.0 / 20.0);

namespace {

constexpr int kFull = 44100;
constexpr int kLoops = 22050;  // long engine and ambience loops: smaller, and dark anyway

// Fixes what the one-shots share: the full rate, no looping and gain 1.0.
ClipSpec one_shot(std::string name, std::string group, int variant, std::function<Signal(int)> render) {
  return {std::move(name), std::move(group), variant, kFull, false, 1.0, std::move(render)};
}

ClipSpec single(std::string name, std::function<Signal(int)> render) {
  // The group is copied before name is moved from; a moved-from string has no dependable content.
  std::string group = name;
  return one_shot(std::move(name), std::move(group), 0, std::move(render));
}

ClipSpec looped(std::string name, int rate, double gain, std::function<Signal(int)> render) {
  std::string group = name;
  return {std::move(name), std::move(group), 0, rate, true, gain, std::move(render)};
}

// Several variants of one recipe: group_1 .. group_count.
void add_variants(std::vector<ClipSpec>& out, const std::string& group, int count, Signal (*recipe)(int, int)) {
  // Variants count from 0 but names from 1, so soft_impact_1 is variant 0. The lambda captures v
  // by value because it runs long after this loop has ended.
  for (int v = 0; v < count; ++v) {
    out.push_back(
        one_shot(group + "_" + std::to_string(v + 1), group, v, [recipe, v](int rate) { return recipe(rate, v); }));
  }
}

ClipSpec engine(std::string name, Engine e) {
  return looped(std::move(name), kLoops, 0.6, [e](int rate) { return engine_loop(rate, e); });
}

std::vector<ClipSpec> build_specs() {
  std::vector<ClipSpec> c;
  add_variants(c, "soft_impact", 4, soft_impact);
  add_variants(c, "bone_crack", 3, bone_crack);
  add_variants(c, "hard_impact", 6, hard_impact);
  add_variants(c, "metal_wreck", 2, metal_wreck);
  c.push_back(single("vehicle_clunk", vehicle_clunk));
  c.push_back(single("splat", splat));
  c.push_back(single("button_click", button_click));
  c.push_back(single("coin_pickup", coin_pickup));
  c.push_back(single("coin_fly", coin_fly));
  c.push_back(single("win_jingle", win_jingle));
  c.push_back(single("countdown_beep", countdown_beep));
  c.push_back(single("countdown_end", countdown_end));
  c.push_back(single("whoosh", whoosh));
  c.push_back(single("bounce", bounce));
  c.push_back(single("explosion", explosion));
  c.push_back(single("volcano_rumble", volcano_rumble));
  // gunshot takes a second argument, so a lambda binds it to fit the one-argument render function.
  c.push_back(single("gunshot", [](int rate) { return gunshot(rate, false); }));
  c.push_back(single("gunshot_big", [](int rate) { return gunshot(rate, true); }));
  c.push_back(single("bullet_hit", bullet_hit));
  c.push_back(single("saw_hit", saw_hit));
  c.push_back(looped("saw_grind_loop", kFull, 0.7, saw_grind_loop));
  c.push_back(engine("engine_electric", Engine::electric));
  c.push_back(engine("engine_motorbike", Engine::motorbike));
  c.push_back(engine("engine_sport_bike", Engine::sport_bike));
  c.push_back(engine("engine_cruiser", Engine::cruiser));
  c.push_back(engine("engine_car", Engine::car));
  c.push_back(engine("engine_diesel", Engine::diesel));
  c.push_back(engine("engine_scooter", Engine::scooter));
  c.push_back(engine("engine_ufo", Engine::ufo));
  c.push_back(looped("rolling_loop", kLoops, 0.5, rolling_loop));
  c.push_back(looped("snow_slide_loop", kLoops, 0.5, snow_slide_loop));
  c.push_back(looped("wind_loop", kLoops, 0.45, wind_loop));
  c.push_back(looped("music_loop", kFull, 0.7, music_loop));
  return c;
}

std::vector<EffectEntry> build_effects() {
  std::vector<EffectEntry> e = {
      {0, "button_click", "button_click"}, {1, "win", "win_jingle"},     {2, "XuongGay", "bone_crack"},
      {3, "coin", "coin_pickup"},          {4, "Vacham", "soft_impact"},
  };
  // The vehicle identifiers are never played; a short knock keeps them safe if they are.
  for (int k = 1; k <= 20; ++k) e.push_back({4 + k, "XE" + std::to_string(k), "vehicle_clunk"});
  // The loop above fills ids 5 (XE1) to 24 (XE20), so the fixed entries resume at 25.
  e.push_back({25, "vachammanh", "hard_impact"});
  e.push_back({26, "noTNT", "explosion"});
  e.push_back({27, "cua", "saw_hit"});
  e.push_back({28, "xeVo", "metal_wreck"});
  e.push_back({29, "nvbay", "whoosh"});
  e.push_back({30, "dan", "bullet_hit"});
  return e;
}

std::vector<EngineLoopEntry> build_engine_loops() {
  return {
      {0, " ", ""},
      {1, "UFO", "engine_ufo"},
      {2, "Skateboard", "rolling_loop"},
      {3, "Tricycles", "rolling_loop"},
      {4, "Bicycle", "rolling_loop"},
      {5, "electric motorbike", "engine_electric"},
      {6, "electric car", "engine_electric"},
      {7, "snow plows", "engine_diesel"},
      {8, "cart", "rolling_loop"},
      {9, "wheelbarrow", "rolling_loop"},
      {10, "tractor", "engine_diesel"},
      {11, "Monowheel", "engine_motorbike"},
      {12, "classic car", "engine_car"},
      {13, "sport motorcycle", "engine_sport_bike"},
      {14, "classic motorcycle", "engine_motorbike"},
      {15, "H-D motorcycle", "engine_cruiser"},
      {16, "light motorcycle", "engine_motorbike"},
      {17, "naked motorcycle", "engine_sport_bike"},
      {18, "truck", "engine_diesel"},
      {19, "snowboards", "snow_slide_loop"},
      {20, "sleigh", "snow_slide_loop"},
      {21, "scooter", "engine_scooter"},
  };
}

}  // namespace

const std::vector<ClipSpec>& clip_specs() {
  // The vector is never changed after this, which keeps the pointers handed out by group_clips and
  // find_clip valid until the program exits.
  static const std::vector<ClipSpec> specs = build_specs();
  return specs;
}

const std::vector<EffectEntry>& effect_table() {
  static const std::vector<EffectEntry> table = build_effects();
  return table;
}

const std::vector<EngineLoopEntry>& engine_loops() {
  static const std::vector<EngineLoopEntry> table = build_engine_loops();
  return table;
}

const std::vector<MusicEntry>& music_entries() {
  // Tempo and length are read from music_info, so they are not repeated here as separate numbers.
  static const std::vector<MusicEntry> table = {{0, "music_loop", music_info().bpm, music_info().bars}};
  return table;
}

std::vector<const ClipSpec*> group_clips(const std::string& group) {
  std::vector<const ClipSpec*> out;
  for (const auto& spec : clip_specs()) {
    // Points into the static list, so callers own nothing. An unknown group gives an empty vector.
    if (spec.group == group) out.push_back(&spec);
  }
  return out;
}

const ClipSpec* find_clip(const std::string& name) {
  for (const auto& spec : clip_specs()) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

Signal render_clip(const ClipSpec& spec) {
  Signal s = spec.render(spec.rate);
  if (spec.loop) {
    // Subtracting one constant leaves the step across the seam as it was. A high-pass, trim or
    // fade would make the end differ from the start.
    remove_mean(s);
    normalise(s, kPeakTarget);
    return s;
  }
  // The offset goes first, as it could hold the tail above the trim threshold. Trimming comes
  // before fading so that the fade lands on the final end.
  remove_dc(s, spec.rate);
  // Keeps 20 ms after the last sample above 0.0005 of the peak (-66 dB), if the clip is that long,
  // which leaves room for the 12 ms fade-out.
  trim_tail(s, spec.rate, 0.0005, 0.02);
  fade_edges(s, spec.rate, 0.0005, 0.012);
  // Comes last because the high-pass and the fades can both change the peak.
  normalise(s, kPeakTarget);
  return s;
}

}  // namespace bc::synth
