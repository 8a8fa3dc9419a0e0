// Running silent: no samples, but each channel knows what it would be playing and until when.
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
    channels_[channel] = Channel{true, loop, false, length, 0, clock_()};
  }
  void halt(int channel) override { channels_[channel].on = false; }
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
  };
  std::vector<Channel> channels_;
  std::function<double()> clock_;
};

}  // namespace

std::unique_ptr<Backend> make_silent(int channels, std::function<double()> clock) {
  return std::make_unique<SilentBackend>(channels, std::move(clock));
}

}  // namespace bc::audio_detail
