#pragma once
// The manifest the game reads to find its sounds: "sounds/manifest.json".
#include <cstddef>
#include <string>
#include <vector>

#include "tools/synth/catalogue.h"

namespace bc::synth {

struct RenderedClip {
  const ClipSpec* spec;
  std::size_t frames;
};

/// {"format":{..}, "clips":[..], "effects":[..], "music":[..], "engine_loops":[..]}.
[[nodiscard]] std::string manifest_json(const std::vector<RenderedClip>& clips);

}  // namespace bc::synth
