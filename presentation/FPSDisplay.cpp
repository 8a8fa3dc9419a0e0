/*
 * Measures frame time in two independent ways. The display blends each frame's time into a running
 * figure and draws it as text, while the component counts frames over an interval and divides by
 * the real time that passed.
 */
#include "presentation/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"

void FPSDisplay::start() { bc::Time::set_target_frame_rate(60); }

std::string FPSDisplay::format(float delta_time) {
  char buf[64];
  const double fps = delta_time > 0 ? 1.0 / delta_time : 0.0;
  std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", static_cast<double>(delta_time) * 1000.0, fps);
  return buf;
}

void FPSDisplay::update() {
  // Moves a tenth of the way to the newest frame time, so one frame of 0.116 s after a steady
  // 0.016 s lifts the figure by only 0.01 s.
  deltaTime += (bc::Time::delta_time() - deltaTime) * 0.1f;
  if (bc::Input::key_pressed(bc::Key::F2)) shown = !shown;
  if (!shown) return;
  const int h = label_height(bc::screen_size_of(world()).height);
  bc::ui::overlay_label(0, 0, format(deltaTime), bc::Color{1, 0, 0, 1}, h);
}

void FPSComponent::start() { start_routine(FPS()); }

bc::Routine FPSComponent::FPS() {
  for (;;) {
    const uint64_t frames = bc::Time::frame_count();
    const double real = bc::Time::realtime_since_startup();
    co_await bc::seconds(frequency);
    const double spent = bc::Time::realtime_since_startup() - real;
    const int measured =
        spent > 0 ? static_cast<int>(std::lround(static_cast<double>(bc::Time::frame_count() - frames) / spent)) : 0;
    frames_per_sec_ = figure(measured, frames_per_sec_);
  }
}
