// Body, bone and metal impacts.
#include <cmath>
#include <vector>

#include "tools/synth/recipes.h"

namespace bc::synth {
namespace {

// A bank of struck modes, e.g. a bone or a panel. Frequencies and ring times per mode.
class ModeBank {
 public:
  // Grows both vectors together, so index k means the same mode in modes_ and levels_; run relies
  // on that pairing.
  void add(double hz, double t60, double level, int rate) {
    modes_.emplace_back(hz, t60, rate);
    levels_.push_back(level);
  }
  // Feeds the same sample to each resonator and sums the outputs, each scaled by its level after
  // the resonator, not before. An empty bank gives 0.0.
  double run(double x) {
    double y = 0.0;
    for (std::size_t k = 0; k < modes_.size(); ++k) y += modes_[k].run(x) * levels_[k];
    return y;
  }

 private:
  std::vector<Resonator> modes_;
  std::vector<double> levels_;
};

struct Tick {
  // Seconds from the start of the signal; ticks may come in any order, since tick_train adds them
  // up.
  double when;
  double level;
};

// Sharp noise ticks: the excitation of crack, crunch and rattle sounds.
Signal tick_train(const std::vector<Tick>& ticks, double tick_tau, std::size_t n, int rate, Rng& rng) {
  Signal out(n, 0.0f);
  // Six time constants: exp(-6) is about 0.0025, so a tick is cut off some 52 dB below its start.
  const std::size_t len = frames(tick_tau * 6.0, rate);
  for (const auto& tick : ticks) {
    const std::size_t start = frames(tick.when, rate);
    for (std::size_t i = 0; i < len && start + i < n; ++i) {
      const double t = static_cast<double>(i) / rate;
      // Adds rather than assigns, because ticks may overlap. Each sample takes a fresh draw, so
      // changing the ticks also shifts what the shared rng gives later layers.
      out[start + i] += static_cast<float>(tick.level * rng.bipolar() * std::exp(-t / tick_tau));
    }
  }
  return out;
}

// A sine thump whose pitch drops from hi to lo: the weight behind every impact.
Signal thump(std::size_t n, int rate, double hi, double lo, double glide_tau, double tau) {
  Phasor osc;
  // The phasor keeps its phase between samples, so a falling frequency bends the wave without a
  // jump. It needs generate to visit the samples in order.
  return generate(n, rate, [&](double t) {
    return osc_sine(osc.advance(glide(t, hi, lo, glide_tau), rate)) * env_perc(t, 0.001, tau);
  });
}

// Takes the bank by value: the resonators' state changes in this copy, and the caller's bank stays
// as it was.
Signal ring(const Signal& excitation, ModeBank bank) {
  return transform(excitation, [&](double x) { return bank.run(x); });
}

}  // namespace

Signal soft_impact(int rate, int variant) {
  // The seed depends on variant alone, so a variant comes out the same in each run. The cast makes
  // the product wrap as unsigned instead of overflowing a signed int.
  Rng rng(0x50F71A00ull + static_cast<unsigned>(variant) * 7919u);
  const double f_hi = rng.range(95.0, 140.0);
  const double f_lo = rng.range(42.0, 58.0);
  const double body_tau = rng.range(0.06, 0.11);
  const double slap_tau = rng.range(0.012, 0.026);
  const double slap_hz = rng.range(1300.0, 2300.0);
  const double cloth = rng.range(0.06, 0.15);
  const double thud_hz = rng.range(500.0, 900.0);
  const std::size_t n = frames(0.42, rate);

  const Signal body = thump(n, rate, f_hi, f_lo, 0.035, body_tau);
  Svf thud_lp, slap_bp, rustle_hp;
  BrownNoise brown;
  const Signal thud = generate(n, rate, [&](double t) {
    // The cutoff starts at 1.4 times thud_hz and sinks toward 0.4 times: with thud_hz at 500 it
    // goes from 700 Hz to about 200 Hz.
    return thud_lp.low(brown.next(rng) + 0.3 * rng.bipolar(), thud_hz * (0.4 + std::exp(-t / 0.02)), 0.8, rate) *
           env_perc(t, 0.001, 0.05);
  });
  const Signal slap = generate(n, rate, [&](double t) {
    return slap_bp.band(rng.bipolar(), slap_hz, 1.1, rate) * env_perc(t, 0.0008, slap_tau);
  });
  const Signal rustle = generate(
      n, rate, [&](double t) { return rustle_hp.high(rng.bipolar(), 2500.0, 0.7, rate) * env_perc(t, 0.004, 0.04); });
  Signal out = blend({{body, 1.0}, {thud, 0.7}, {slap, 0.45}, {rustle, cloth}});
  // Saturate first, then low-pass, so the harmonics that saturation adds are dulled as well.
  saturate(out, 1.5);
  // Flesh and cloth: keep it dull, the crack and hard sounds own the top end.
  Svf dull;
  return transform(out, [&](double x) { return dull.low(x, 4500.0, 0.7, rate); });
}

Signal bone_crack(int rate, int variant) {
  Rng rng(0xB0E5C8A0ull + static_cast<unsigned>(variant) * 104729u);
  const std::size_t n = frames(0.4, rate);

  // A quick cluster of snaps, the first the strongest, then splinters.
  std::vector<Tick> snaps;
  const int count = 3 + rng.below(3);
  double t = 0.001;
  for (int k = 0; k < count; ++k) {
    // The draw bottoms out at 0.7 for the first snap, while the second tops out at 0.7 * 0.75 =
    // 0.525, so the first stays the loudest.
    snaps.push_back({t, (k == 0 ? 1.0 : 0.7 * std::pow(0.75, k)) * rng.range(0.7, 1.0)});
    t += rng.range(0.006, 0.025);
  }
  const int splinters = 8 + rng.below(8);
  for (int k = 0; k < splinters; ++k) {
    const double when = rng.range(0.01, 0.1);
    // Later splinters are weaker: at 0.04 s the factor is 0.22 * 0.37, about 0.08, before the
    // random part.
    snaps.push_back({when, 0.22 * std::exp(-when / 0.04) * rng.range(0.4, 1.0)});
  }
  const Signal ticks = tick_train(snaps, 0.0005, n, rate, rng);

  ModeBank wood;
  wood.add(rng.range(900.0, 1300.0), rng.range(0.05, 0.08), 1.0, rate);
  wood.add(rng.range(1700.0, 2300.0), rng.range(0.04, 0.06), 0.8, rate);
  wood.add(rng.range(2900.0, 3800.0), rng.range(0.03, 0.05), 0.6, rate);
  wood.add(rng.range(450.0, 650.0), rng.range(0.06, 0.1), 0.5, rate);
  const Signal rung = ring(ticks, wood);
  Svf hp;
  const Signal crackle = transform(ticks, [&](double x) { return hp.high(x, 1800.0, 0.7, rate); });
  const Signal body = thump(n, rate, rng.range(150.0, 200.0), 70.0, 0.02, 0.04);
  Signal out = blend({{rung, 1.0}, {crackle, 0.8}, {body, 0.45}});
  saturate(out, 2.0);
  return out;
}

Signal hard_impact(int rate, int variant) {
  Rng rng(0x4A7D1000ull + static_cast<unsigned>(variant) * 15485863u);
  const double sub_hi = rng.range(75.0, 110.0);
  const double sub_lo = rng.range(34.0, 46.0);
  const double sub_tau = rng.range(0.12, 0.2);
  const double punch_hz = rng.range(2200.0, 3800.0);
  const double grit_level = rng.range(0.25, 0.6);
  // Only even variants get the ground ring. Odd ones skip this draw, so the draws after it come
  // from an earlier place in the sequence.
  const double ground = variant % 2 == 0 ? rng.range(0.35, 0.6) : 0.0;
  const std::size_t n = frames(0.8, rate);

  std::vector<Tick> grains;
  const int count = 12 + rng.below(12);
  for (int k = 0; k < count; ++k) {
    const double when = rng.range(0.0, 0.09);
    grains.push_back({when, std::exp(-when / 0.04) * rng.range(0.3, 1.0)});
  }
  const Signal grit_src = tick_train(grains, 0.0012, n, rate, rng);

  const Signal sub = thump(n, rate, sub_hi, sub_lo, 0.045, sub_tau);
  Svf punch_lp, grit_bp;
  BrownNoise brown;
  const Signal punch = generate(n, rate, [&](double t) {
    return punch_lp.low(0.6 * rng.bipolar() + brown.next(rng), glide(t, punch_hz, 250.0, 0.035), 0.9, rate) *
           env_perc(t, 0.0008, 0.06);
  });
  const Signal grit =
      transform(grit_src, [&](double x) { return grit_bp.band(drive(x * 4.0, 2.0), 1200.0, 0.8, rate); });
  ModeBank earth;
  earth.add(rng.range(190.0, 240.0), 0.16, 1.0, rate);
  earth.add(rng.range(380.0, 450.0), 0.12, 0.6, rate);
  earth.add(rng.range(650.0, 760.0), 0.09, 0.4, rate);
  // A burst a few milliseconds long, there only to set the earth modes ringing; it is not in the
  // mix itself.
  const Signal strike = generate(n, rate, [&](double t) { return rng.bipolar() * env_perc(t, 0.0005, 0.002); });
  const Signal ground_ring = ring(strike, earth);

  Signal out = blend({{sub, 1.0}, {punch, 0.9}, {grit, grit_level}, {ground_ring, ground}});
  saturate(out, 2.0);
  // Room goes on after saturation, so the reflections are not distorted along with the hit.
  add_room(out, rate, 0.35, 0.6, 0.5);
  return out;
}

Signal metal_wreck(int rate, int variant) {
  Rng rng(0x3E7A1C00ull + static_cast<unsigned>(variant) * 32452843u);
  const std::size_t n = frames(1.45, rate);

  // Crumple: a main hit, then smaller hits and a stream of grinding grains.
  std::vector<Tick> hits{{0.0, 1.0}};
  const int count = 4 + rng.below(4);
  for (int k = 0; k < count; ++k) {
    const double when = rng.range(0.05, 0.65);
    // A hit at 0.5 s is scaled by 0.37. Even the earliest, at 0.05 s, reaches at most about 0.72,
    // below the main hit's 1.0.
    hits.push_back({when, rng.range(0.3, 0.8) * std::exp(-when / 0.5)});
  }
  const int grains = 140 + rng.below(60);
  for (int k = 0; k < grains; ++k) {
    const double when = rng.range(0.0, 0.75);
    hits.push_back({when, 0.15 * std::exp(-when / 0.3) * rng.range(0.3, 1.0)});
  }
  const Signal crumple = tick_train(hits, 0.0015, n, rate, rng);

  // Late debris: small parts rattling down.
  std::vector<Tick> bits;
  const int bit_count = 6 + rng.below(5);
  // Bits start by 1.1 s and the tinkle modes have ring times of at most 0.16 s, so the rattle
  // fades within the 1.45 s clip.
  for (int k = 0; k < bit_count; ++k) bits.push_back({rng.range(0.3, 1.1), rng.range(0.4, 1.0)});
  const Signal debris = tick_train(bits, 0.0008, n, rate, rng);

  ModeBank panel, tinkle;
  for (int k = 0; k < 9; ++k) {
    panel.add(rng.range(260.0, 4200.0), rng.range(0.15, 0.45), rng.range(0.4, 1.0), rate);
  }
  for (int k = 0; k < 5; ++k) tinkle.add(rng.range(2600.0, 6400.0), rng.range(0.08, 0.16), 1.0, rate);

  const Signal panels = ring(crumple, panel);
  const Signal rattle = ring(debris, tinkle);
  Svf grind_bp;
  // transform passes only the sample value, so gi counts calls to recover the time for the glide.
  // The lambda must be called once per sample, in order.
  std::size_t gi = 0;
  const Signal grind = transform(crumple, [&](double x) {
    const double t = static_cast<double>(gi++) / rate;
    return grind_bp.band(drive(x * 5.0, 2.5), glide(t, 2200.0, 900.0, 0.3), 0.9, rate);
  });
  const Signal weight = thump(n, rate, 80.0, 42.0, 0.06, 0.16);

  Signal out = blend({{panels, 0.8}, {grind, 0.8}, {weight, 0.7}, {rattle, 0.12}});
  saturate(out, 1.8);
  add_room(out, rate, 0.45, 0.5, 0.6);
  return out;
}

Signal vehicle_clunk(int rate) {
  Rng rng(0xC1A2B3ull);
  const std::size_t n = frames(0.4, rate);
  ModeBank body;
  body.add(185.0, 0.22, 1.0, rate);
  body.add(468.0, 0.18, 0.7, rate);
  body.add(1033.0, 0.12, 0.5, rate);
  body.add(1790.0, 0.08, 0.35, rate);
  const Signal hit = generate(n, rate, [&](double t) { return rng.bipolar() * env_perc(t, 0.0003, 0.0025); });
  const Signal rung = ring(hit, body);
  Svf lp;
  // Mixes in the strike itself, low-passed, so the attack is heard beside the ringing modes.
  const Signal knock = transform(hit, [&](double x) { return lp.low(x, 3000.0, 0.7, rate); });
  Signal out = blend({{rung, 1.0}, {knock, 0.4}, {thump(n, rate, 120.0, 70.0, 0.02, 0.05), 0.4}});
  saturate(out, 1.4);
  return out;
}

Signal splat(int rate) {
  Rng rng(0x5B1A7ull);
  const std::size_t n = frames(0.5, rate);
  PinkNoise pink;
  Svf squish_lp;
  const Signal squish = generate(n, rate, [&](double t) {
    return squish_lp.low(pink.next(rng), glide(t, 5000.0, 260.0, 0.03), 2.2, rate) * env_perc(t, 0.001, 0.07);
  });
  // Wet drops: little rising bloops thrown off by the hit.
  Signal drops(n, 0.0f);
  for (int k = 0; k < 6; ++k) {
    const double when = rng.range(0.02, 0.3);
    const double level = rng.range(0.4, 1.0);
    const double lo = rng.range(250.0, 400.0), hi = rng.range(700.0, 1100.0);
    Phasor osc;
    // Each drop lasts 0.1 s and starts by 0.3 s, so it ends before the 0.5 s clip does.
    const Signal drop = generate(frames(0.1, rate), rate, [&](double t) {
      // Rises from lo toward hi: 300 and 900 give 300 Hz at the start and about 679 Hz after 12
      // ms. The ranges of lo and hi do not overlap, so the pitch always goes up.
      const double f = lo + (hi - lo) * (1.0 - std::exp(-t / 0.012));
      return osc_sine(osc.advance(f, rate)) * env_perc(t, 0.002, 0.018) * level;
    });
    mix_at(drops, drop, static_cast<long long>(frames(when, rate)), 1.0, false);
  }
  Signal out = blend({{squish, 1.0}, {thump(n, rate, 130.0, 60.0, 0.02, 0.05), 0.6}, {drops, 0.4}});
  saturate(out, 1.3);
  return out;
}

}  // namespace bc::synth
