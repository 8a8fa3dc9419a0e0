/*
 * Plays a recorded run over the current scene, with its own camera, controls and video export.
 * open() builds the view, and from then on update() reads input, moves time_, shows that moment on
 * the stage, plays sounds, places the camera and refreshes the texts, in that order. time_ is the
 * single playhead that stepping, scrubbing and playback all change. view_centre_ and view_size_
 * are shared by the three camera modes, so switching mode carries on from the current picture.
 * build() saves the main camera's and UI's settings, and close() puts them back; a null stage_
 * marks a view that is closed.
 */
#include "replay/ReplayView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "camera/CameraFl.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_state.h"
#include "engine/media/export_process.h"
#include "engine/render/camera.h"
#include "engine/render/virtual_camera.h"
#include "engine/replay/replay_file.h"
#include "engine/replay/replay_recorder.h"
#include "engine/replay/replay_stage.h"
#include "engine/storage/data_folder.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "presentation/controll_sound.h"
#include "replay/run_replays.h"

using nlohmann::json;

namespace {

constexpr float kEdgeBand = 12;  // pixels at each screen edge that pan the free camera
constexpr float kPanScreensPerSecond = 0.6f;
constexpr float kMinViewSize = 1.5f, kMaxViewSize = 60;
constexpr int kVcamPriority = 1000;  // above every camera of the scenes
constexpr const char* kCanvasName = "ReplayCanvas";

// Both anchors are the same point, so the element keeps its fixed size and pos is an offset from
// that point of the parent.
json rect(std::array<float, 2> anchor, std::array<float, 2> pos, std::array<float, 2> size) {
  return {{"type", "UIRect"}, {"anchor_min", anchor}, {"anchor_max", anchor}, {"position", pos}, {"size", size}};
}

// Labels are not raycast targets, so a press on one does not count as a press on the UI and can
// still start a drag of the free camera.
json label(const std::string& name, std::array<float, 2> anchor, std::array<float, 2> pos, std::array<float, 2> size,
           const std::string& value, int font, const char* align = "middle_center") {
  return {{"name", name},
          {"components",
           {rect(anchor, pos, size),
            {{"type", "Text"},
             {"text", value},
             {"font_size", font},
             {"color", "#FFFFFF"},
             {"alignment", align},
             {"bold", true},
             {"raycast_target", false},
             {"shadow", "#00000099"}}}}};
}

// Anchored to the bottom centre of the parent. The click list is left empty because build_ui adds
// the listeners in code.
json button(const std::string& name, std::array<float, 2> pos, std::array<float, 2> size, const std::string& text,
            const char* colour = "#3A4A66") {
  return {{"name", name},
          {"components",
           {rect({0.5f, 0}, pos, size),
            {{"type", "Image"}, {"shape", "rounded_rect"}, {"corner_radius", 22}, {"color", colour}},
            {{"type", "Button"}, {"on_click", json::array()}}}},
          {"children", {label("Label", {0.5f, 0.5f}, {0, 0}, size, text, 34)}}};
}

/// A progress bar's fill: the whole bar, filled from the left as far as its fill amount says.
json bar_fill(float corner_radius, const char* colour) {
  return {{"name", "Fill"},
          {"components",
           {{{"type", "UIRect"}, {"anchor_min", {0, 0}}, {"anchor_max", {1, 1}}, {"size", {0, 0}}},
            {{"type", "Image"},
             {"shape", "rounded_rect"},
             {"corner_radius", corner_radius},
             {"color", colour},
             {"fill_method", "horizontal"},
             {"fill_amount", 0},
             {"raycast_target", false}}}}};
}

// The names given here are the paths build_ui looks up, such as "Bar/Scrub/Fill"; renaming an
// element means changing both places.
json ui_description() {
  json bar_children = json::array();
  bar_children.push_back(
      {{"name", "Scrub"},
       {"components",
        {rect({0.5f, 0}, {0, 165}, {1760, 34}),
         {{"type", "Image"}, {"shape", "rounded_rect"}, {"corner_radius", 17}, {"color", "#FFFFFF40"}},
         {{"type", "Button"}, {"on_click", json::array()}}}},
       {"children", {bar_fill(17, "#FF5A3C")}}});
  const float y = 70;
  bar_children.push_back(button("Back1", {-820, y}, {110, 90}, "|<"));
  bar_children.push_back(button("Play", {-680, y}, {150, 90}, "PAUSE", "#3CC46B"));
  bar_children.push_back(button("Step", {-540, y}, {110, 90}, ">|"));
  bar_children.push_back(button("Slower", {-410, y}, {90, 90}, "-"));
  bar_children.push_back(label("Speed", {0.5f, 0}, {-300, y}, {130, 90}, "1x", 40));
  bar_children.push_back(button("Faster", {-190, y}, {90, 90}, "+"));
  bar_children.push_back(button("CamRun", {-20, y}, {170, 90}, "RUN CAM"));
  bar_children.push_back(button("CamFollow", {165, y}, {170, 90}, "FOLLOW"));
  bar_children.push_back(button("CamFree", {350, y}, {170, 90}, "FREE"));
  bar_children.push_back(button("Save", {535, y}, {170, 90}, "SAVE", "#7A4FD0"));
  bar_children.push_back(button("Export", {720, y}, {170, 90}, "EXPORT", "#2D6A3E"));
  bar_children.push_back(button("Back", {870, y}, {100, 90}, "X", "#FF5A3C"));

  // Starts inactive; export_video shows it and poll_export hides it again when the process has
  // ended.
  json exportbar = {{"name", "ExportBar"},
                    {"active", false},
                    {"components",
                     {rect({0.5f, 1}, {0, -150}, {700, 30}),
                      {{"type", "Image"},
                       {"shape", "rounded_rect"},
                       {"corner_radius", 15},
                       {"color", "#00000080"},
                       {"raycast_target", false}}}},
                    {"children", {bar_fill(15, "#3CC46B")}}};

  json root = {{"name", kCanvasName},
               {"components",
                // Expand: the bar's row of controls is 1800 units wide and stays whole on 4:3.
                {{{"type", "Canvas"},
                  {"reference_resolution", {1920, 1080}},
                  {"match", 1.0},
                  {"expand", true},
                  {"sort_order", 500}},
                 {{"type", "UIBlocker"}}}},
               {"children",
                {label("Score", {0, 1}, {260, -45}, {480, 50}, "SCORE 0", 32, "middle_left"),
                 label("Time", {0, 1}, {260, -90}, {480, 40}, "0.0 / 0.0 s", 26, "middle_left"),
                 label("Title", {1, 1}, {-200, -45}, {360, 50}, "REPLAY", 36, "middle_right"),
                 label("CameraMode", {1, 1}, {-200, -90}, {360, 40}, "RUN CAMERA", 26, "middle_right"),
                 label("Message", {0.5f, 1}, {0, -100}, {1100, 50}, "", 28),
                 exportbar,
                 // The menu keys belong to the view while it is up: an empty scope, shown last, keeps the
                 // arrows, Enter and the shortcuts from reaching the panels underneath.
                 {{"name", "Keys"}, {"components", {{{"type", "FocusScope"}}}}},
                 {{"name", "Bar"},
                  {"components",
                   {{{"type", "UIRect"},
                     {"anchor_min", {0, 0}},
                     {"anchor_max", {1, 0}},
                     {"pivot", {0.5, 0}},
                     {"position", {0, 0}},
                     {"size", {0, 220}}},
                    {{"type", "Image"}, {"color", "#10141CB0"}}}},
                  {"children", bar_children}}}}};
  return {{"objects", {root}}};
}

// Slow speeds are shown as fractions: 0.25 becomes "1/4x". Rounding keeps an inexact reciprocal
// from dropping to the next lower number.
std::string speed_label(float s) {
  if (s >= 1) return std::to_string(static_cast<int>(s)) + "x";
  return "1/" + std::to_string(static_cast<int>(std::lround(1 / s))) + "x";
}

}  // namespace

ReplayView::ReplayView() = default;
ReplayView::~ReplayView() = default;

ReplayView* ReplayView::open(bc::World& world, std::shared_ptr<const bc::replay::Replay> replay,
                             std::function<void()> on_close) {
  // A replay without samples is refused here, so the rest of the class can index sample_time_us
  // without checking for an empty list. on_close is not called in this case.
  if (!replay || replay->sample_count() == 0) {
    bc::log::error("replay: nothing to show (no recorded samples)");
    return nullptr;
  }
  // The earlier view is closed first so that it restores the main camera and the solo canvas
  // before the new one saves them; otherwise the new view would save the old view's settings as
  // the scene's.
  if (ReplayView* old = instance.get()) old->close();
  bc::GameObject* o = world.create_object("Replay View");
  auto* v = o->add_component<ReplayView>();
  v->build(std::move(replay), std::move(on_close));
  instance = v;
  return v;
}

void ReplayView::build(std::shared_ptr<const bc::replay::Replay> replay, std::function<void()> on_close) {
  replay_ = std::move(replay);
  on_close_ = std::move(on_close);
  bc::World& w = world();
  stage_ = std::make_unique<bc::replay::ReplayStage>(w, *replay_);
  // The rider's spine is the preferred point to follow and the head is the substitute. A negative
  // index means neither was recorded, and follow mode then leaves the picture where it is.
  follow_track_ = stage_->find_track("StickMan", "spine1");
  if (follow_track_ < 0) follow_track_ = stage_->find_track("StickMan", "head");

  // The eye: a virtual camera above every other, so the camera brain shows what the view says.
  bc::GameObject* eye = w.create_object("Replay Eye");
  eye->layer = bc::replay::kReplayLayer;
  auto* vc = eye->add_component<bc::VirtualCamera>();
  vc->priority = kVcamPriority;
  // No damping, so the picture sits exactly where place_camera puts the eye.
  vc->damping = {0, 0};
  eye_ = eye;
  vcam_ = vc;

  // The follow camera's rules come from CameraFl, stepped on the view's clock; its camera is
  // never enabled, it only holds the size CameraFl works on.
  bc::GameObject* rig = w.create_object("Replay Follow");
  rig->layer = bc::replay::kReplayLayer;
  auto* cam = rig->add_component<bc::Camera>();
  cam->set_enabled(false);
  auto* fl = rig->add_component<CameraFl>();
  fl->set_enabled(false);
  follow_rig_ = rig;
  follow_ = fl;

  sound_ = game_object().add_component<bc::AudioSource>();
  sound_->set_play_on_awake(false);

  // The scene's camera settings are saved before they are replaced. The new mask has one bit set,
  // so the main camera draws nothing but the replay layer; mask_set_ tells close() and
  // on_destroy() that there is something to restore.
  if (bc::Camera* main = bc::Camera::main(w)) {
    previous_mask_ = main->culling_mask;
    previous_background_ = main->background_color;
    previous_camera_at_ = main->transform().local_position();
    previous_camera_size_ = main->orthographic_size;
    main->culling_mask = 1u << bc::replay::kReplayLayer;
    main->background_color = replay_->header.background;
    mask_set_ = true;
  }
  build_ui();
  // The first sample must be on the stage before its camera is read. That pose seeds the shared
  // view, giving follow and free mode a sensible starting point.
  stage_->show(0);
  const bc::replay::CameraPose pose = stage_->run_camera();
  view_centre_ = pose.centre;
  view_size_ = pose.size;
  place_camera(0);
  // For a run whose first recorded frame is 100, frame 1 of the view is frame 100 of the run.
  bc::log::info("replay: view opened on ", replay_->sample_count(), " samples (", replay_->duration(),
                " s); frame N of the view shows frame N + ", replay_->header.first_frame - 1, " of the run");
}

// Builds the controls from ui_description and ties them to methods by path. An element that is not
// found leaves its reference empty, and the code that uses it skips it.
void ReplayView::build_ui() {
  bc::World& w = world();
  auto roots = w.build_objects(ui_description(), "replay view");
  if (roots.empty()) return;
  bc::GameObject* root = roots.front();
  ui_root_ = root;
  auto find = [&](const char* path) -> bc::GameObject* {
    bc::Transform* t = root->transform().find(path);
    return t ? &t->game_object() : nullptr;
  };
  auto on = [&](const char* path, std::function<void()> f) {
    if (bc::GameObject* o = find(path))
      if (auto* b = o->get_component<bc::Button>()) b->add_click_listener(std::move(f));
  };
  auto text = [&](const char* path) -> bc::Text* {
    bc::GameObject* o = find(path);
    return o ? o->get_component<bc::Text>() : nullptr;
  };
  on("Bar/Play", [this] { toggle_play(); });
  on("Bar/Back1", [this] { step(-1); });
  on("Bar/Step", [this] { step(1); });
  on("Bar/Slower", [this] { slower(); });
  on("Bar/Faster", [this] { faster(); });
  on("Bar/CamRun", [this] { set_camera(CameraMode::Run); });
  on("Bar/CamFollow", [this] { set_camera(CameraMode::Follow); });
  on("Bar/CamFree", [this] { set_camera(CameraMode::Free); });
  on("Bar/Save", [this] { save(); });
  on("Bar/Export", [this] { export_video(); });
  on("Bar/Back", [this] { close(); });
  score_text_ = text("Score");
  time_text_ = text("Time");
  speed_text_ = text("Bar/Speed");
  play_text_ = text("Bar/Play/Label");
  message_text_ = text("Message");
  camera_text_ = text("CameraMode");
  bar_ = find("Bar/Scrub");
  if (bc::GameObject* f = find("Bar/Scrub/Fill")) bar_fill_ = f->get_component<bc::Image>();
  export_bar_ = find("ExportBar");
  if (bc::GameObject* f = find("ExportBar/Fill")) export_fill_ = f->get_component<bc::Image>();
  // The canvas that was solo until now is remembered, because close() has to hand that role back.
  if (auto* ui = w.system<bc::UISystem>()) {
    previous_solo_ = ui->solo_canvas();
    ui->set_solo_canvas(root->get_component<bc::Canvas>());
  }
  refresh_ui();
}

// Restores the scene, then removes the view's objects, then reports to the caller. A second call
// does nothing, since stage_ is already null.
void ReplayView::close() {
  if (!stage_) return;
  bc::World& w = world();
  // Off now: destruction waits for the end of the frame, and the camera brain comes before it.
  if (bc::VirtualCamera* vc = vcam_.get()) vc->set_enabled(false);
  if (auto* ui = w.system<bc::UISystem>()) ui->set_solo_canvas(previous_solo_);
  if (mask_set_)
    if (bc::Camera* main = bc::Camera::main(w)) {
      main->culling_mask = previous_mask_;
      main->background_color = previous_background_;
      // A scene without a follow camera of its own keeps the view it had.
      main->transform().set_local_position(previous_camera_at_);
      main->orthographic_size = previous_camera_size_;
    }
  mask_set_ = false;
  // From here on update() returns early and on_destroy() skips its own restoring.
  stage_.reset();
  for (bc::GameObject* o : {ui_root_.get(), eye_.get(), follow_rig_.get()})
    if (o) w.destroy(o);
  if (instance.get() == this) instance = nullptr;
  // The callback is moved to a local so that it outlives the view's members, and it runs last,
  // when the scene is restored and instance no longer points here. It may therefore open another
  // view.
  auto done = std::move(on_close_);
  w.destroy(&game_object());
  bc::log::info("replay: view closed");
  if (done)
    done();
  else
    w.load_scene("home");
}

// Covers a view destroyed without close(), for example together with its scene. After close() the
// stage is gone and only the instance check is left to do.
void ReplayView::on_destroy() {
  if (stage_) {
    bc::World& w = world();
    if (auto* ui = w.system<bc::UISystem>()) ui->set_solo_canvas(previous_solo_);
    if (mask_set_)
      if (bc::Camera* main = bc::Camera::main(w)) main->culling_mask = previous_mask_;
    stage_.reset();
  }
  if (instance.get() == this) instance = nullptr;
}

size_t ReplayView::sample() const { return replay_ ? replay_->sample_at(time_) : 0; }

// Stepping pauses playback and moves to an exact sample time. With samples at 0, 20 and 40 ms and
// the playhead at 30 ms, the first step back lands on 20 ms and the next on 0. The 50 microsecond
// margin absorbs rounding between seconds and microseconds, so a playhead already on a sample
// counts as being on it.
void ReplayView::step(int direction) {
  playing_ = false;
  size_t i = sample();
  if (direction > 0 && i + 1 < replay_->sample_count())
    ++i;
  else if (direction < 0 && i > 0) {
    // Between two samples "back" lands on the earlier one first.
    if (time_ * 1e6 <= replay_->sample_time_us[i] + 50.0) --i;
  }
  // At either end the index is unchanged, so the playhead stays on the first or last sample.
  time_ = replay_->sample_time_us[i] / 1e6;
}

// An index past either end of kSpeeds settles on the slowest or fastest entry.
void ReplayView::set_speed_index(int i) { speed_index_ = std::clamp(i, 0, static_cast<int>(kSpeeds.size()) - 1); }

// A fraction of 0.25 in a 40 s replay seeks to 10 s; values outside 0 to 1 go to the nearest end.
void ReplayView::scrub_to(float fraction) {
  seek(static_cast<double>(std::clamp(fraction, 0.0f, 1.0f)) * replay_->duration());
}

// Leaves playing_ alone, so a seek during playback carries on from the new time.
void ReplayView::seek(double seconds) { time_ = std::clamp(seconds, 0.0, replay_->duration()); }

// Choosing the current mode again changes nothing, which keeps a follow camera in motion from
// being reset.
void ReplayView::set_camera(CameraMode m) {
  if (m == camera_) return;
  if (m == CameraMode::Follow) {
    // The follow rig starts from the picture now on screen, with its velocities cleared, so it
    // glides to the rider instead of jumping or carrying on an earlier movement.
    if (CameraFl* fl = follow_.get()) {
      fl->transform().set_position({view_centre_.x, view_centre_.y, -10});
      fl->OrthoSize(view_size_);
      fl->Velocity = {};
      fl->orthoVelocity = 0;
      fl->originOrtho = 8;
    }
  }
  camera_ = m;
}

// Sets the mode directly, since free mode needs no preparation. The size is held between 1.5 and
// 60, so a request for 0.5 gives 1.5.
void ReplayView::set_free_view(bc::Vec2 centre, float size) {
  camera_ = CameraMode::Free;
  view_centre_ = centre;
  view_size_ = std::clamp(size, kMinViewSize, kMaxViewSize);
}

// save_copy picks the file name and returns it in written. The message appears with the next
// refresh_ui.
void ReplayView::save() {
  std::filesystem::path written;
  std::string error;
  if (replays::save_copy(*replay_, written, error)) {
    message_ = "saved " + written.filename().string();
    bc::log::info("replay: saved to ", written.string());
  } else {
    message_ = "could not save the replay";
    bc::log::error("replay: ", error);
  }
}

// Escape is handled last because close() takes the stage down; update() tests stage_ straight
// after this call.
void ReplayView::handle_keys() {
  using bc::Input;
  using bc::Key;
  if (Input::key_pressed(Key::Space)) toggle_play();
  if (Input::key_pressed(Key::Right)) step(1);
  if (Input::key_pressed(Key::Left)) step(-1);
  if (Input::key_pressed(Key::Up)) faster();
  if (Input::key_pressed(Key::Down)) slower();
  if (Input::key_pressed(Key::Escape)) close();
}

void ReplayView::handle_scrub() {
  bc::GameObject* bar = bar_.get();
  auto* ui = world().system<bc::UISystem>();
  if (!bar || !ui) return;
  auto* b = bar->get_component<bc::Button>();
  if (!b) return;
  // The drag begins on the bar and lasts until the pointer is released, so it may wander off the
  // bar without losing its hold.
  if (b->held()) scrubbing_ = true;
  if (!bc::Input::pointer_held()) scrubbing_ = false;
  if (!scrubbing_) return;
  auto place = ui->placement(*bar);
  if (!place) return;
  // The pointer is taken into the bar's own coordinates, which makes the result independent of
  // canvas scale. On a bar 1760 wide whose left edge is at -880, a local x of -440 gives 0.25.
  auto local = place->map.inverse(bc::Input::pointer_position());
  if (!local) return;
  const float w = place->rect.size.x;
  if (w > 0) scrub_to((local->x - place->rect.min.x) / w);
}

// Applies drag, then keys and edge bands, then the wheel to the shared view; place_camera shows
// the result later in the same frame.
void ReplayView::handle_free_camera(float dt) {
  using bc::Input;
  using bc::Key;
  auto* ui = world().system<bc::UISystem>();
  const bc::ScreenSize screen = bc::screen_size_of(world());
  const bc::Vec2 p = Input::pointer_position();
  if (!(p == last_pointer_)) pointer_moved_ = true;
  // view_size_ is half the visible height. At size 5 on a screen 1080 pixels high, one pixel is 10
  // / 1080 units, about 0.0093. The minimum of 1 avoids a division by zero.
  const float units_per_px = 2 * view_size_ / static_cast<float>(std::max(screen.height, 1));
  // Drag: the world point under the pointer stays under it. A press on the UI is not a drag.
  if (Input::pointer_pressed()) dragging_ = !(ui && ui->raycast(p));
  if (!Input::pointer_held()) dragging_ = false;
  if (dragging_ && Input::pointer_held()) {
    bc::Vec2 d = p - last_pointer_;
    // The centre moves against the pointer. Screen y grows downwards and world y upwards, hence
    // the flipped sign: at size 5 on 1080 pixels, dragging 108 pixels to the right moves the
    // centre 1 unit to the left.
    view_centre_ -= bc::Vec2{d.x, -d.y} * units_per_px;
  }
  bc::Vec2 pan{};
  if (Input::key_held(Key::A)) pan.x -= 1;
  if (Input::key_held(Key::D)) pan.x += 1;
  if (Input::key_held(Key::W)) pan.y += 1;
  if (Input::key_held(Key::S)) pan.y -= 1;
  // The edge bands pan only once the pointer has really been moved, not from where it starts.
  if (pointer_moved_ && !dragging_ && !(ui && ui->raycast(p))) {
    if (p.x < kEdgeBand) pan.x -= 1;
    if (p.x >= static_cast<float>(screen.width) - kEdgeBand) pan.x += 1;
    if (p.y < kEdgeBand) pan.y += 1;
    if (p.y >= static_cast<float>(screen.height) - kEdgeBand) pan.y -= 1;
  }
  // Speed scales with the zoom: 0.6 of the view's height per second, which is 6 units at size 5. A
  // key and an edge band pointing the same way add up to double speed.
  view_centre_ += pan * (kPanScreensPerSecond * 2 * view_size_ * dt);
  const float wheel = Input::axis("Mouse ScrollWheel") / bc::InputState::kScrollPerNotch;  // notches
  if (wheel != 0) {
    // Zoom about the pointer: the world point under it stays put.
    bc::Vec2 half{static_cast<float>(screen.width) * 0.5f, static_cast<float>(screen.height) * 0.5f};
    // Distance from the view's centre to the pointer in world units, at the size before the zoom.
    bc::Vec2 off = bc::Vec2{p.x - half.x, half.y - p.y} * units_per_px;
    // One notch forward shrinks the size to 85%, so 10 becomes 8.5. A point 4 units from the
    // centre is then drawn 3.4 units from it, and moving the centre by 4 * 0.15 = 0.6 makes up the
    // difference. At a size limit the ratio is 1 and the centre stays.
    float next = std::clamp(view_size_ * std::pow(0.85f, wheel), kMinViewSize, kMaxViewSize);
    view_centre_ += off * (1 - next / view_size_);
    view_size_ = next;
  }
  // Stored last, because the drag and the movement test above compare against the previous frame's
  // position.
  last_pointer_ = p;
}

// Must run after stage_->show(), since run and follow mode read positions from the stage. Both
// write their result to view_centre_ and view_size_, which is why free mode starts from the last
// picture; free mode itself has nothing to compute here.
void ReplayView::place_camera(float dt) {
  bc::VirtualCamera* vc = vcam_.get();
  if (!vc || !stage_) return;
  if (camera_ == CameraMode::Run) {
    const bc::replay::CameraPose pose = stage_->run_camera();
    view_centre_ = pose.centre;
    view_size_ = pose.size;
  } else if (camera_ == CameraMode::Follow) {
    CameraFl* fl = follow_.get();
    bc::Vec2 at;
    // When the tracked part has no position at this moment, the view holds still and the rig is
    // not stepped.
    if (fl && follow_track_ >= 0 && stage_->track_position(static_cast<size_t>(follow_track_), at)) {
      // The target is a marker at the rider's shown position.
      if (!fl->Target) {
        bc::GameObject* m = world().create_object("Replay Follow Target", &follow_rig_->transform());
        m->layer = bc::replay::kReplayLayer;
        fl->Target = m;
      }
      fl->Target->transform().set_position({at.x, at.y, 0});
      fl->follow_step(dt);
      view_centre_ = fl->transform().position().xy();
      view_size_ = fl->OrthoSize();
    }
  }
  eye_->transform().set_position({view_centre_.x, view_centre_.y, 0});
  vc->orthographic_size = view_size_;
}

// Both ends of the sample range are included. Nothing plays while the game's effects are switched
// off; without a controll_sound instance the sounds are played.
void ReplayView::play_sounds(size_t first, size_t last) {
  if (controll_sound* snd = controll_sound::instance.get(); snd && snd->effectOff) return;
  bc::AudioSource* src = sound_.get();
  if (!src) return;
  for (const bc::replay::SoundEvent& e : replay_->sounds)
    if (e.sample >= first && e.sample <= last) src->play_one_shot(bc::AudioClipRef(replay_->clips[e.clip]), e.volume);
}

void ReplayView::refresh_ui() {
  char buf[96];
  if (bc::Text* t = score_text_.get()) t->text = "SCORE " + std::to_string(stage_ ? stage_->counter() : 0);
  if (bc::Text* t = time_text_.get()) {
    std::snprintf(buf, sizeof buf, "%.2f / %.2f s   step %zu", time_, replay_->duration(), sample());
    t->text = buf;
  }
  if (bc::Text* t = speed_text_.get()) t->text = speed_label(speed());
  if (bc::Text* t = play_text_.get()) t->text = playing_ ? "PAUSE" : "PLAY";
  if (bc::Text* t = message_text_.get()) t->text = message_;
  if (bc::Text* t = camera_text_.get())
    t->text = camera_ == CameraMode::Run      ? "RUN CAMERA"
              : camera_ == CameraMode::Follow ? "FOLLOW CAMERA"
                                              : "FREE CAMERA";
  // A replay of zero length shows a full bar rather than dividing by zero.
  if (bc::Image* f = bar_fill_.get())
    f->fill_amount = replay_->duration() > 0 ? static_cast<float>(time_ / replay_->duration()) : 1.0f;
}

void ReplayView::update() {
  if (!stage_) return;
  // Unscaled time keeps the view running whatever the game's time scale is, even at 0.
  const float dt = bc::Time::unscaled_delta_time();
  handle_keys();
  if (!stage_) return;  // Escape closed it
  handle_scrub();
  // The pointer is tracked in the other modes too, so a switch to free mode does not see one large
  // movement.
  if (camera_ == CameraMode::Free)
    handle_free_camera(dt);
  else
    last_pointer_ = bc::Input::pointer_position();

  // The first frame shows the first sample; then the playhead moves by this frame's time.
  if (!first_frame_ && playing_ && !scrubbing_) {
    // At speed 0.25 a frame of 16 ms advances the playhead by 4 ms. Reaching the end pauses on the
    // last moment.
    time_ += static_cast<double>(dt) * speed();
    if (time_ >= replay_->duration()) {
      time_ = replay_->duration();
      playing_ = false;
    }
  }
  first_frame_ = false;
  stage_->show(time_);
  const size_t now = stage_->sample();
  // Sounds belong to normal speed only. Each frame covers the samples since the last one: after
  // sample 10, a frame that reaches 13 plays those of 11 to 13. The value -1 means no sample has
  // been shown yet, so the range starts at 0.
  if (playing_ && speed_index_ == kNormalSpeed) {
    if (last_sample_ == static_cast<size_t>(-1))
      play_sounds(0, now);
    else if (now > last_sample_)
      play_sounds(last_sample_ + 1, now);
  }
  // Updated while paused and at other speeds as well, so resuming does not play sounds from
  // samples already passed.
  last_sample_ = now;
  place_camera(dt);
  poll_export();
  refresh_ui();
}

// One running export: the process and its two files. It exists from the start of an export until
// poll_export has reported the outcome.
struct ReplayView::Export {
  bc::media::ExportProcess process;
  std::filesystem::path source, output;
};

// Writes the replay to a work folder and starts a separate process that turns it into a video, so
// the view stays usable meanwhile. One export runs at a time.
void ReplayView::export_video() {
  if (export_ && export_->process.running()) {
    message_ = "an export is already running";
    return;
  }
  export_ = std::make_unique<Export>();
  const std::filesystem::path work = replays::folder() / ".export";
  std::error_code ec;
  // The error code overload reports a failure through ec instead of throwing.
  std::filesystem::create_directories(work, ec);
  export_->source = work / ("source" + std::string(bc::replay::kFileExtension));
  // Map, score and milliseconds since start-up form the name: map 2, score 1500 at 12.5 s gives
  // "crash_map2_1500_12500.mp4".
  export_->output = bc::data_folder::path() / "videos" /
                    ("crash_map" + std::to_string(replay_->header.map) + "_" + std::to_string(replay_->header.score) +
                     "_" + std::to_string(static_cast<long long>(bc::Time::realtime_since_startup() * 1000)) + ".mp4");
  std::filesystem::create_directories(export_->output.parent_path(), ec);
  std::string error;
  // The process starts only after the source file has been written; whichever of the two fails
  // supplies the error text. Dropping export_ afterwards leaves poll_export nothing to watch and
  // allows another try.
  if (!bc::replay::save(*replay_, export_->source, error) ||
      !export_->process.start({"--headless", "--data-dir", work.string(), "--replay", export_->source.string(),
                               "--export-video", export_->output.string()},
                              error)) {
    bc::log::error("replay: ", error);
    message_ = "could not start the export";
    export_.reset();
    return;
  }
  message_ = "exporting...";
  if (bc::GameObject* b = export_bar_.get()) b->set_active(true);
  bc::log::info("replay: exporting to ", export_->output.string());
}

// Called once per frame from update(). The process is polled first, so that progress and end are
// read from its latest state.
void ReplayView::poll_export() {
  if (!export_) return;
  export_->process.poll();
  if (bc::Image* f = export_fill_.get()) f->fill_amount = export_->process.progress();
  if (!export_->process.ended()) return;
  // Exit code 0 counts as success; otherwise the process's last output line goes to the log as the
  // reason.
  if (export_->process.exit_code() == 0) {
    message_ = "video saved: " + export_->output.filename().string();
    bc::log::info("replay: video written to ", export_->output.string());
  } else {
    message_ = "the export failed";
    bc::log::error("replay: the export to ", export_->output.string(), " failed: ", export_->process.last_line());
  }
  if (bc::GameObject* b = export_bar_.get()) b->set_active(false);
  // Comes last because the messages above still read the output path and the process.
  export_.reset();
}
