/*
 * Turns float samples into a mono WAV file in two steps: to_pcm16 scales and rounds them, then
 * encode_wav puts the header in front. The put helpers append the low byte first, so the output is
 * the same whatever the machine's byte order.
 */
#include "tools/synth/wav.h"

#include <algorithm>
#include <cmath>

namespace bc::synth {

std::vector<std::int16_t> to_pcm16(const Signal& s) {
  std::vector<std::int16_t> out;
  out.reserve(s.size());
  for (float x : s) {
    const double v = std::clamp(static_cast<double>(x), -1.0, 1.0) * 32767.0;
    // Adding a half and rounding down sends ties upwards: 0.5 scales to 16383.5 and gives 16384,
    // while -0.5 gives -16383.
    out.push_back(static_cast<std::int16_t>(std::floor(v + 0.5)));
  }
  return out;
}

namespace {
void put_u32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
void put_u16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_tag(std::vector<std::uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}
}  // namespace

std::vector<std::uint8_t> encode_wav(const std::vector<std::int16_t>& pcm, int rate) {
  const auto data_bytes = static_cast<std::uint32_t>(pcm.size() * 2);
  std::vector<std::uint8_t> b;
  b.reserve(44 + data_bytes);
  put_tag(b, "RIFF");
  // Counts everything after this field: the 44 header bytes less the first 8, plus the samples.
  put_u32(b, 36 + data_bytes);
  put_tag(b, "WAVE");
  put_tag(b, "fmt ");
  put_u32(b, 16);
  put_u16(b, 1);  // PCM
  put_u16(b, 1);  // mono
  put_u32(b, static_cast<std::uint32_t>(rate));
  put_u32(b, static_cast<std::uint32_t>(rate) * 2);  // bytes per second
  put_u16(b, 2);                                     // bytes per frame
  put_u16(b, 16);
  put_tag(b, "data");
  put_u32(b, data_bytes);
  for (std::int16_t v : pcm) put_u16(b, static_cast<std::uint16_t>(v));
  return b;
}

}  // namespace bc::synth
