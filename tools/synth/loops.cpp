// Engine, rolling, snow and wind loops. Everything periodic: oscillators and slow
// modulations run whole cycles per loop, noise is one loop long and read around, and
// filters run through the loop twice (render_periodic).
#include <cmath>
#include <vector>

#include "tools/synth/recipes.h"

namespace bc::synth {
namespace {

Signal loop_noise(std::size_t n, Rng& rng) {
  Signal s(n);
  for (float& x : s) x = static_cast<float>(rng.bipolar());
  return s;
}

struct Firing {
  double at;  // position within one engine cycle, 0..1
  double level;
};

// Combustion model of a piston engine: a pressure pop per firing, rung through the
// exhaust's resonances, with rasp (noise riding on each pop) and optional clatter.
struct PistonEngine {
  double seconds;
  int cycles;  // engine cycles per loop
  std::vector<Firing> pattern;
  double pulse_tau;
  double jitter;  // random level change per pop
  double pipe1_hz, pipe1_t60, pipe2_hz, pipe2_t60;
  double lowpass_hz;
  double rasp, rasp_hz;
  double clatter;  // diesel knock
  double hum;      // steady tone at the firing rate
  double drive_amount;
  std::uint64_t seed;
};

Signal piston_loop(int rate, const PistonEngine& e) {
  Rng rng(e.seed);
  const std::size_t n = frames(e.seconds, rate);
  Signal pops(n, 0.0f), gate(n, 0.0f), knock(n, 0.0f);
  const std::size_t pop_len = frames(e.pulse_tau * 8.0, rate);
  const std::size_t gate_len = frames(e.pulse_tau * 12.0, rate);
  for (int c = 0; c < e.cycles; ++c) {
    for (const auto& f : e.pattern) {
      const double level = f.level * (1.0 + e.jitter * rng.bipolar());
      // Half a cycle in, so the loop's ends fall between pops rather than on one.
      const auto start = static_cast<std::size_t>(std::llround((c + f.at + 0.5) / e.cycles * static_cast<double>(n)));
      for (std::size_t i = 0; i < gate_len; ++i) {
        const double t = static_cast<double>(i) / rate;
        const std::size_t at = (start + i) % n;
        if (i < pop_len) {
          pops[at] += static_cast<float>(level * env_perc(t, 0.0003, e.pulse_tau) * (0.8 + 0.2 * rng.bipolar()));
          knock[at] += static_cast<float>(level * rng.bipolar() * std::exp(-t / 0.0015));
        }
        gate[at] += static_cast<float>(level * std::exp(-t / (e.pulse_tau * 3.0)));
      }
    }
  }
  const Signal noise = loop_noise(n, rng);
  const double firing_cycles = static_cast<double>(e.cycles) * static_cast<double>(e.pattern.size());
  // Pipe resonances, fed with the pops scaled by their angular step so a pop rings them
  // at about its own level.
  const double w1 = kTwoPi * e.pipe1_hz / rate, w2 = kTwoPi * e.pipe2_hz / rate;
  Resonator pipe1(e.pipe1_hz, e.pipe1_t60, rate), pipe2(e.pipe2_hz, e.pipe2_t60, rate);
  Svf tone, rasp_band, knock_band;
  const Signal body = render_periodic(n, [&](std::size_t i) {
    const double x = pops[i];
    return tone.low(pipe1.run(x * w1) + 0.6 * pipe2.run(x * w2) + 0.5 * x, e.lowpass_hz, 0.8, rate);
  });
  const Signal rasp =
      render_periodic(n, [&](std::size_t i) { return rasp_band.band(noise[i], e.rasp_hz, 0.9, rate) * gate[i]; });
  const Signal clatter =
      render_periodic(n, [&](std::size_t i) { return knock_band.band(knock[i], 2500.0, 2.0, rate); });
  Signal hum(n);
  for (std::size_t i = 0; i < n; ++i) hum[i] = static_cast<float>(osc_sine(loop_phase(i, n, firing_cycles)));
  Signal out = blend({{body, 1.0}, {rasp, e.rasp}, {clatter, e.clatter}, {hum, e.hum}});
  saturate(out, e.drive_amount);
  return out;
}

Signal electric_loop(int rate) {
  Rng rng(0xE1EC7ull);
  const std::size_t n = frames(2.0, rate);  // 0.5 Hz steps fit
  const Signal noise = loop_noise(n, rng);
  Svf fan;
  return render_periodic(n, [&](std::size_t i) {
    const double wobble = 0.002 * osc_sine(loop_phase(i, n, 3.0));
    const double whine = osc_sine(loop_phase(i, n, 830.0) + wobble) +
                         0.35 * osc_sine(loop_phase(i, n, 1660.0) + 2.0 * wobble) +
                         0.12 * osc_sine(loop_phase(i, n, 2490.0));
    const double hum = 0.5 * osc_sine(loop_phase(i, n, 200.0)) + 0.2 * osc_sine(loop_phase(i, n, 400.0));
    const double swell = 0.9 + 0.1 * osc_sine(loop_phase(i, n, 6.0));
    const double air = fan.low(noise[i], 1500.0, 0.7, rate) * 0.25;
    return (0.45 * whine * swell + 0.4 * hum + air) * 0.8;
  });
}

Signal ufo_loop(int rate) {
  Rng rng(0x0F0ull);
  const std::size_t n = frames(4.0, rate);  // 0.25 Hz steps fit
  const Signal noise = loop_noise(n, rng);
  Svf wah, tone, air;
  return render_periodic(n, [&](std::size_t i) {
    const double u = static_cast<double>(i) / n;
    const double drone =
        osc_sine(loop_phase(i, n, 440.0)) + osc_sine(loop_phase(i, n, 443.0)) + 0.5 * osc_sine(loop_phase(i, n, 661.0));
    const double index = 1.5 + 0.7 * std::sin(kTwoPi * u);
    const double fm = std::sin(kTwoPi * loop_phase(i, n, 880.0) + index * osc_sine(loop_phase(i, n, 1320.0)));
    const double sweep = 0.5 + 0.5 * std::sin(kTwoPi * 2.0 * u);
    const double buzz = wah.band(osc_saw(loop_phase(i, n, 220.0), 55.0 / rate), 300.0 + 1200.0 * sweep, 4.0, rate);
    const double shimmer = osc_sine(loop_phase(i, n, 7040.0)) * (0.5 + 0.5 * osc_sine(loop_phase(i, n, 8.0)));
    const double hiss = air.band(noise[i], 4000.0, 1.0, rate) * 0.1;
    return tone.low(0.35 * drone + 0.35 * fm + 0.6 * buzz + 0.08 * shimmer + hiss, 5000.0, 0.7, rate);
  });
}

}  // namespace

Signal engine_loop(int rate, Engine engine) {
  switch (engine) {
    case Engine::electric:
      return electric_loop(rate);
    case Engine::ufo:
      return ufo_loop(rate);
    case Engine::car:  // four cylinders at a steady cruise
      return piston_loop(
          rate, {2.0, 120, {{0.0, 1.0}}, 0.003, 0.1, 118, 0.05, 350, 0.03, 1600, 0.2, 1500, 0.0, 0.1, 1.8, 0xCA5ull});
    case Engine::motorbike:  // a small single: popping, raspy
      return piston_loop(
          rate,
          {2.0, 90, {{0.0, 1.0}}, 0.002, 0.18, 190, 0.04, 520, 0.025, 2500, 0.35, 2200, 0.0, 0.05, 2.6, 0xB1Cull});
    case Engine::sport_bike:  // a high-revving four: a tight snarl
      return piston_loop(
          rate,
          {2.0, 300, {{0.0, 1.0}}, 0.0012, 0.08, 600, 0.02, 1300, 0.015, 4000, 0.3, 3000, 0.0, 0.1, 2.2, 0x5B0ull});
    case Engine::cruiser:  // a big V-twin: two uneven beats per turn pair
      return piston_loop(rate, {2.4,
                                30,
                                {{0.0, 1.0}, {0.4375, 0.85}},
                                0.008,
                                0.1,
                                85,
                                0.08,
                                260,
                                0.05,
                                700,
                                0.15,
                                1000,
                                0.0,
                                0.0,
                                2.0,
                                0xC2Cull});
    case Engine::diesel:  // truck and tractor: slow, heavy, with knock
      return piston_loop(
          rate, {2.4, 80, {{0.0, 1.0}}, 0.004, 0.15, 70, 0.07, 210, 0.05, 900, 0.12, 1200, 0.5, 0.15, 1.8, 0xD1Eull});
    case Engine::scooter:  // a small two-stroke: buzzy and nasal
      return piston_loop(
          rate,
          {2.0, 220, {{0.0, 1.0}}, 0.0015, 0.15, 1100, 0.02, 450, 0.03, 3000, 0.45, 1800, 0.0, 0.1, 3.0, 0x5C0ull});
  }
  return {};
}

Signal rolling_loop(int rate) {
  Rng rng(0x2011ull);
  const std::size_t n = frames(2.0, rate);
  const Signal noise = loop_noise(n, rng);
  const SmoothRandom bumps(rng, 16, 0.5, 1.0);
  Svf rumble, gravel;
  Resonator seam(700.0, 0.03, rate);
  const std::size_t tick_every = n / 8;
  return render_periodic(n, [&](std::size_t i) {
    const double u = static_cast<double>(i) / n;
    const double r = rumble.low(noise[i], 220.0, 0.9, rate) * 2.0;
    const double g = gravel.band(noise[i], 900.0, 0.7, rate) * bumps.at(u) * 0.5;
    const double tick = ((i + tick_every / 2) % tick_every) < 3 ? 0.3 * noise[i] : 0.0;
    return r + g + seam.run(tick) * 2.0;
  });
}

Signal snow_slide_loop(int rate) {
  Rng rng(0x5D0ull);
  const std::size_t n = frames(3.0, rate);
  const Signal noise = loop_noise(n, rng);
  const SmoothRandom glide_level(rng, 12, 0.6, 1.0);
  const SmoothRandom crunch_level(rng, 24, 0.0, 1.0);
  Svf hiss, crunch;
  return render_periodic(n, [&](std::size_t i) {
    const double u = static_cast<double>(i) / n;
    const double h = hiss.band(noise[i], 2800.0, 0.6, rate) * glide_level.at(u);
    const double c = crunch.low(noise[i], 400.0, 0.8, rate) * std::pow(crunch_level.at(u), 2.0) * 1.5;
    return h + c;
  });
}

Signal wind_loop(int rate) {
  Rng rng(0x3171Dull);
  const std::size_t n = frames(6.0, rate);
  const Signal noise = loop_noise(n, rng);
  const SmoothRandom cutoff(rng, 10, 300.0, 1200.0);
  const SmoothRandom howl(rng, 8, 450.0, 800.0);
  const SmoothRandom gust(rng, 9, 0.35, 1.0);
  Svf body, whistle, floor;
  return render_periodic(n, [&](std::size_t i) {
    const double u = static_cast<double>(i) / n;
    const double b = body.band(noise[i], cutoff.at(u), 1.2, rate);
    const double w = whistle.band(noise[i], howl.at(u), 7.0, rate) * 0.4;
    const double f = floor.low(noise[i], 180.0, 0.7, rate) * 0.5;
    return (b + w + f) * gust.at(u);
  });
}

}  // namespace bc::synth
