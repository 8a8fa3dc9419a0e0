#pragma once
// Sound clips: WAV or Ogg Vorbis resources ("sounds/coin" finds sounds/coin.wav or .ogg),
// loaded once per AudioSystem and shared. AudioClipRef is how data names a clip
// ("@sounds/coin"); it loads on first use.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/load_context.h"

namespace bc {

namespace audio_detail {
struct Sound;
}

class AudioClip {
 public:
  [[nodiscard]] const std::string& path() const { return path_; }
  /// Seconds of sound.
  [[nodiscard]] float length() const { return length_; }
  [[nodiscard]] int frequency() const { return frequency_; }
  [[nodiscard]] int channels() const { return channels_; }

 private:
  friend class AudioSystem;
  std::string path_;
  float length_ = 0;
  int frequency_ = 0;
  int channels_ = 0;
  audio_detail::Sound* sound_ = nullptr;  // decoded samples; none while running silent
};

/// A clip named by resource path; empty names none.
struct AudioClipRef {
  std::string path;
  AudioClipRef() = default;
  AudioClipRef(std::string p);  // NOLINT: a path reads naturally as a clip; '@' is stripped
  AudioClipRef(const char* p) : AudioClipRef(std::string(p)) {}  // NOLINT
  [[nodiscard]] bool empty() const { return path.empty(); }
  /// The clip from the current World's AudioSystem; null when empty, missing (one error line
  /// per path) or when there is no AudioSystem.
  [[nodiscard]] std::shared_ptr<const AudioClip> get() const;
  bool operator==(const AudioClipRef&) const = default;
};

/// Header facts of a sound file, read without decoding it.
struct SoundInfo {
  int frequency = 0;
  int channels = 0;
  double frames = 0;
  [[nodiscard]] double seconds() const { return frequency > 0 ? frames / frequency : 0; }
};
/// Reads a WAV (PCM or float) or Ogg Vorbis header; false with `error` saying what was wrong.
bool read_sound_info(const std::string& file, SoundInfo& out, std::string& error);

template <>
struct FieldCodec<AudioClipRef> {
  static std::string type_name() { return "audio clip"; }
  /// "@sounds/name", "sounds/name" or null.
  static void load(AudioClipRef& out, const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace bc
