// Running silent: no samples, but each channel knows what it would be playing and until when.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace bc::audio_detail {
namespace {

class SilentBackend : public Backend {
 public:
  SilentBackend(int channels, std::function<double()> clock) : channels_(channels), clock_(std::move(clock)) {}
  [[nodiscard]] bool device_open() const override { return false; }
  Sound* load(const std::string&, std::string&) override { return nullptr; }
  void release(Sound*) override {}

  void play(int channel, Sound*, double length, bool loop, float) override {
    channels_[channel] = Channel{true, loop, false, length, 0, clock_(), nullptr, 0};
  }
  void halt(int channel) override {
    channels_[channel].on = false;
    channels_[channel].feed.reset();
  }
  void pause(int channel) override {
    Channel& c = channels_[channel];
    if (!busy(channel) || c.paused) return;
    c.played += clock_() - c.since;
    c.paused = true;
  }
  void resume(int channel) override {
    Channel& c = channels_[channel];
    if (!c.on || !c.paused) return;
    c.paused = false;
    c.since = clock_();
  }
  void set_volume(int, float) override {}

  [[nodiscard]] AudioOutputFormat output_format() const override { return {}; }
  void play_feed(int channel, std::shared_ptr<AudioFeed> feed, float) override {
    const double now = clock_();
    channels_[channel] = Channel{true, true, false, 0, 0, now, std::move(feed), now};
  }
  // The samples a device would have played since the last tick are pulled and dropped, so a
  // video paced by its sound runs at the same speed with or without a device.
  void tick() override {
    const double now = clock_();
    const int rate = output_format().rate;
    for (Channel& c : channels_) {
      if (!c.feed) continue;
      if (c.paused) {
        c.pulled_to = now;
        continue;
      }
      auto frames = static_cast<int>(std::floor((now - c.pulled_to) * rate));
      c.pulled_to += static_cast<double>(frames) / rate;
      while (frames > 0) {
        const int n = std::min(frames, kScratchFrames);
        c.feed->pull(scratch_.data(), n);
        frames -= n;
      }
    }
  }
  [[nodiscard]] bool busy(int channel) const override {
    const Channel& c = channels_[channel];
    if (!c.on) return false;
    if (c.loop || c.paused) return true;
    return c.played + (clock_() - c.since) < c.length;
  }

 private:
  struct Channel {
    bool on = false;
    bool loop = false;
    bool paused = false;
    double length = 0;
    double played = 0;  // seconds played before the last resume
    double since = 0;   // clock at the last start or resume
    std::shared_ptr<AudioFeed> feed;
    double pulled_to = 0;  // clock up to which the feed has been pulled
  };
  static constexpr int kScratchFrames = 1024;
  std::vector<int16_t> scratch_ = std::vector<int16_t>(kScratchFrames * AudioOutputFormat{}.channels);
  std::vector<Channel> channels_;
  std::function<double()> clock_;
};

}  // namespace

std::unique_ptr<Backend> make_silent(int channels, std::function<double()> clock) {
  return std::make_unique<SilentBackend>(channels, std::move(clock));
}

}  // namespace bc::audio_detail
