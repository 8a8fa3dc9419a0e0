// Run set-up: spawning the map, the rider and the vehicle, mount positions, seat joints, the
// settling glide and the view switch.
#include "run/controll_game.h"

#include <algorithm>
#include <limits>

#include "pools/PoolsControll.h"
#include "progression/stored_choice.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/core/types.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/storage/pref_store.h"
#include "engine/ui/text.h"
#include "progression/controll_home.h"
#include "progression/rider_figure.h"
#include "content/pref_keys.h"
#include "progression/Loading.h"
#include "run/txtendgame.h"
#include "run/camera_link.h"
#include "run/scrpit_position.h"
#include "run/rider_measure.h"
#include "run/seat_joints.h"

namespace {
// Every single space ends a piece, so doubled or trailing spaces give empty pieces: "3 5 " becomes
// "3", "5" and "". An empty text gives an empty list, not one empty piece.
std::vector<std::string> split_spaces(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= text.size() && !text.empty()) {
    size_t sp = text.find(' ', at);
    out.push_back(text.substr(at, sp == std::string::npos ? std::string::npos : sp - at));
    if (sp == std::string::npos) break;
    at = sp + 1;
  }
  return out;
}

// Text that is no number, the empty piece included, becomes 0. Entry 0 of listIDpart stays empty,
// so part(0) is null and callers skip it instead of acting on a wrong body part.
int to_int(const std::string& s) {
  try {
    return std::stoi(s);
  } catch (...) {
    bc::log::error("controll_game: \"", s, "\" is not a body-part id");
    return 0;
  }
}
}  // namespace

void controll_game::awake() {
  // The first controller to wake keeps the static reference; on_destroy() clears it only for that
  // same one.
  if (!instance) instance = this;
  playgame = false;
}

void controll_game::prefetch_run_templates() const {
  // Asked for as soon as the scene has set the lists: the rest of the scene goes on building
  // and waking up meanwhile, and start() finds these parsed. Only a hint: a choice that
  // changes before start() is read there as usual.
  bc::resources::prefetch_templates(run_template_paths());
}

std::vector<std::string> controll_game::run_template_paths() const {
  bc::PrefStore& prefs = bc::PrefStore::instance();
  const int rider = prefs.get_int(PrefKeys::Save_ChaPlay, 0);
  const int vehicle = prefs.get_int(PrefKeys::Save_CarPlay, 0);
  std::vector<std::string> paths;
  // A random map is drawn in start(): drawing it here would move the run's random sequence.
  if (!controll_home::checkrdmap) paths.push_back(map_template(::stored_map()));
  // Riders count from 0 in their list, but vehicle 0 has no template, so vehicle 3 is entry 2 of
  // obj_car. Out-of-range choices add no path here; start() is where they are reported and
  // replaced.
  if (rider >= 0 && rider < static_cast<int>(obj_nhanvat.size())) paths.push_back(obj_nhanvat[rider].path);
  if (vehicle > 0 && vehicle <= static_cast<int>(obj_car.size())) paths.push_back(obj_car[vehicle - 1].path);
  for (const auto& e : effall) paths.push_back(e.path);
  paths.push_back(ObjPrefabsCoin.path);
  // Template references left unset in the scene have an empty path, and there is nothing to parse
  // for them.
  std::erase_if(paths, [](const std::string& p) { return p.empty(); });
  return paths;
}

std::string controll_game::map_template(int map) { return "Level/Simple Stairs" + std::to_string(map); }

void controll_game::on_destroy() {
  if (pending_coins_ > 0) {
    bc::log::info("run: the scene closed before the payout landed; paying ", pending_coins_, " coins now");
    // The member is zeroed before paying, and pay() is told that nothing stays owed, so the stored
    // debt is cleared along with the payment.
    const int owed = pending_coins_;
    pending_coins_ = 0;
    pay(owed, 0);
  }
  if (instance.get() == this) instance.reset();
}

// The order matters: the choices are settled first, then the records are read, the map is made,
// and only then are its box and start markers looked up. The rider and vehicle come last because
// they are placed on a marker. A missing record list or marker ends the set-up early, with no
// rider made.
void controll_game::start() {
  bc::PrefStore& prefs = bc::PrefStore::instance();
  intChar = prefs.get_int(PrefKeys::Save_ChaPlay, 0);
  intCar = prefs.get_int(PrefKeys::Save_CarPlay, 0);
  // Only the stored value that names nothing falls back; a valid choice beside it stays.
  if (intCar < 0 || intCar >= kVehicleCount) {
    bc::log::error("controll_game: stored vehicle ", intCar, " is out of range (0 to ", kVehicleCount - 1,
                   "); using vehicle 0");
    intCar = 0;
  }
  if (intChar < 0 || intChar >= static_cast<int>(obj_nhanvat.size())) {
    bc::log::error("controll_game: stored rider ", intChar, " is out of range (0 to ",
                   static_cast<int>(obj_nhanvat.size()) - 1, "); using rider 0");
    intChar = 0;
  }
  // One record per mount pose of this vehicle; PointPosition indexes the list from here on, in
  // addposition(), addHingeJoint() and addPointFore().
  if (Loading* holder = Loading::instance.get()) textthongtinControl = holder->GetResultByIDCarint_sl(intCar);
  if (textthongtinControl.empty()) {
    bc::log::error("controll_game: the catalogue has no records for vehicle ", intCar, "; the run cannot be set up");
    return;
  }

  if (int raw = prefs.get_int(PrefKeys::Save_MapPlay, 0); raw != ::stored_map())
    bc::log::error("controll_game: stored map ", raw, " is out of range; using map 0");
  // The local variable hides the function of the same name from its own initializer on, so the
  // leading :: is needed.
  const int stored_map = ::stored_map();
  if (bc::Text* t = txtBestScore.get())
    t->text = "BEST SCORE : " + std::to_string(prefs.get_int(indexedKey(PrefKeys::Save_bestScore, stored_map), 0));

  int map = stored_map;
  if (controll_home::checkrdmap) {
    map = bc::random::range(0, kMapCount);
    mapxx = map;
  }
  // Must come before the lookups below, which search the world for objects the map brings with it.
  world().instantiate(bc::TemplateRef{map_template(map)}, bc::Vec3{}, bc::Quat::identity());

  if (bc::GameObject* box = world().find("box Map")) {
    camera_link::confine(cameraGame.get(), *box);
    remember_map_bounds(*box);
  } else
    bc::log::error("controll_game: the map has no object \"box Map\" to confine the camera");

  if (scrpit_position* holder = objPosition.get()) positioncar = holder->positionold;
  // addchar() indexes positioncar and uses the marker without a check of its own, so this test has
  // to stay ahead of it.
  if (static_cast<int>(positioncar.size()) <= intCar || !positioncar[static_cast<size_t>(intCar)]) {
    bc::log::error("controll_game: the map has no start marker for vehicle ", intCar);
    return;
  }
  if (bc::GameObject* point = world().find("point_Now"))
    if (bc::Component* mover = point->get_component("move_camePoint")) mover->call("ddasd");

  // Also places the vehicle, by way of addposition() and addcar(). Both read positioncar, so this
  // must run before ddasd() empties that list.
  addchar();
  warm_pools();
  rdcoinvide();
  invoke("loadingdsds", 0.1f);
  ddasd();
  if (Loading* holder = Loading::instance.get()) holder->checkshowMap = true;
  bc::log::info("run: vehicle ", intCar, ", rider ", intChar, ", map ", map,
                controll_home::checkrdmap ? " (random)" : "");
}

void controll_game::warm_pools() {
  // The most of each effect a crash keeps out at once (seen over heavy runs, with room to
  // spare), and the coins of the payout: made now, so nothing is made during the run.
  static constexpr int kEffectsAhead[] = {10, 4, 5, 12, 4, 16};
  // Counts pair with effects by position, and the shorter of the two lists ends the loop. An
  // effect added without a count here is simply not made ahead.
  for (size_t i = 0; i < effall.size() && i < std::size(kEffectsAhead); ++i)
    PoolsControll::Reserve(effall[i], kEffectsAhead[i]);
  PoolsControll::Reserve(ObjPrefabsCoin, 4);
}

void controll_game::loadingdsds() {
  if (Loading* holder = Loading::instance.get()) holder->checkaddList = true;
}

// Drops the start markers once rider and vehicle stand on them; a later addcar() would find no
// marker and place nothing.
void controll_game::ddasd() {
  positioncar.clear();
  if (objchar) AnimCHar = objchar->get_component_in_children<bc::Animator>(true);
}

// Builds the chain anchor, rider, pose lists, vehicle: the rider hangs under objCharNewposition,
// so moving the anchor moves the rider with it. addcar() later puts the anchor on the marker's
// world position.
void controll_game::addchar() {
  bc::GameObject* marker = positioncar[static_cast<size_t>(intCar)].get();
  bc::GameObject* anchor = objCharNewposition.get();
  if (!anchor) {
    bc::log::error("controll_game: no rider anchor objCharNewposition");
    return;
  }
  anchor->transform().set_local_position(marker->transform().local_position());
  bc::GameObject* rider =
      world().instantiate(obj_nhanvat[static_cast<size_t>(intChar)], bc::Vec3{}, bc::Quat::identity());
  if (!rider) return;
  rider->transform().set_parent(&anchor->transform());
  // Set after the parent, so that the rider sits exactly on the anchor whatever position it was
  // made at.
  rider->transform().set_local_position({});
  rider_height_ = rider_measure::standing_height(*rider);  // before the animator poses it
  objchar = rider;
  charStick = rider;
  AnimCHar = rider->get_component_in_children<bc::Animator>(true);
  if (bc::Animator* a = AnimCHar.get()) a->set_enabled(true);
  camera_link::move_camera_object(cameraGame.get(), rider->transform().local_position());
  if (intChar == 0)
    if (auto* stick = rider->get_component<RiderFigure>()) stick->setcolor();
  // addposition() appends to this list, so it has to start empty.
  stickPointFore.clear();
  addposition();
}

// Fills the rider's push points from the current pose's record, then goes on to the vehicle. Ids
// and objects are added in pairs; a part that is not registered leaves a null entry, so both lists
// stay in step.
void controll_game::addposition() {
  const saveJsonPoint& record = textthongtinControl[static_cast<size_t>(PointPosition)];
  for (const std::string& piece : split_spaces(record.int_Point)) {
    int id = to_int(piece);
    PointCharInt.push_back(id);
    stickPointFore.emplace_back(part(id));
  }
  addcar();
  // The seat joints wait half a second: addHingeJoint() needs the force points in CarPointFore,
  // which the vehicle made just above must have registered by then.
  invoke("dsfdsfs", 0.5f);
}

// Vehicle 0 means the rider goes alone: nothing is spawned, but the anchor is still placed and the
// pose still played.
void controll_game::addcar() {
  bc::GameObject* marker =
      intCar < static_cast<int>(positioncar.size()) ? positioncar[static_cast<size_t>(intCar)].get() : nullptr;
  if (intCar > 0 && marker) {
    // A vehicle from an earlier call is removed first, so there is one at most.
    if (objCar) world().destroy(objCar.get());
    size_t entry = static_cast<size_t>(intCar - 1);
    if (entry < obj_car.size())
      objCar = world().instantiate(obj_car[entry], marker->transform().position(), bc::Quat::identity());
    else
      bc::log::error("controll_game: no vehicle template for vehicle ", intCar);
  }
  PointPosition = 0;
  if (objchar && marker && objCharNewposition)
    objCharNewposition->transform().set_position(marker->transform().position());
  play_pose_state();
}

// The state name is built from vehicle and pose: vehicle 3 in pose 1 plays "nv_3_anim_1". The
// animator needs a state for each such pair.
void controll_game::play_pose_state() {
  if (bc::Animator* a = AnimCHar.get())
    a->play("nv_" + std::to_string(intCar) + "_anim_" + std::to_string(PointPosition));
}

void controll_game::dsfdsfs() {
  if (intCar != 0) addHingeJoint();
}

// Fastens the current pose's seat parts to the vehicle's first force point. PointCharHinge is
// replaced here and then read by the release and break-force methods, so it describes the joints
// made last.
void controll_game::addHingeJoint() {
  PointCharHinge = split_spaces(textthongtinControl[static_cast<size_t>(PointPosition)].int_PointCar);
  if (CarPointFore.empty() || !CarPointFore[0]) {
    bc::log::error("controll_game: the vehicle registered no force point to fasten the rider to");
    return;
  }
  for (int id : hinge_part_ids())
    if (bc::GameObject* p = part(id)) seat::fasten(*p, *CarPointFore[0]);
}

// Steps to the next mount pose, or to the previous one when a is not 0, wrapping at both ends.
// With a highest pose of 3, forward from 3 gives 0 and back from 0 gives 3.
void controll_game::ClickVitri(int a) {
  // Released before the pose changes, while PointCharHinge still lists the old pose's parts.
  // addHingeJoint() overwrites that list, and the old joints could no longer be found through it.
  for (int id : hinge_part_ids())
    if (bc::GameObject* p = part(id)) seat::release(*p);
  int highest = intcarx[static_cast<size_t>(intCar)];
  if (a != 0)
    PointPosition = PointPosition <= 0 ? highest : PointPosition - 1;
  else
    PointPosition = PointPosition >= highest ? 0 : PointPosition + 1;
  play_pose_state();
  addPointFore(PointPosition);
  // The new joints follow a moment after the new pose has been started, not in the same call.
  if (intCar != 0) invoke("addHingeJoint", 0.1f);
}

// Rebuilds the push points for pose a and sets which parts hold their pose by spring. Unlike
// addposition(), it clears both lists itself, so it can be called again for each pose change.
void controll_game::addPointFore(int a) {
  PointCharInt.clear();
  stickPointFore.clear();
  const saveJsonPoint& record = textthongtinControl[static_cast<size_t>(a)];
  for (const std::string& piece : split_spaces(record.int_Point)) {
    int id = to_int(piece);
    PointCharInt.push_back(id);
    stickPointFore.emplace_back(part(id));
  }
  // Springs of parts 2 to 14 go off first, so none stays on from the previous pose; part 1 is left
  // as it is.
  for (size_t id = 2; id < listIDpart.size(); ++id)
    if (bc::GameObject* p = part(static_cast<int>(id))) seat::set_pose_spring(*p, false);
  auto springs = split_spaces(record.SLPoint);
  // Starts at the second piece: with "3 5 7" only parts 5 and 7 get their spring, and the first
  // number is not used as an id.
  for (size_t i = 1; i < springs.size(); ++i)
    if (bc::GameObject* p = part(to_int(springs[i]))) seat::set_pose_spring(*p, true);
}

void controll_game::fixHingeNew(int breakFor) {
  for (int id : hinge_part_ids())
    if (bc::GameObject* p = part(id)) seat::set_break_force(*p, static_cast<float>(breakFor));
}

// An infinite limit is one that no finite force can exceed; fixHingeNew() puts a finite one back
// on the same parts.
void controll_game::fixHingeInfinity() {
  for (int id : hinge_part_ids())
    if (bc::GameObject* p = part(id)) seat::set_break_force(*p, std::numeric_limits<float>::infinity());
}

void controll_game::update() {
  settle_step();
  debug_keys();
  watch_for_endless_run();
}

// Forces the end after the given time, even if the countdown never finishes. Should the panel open
// during the wait, the routine leaves without touching the countdown text.
bc::Routine controll_game::end_endless_run(float seconds) {
  co_await bc::seconds(seconds);
  if (end_panel_open_) co_return;  // the countdown got there itself
  if (bc::GameObject* countdown = txtAnim.get())
    if (auto* digits = countdown->get_component<txtendgame>())
      if (bc::Text* t = digits->objTxt.get()) t->text = "0";  // as the countdown's last step shows
  showEndgame();
}

// Stores the upright rectangle around the polygon in world space, which may be larger than the
// polygon itself. Without a usable polygon has_map_bounds_ stays false, and only the time limit
// can force the end.
void controll_game::remember_map_bounds(const bc::GameObject& box) {
  const auto* polygon = box.get_component<bc::PolygonCollider>();
  if (!polygon || polygon->points.empty()) return;
  // Both corners start at the first point, not at zero: for points between x 10 and 40, a start at
  // zero would give 0 to 40.
  map_min_ = map_max_ = box.transform().transform_point(bc::Vec3(polygon->points[0]) + polygon->center).xy();
  for (bc::Vec2 p : polygon->points) {
    bc::Vec2 w = box.transform().transform_point(bc::Vec3(p) + polygon->center).xy();
    map_min_ = {std::min(map_min_.x, w.x), std::min(map_min_.y, w.y)};
    map_max_ = {std::max(map_max_.x, w.x), std::max(map_max_.y, w.y)};
  }
  has_map_bounds_ = true;
}

// Runs every frame but acts only while the run is live. Once the rider leaves the map or the time
// is up, endless_noticed_ latches: the routine is started a single time, and later frames only
// keep the countdown visible.
void controll_game::watch_for_endless_run() {
  if (!playgame || end_panel_open_) return;
  live_seconds_ += bc::Time::delta_time();
  if (!endless_noticed_) {
    bc::GameObject* root = rider_first_child();
    if (!root) return;
    const bc::Vec2 p = root->transform().position().xy();
    // Above the top is not out: what goes up comes down again.
    const bool left_map = has_map_bounds_ && (p.x < map_min_.x || p.x > map_max_.x || p.y < map_min_.y);
    if (!left_map && live_seconds_ < kLongestRunSeconds) return;
    endless_noticed_ = true;
    if (left_map)
      bc::log::info("run: the rider left the map; counting down");
    else
      bc::log::info("run: still moving after ", kLongestRunSeconds, " s; counting down");
    start_routine(end_endless_run(2.2f));
  }
  // Shown without the resting flag of the rider's root, so moving on does not hide it for good.
  if (bc::GameObject* countdown = txtAnim.get(); countdown && !countdown->active_self()) countdown->set_active(true);
}

// Glides the ddmm marker towards the rider's first child, one step per frame. When they are within
// 0.01 units, checkPos latches, slot 0 is shown and the camera starts to follow; after that the
// method returns at once.
void controll_game::settle_step() {
  if (!objchar || checkPos) return;
  bc::GameObject* target = rider_first_child();
  bc::GameObject* marker = ddmm.get();
  if (!target || !marker) return;
  bc::Vec3 p = target->transform().position();
  bc::Vec3 m = marker->transform().position();
  if (bc::Vec3::distance(m, p) > 0.01f) {
    // velocity is a member because the damping carries its speed from one frame to the next; a
    // local variable would restart it from zero each time.
    marker->transform().set_position(bc::mathf::smooth_damp(m, p, velocity, 0.2f, bc::Time::delta_time()));
    return;
  }
  checkPos = true;
  set_slot(0, true);
  camera_link::follow(cameraGame.get(), target);
}

// Switches between the rider's view (a not 0) and a view of obx (a is 0). Slots 0 and 2 are shown
// in turn, never together; the camera size is set only on the way to the rider.
void controll_game::setProPs(int a, bc::GameObject* obx) {
  if (a != 0) {
    camera_link::set_size(cameraGame.get(), 14.0f);
    set_slot(2, false);
    set_slot(0, true);
    setupCame();
  } else {
    set_slot(2, true);
    set_slot(0, false);
    camera_link::follow(cameraGame.get(), obx);
  }
}

void controll_game::setupCame() { camera_link::follow(cameraGame.get(), rider_first_child()); }

// The object that stands for the rider's place: settling, the map bounds check and the camera all
// use this child, not objchar itself. Null before the rider is made or when it has no children.
bc::GameObject* controll_game::rider_first_child() const {
  if (!objchar || objchar->transform().child_count() == 0) return nullptr;
  return &objchar->transform().child(0)->game_object();
}

// Null for an id outside 0 to 14 and for a part that has not registered or is gone, so callers
// test the result.
bc::GameObject* controll_game::part(int id) const {
  if (id < 0 || id >= static_cast<int>(listIDpart.size())) return nullptr;
  bc::Component* c = listIDpart[static_cast<size_t>(id)].get();
  return c ? &c->game_object() : nullptr;
}

// Parsed again on each call, so the ids follow PointCharHinge as it is now; a bad piece is also
// logged each time.
std::vector<int> controll_game::hinge_part_ids() const {
  std::vector<int> ids;
  for (const auto& s : PointCharHinge) ids.push_back(to_int(s));
  return ids;
}

// A slot past the end of the list or left empty is skipped. Only the upper end is tested, so slot
// must be 0 or more, as all callers pass.
void controll_game::set_slot(int slot, bool shown) {
  if (slot < static_cast<int>(objAll.size()))
    if (bc::GameObject* o = objAll[static_cast<size_t>(slot)].get()) o->set_active(shown);
}
