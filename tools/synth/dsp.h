#pragma once
// Small building blocks for the sound recipes: oscillators, envelopes, noise, filters,
// effects and the finishing steps. Samples are float in [-1, 1]; maths runs in double.
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "tools/synth/rng.h"

namespace bc::synth {

using Signal = std::vector<float>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

[[nodiscard]] std::size_t frames(double seconds, int rate);
[[nodiscard]] double midi_hz(double note);

// Oscillators take a phase in [0, 1); dt is the phase step per sample (hz / rate), used
// by the band-limited shapes to round off their edges.
[[nodiscard]] double osc_sine(double phase);
[[nodiscard]] double osc_triangle(double phase);
[[nodiscard]] double osc_saw(double phase, double dt);
[[nodiscard]] double osc_square(double phase, double dt, double duty = 0.5);

class Phasor {
 public:
  /// Returns the phase for this sample, then advances by hz.
  double advance(double hz, int rate);
  [[nodiscard]] double dt(double hz, int rate) const { return hz / rate; }

 private:
  double phase_ = 0.0;
};

/// Phase of an oscillator that runs exactly `cycles` times over a loop of n samples,
/// so the loop repeats without a seam.
[[nodiscard]] double loop_phase(std::size_t i, std::size_t n, double cycles);

// Envelopes (t in seconds since the start of the sound).
[[nodiscard]] double env_perc(double t, double attack, double tau);
[[nodiscard]] double env_adsr(double t, double gate, double attack, double decay, double sustain, double release);
/// Exponential glide from `from` towards `to` with time constant tau.
[[nodiscard]] double glide(double t, double from, double to, double tau);

class PinkNoise {
 public:
  double next(Rng& rng);

 private:
  double b_[7] = {0, 0, 0, 0, 0, 0, 0};
};

class BrownNoise {
 public:
  double next(Rng& rng);

 private:
  double y_ = 0.0;
};

/// Random control points joined by cosine curves; position u in [0, 1) wraps, so it
/// also serves as a seamless slow modulation for loops.
class SmoothRandom {
 public:
  SmoothRandom(Rng& rng, int points, double lo, double hi);
  [[nodiscard]] double at(double u) const;

 private:
  std::vector<double> points_;
};

class OnePole {
 public:
  void set(double hz, int rate);
  double lowpass(double x);
  double highpass(double x) { return x - lowpass(x); }

 private:
  double a_ = 0.0;
  double z_ = 0.0;
};

/// State-variable filter (trapezoidal form): stays stable while its cutoff sweeps.
class Svf {
 public:
  struct Out {
    double low, band, high;
  };
  Out run(double x, double hz, double q, int rate);
  double low(double x, double hz, double q, int rate) { return run(x, hz, q, rate).low; }
  double band(double x, double hz, double q, int rate) { return run(x, hz, q, rate).band; }
  double high(double x, double hz, double q, int rate) { return run(x, hz, q, rate).high; }

 private:
  double ic1_ = 0.0;
  double ic2_ = 0.0;
};

/// Two-pole resonance: one mode of a struck object. A unit impulse rings at amplitude 1
/// and dies away by 60 dB in t60 seconds.
class Resonator {
 public:
  Resonator(double hz, double t60, int rate);
  double run(double x);

 private:
  double b1_, b2_, gain_;
  double y1_ = 0.0;
  double y2_ = 0.0;
};

/// Echo with a darkening feedback path.
class Echo {
 public:
  Echo(double seconds, double feedback, double damp_hz, int rate);
  /// Returns the wet signal only.
  double run(double x);

 private:
  std::vector<double> buf_;
  std::size_t pos_ = 0;
  double feedback_;
  OnePole damp_;
};

/// Small mono room: parallel damped combs into allpasses. Returns the wet signal only.
class Reverb {
 public:
  Reverb(int rate, double room, double damp);
  double run(double x);

 private:
  struct Comb {
    std::vector<double> buf;
    std::size_t pos = 0;
    double store = 0.0;
  };
  struct Allpass {
    std::vector<double> buf;
    std::size_t pos = 0;
  };
  std::vector<Comb> combs_;
  std::vector<Allpass> allpasses_;
  double feedback_;
  double damp_;
};

[[nodiscard]] double soft_clip(double x);
/// tanh saturation that keeps full scale at full scale.
[[nodiscard]] double drive(double x, double amount);

/// Adds src into dst from sample `start`; with wrap, what runs past the end comes back
/// in at the start (loops), else it is dropped.
void mix_at(Signal& dst, const Signal& src, long long start, double gain, bool wrap);

/// A signal of n samples from sample(t), t in seconds.
template <class Sample>
Signal generate(std::size_t n, int rate, Sample&& sample) {
  Signal s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<float>(sample(static_cast<double>(i) / rate));
  return s;
}

/// out[i] = process(in[i]) for a stateful per-sample process.
template <class Process>
Signal transform(const Signal& in, Process&& process) {
  Signal out(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = static_cast<float>(process(static_cast<double>(in[i])));
  return out;
}

struct Part {
  const Signal& signal;
  double weight;
};
/// Sums parts of a sound after bringing each to peak 1, so the weights are the balance
/// between the parts whatever their raw levels. The result has the longest part's length.
[[nodiscard]] Signal blend(std::initializer_list<Part> parts);

/// Brings s to peak 1, then saturates it with drive(amount): the amount means the same
/// for every recipe.
void saturate(Signal& s, double amount);

/// Adds a small room to a one-shot (what rings past the end is cut).
void add_room(Signal& s, int rate, double room, double damp, double wet);

// Finishing.
[[nodiscard]] double peak(const Signal& s);
[[nodiscard]] double rms(const Signal& s);
void normalise(Signal& s, double target_peak);
void remove_dc(Signal& s, int rate);  // one-shots: gentle high-pass
void remove_mean(Signal& s);          // loops: keeps the signal periodic
void fade_edges(Signal& s, int rate, double in_seconds, double out_seconds);
/// Drops the quiet end (below threshold relative to the peak), keeping `keep` seconds.
void trim_tail(Signal& s, int rate, double threshold, double keep);

/// Runs a stateful per-sample process process(i) over a loop of n samples twice and
/// keeps the second pass, so filter and echo tails from the end carry over into the
/// start and the loop has no seam.
template <class Process>
Signal render_periodic(std::size_t n, Process&& process) {
  for (std::size_t i = 0; i < n; ++i) (void)process(i);
  Signal out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(process(i));
  return out;
}

/// The same for a process of one input sample: s becomes process(s), seamlessly.
template <class Process>
void process_periodic(Signal& s, Process&& process) {
  s = render_periodic(s.size(), [&](std::size_t i) { return process(static_cast<double>(s[i])); });
}

/// Largest jump between neighbouring samples, and the jump from the last sample back
/// to the first: a seamless loop has a seam jump no larger than its ordinary steps.
[[nodiscard]] double largest_step(const Signal& s);
[[nodiscard]] double seam_step(const Signal& s);

}  // namespace bc::synth
