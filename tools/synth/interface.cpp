// Interface and reward sounds: clicks, coins, the win jingle, count-down beeps.
#include <cmath>
#include <vector>

#include "tools/synth/recipes.h"

namespace bc::synth {
namespace {

// Casts before dividing; i / rate on integers would drop the fraction and leave t at 0 for the
// whole first second.
double seconds_of(std::size_t i, int rate) { return static_cast<double>(i) / rate; }

struct Note {
  double start;   // seconds
  double length;  // seconds the key is held
  double midi;
  double level;
};

}  // namespace

Signal button_click(int rate) {
  Rng rng(0xB7C1ull);
  Signal out(frames(0.07, rate));
  Phasor tone;
  Svf tick;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds_of(i, rate);
    const double body = osc_sine(tone.advance(glide(t, 1700.0, 950.0, 0.006), rate)) * env_perc(t, 0.0006, 0.011);
    const double click = tick.band(rng.bipolar(), 4200.0, 1.5, rate) * env_perc(t, 0.0002, 0.0018);
    out[i] = static_cast<float>(0.8 * body + 0.6 * click);
  }
  return out;
}

Signal coin_pickup(int rate) {
  // Two quick square notes, the second a fourth up and ringing.
  const double f1 = midi_hz(83);  // B5
  const double f2 = midi_hz(88);  // E6
  Signal out(frames(0.45, rate));
  Phasor osc, shimmer;
  Svf tone;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds_of(i, rate);
    const bool second = t >= 0.075;
    const double f = second ? f2 : f1;
    // The envelope restarts from t - 0.075 for the second note. The first note's long decay of 0.5
    // leaves it at about exp(-0.15) = 0.86 by the switch, so it sounds held, then cut.
    const double env = second ? env_perc(t - 0.075, 0.002, 0.11) : env_perc(t, 0.002, 0.5);
    // One phasor serves both notes, so the pitch changes without a phase jump.
    const double p = osc.advance(f, rate);
    const double sq = osc_square(p, f / rate, 0.5);
    const double sh = osc_sine(shimmer.advance(f * 2.0, rate)) * 0.25;
    out[i] = static_cast<float>(tone.low(sq * 0.7 + sh, 5500.0, 0.7, rate) * env);
  }
  return out;
}

Signal coin_fly(int rate) {
  Signal out(frames(0.16, rate));
  Phasor osc;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds_of(i, rate);
    // The clamp stops the rise at 60 ms: 1150 Hz at the start, about 1543 Hz at 30 ms, then 2070
    // Hz until the end.
    const double f = 1150.0 * std::pow(1.8, std::min(t / 0.06, 1.0));
    const double p = osc.advance(f, rate);
    const double v = 0.7 * osc_sine(p) + 0.3 * osc_triangle(p);
    out[i] = static_cast<float>(v * env_perc(t, 0.002, 0.04));
  }
  return out;
}

Signal win_jingle(int rate) {
  // A rising C major fanfare that lands on a held chord, with echo and a little room.
  const std::vector<Note> lead = {
      {0.00, 0.085, 79, 0.8}, {0.10, 0.085, 84, 0.8}, {0.20, 0.085, 88, 0.85},
      {0.30, 0.10, 91, 0.9},  {0.42, 0.07, 88, 0.7},  {0.52, 0.55, 91, 1.0},
  };
  // The first three enter with the last lead note at 0.52 s; the 48 sounds under the run-up and is
  // let go at 0.42 s.
  const std::vector<Note> chord = {
      {0.52, 0.55, 84, 0.45},
      {0.52, 0.55, 88, 0.4},
      {0.52, 0.6, 60, 0.6},
      {0.00, 0.42, 48, 0.5},
  };
  // The last note ends at 0.52 + 0.6 + 0.12 = 1.24 s, which leaves about 0.2 s for echo and room.
  const double length = 1.45;
  Signal dry(frames(length, rate), 0.0f);

  auto render = [&](const Note& note, bool square) {
    const double f = midi_hz(note.midi);
    // The extra 0.12 s makes space for the 0.1 s release.
    Signal s(frames(note.length + 0.12, rate));
    Phasor osc;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double t = seconds_of(i, rate);
      // Vibrato waits 0.15 s and its sine starts from zero, so the pitch does not jump. It swings
      // by 0.6 % six times a second.
      const double vib = t > 0.15 ? 1.0 + 0.006 * std::sin(kTwoPi * 6.0 * (t - 0.15)) : 1.0;
      const double p = osc.advance(f * vib, rate);
      const double v = square ? osc_square(p, f / rate, 0.5) * 0.6 : osc_triangle(p);
      s[i] = static_cast<float>(v * note.level * env_adsr(t, note.length, 0.004, 0.08, 0.7, 0.1));
    }
    mix_at(dry, s, static_cast<long long>(frames(note.start, rate)), 0.5, false);
  };
  for (const auto& note : lead) render(note, true);
  for (const auto& note : chord) render(note, false);

  // Sparkle: quick high sine arpeggio over the held chord.
  static const int kSteps[] = {0, 4, 7, 12, 7, 4};
  // The bound must match the size of kSteps. Starts are 0.06 s apart and each note lasts 0.15 s,
  // so neighbours overlap.
  for (int k = 0; k < 6; ++k) {
    const double midi = 96 + kSteps[k];
    const double start = 0.56 + 0.06 * k;
    Signal s(frames(0.15, rate));
    Phasor osc;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double t = seconds_of(i, rate);
      s[i] = static_cast<float>(osc_sine(osc.advance(midi_hz(midi), rate)) * env_perc(t, 0.002, 0.04));
    }
    mix_at(dry, s, static_cast<long long>(frames(start, rate)), 0.12, false);
  }

  Signal out(dry.size());
  Svf tone;
  Echo echo(0.12, 0.35, 3500.0, rate);
  Reverb room(rate, 0.6, 0.4);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double x = tone.low(dry[i], 6000.0, 0.7, rate);
    // The echo feeds the reverb as well as the mix, and soft_clip comes last to round off the
    // peaks of the sum.
    const double wet = x + 0.3 * echo.run(x);
    out[i] = static_cast<float>(soft_clip(wet + 0.35 * room.run(wet)));
  }
  // Let the tail die out before the end instead of being cut.
  const std::size_t fade_from = frames(1.1, rate);
  for (std::size_t i = fade_from; i < out.size(); ++i) {
    // The gain is g squared: halfway, g is 0.5 and the gain 0.25. The loop runs only while
    // fade_from is below out.size(), so the divisor is never zero.
    const double g = 1.0 - static_cast<double>(i - fade_from) / (out.size() - fade_from);
    out[i] = static_cast<float>(out[i] * g * g);
  }
  return out;
}

namespace {
// The release fills what is left after hold, less 5 ms: 0.22 - 0.14 - 0.005 gives 0.075 s. length
// must therefore exceed hold + 0.005.
Signal beep(int rate, double hz, double hold, double length) {
  Signal out(frames(length, rate));
  Phasor osc;
  Svf tone;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = seconds_of(i, rate);
    const double p = osc.advance(hz, rate);
    const double v = 0.75 * osc_sine(p) + 0.25 * osc_square(p, hz / rate, 0.5);
    out[i] =
        static_cast<float>(tone.low(v, 4000.0, 0.7, rate) * env_adsr(t, hold, 0.003, 0.03, 0.8, length - hold - 0.005));
  }
  return out;
}
}  // namespace

Signal countdown_beep(int rate) { return beep(rate, midi_hz(81), 0.14, 0.22); }  // A5

Signal countdown_end(int rate) { return beep(rate, midi_hz(93), 0.38, 0.6); }  // A6

}  // namespace bc::synth
