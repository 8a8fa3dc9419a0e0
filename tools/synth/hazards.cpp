// Flight and hazard sounds: whoosh, spring, blasts, guns, the volcano and the saw.
#include <cmath>
#include <vector>

#include "tools/synth/recipes.h"

namespace bc::synth {
namespace {

// Sparse random pops (crackle) with a density that falls off over time.
Signal crackle(std::size_t n, int rate, double per_second, double tau, Rng& rng) {
  // Each sample has a small chance of a pop: 90 per second at 44100 Hz is about 0.002 at t = 0,
  // shrinking with tau. Dividing by rate keeps the density the same at any sample rate. A pop
  // draws a second random number, so how far rng advances depends on the pops.
  return generate(
      n, rate, [&](double t) { return rng.uniform() < per_second / rate * std::exp(-t / tau) ? rng.bipolar() : 0.0; });
}

// A sine falling from hi to lo under a percussive envelope. The Phasor carries the phase across
// the glide, so the pitch drop is smooth.
Signal thump(std::size_t n, int rate, double hi, double lo, double glide_tau, double attack, double tau) {
  Phasor osc;
  return generate(n, rate, [&](double t) {
    return osc_sine(osc.advance(glide(t, hi, lo, glide_tau), rate)) * env_perc(t, attack, tau);
  });
}

}  // namespace

Signal whoosh(int rate) {
  Rng rng(0x3005Bull);
  const double length = 0.8;
  PinkNoise pink;
  Svf band1, band2;
  return generate(frames(length, rate), rate, [&](double t) {
    const double u = t / length;
    // Swell peaking a little before the middle, like something rushing past.
    const double swell = std::pow(std::sin(kPi * std::pow(u, 0.8)), 2.0);
    // Loudness and brightness share one curve: the cutoff climbs from 300 Hz to 2600 Hz and back.
    // The peak comes where u to the power 0.8 is 0.5, at u = 0.42 or about 0.34 s.
    const double cutoff = 300.0 + 2300.0 * swell;
    // Drawn once per sample so that both filters shape the same noise.
    const double x = pink.next(rng);
    return (band1.band(x, cutoff, 1.4, rate) + 0.5 * band2.band(x, cutoff * 1.6, 3.0, rate)) * swell;
  });
}

Signal bounce(int rate) {
  Phasor carrier, mod, tick;
  return generate(frames(0.7, rate), rate, [&](double t) {
    // Pitch rises as the spring takes the load, then wobbles as it rings out.
    const double base = glide(t, 190.0, 330.0, 0.03);
    // An 11 Hz wobble of up to 30 percent around the gliding base, fading with a 0.22 s time
    // constant.
    const double f = base * (1.0 + 0.3 * std::exp(-t / 0.22) * std::sin(kTwoPi * 11.0 * t));
    // Modulation depth in radians, falling from 2.6 towards 0.6, so the tone starts bright and
    // mellows.
    const double index = 0.6 + 2.0 * std::exp(-t / 0.15);
    // The modulator runs at twice the carrier frequency, which keeps the overtones harmonic while
    // f moves.
    const double m = osc_sine(mod.advance(f * 2.0, rate)) * index;
    const double c = std::sin(kTwoPi * carrier.advance(f, rate) + m);
    const double click = osc_sine(tick.advance(2400.0, rate)) * env_perc(t, 0.0005, 0.004);
    return c * env_perc(t, 0.003, 0.2) + 0.3 * click;
  });
}

Signal explosion(int rate) {
  // One generator feeds the crack, body, rumble and pops in turn. Reordering them, or changing n,
  // gives each later layer different noise.
  Rng rng(0xE8B10ull);
  const std::size_t n = frames(1.45, rate);
  Svf snap_hp, body_lp, rumble_lp, pop_hp;
  BrownNoise brown, deep;
  const Signal crack = generate(
      n, rate, [&](double t) { return snap_hp.high(rng.bipolar(), 1500.0, 0.7, rate) * env_perc(t, 0.0003, 0.006); });
  const Signal boom = thump(n, rate, 62.0, 27.0, 0.15, 0.003, 0.32);
  const Signal body = generate(n, rate, [&](double t) {
    // The cutoff drops from 4380 Hz towards 180 Hz within a few tenths of a second, so the blast
    // opens bright and turns dull.
    return body_lp.low(brown.next(rng) + 0.4 * rng.bipolar(), 180.0 + 4200.0 * std::exp(-t / 0.07), 0.8, rate) *
           env_perc(t, 0.002, 0.35);
  });
  const Signal rumble = generate(
      n, rate, [&](double t) { return rumble_lp.low(deep.next(rng), 130.0, 0.9, rate) * env_perc(t, 0.05, 0.5); });
  const Signal pops =
      transform(crackle(n, rate, 90.0, 0.35, rng), [&](double x) { return pop_hp.high(x, 1800.0, 0.8, rate); });
  Signal out = blend({{crack, 0.5}, {boom, 1.0}, {body, 1.0}, {rumble, 0.6}, {pops, 0.25}});
  // Distortion comes before the room; the other way round, the reverb tail would be distorted
  // along with the blast.
  saturate(out, 2.5);
  add_room(out, rate, 0.7, 0.5, 0.5);
  return out;
}

Signal volcano_rumble(int rate) {
  Rng rng(0x701CA0ull);
  const double length = 1.45;
  const std::size_t n = frames(length, rate);
  // Takes its 14 points from rng before any noise is drawn, so changing the count also changes the
  // layers that follow.
  const SmoothRandom surge(rng, 14, 0.45, 1.0);
  Svf low, hiss_hp, lava_bp;
  BrownNoise deep;
  const Signal rumble = generate(
      n, rate, [&](double t) { return low.low(deep.next(rng), 150.0, 1.0, rate) * surge.at(t / length * 0.999); });
  const Signal boom = thump(n, rate, 48.0, 30.0, 0.2, 0.02, 0.4);
  // The factor t / length raises the hiss steadily from nothing to its full level at the end.
  const Signal hiss =
      generate(n, rate, [&](double t) { return hiss_hp.high(rng.bipolar(), 3000.0, 0.7, rate) * t / length; });
  const Signal lava =
      transform(crackle(n, rate, 35.0, 2.0, rng), [&](double x) { return lava_bp.band(x, 520.0, 3.0, rate); });
  Signal out = blend({{rumble, 1.0}, {boom, 0.6}, {hiss, 0.06}, {lava, 0.35}});
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    // Fades in over 80 ms and out over the last 0.5 s: at t = 1.2 the gain is 0.5. This shapes all
    // the layers together, and the saturation after it sets the peak to 1 again.
    out[i] = static_cast<float>(out[i] * std::min(1.0, t / 0.08) * std::min(1.0, (length - t) / 0.5));
  }
  saturate(out, 1.5);
  return out;
}

Signal gunshot(int rate, bool big) {
  Rng rng(big ? 0x6B16ull : 0x6511ull);
  const std::size_t n = frames(big ? 1.4 : 0.8, rate);
  const double blast_tau = big ? 0.09 : 0.05;
  Svf crack_hp, blast_lp;
  const Signal crack = generate(
      n, rate, [&](double t) { return crack_hp.high(rng.bipolar(), 1200.0, 0.7, rate) * env_perc(t, 0.0002, 0.004); });
  const Signal blast = generate(n, rate, [&](double t) {
    // The low-pass closes from 7000 Hz towards 500 Hz with a 20 ms time constant, leaving a dull
    // body after the bright crack.
    return blast_lp.low(rng.bipolar(), glide(t, 7000.0, 500.0, 0.02), 0.8, rate) * env_perc(t, 0.0005, blast_tau);
  });
  // The big gun's kick is lower and, through blast_tau, longer: its decay constant is 0.108 s
  // against 0.06 s.
  const Signal kick = thump(n, rate, big ? 120.0 : 190.0, big ? 42.0 : 65.0, 0.012, 0.0008, blast_tau * 1.2);
  Signal out = blend({{crack, 0.8}, {blast, 1.0}, {kick, big ? 1.0 : 0.6}});
  saturate(out, 3.0);
  // Room and a slap-back off the nearest wall.
  Reverb room(rate, big ? 0.8 : 0.6, 0.45);
  Echo slap(big ? 0.19 : 0.13, 0.25, 2500.0, rate);
  const double wet = big ? 0.9 : 0.6;
  // The room and the slap both read the dry sample, since x is replaced only after the whole sum
  // is known. The slap is first heard after 0.13 s or 0.19 s, and each repeat returns at a quarter
  // of the level or less.
  for (float& x : out) x = static_cast<float>(x + wet * room.run(x) + 0.2 * slap.run(x));
  return out;
}

Signal bullet_hit(int rate) {
  Rng rng(0xB011E7ull);
  const std::size_t n = frames(0.45, rate);
  Svf thwack_bp;
  const Signal thwack = generate(
      n, rate, [&](double t) { return thwack_bp.band(rng.bipolar(), 1500.0, 1.4, rate) * env_perc(t, 0.0005, 0.022); });
  const Signal thud = thump(n, rate, 230.0, 90.0, 0.015, 0.0008, 0.035);
  // A faint ricochet whine after the hit.
  Phasor whine;
  const Signal ricochet = generate(n, rate, [&](double t) {
    const double rt = t - 0.03;
    // Returns before the oscillator advances, so the whine starts at phase 0, 30 ms into the
    // sound, and its envelope rises from zero without a click.
    if (rt < 0.0) return 0.0;
    const double f = glide(rt, 2700.0, 1700.0, 0.12) * (1.0 + 0.01 * std::sin(kTwoPi * 28.0 * t));
    return osc_sine(whine.advance(f, rate)) * env_perc(rt, 0.006, 0.09);
  });
  Signal out = blend({{thwack, 1.0}, {thud, 0.7}, {ricochet, 0.18}});
  saturate(out, 1.6);
  return out;
}

Signal saw_grind_loop(int rate) {
  // One second: every oscillator and modulation runs a whole number of cycles.
  Rng rng(0x5A3ull);
  // The loop is one second long, so cycles per loop equal hertz: 210 cycles sound at 210 Hz,
  // matching the 210.0 / rate step. With another length, both would need converting.
  const std::size_t n = frames(1.0, rate);
  Signal noise(n);
  // The noise is stored rather than drawn inside the filters, because render_periodic runs twice
  // and both passes must see the same input for the tails to join.
  for (float& x : noise) x = static_cast<float>(rng.bipolar());
  Signal whine(n), teeth(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double wobble = 0.85 + 0.15 * osc_sine(loop_phase(i, n, 3.0));
    whine[i] = static_cast<float>(wobble * (0.55 * osc_saw(loop_phase(i, n, 210.0), 210.0 / rate) +
                                            0.3 * osc_sine(loop_phase(i, n, 420.0)) +
                                            0.15 * osc_sine(loop_phase(i, n, 1260.0))));
    // The sixth power narrows the sine into 55 short bursts a second: the crest stays 1 while the
    // midpoint falls to about 0.016.
    const double tooth = std::pow(0.5 + 0.5 * osc_sine(loop_phase(i, n, 55.0)), 6.0);
    // The 0.25 keeps some noise going between the teeth.
    teeth[i] = static_cast<float>(noise[i] * (0.25 + tooth));
  }
  Svf bite, grind, tone;
  Signal bitten = render_periodic(n, [&](std::size_t i) { return bite.band(teeth[i], 3600.0, 2.0, rate); });
  Signal ground =
      render_periodic(n, [&](std::size_t i) { return grind.band(drive(teeth[i] * 2.0, 2.0), 1700.0, 1.0, rate); });
  Signal out = blend({{whine, 0.6}, {bitten, 1.0}, {ground, 0.6}});
  // The filter has memory, so it needs the two-pass form to keep the seam closed. The saturation
  // after it treats each sample alone and cannot open it.
  process_periodic(out, [&](double x) { return tone.low(x, 7000.0, 0.7, rate); });
  saturate(out, 1.8);
  return out;
}

Signal saw_hit(int rate) {
  // The grind as a one-shot: a scrape as the teeth catch, the grind, then it dies away.
  Signal grind = saw_grind_loop(rate);
  for (std::size_t i = 0; i < grind.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // Ramps in over 12 ms, holds until 0.45 s, then decays: about 0.37 is left at 0.59 s and 0.02
    // at the end of the second.
    grind[i] =
        static_cast<float>(grind[i] * std::min(1.0, t / 0.012) * (t < 0.45 ? 1.0 : std::exp(-(t - 0.45) / 0.14)));
  }
  // A separate generator with its own seed, as saw_grind_loop keeps its generator to itself.
  Rng rng(0x5A4ull);
  Svf scrape_bp;
  const Signal scrape = generate(grind.size(), rate, [&](double t) {
    return scrape_bp.band(rng.bipolar(), 2500.0, 0.8, rate) * env_perc(t, 0.0005, 0.03);
  });
  // The grind is brought back to peak 1 here whatever the envelope took off, so 0.7 is the
  // scrape's true share. The sum may pass 1; render_clip sets the final peak.
  return blend({{grind, 1.0}, {scrape, 0.7}});
}

}  // namespace bc::synth
