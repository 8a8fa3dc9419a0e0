#pragma once
// 16-bit PCM mono WAV encoding.
#include <cstdint>
#include <vector>

#include "tools/synth/dsp.h"

namespace bc::synth {

/// Rounds to 16 bits; values beyond full scale are clamped, not wrapped.
[[nodiscard]] std::vector<std::int16_t> to_pcm16(const Signal& s);

/// A complete RIFF/WAVE file: 44-byte header, then little-endian samples.
[[nodiscard]] std::vector<std::uint8_t> encode_wav(const std::vector<std::int16_t>& pcm, int rate);

}  // namespace bc::synth
