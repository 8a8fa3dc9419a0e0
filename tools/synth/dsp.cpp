/*
 * Implements the signal maths that the recipes are assembled from. Oscillators and envelopes are
 * pure functions of phase or time, while filters, noise, echo and reverb carry state from one
 * sample to the next, so each sound needs its own instance, fed in sample order. Whole-signal
 * helpers then balance, distort and finish the result in place or into a new buffer. Silent or
 * empty signals pass through the level steps without a division by zero.
 */
#include "tools/synth/dsp.h"

#include <algorithm>
#include <cmath>

namespace bc::synth {

// Rounds to the nearest sample: 0.0125 s at 44100 Hz is 551.25, giving 551. Seconds must not be
// negative, as the result is unsigned.
std::size_t frames(double seconds, int rate) { return static_cast<std::size_t>(std::llround(seconds * rate)); }

// Note 69 is 440 Hz and 12 notes double it, so 81 gives 880. Fractional notes work too.
double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

namespace {
// Floor, not truncation, so negative input wraps upwards: -0.25 becomes 0.75.
double fraction(double x) { return x - std::floor(x); }

// Polynomial correction around a step, removes most of the aliasing of hard edges.
double poly_blep(double t, double dt) {
  // A step of zero has no width to smooth and would divide by zero below.
  if (dt <= 0.0) return 0.0;
  // Just after the edge the correction runs from -1 at t = 0 to 0 at t = dt; just before it, from
  // 0 up to +1. Together they turn the jump into a short curve.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}
}  // namespace

double osc_sine(double phase) { return std::sin(kTwoPi * phase); }

double osc_triangle(double phase) { return 1.0 - 4.0 * std::fabs(phase - std::floor(phase + 0.5)); }

double osc_saw(double phase, double dt) {
  // At most half a cycle, so the zones before and after the edge cannot overlap.
  dt = std::min(dt, 0.5);
  return 2.0 * phase - 1.0 - poly_blep(phase, dt);
}

double osc_square(double phase, double dt, double duty) {
  dt = std::min(dt, 0.5);
  double v = phase < duty ? 1.0 : -1.0;
  v += poly_blep(phase, dt);
  // Shifts the phase so that the falling edge at duty lands on 0, then subtracts because this step
  // goes down.
  v -= poly_blep(fraction(phase + 1.0 - duty), dt);
  return v;
}

double Phasor::advance(double hz, int rate) {
  // The phase is accumulated, not computed from time, so a changing hz bends the pitch without a
  // jump in the wave.
  const double p = phase_;
  phase_ = fraction(phase_ + hz / rate);
  return p;
}

double loop_phase(std::size_t i, std::size_t n, double cycles) {
  // Worked out afresh from i, so no rounding error builds up. A whole number of cycles is needed
  // for the end to meet the start.
  return fraction(cycles * static_cast<double>(i) / static_cast<double>(n));
}

double env_perc(double t, double attack, double tau) {
  if (t < 0.0) return 0.0;
  // With attack 0 this test fails for every t that gets here, so there is no division by zero.
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

double env_adsr(double t, double gate, double attack, double decay, double sustain, double release) {
  auto held = [&](double x) {
    if (x < attack) return x / attack;
    x -= attack;
    if (x < decay) return 1.0 - (1.0 - sustain) * (x / decay);
    return sustain;
  };
  if (t < 0.0) return 0.0;
  if (t < gate) return held(t);
  const double r = t - gate;
  if (r >= release) return 0.0;
  // The release starts from the level reached at the gate, not from sustain. With attack 0.1 and
  // gate 0.05 it falls from 0.5.
  return held(gate) * (1.0 - r / release);
}

double glide(double t, double from, double to, double tau) { return to + (from - to) * std::exp(-t / tau); }

double PinkNoise::next(Rng& rng) {
  // Paul Kellet's filter bank: white noise tilted to -3 dB per octave.
  const double w = rng.bipolar();
  b_[0] = 0.99886 * b_[0] + w * 0.0555179;
  b_[1] = 0.99332 * b_[1] + w * 0.0750759;
  b_[2] = 0.96900 * b_[2] + w * 0.1538520;
  b_[3] = 0.86650 * b_[3] + w * 0.3104856;
  b_[4] = 0.55000 * b_[4] + w * 0.5329522;
  b_[5] = -0.7616 * b_[5] - w * 0.0168980;
  const double pink = b_[0] + b_[1] + b_[2] + b_[3] + b_[4] + b_[5] + b_[6] + w * 0.5362;
  // Stored after the sum, so this term reaches the output one sample late.
  b_[6] = w * 0.115926;
  return pink * 0.2;
}

double BrownNoise::next(Rng& rng) {
  // Dividing by 1.02 leaks the running sum back towards zero: inputs within [-1, 1] keep y_ within
  // [-1, 1] instead of letting it wander off.
  y_ = (y_ + 0.02 * rng.bipolar()) / 1.02;
  return y_ * 3.5;
}

SmoothRandom::SmoothRandom(Rng& rng, int points, double lo, double hi) {
  // At least one point is stored, since at() takes a remainder by the size.
  points_.reserve(static_cast<std::size_t>(std::max(points, 1)));
  for (int i = 0; i < std::max(points, 1); ++i) points_.push_back(rng.range(lo, hi));
}

double SmoothRandom::at(double u) const {
  const double pos = fraction(u) * static_cast<double>(points_.size());
  // The remainder guards against pos rounding up to the size. With 4 points, u = 0.875 gives pos
  // 3.5, halfway between the last point and the first.
  const auto k = static_cast<std::size_t>(pos) % points_.size();
  const double f = pos - std::floor(pos);
  const double w = 0.5 - 0.5 * std::cos(kPi * f);
  return points_[k] + (points_[(k + 1) % points_.size()] - points_[k]) * w;
}

void OnePole::set(double hz, int rate) { a_ = std::exp(-kTwoPi * hz / rate); }

double OnePole::lowpass(double x) {
  z_ = (1.0 - a_) * x + a_ * z_;
  return z_;
}

Svf::Out Svf::run(double x, double hz, double q, int rate) {
  // The tangent below grows without bound towards half the sample rate, so the cutoff stops just
  // short of it.
  hz = std::clamp(hz, 10.0, 0.49 * rate);
  const double g = std::tan(kPi * hz / rate);
  const double k = 1.0 / std::max(q, 0.05);
  const double a1 = 1.0 / (1.0 + g * (g + k));
  const double a2 = g * a1;
  const double a3 = g * a2;
  const double v3 = x - ic2_;
  const double v1 = a1 * ic1_ + a2 * v3;
  const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
  ic1_ = 2.0 * v1 - ic1_;
  ic2_ = 2.0 * v2 - ic2_;
  return {v2, v1, x - k * v1 - v2};
}

Resonator::Resonator(double hz, double t60, int rate) {
  // The per-sample decay that reaches 0.001 (-60 dB) after t60 * rate samples; t60 must be above
  // zero.
  const double r = std::pow(0.001, 1.0 / (t60 * rate));
  const double w = kTwoPi * std::min(hz, 0.49 * rate) / rate;
  b1_ = 2.0 * r * std::cos(w);
  b2_ = -r * r;
  // The bare recursion answers an impulse with a ring scaled by 1 / sin(w); this gain cancels
  // that, so modes of any pitch start equally loud.
  gain_ = std::sin(w);
}

double Resonator::run(double x) {
  const double y = gain_ * x + b1_ * y1_ + b2_ * y2_;
  y2_ = y1_;
  y1_ = y;
  return y;
}

Echo::Echo(double seconds, double feedback, double damp_hz, int rate)
    : buf_(std::max<std::size_t>(1, frames(seconds, rate)), 0.0), feedback_(feedback) {
  damp_.set(damp_hz, rate);
}

double Echo::run(double x) {
  // Reading before overwriting makes the delay exactly the buffer length. Only the part fed back
  // is low-passed, so the first echo is undamped and later ones get darker.
  const double out = buf_[pos_];
  buf_[pos_] = x + damp_.lowpass(out) * feedback_;
  pos_ = (pos_ + 1) % buf_.size();
  return out;
}

Reverb::Reverb(int rate, double room, double damp)
    : feedback_(0.7 + 0.28 * std::clamp(room, 0.0, 1.0)), damp_(std::clamp(damp, 0.0, 1.0)) {
  // Mutually prime lengths (at 44.1 kHz) so the echoes do not pile up on one pitch.
  static const int kComb[] = {1116, 1188, 1277, 1356, 1422, 1491};
  static const int kAllpass[] = {556, 441, 341};
  // The lengths are in samples at 44.1 kHz; scaling keeps the delay times at other rates, so 1116
  // becomes 558 at 22050 Hz.
  const double scale = rate / 44100.0;
  for (int n : kComb) {
    combs_.push_back({std::vector<double>(static_cast<std::size_t>(n * scale), 0.0)});
  }
  for (int n : kAllpass) {
    allpasses_.push_back({std::vector<double>(static_cast<std::size_t>(n * scale), 0.0)});
  }
}

double Reverb::run(double x) {
  const double in = x * 0.03;
  double sum = 0.0;
  // The combs all hear the same input and their outputs add up. The allpasses below run in series,
  // each taking the previous one's output.
  for (auto& c : combs_) {
    const double out = c.buf[c.pos];
    c.store = out * (1.0 - damp_) + c.store * damp_;
    c.buf[c.pos] = in + c.store * feedback_;
    c.pos = (c.pos + 1) % c.buf.size();
    sum += out;
  }
  for (auto& a : allpasses_) {
    const double held = a.buf[a.pos];
    const double out = held - sum;
    a.buf[a.pos] = sum + held * 0.5;
    a.pos = (a.pos + 1) % a.buf.size();
    sum = out;
  }
  return sum;
}

double soft_clip(double x) { return std::tanh(x); }

double drive(double x, double amount) {
  if (amount <= 0.0) return x;
  // Dividing by tanh(amount) maps 1 to 1 while lifting what lies below: with amount 2.5, 0.5
  // becomes about 0.86.
  return std::tanh(amount * x) / std::tanh(amount);
}

void mix_at(Signal& dst, const Signal& src, long long start, double gain, bool wrap) {
  const auto n = static_cast<long long>(dst.size());
  if (n == 0) return;
  for (std::size_t i = 0; i < src.size(); ++i) {
    long long at = start + static_cast<long long>(i);
    if (wrap) {
      at %= n;
      // The remainder keeps the sign of at, so negative starts need a lift: with n = 100, -30
      // becomes 70.
      if (at < 0) at += n;
    } else if (at < 0 || at >= n) {
      continue;
    }
    dst[static_cast<std::size_t>(at)] += static_cast<float>(src[i] * gain);
  }
}

Signal blend(std::initializer_list<Part> parts) {
  std::size_t n = 0;
  for (const auto& p : parts) n = std::max(n, p.signal.size());
  Signal out(n, 0.0f);
  for (const auto& p : parts) {
    const double level = peak(p.signal);
    // A silent part adds nothing and would divide by zero. The sum itself is not limited and can
    // exceed 1.
    if (level <= 0.0) continue;
    mix_at(out, p.signal, 0, p.weight / level, false);
  }
  return out;
}

void saturate(Signal& s, double amount) {
  // The curve depends on level, so the peak is set to 1 first.
  normalise(s, 1.0);
  for (float& x : s) x = static_cast<float>(drive(x, amount));
}

void add_room(Signal& s, int rate, double room, double damp, double wet) {
  Reverb r(rate, room, damp);
  for (float& x : s) x = static_cast<float>(x + wet * r.run(x));
}

double peak(const Signal& s) {
  double p = 0.0;
  for (float x : s) p = std::max(p, static_cast<double>(std::fabs(x)));
  return p;
}

double rms(const Signal& s) {
  if (s.empty()) return 0.0;
  double sum = 0.0;
  for (float x : s) sum += static_cast<double>(x) * x;
  return std::sqrt(sum / static_cast<double>(s.size()));
}

void normalise(Signal& s, double target_peak) {
  const double p = peak(s);
  if (p <= 0.0) return;
  const double g = target_peak / p;
  for (float& x : s) x = static_cast<float>(x * g);
}

void remove_dc(Signal& s, int rate) {
  OnePole lp;
  lp.set(20.0, rate);
  for (float& x : s) x = static_cast<float>(lp.highpass(x));
}

void remove_mean(Signal& s) {
  if (s.empty()) return;
  double sum = 0.0;
  for (float x : s) sum += x;
  const double mean = sum / static_cast<double>(s.size());
  for (float& x : s) x = static_cast<float>(x - mean);
}

void fade_edges(Signal& s, int rate, double in_seconds, double out_seconds) {
  const std::size_t n = s.size();
  const std::size_t fin = std::min(n, frames(in_seconds, rate));
  const std::size_t fout = std::min(n, frames(out_seconds, rate));
  for (std::size_t i = 0; i < fin; ++i) {
    s[i] = static_cast<float>(s[i] * (static_cast<double>(i) / fin));
  }
  for (std::size_t i = 0; i < fout; ++i) {
    // Applied squared, so the level drops quickly at first and flattens out as it nears zero.
    const double g = static_cast<double>(i) / fout;  // 0 at the very last sample
    s[n - 1 - i] = static_cast<float>(s[n - 1 - i] * g * g);
  }
}

void trim_tail(Signal& s, int rate, double threshold, double keep) {
  // The limit is relative to the peak. For silence it is 0 and last stays 0, so at most the keep
  // length survives.
  const double limit = peak(s) * threshold;
  std::size_t last = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (std::fabs(s[i]) > limit) last = i;
  }
  const std::size_t end = std::min(s.size(), last + frames(keep, rate));
  s.resize(end);
}

double largest_step(const Signal& s) {
  double m = 0.0;
  for (std::size_t i = 1; i < s.size(); ++i) {
    m = std::max(m, static_cast<double>(std::fabs(s[i] - s[i - 1])));
  }
  return m;
}

double seam_step(const Signal& s) {
  if (s.size() < 2) return 0.0;
  // The difference across the loop point, to be compared with largest_step.
  return std::fabs(static_cast<double>(s.front()) - s.back());
}

}  // namespace bc::synth
