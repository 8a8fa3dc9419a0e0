#pragma once
// The run controller: the play scene's hub. Sets a run up from the stored selections, launches
// it, times the flight, scores it and ends it with the end panel and the coin payout. Other
// rooms reach it through `instance` and report damage, flips, flight and wrecks to it.
#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/template_ref.h"
#include "progression/catalogue.h"

namespace bc {
class VirtualCamera;
class Animator;
class Text;
}  // namespace bc
class scrpit_position;

class controll_game : public bc::Component {
 public:
  // --- Statics ---
  static inline bc::Ref<controll_game> instance;
  /// The run is live: set 0.8 s after launch, cleared by every control that leaves the run.
  static inline bool playgame = false;
  /// A hold flag saws and bullets test; nothing sets it.
  static inline bool check_stop = false;

  // --- Set in the scene ---
  std::vector<bc::Ref<bc::GameObject>> objAll;  // the 10 interface slots
  bc::Ref<bc::VirtualCamera> cameraGame;
  bc::Ref<bc::Component> camx;  // the zoom controller's slot; no scene fills it, nothing reads it
  std::vector<bc::TemplateRef>
      effall;  // effects by entry: 0 saw, 1 bullet/bomb, 2 part off, 3 light, 4 wheels, 5 impact
  std::vector<bc::TemplateRef> obj_nhanvat;  // riders 0..9
  std::vector<bc::TemplateRef> obj_car;      // entry k: vehicle k + 1
  bc::Ref<bc::GameObject> objCharNewposition;
  bc::Ref<bc::GameObject> ddmm;
  bc::Ref<bc::Text> txtBestScore;
  bc::Ref<bc::Text> txtScoreingame;
  bc::Ref<bc::GameObject> txtAnim;
  bc::Ref<bc::GameObject> objEndGame;
  std::vector<bc::Ref<bc::Text>> txtallEndGame;  // the end panel's 8 lines
  bc::TemplateRef ObjPrefabsCoin;
  bc::Ref<bc::GameObject> objBlack;
  bc::Ref<bc::GameObject> EndRun;
  bc::Ref<bc::GameObject> positionRunCoin;

  // --- Set by the code ---
  /// Entry = body-part id; 1..14 filled by the rider's parts (their part components) when
  /// they are created; entry 0 stays empty.
  std::vector<bc::Ref<bc::Component>> listIDpart = std::vector<bc::Ref<bc::Component>>(15);
  int intChar = 0;
  int intCar = 0;
  bc::Ref<bc::GameObject> objchar, charStick;
  bc::Ref<bc::Animator> AnimCHar;
  bc::Ref<bc::GameObject> objCar;
  std::vector<saveJsonPoint> textthongtinControl;
  int PointPosition = 0;
  std::vector<int> PointCharInt;
  std::vector<bc::Ref<bc::GameObject>> stickPointFore;
  std::vector<std::string> PointCharHinge;
  std::vector<bc::Ref<bc::GameObject>> CarPointFore;
  std::vector<bc::Ref<bc::GameObject>> positioncar;
  bc::Ref<scrpit_position> objPosition;
  std::array<int, kVehicleCount> intcarx = kHighestMount;
  bool checkPos = false;
  bc::Vec3 velocity{};
  int mapxx = 0;
  bool checkArow = false;
  bool check_addforeX = false;
  bool check_addfore = false;
  bc::RoutineHandle coroutineX, CoroutinetimeFly;
  int timeFly = 0;
  bool xx = false;
  int sttcheck = 0;
  bool checkCarDie = false;
  int scoreInGame = 0, scoreDame = 0, scoreBone = 0, scoreBay = 0, scoreQuay = 0, scoreVoXUong = 0, scorexevo = 0;
  int intFlip = 0, intBra = 0, intVeh = 0, coinVD = 0;

  // --- Lifecycle ---
  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

  // --- Set-up (spawning, mount positions, seat joints) ---
  void addchar();
  void addposition();
  void addcar();
  void dsfdsfs();
  void addHingeJoint();
  void ddasd();
  void warm_pools();
  /// Starts parsing, on a worker, the templates start() will instantiate for the stored choices.
  void prefetch_run_templates() const;
  /// The templates start() instantiates for the stored choices, in the order it needs them.
  [[nodiscard]] std::vector<std::string> run_template_paths() const;
  [[nodiscard]] static std::string map_template(int map);
  void loadingdsds();
  void ClickVitri(int a);
  void addPointFore(int a);
  void fixHingeNew(int breakFor);
  void fixHingeInfinity();
  void setProPs(int a, bc::GameObject* obx);
  void setupCame();

  // --- Launch, flight and slow motion ---
  void addPointForePlay(float run_timeFore);
  void addjump();
  void abccheckJoint();
  void fixUseSpring();
  void checkFly(bool check);
  void Time_Fly();
  bc::Routine IEnumTimeFly(float timex);
  void slowGame();
  bc::Routine showoffslowGame(float timex);
  bc::Routine lolo(float timex);

  // --- Scoring ---
  void addscoreDame(int a);
  void addscoreall(int a);

  // --- End of run and payout ---
  void showEndgame();
  bc::Routine addeffectCoin(float seconds, int coinff);
  void addeffct1111CoinShop(float seconds, int coinx);
  void rdcoinvide();
  void addcoinVideo();
  bc::Routine addeffectCoinVideo(float seconds, int coinff);

  // --- Vehicle sound ---
  /// Plays (or, once checkCarDie is set, stops) the engine loop of vehicle `car`.
  void runsoundCar(int car);

  /// The map's confining box ("box Map"): a rider beyond its sides or below it has left the map.
  void remember_map_bounds(const bc::GameObject& box);

  /// True once the end panel has opened and its coin payout has been added.
  [[nodiscard]] bool run_paid_out() const { return paid_out_; }
  [[nodiscard]] bool end_panel_open() const { return end_panel_open_; }
  /// Reporters score only until the end panel opens: from then on the counters, the in-run
  /// score line and the panel agree.
  [[nodiscard]] bool scoring_open() const { return !end_panel_open_; }
  /// True from the launch on (the gauge let go, or the rider pushed off).
  [[nodiscard]] bool launched() const { return launched_; }
  /// The rider's standing height (head to soles in the rest pose, world units), measured when
  /// the rider is made.
  [[nodiscard]] float rider_height() const { return rider_height_; }
  /// The run camera's orthographic size when the rider was launched (0 before launch).
  [[nodiscard]] float launch_view_size() const { return launch_view_size_; }
  /// The object the run camera follows once the rider has settled.
  [[nodiscard]] bc::GameObject* rider_root() const { return rider_first_child(); }

 private:
  void settle_step();
  void debug_keys();
  void spawn_coins(bc::Vec3 around, float spread);
  /// The object of rider part `id`, or null.
  [[nodiscard]] bc::GameObject* part(int id) const;
  [[nodiscard]] std::vector<int> hinge_part_ids() const;
  void set_slot(int slot, bool shown);
  /// Pushes every rider push point with `total` divided by their number (integer division).
  void push_points(int total_x, int total_y, float scale);
  void play_pose_state();
  [[nodiscard]] bc::GameObject* rider_first_child() const;
  /// Pays coins through the wallet, or straight into the store when the wallet is gone; `still_owed` is what the run
  /// owes after this payment.
  static void pay(int coins, int still_owed);
  /// Starts the countdown for a run that cannot come to rest: the rider has left the map, or the
  /// run has been live for kLongestRunSeconds (stuck on a turning rotor, sliding for ever).
  void watch_for_endless_run();
  /// The countdown's length: the run ends this long after it was forced, even if the rider's
  /// root keeps hiding and restarting the countdown.
  bc::Routine end_endless_run(float seconds);
  static constexpr float kLongestRunSeconds = 30;
  float live_seconds_ = 0;
  bool endless_noticed_ = false;
  bool has_map_bounds_ = false;
  bc::Vec2 map_min_{}, map_max_{};
  bool paid_out_ = false;
  bool end_panel_open_ = false;
  bool launched_ = false;
  float rider_height_ = 0;
  float launch_view_size_ = 0;
  // Coins promised by a running payout, not yet in the wallet: paid at once if the scene goes
  // (home or replay tapped, or the game closed) before the coin flight lands.
  int pending_coins_ = 0;
};
