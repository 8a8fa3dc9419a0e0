// The music loop: an upbeat chiptune in C major, 150 BPM, 24 bars (A, B, A with a
// doubled lead). Notes are written into circular buses, so tails at the end ring into
// the start, and the effects run twice round the loop: it repeats without a seam.
#include <cmath>
#include <vector>

#include "tools/synth/recipes.h"

namespace bc::synth {
namespace {

constexpr double kBpm = 150.0;
constexpr int kBars = 24;
// At 150 BPM a beat lasts 0.4 s, so a step is 0.1 s, a bar 1.6 s and the whole loop 38.4 s.
constexpr double kStep = 60.0 / kBpm / 4.0;  // one sixteenth
constexpr int kStepsPerBar = 16;

// All values are MIDI note numbers. The tones rise from low to high, which the arpeggio's
// up-and-down pattern and the pad's choice of upper tones rely on.
struct Chord {
  int bass;
  int tones[4];
};
const Chord kC{36, {60, 64, 67, 72}};
const Chord kG{43, {59, 62, 67, 71}};
const Chord kAm{45, {57, 60, 64, 69}};
const Chord kF{41, {57, 60, 65, 69}};
const Chord kDm{38, {57, 62, 65, 69}};

// One chord per bar, looked up with bar % 8, so each section must keep exactly eight entries.
const Chord* const kSectionA[8] = {&kC, &kG, &kAm, &kF, &kC, &kG, &kF, &kG};
const Chord* const kSectionB[8] = {&kAm, &kF, &kC, &kG, &kAm, &kF, &kDm, &kG};

struct Tune {
  int midi;  // 0 is a rest
  int eighths;
};
// Eight bars each, eight eighths per bar.
const std::vector<Tune> kMelodyA = {
    {79, 2}, {76, 1}, {79, 1}, {84, 2}, {83, 1}, {84, 1},           // C
    {86, 2}, {83, 2}, {79, 3}, {0, 1},                              // G
    {81, 2}, {84, 1}, {83, 1}, {81, 2}, {76, 2},                    // Am
    {77, 2}, {81, 1}, {79, 1}, {77, 2}, {76, 1}, {74, 1},           // F
    {76, 1}, {79, 1}, {84, 2}, {88, 2}, {86, 1}, {84, 1},           // C
    {83, 2}, {86, 2}, {79, 2}, {83, 2},                             // G
    {81, 1}, {84, 1}, {89, 2}, {88, 1}, {86, 1}, {84, 1}, {81, 1},  // F
    {83, 3}, {0, 1},  {79, 1}, {81, 1}, {83, 1}, {86, 1},           // G
};
// The lengths must add up to 64 eighths, as in the first tune. write_melody places notes by a
// running total and checks no bar lines, so one wrong length shifts every later note against the
// chords.
const std::vector<Tune> kMelodyB = {
    {81, 3}, {76, 1}, {81, 2}, {83, 2},  // Am
    {84, 3}, {81, 1}, {77, 4},           // F
    {79, 3}, {76, 1}, {79, 2}, {84, 2},  // C
    {83, 4}, {86, 2}, {83, 2},           // G
    {84, 3}, {83, 1}, {81, 2}, {76, 2},  // Am
    {77, 2}, {81, 2}, {84, 2}, {89, 2},  // F
    {88, 2}, {86, 2}, {84, 2}, {81, 2},  // Dm
    {83, 2}, {79, 2}, {83, 2}, {86, 2},  // G
};

enum class Section { a, b, a_again };

Section section_of(int bar) {
  if (bar < 8) return Section::a;
  if (bar < 16) return Section::b;
  return Section::a_again;
}
// The repeat of the first section shares its chords: bar 17 gives 17 % 8 = 1, the G chord.
const Chord& chord_of(int bar) { return section_of(bar) == Section::b ? *kSectionB[bar % 8] : *kSectionA[bar % 8]; }

double seconds_of(std::size_t i, int rate) { return static_cast<double>(i) / rate; }

enum class Wave { lead, soft, arp, bass, pad };

// Renders one note as an oscillator times an envelope. The signal outlasts hold by the release
// time, so its tail overlaps whatever is mixed in next. The arpeggio and bass use a shorter
// release of 0.03 s, which fits inside the 0.06 s reserved for it.
Signal tone(int rate, Wave wave, double midi, double hold) {
  const double f = midi_hz(midi);
  const double dt = f / rate;
  const double release = wave == Wave::pad ? 0.3 : 0.06;
  Signal s(frames(hold + release, rate));
  Phasor osc;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = seconds_of(i, rate);
    double v = 0.0, env = 0.0;
    switch (wave) {
      case Wave::lead: {
        // Vibrato waits 0.12 s, and its sine is counted from that moment, so it starts at zero and
        // the pitch moves off without a jump.
        const double vib = t > 0.12 ? 1.0 + 0.005 * std::sin(kTwoPi * 5.5 * (t - 0.12)) : 1.0;
        v = osc_square(osc.advance(f * vib, rate), dt, 0.5);
        env = env_adsr(t, hold, 0.004, 0.09, 0.65, release);
        break;
      }
      case Wave::soft:
        v = osc_triangle(osc.advance(f, rate));
        env = env_adsr(t, hold, 0.006, 0.1, 0.7, release);
        break;
      case Wave::arp:
        v = osc_square(osc.advance(f, rate), dt, 0.25);
        env = env_adsr(t, hold, 0.002, 0.05, 0.3, 0.03);
        break;
      case Wave::bass: {
        // Both waves read one phase, which keeps them locked together. Advancing the phasor once
        // for each wave would double the pitch.
        const double p = osc.advance(f, rate);
        v = osc_triangle(p) + 0.25 * osc_square(p, dt, 0.125);
        env = env_adsr(t, hold, 0.003, 0.1, 0.7, 0.03);
        break;
      }
      case Wave::pad:
        v = osc_triangle(osc.advance(f, rate));
        env = env_adsr(t, hold, 0.15, 0.3, 0.6, release);
        break;
    }
    s[i] = static_cast<float>(v * env);
  }
  return s;
}

struct Drums {
  Signal kick, snare, hat, open_hat, crash;
};

// Renders each drum once for reuse in every bar. All five draw noise from one generator in turn,
// so changing the length or order of one changes the noise of those made after it.
Drums make_drums(int rate) {
  Rng rng(0xD2C0ull);
  Drums d;
  d.kick.resize(frames(0.25, rate));
  Phasor k;
  for (std::size_t i = 0; i < d.kick.size(); ++i) {
    const double t = seconds_of(i, rate);
    const double body = osc_sine(k.advance(glide(t, 170.0, 48.0, 0.025), rate)) * env_perc(t, 0.001, 0.11);
    const double click = rng.bipolar() * env_perc(t, 0.0002, 0.0015) * 0.4;
    d.kick[i] = static_cast<float>(drive(body + click, 1.5));
  }
  d.snare.resize(frames(0.2, rate));
  Phasor s1, s2;
  Svf snare_hp;
  for (std::size_t i = 0; i < d.snare.size(); ++i) {
    const double t = seconds_of(i, rate);
    const double body =
        (osc_sine(s1.advance(185.0, rate)) + 0.5 * osc_sine(s2.advance(330.0, rate))) * env_perc(t, 0.001, 0.035);
    const double rattle = snare_hp.high(rng.bipolar(), 1500.0, 0.7, rate) * env_perc(t, 0.001, 0.06);
    d.snare[i] = static_cast<float>(0.6 * body + 0.9 * rattle);
  }
  auto metal = [&](double length, double tau, double cutoff) {
    Signal s(frames(length, rate));
    Svf hp;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double t = seconds_of(i, rate);
      s[i] = static_cast<float>(hp.high(rng.bipolar(), cutoff, 0.8, rate) * env_perc(t, 0.0005, tau));
    }
    return s;
  };
  d.hat = metal(0.05, 0.012, 7000.0);
  d.open_hat = metal(0.3, 0.09, 6500.0);
  d.crash = metal(1.4, 0.45, 4500.0);
  return d;
}

// Each bus is as long as the loop. They stay apart until music_loop, which filters the lead and
// backing differently and sends only the lead to the echo.
struct Buses {
  Signal lead, backing, drums;
};

// Walks the tune with a running time, so a rest only moves the position on. A note of two eighths
// takes 0.4 s but is held for 0.38 s, which leaves a small gap before a repeated pitch. Doubling
// adds a softer triangle voice one octave below.
void write_melody(Buses& b, int rate, const std::vector<Tune>& tune, int first_bar, bool doubled) {
  double at = first_bar * kStepsPerBar * kStep;
  for (const auto& n : tune) {
    const double length = n.eighths * 2 * kStep;
    if (n.midi != 0) {
      const auto start = static_cast<long long>(frames(at, rate));
      mix_at(b.lead, tone(rate, Wave::lead, n.midi, length - 0.02), start, 0.22, true);
      if (doubled) mix_at(b.lead, tone(rate, Wave::soft, n.midi - 12, length - 0.02), start, 0.16, true);
    }
    at += length;
  }
}

// Adds one bar of bass, chords and drums. The hi-hats draw their loudness from the shared rng, so
// bars must be written in the same order to give the same samples.
void write_bar(Buses& b, const Drums& d, int rate, int bar, Rng& rng) {
  const Section section = section_of(bar);
  const Chord& chord = chord_of(bar);
  const double bar_start = bar * kStepsPerBar * kStep;
  // Counts from the start of the loop rather than adding up frame counts, so rounding errors do
  // not build up over the bars.
  auto at = [&](int step) { return static_cast<long long>(frames(bar_start + step * kStep, rate)); };

  // Bass: bouncing octaves; the middle section walks through the fifth.
  static const int kBassA[8] = {0, 12, 0, 12, 0, 12, 0, 12};
  // Offsets are semitones above the chord's bass note: over A minor (45) this plays 45, 45, 57,
  // 45, 52, 45, 57, 52.
  static const int kBassB[8] = {0, 0, 12, 0, 7, 0, 12, 7};
  for (int e = 0; e < 8; ++e) {
    const int offset = section == Section::b ? kBassB[e] : kBassA[e];
    mix_at(b.backing, tone(rate, Wave::bass, chord.bass + offset, 2 * kStep * 0.8), at(2 * e), 0.3, true);
  }

  // Arpeggio: sixteenths up and down the chord, eighths in the middle section.
  static const int kArp[8] = {0, 1, 2, 3, 2, 1, 0, 1};
  const int every = section == Section::b ? 2 : 1;
  for (int s = 0; s < kStepsPerBar; s += every) {
    // In the middle section s takes only even values, so the pattern shrinks to tones 0, 2, 2, 0,
    // played twice a bar.
    mix_at(b.backing, tone(rate, Wave::arp, chord.tones[kArp[s % 8]], 0.07), at(s), 0.065, true);
  }
  if (section == Section::b) {
    // The pad skips the lowest tone and drops the rest an octave. It is held for 1.5 s and
    // released over 0.3 s, so it fades 0.2 s into the next bar.
    for (int k = 1; k < 4; ++k) {
      mix_at(b.backing, tone(rate, Wave::pad, chord.tones[k] - 12, kStepsPerBar * kStep - 0.1), at(0), 0.05, true);
    }
  }

  // Drums.
  const bool section_end = bar % 8 == 7;
  const bool busy = section == Section::a_again;
  if (bar % 8 == 0) mix_at(b.drums, d.crash, at(0), 0.12, true);
  for (int s : {0, 8}) mix_at(b.drums, d.kick, at(s), 0.55, true);
  if (section != Section::b) mix_at(b.drums, d.kick, at(10), 0.45, true);
  // Bars 7, 15 and 23 end a section with a snare fill on the last four steps; the backbeat on step
  // 4 stays.
  if (section_end) {
    for (int s : {12, 13, 14, 15}) mix_at(b.drums, d.snare, at(s), s == 12 ? 0.32 : 0.22, true);
    mix_at(b.drums, d.snare, at(4), 0.32, true);
  } else {
    for (int s : {4, 12}) mix_at(b.drums, d.snare, at(s), 0.32, true);
  }
  for (int s = 0; s < kStepsPerBar; s += busy ? 1 : 2) {
    // The open hat replaces the closed one here and draws no random number, so a busy bar uses 15
    // draws, not 16.
    if (busy && s == 14) {
      mix_at(b.drums, d.open_hat, at(s), 0.07, true);
      continue;
    }
    // Beats get 1.0, the eighths between them 0.75 and the odd sixteenths 0.5; odd steps occur
    // only in busy bars.
    const double accent = s % 4 == 0 ? 1.0 : (s % 2 == 0 ? 0.75 : 0.5);
    mix_at(b.drums, d.hat, at(s), 0.09 * accent * rng.range(0.85, 1.0), true);
  }
}

}  // namespace

MusicInfo music_info() { return {kBpm, kBars}; }

// Writes all notes into the buses first, then runs the effects over the finished loop, because the
// wrapped tails must already be at the start when filtering begins.
Signal music_loop(int rate) {
  const std::size_t n = frames(kBars * kStepsPerBar * kStep, rate);
  Buses b{Signal(n, 0.0f), Signal(n, 0.0f), Signal(n, 0.0f)};
  const Drums drums = make_drums(rate);
  Rng rng(0x3A51Cull);

  write_melody(b, rate, kMelodyA, 0, false);
  write_melody(b, rate, kMelodyB, 8, false);
  write_melody(b, rate, kMelodyA, 16, true);
  for (int bar = 0; bar < kBars; ++bar) write_bar(b, drums, rate, bar, rng);

  Svf lead_tone, backing_tone;
  // Three steps make the echo 0.3 s long, a dotted eighth, so repeats land on the sixteenth grid.
  Echo echo(3 * kStep, 0.3, 3000.0, rate);
  Reverb room(rate, 0.55, 0.5);
  // The filters, echo and reverb keep state between calls, so the samples must be visited in
  // order. The reverb gets less of the backing and drums than of the lead.
  return render_periodic(n, [&](std::size_t i) {
    const double lead = lead_tone.low(b.lead[i], 5000.0, 0.7, rate);
    const double backing = backing_tone.low(b.backing[i], 6000.0, 0.7, rate);
    const double wet = 0.25 * echo.run(lead);
    const double mix = lead + wet + backing + b.drums[i];
    const double verb = room.run(lead + wet + 0.5 * backing + 0.3 * b.drums[i]);
    return soft_clip(1.2 * (mix + 0.25 * verb));
  });
}

}  // namespace bc::synth
