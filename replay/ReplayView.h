#pragma once
// The replay view: plays a recorded run over whatever scene is up (the end panel stays as it
// was underneath, its UI hidden and unpressable), at 1/16 to 4 times speed, paused, stepped one
// sample at a time or scrubbed, through the run camera as recorded, a follow camera on the rider
// or a free camera of its own. Runs on real time, so it plays while the run's time stands still.
//
// Keys: space play/pause, left/right one sample back/forward, up/down speed, Escape closes.
// Free camera: drag, the screen-edge bands or W/A/S/D pan, the wheel zooms.
// Sound effects play at their moments at 1x only; slowed or sped up they would come as a
// smear of clicks, so the other speeds are silent.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/replay/replay_data.h"

namespace bc {
class Text;
class Image;
class VirtualCamera;
class Canvas;
class AudioSource;
namespace replay {
class ReplayStage;
}
}  // namespace bc
class CameraFl;

class ReplayView : public bc::Component {
 public:
  static constexpr std::array<float, 7> kSpeeds{1 / 16.0f, 1 / 8.0f, 1 / 4.0f, 1 / 2.0f, 1.0f, 2.0f, 4.0f};
  static constexpr int kNormalSpeed = 4;
  enum class CameraMode { Run, Follow, Free };

  /// The open view, if any.
  static inline bc::Ref<ReplayView> instance;

  /// Opens a view on replay over the current scene. on_close runs when it closes (Escape or
  /// BACK); without one, closing loads the home scene.
  static ReplayView* open(bc::World& world, std::shared_ptr<const bc::replay::Replay> replay,
                          std::function<void()> on_close = {});
  /// Closes the view and puts the scene back as it was.
  void close();

  // --- Controls (the buttons and keys call these) ---
  void toggle_play() { playing_ = !playing_; }
  void set_playing(bool p) { playing_ = p; }
  [[nodiscard]] bool playing() const { return playing_; }
  /// One sample forward (+1) or back (-1); pauses.
  void step(int direction);
  void faster() { set_speed_index(speed_index_ + 1); }
  void slower() { set_speed_index(speed_index_ - 1); }
  void set_speed_index(int i);
  [[nodiscard]] int speed_index() const { return speed_index_; }
  [[nodiscard]] float speed() const { return kSpeeds[static_cast<size_t>(speed_index_)]; }
  /// Moves the playhead to a fraction 0..1 of the replay.
  void scrub_to(float fraction);
  void seek(double seconds);
  void set_camera(CameraMode m);
  [[nodiscard]] CameraMode camera() const { return camera_; }
  /// Writes the replay to the data folder's replays/; the message line says where.
  void save();
  /// Renders the replay to an MP4 in the data folder, in the background, with a progress bar.
  void export_video();

  // --- State ---
  [[nodiscard]] double time() const { return time_; }
  [[nodiscard]] size_t sample() const;
  [[nodiscard]] const bc::replay::Replay& replay() const { return *replay_; }
  [[nodiscard]] const std::string& message() const { return message_; }
  /// The free camera's view (centre and size), for tests and the walk-through.
  [[nodiscard]] bc::Vec2 view_centre() const { return view_centre_; }
  [[nodiscard]] float view_size() const { return view_size_; }
  void set_free_view(bc::Vec2 centre, float size);

  void update() override;
  void on_destroy() override;
  ReplayView();
  ~ReplayView() override;

 private:
  void build(std::shared_ptr<const bc::replay::Replay> replay, std::function<void()> on_close);
  void build_ui();
  void handle_keys();
  void handle_free_camera(float dt);
  void handle_scrub();
  void place_camera(float dt);
  /// Plays the effects of samples first..last (inclusive).
  void play_sounds(size_t first, size_t last);
  void refresh_ui();
  void poll_export();

  std::shared_ptr<const bc::replay::Replay> replay_;
  std::unique_ptr<bc::replay::ReplayStage> stage_;
  std::function<void()> on_close_;
  bc::Ref<bc::GameObject> ui_root_, eye_, follow_rig_;
  bc::Ref<bc::VirtualCamera> vcam_;
  bc::Ref<CameraFl> follow_;
  bc::Ref<bc::AudioSource> sound_;
  bc::Ref<bc::Text> score_text_, time_text_, speed_text_, play_text_, message_text_, camera_text_;
  bc::Ref<bc::Image> bar_fill_, export_fill_;
  bc::Ref<bc::GameObject> bar_, export_bar_;
  bc::Canvas* previous_solo_ = nullptr;
  uint32_t previous_mask_ = 0xFFFFFFFFu;
  bc::Color previous_background_;
  bc::Vec3 previous_camera_at_;
  float previous_camera_size_ = 5;
  bool mask_set_ = false;
  double time_ = 0;
  bool playing_ = true;
  bool first_frame_ = true;
  int speed_index_ = kNormalSpeed;
  CameraMode camera_ = CameraMode::Run;
  bc::Vec2 view_centre_{};
  float view_size_ = 14;
  bc::Vec2 last_pointer_{};
  bool pointer_moved_ = false;
  bool dragging_ = false;
  bool scrubbing_ = false;
  size_t last_sample_ = static_cast<size_t>(-1);
  std::string message_;
  int follow_track_ = -1;
  struct Export;
  std::unique_ptr<Export> export_;
};
