// Whole runs of the game binary, headless, driven through the same controls a player uses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "content/map_counts.h"
#include "content/vehicle_counts.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// An exit_code of -1 means no normal exit was seen. The report stays null if the game wrote none.
struct Outcome {
  int exit_code = -1;
  json report;
};

/// Plays a game; with `log`, the game's log file is read into it before its data goes.
Outcome play(const std::string& name, const std::string& args, std::string* log = nullptr) {
  // The process id keeps test processes running side by side apart, and the name separates the
  // runs within one process.
  fs::path data = fs::temp_directory_path() / ("bonecrash-run-" + name + "-" + std::to_string(getpid()));
  // A leftover folder could bring stored prefs into the run, so each game starts from an empty
  // one.
  fs::remove_all(data);
  fs::create_directories(data);
  fs::path report = data / "report.json";
  // The caller's flags come after the fixed ones, so a test that passes its own --seed puts it
  // behind the 11. Console output is dropped; tests read the report and the log file instead.
  std::string cmd = std::string(BONECRASH_BINARY) + " --headless --seed 11 --data-dir " + data.string() + " --report " +
                    report.string() + " " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  Outcome r;
  // std::system returns a wait status, not the exit code: on Linux an exit of 3 arrives as 768
  // until WEXITSTATUS unpacks it.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(report);
  // With exceptions off, a broken report becomes a discarded value instead of throwing out of the
  // test.
  if (in) r.report = json::parse(in, nullptr, false);
  if (log) {
    std::ifstream lines(data / "bonecrash.log");
    log->assign(std::istreambuf_iterator<char>(lines), std::istreambuf_iterator<char>());
  }
  fs::remove_all(data);
  return r;
}

// The key must exist: on a const object, operator[] cannot insert a missing one, and looking it up
// is undefined.
std::string num(const json& counters, const char* key) { return std::to_string(counters[key].get<int>()); }

TEST(GameRun, RiderAloneAtFullPowerEndsPaysATenthAndStoresTheBest) {
  // The purse starts at a known 100 coins, so the payout can be checked exactly below. The data
  // folder is new, so there is no earlier best score to beat.
  Outcome r = play("alone", "--scene SampleScene --pref CoinGame=100 --launch 1 --until-end");
  ASSERT_EQ(r.exit_code, 0) << r.report.dump(1);
  EXPECT_EQ(r.report["errors"].size(), 0u) << r.report["errors"].dump();
  const json& run = r.report["run"];
  ASSERT_TRUE(run["ended"].get<bool>());
  const json& c = run["counters"];
  const int score = c["scoreInGame"].get<int>();
  EXPECT_GT(score, 0);
  EXPECT_GT(c["scoreDame"].get<int>(), 0) << "a full-power launch down the stairs hurts";

  const json& lines = run["end_panel"];
  ASSERT_EQ(lines.size(), 8u);
  // Integer division drops the remainder: a score of 1234 shows 123 here and leaves 223 coins.
  EXPECT_EQ(lines[0], std::to_string(score / 10));
  EXPECT_EQ(lines[1], num(c, "scoreDame"));
  // The panel joins two counters in one line, so 350 points and 4 seconds read 350(~4 Seconds).
  EXPECT_EQ(lines[2], num(c, "scoreBay") + "(~" + num(c, "timeFly") + " Seconds)");
  EXPECT_EQ(lines[3], num(c, "scoreQuay") + "(" + num(c, "intFlip") + " Flips)");
  EXPECT_EQ(lines[4], num(c, "scoreVoXUong") + "(" + num(c, "intBra") + " Parts)");
  EXPECT_EQ(lines[5], num(c, "scorexevo") + "(" + num(c, "intVeh") + " Parts)");
  EXPECT_EQ(lines[6], "Score :" + std::to_string(score));
  EXPECT_EQ(lines[7], "BEST SCORE : " + std::to_string(score)) << "the first run on a map sets its best";

  EXPECT_EQ(r.report["coins"], 100 + score / 10);
  EXPECT_EQ(r.report["prefs"]["Save_bestScore0"], score);

  // The time split: every frame counted, Bullet's share inside the physics share inside the frame.
  const json& p = r.report["profile"];
  EXPECT_EQ(p["frames"], r.report["frames"]);
  // Physics advances in fixed steps of 0.02 s, so 10 s of game time is about 500 steps. The margin
  // of 2 covers time left over at either end.
  EXPECT_NEAR(p["physics_steps"].get<double>(), r.report["game_time"].get<double>() / 0.02, 2.0);
  const double frame = p["frame_ms_mean"].get<double>(), physics = p["physics_ms_mean"].get<double>(),
               bullet = p["bullet_ms_mean"].get<double>();
  EXPECT_GT(bullet, 0);
  EXPECT_LE(bullet, physics);
  // Physics, update and draw are separate slices of a frame, so their means may not add up to more
  // than the whole. The tiny factor allows for rounding.
  EXPECT_LE(physics + p["update_ms_mean"].get<double>() + p["draw_ms_mean"].get<double>(), frame * 1.0001);
  EXPECT_GT(p["first_frame_ms"].get<double>(), 0);
  // The first frame is one of the frames measured, so it cannot exceed the slowest.
  EXPECT_LE(p["first_frame_ms"].get<double>(), r.report["frame_ms"]["max"].get<double>());
}

TEST(GameRun, PoolsFilledAtSetUpMakeNothingAfterTheLaunch) {
  // The common set-ups, the heavy one with both guns firing and a bomb going off.
  for (const char* setup :
       {"--pref Save_CarPlay=0 --pref Save_MapPlay=0", "--pref Save_CarPlay=5 --pref Save_MapPlay=3",
        "--pref Save_CarPlay=17 --pref Save_MapPlay=6 --place 0=5 --place 1=6 --place 2=1"}) {
    Outcome r = play("pools", std::string("--scene SampleScene --launch 1 --until-end ") + setup);
    ASSERT_EQ(r.exit_code, 0) << setup;
    // The count is a number only once the run has launched. Checking that first tells a run that
    // never launched from one that made objects late.
    ASSERT_TRUE(r.report["run"]["objects_made_after_launch"].is_number()) << setup << ": never launched";
    EXPECT_EQ(r.report["run"]["objects_made_after_launch"], 0) << setup;
  }
}

TEST(GameRun, TheSameSeedAndFlagsReplayTheSameRun) {
  const std::string flags = "--scene SampleScene --pref Save_CarPlay=1 --launch 1 --until-end";
  // Different names give the two runs separate data folders, so neither can see a best score or
  // coins stored by the other.
  Outcome a = play("seed-a", flags);
  Outcome b = play("seed-b", flags);
  ASSERT_EQ(a.exit_code, 0);
  ASSERT_EQ(b.exit_code, 0);
  // Only the run's own results and the frame count are compared; measured times elsewhere in the
  // report differ from run to run.
  EXPECT_EQ(a.report["run"], b.report["run"]);
  EXPECT_EQ(a.report["frames"], b.report["frames"]);
}

TEST(GameRun, FromTheHomeScreenThePlayButtonStartsARun) {
  // The script lies outside the game's data folder because play empties that folder before it
  // starts the game.
  fs::path script = fs::temp_directory_path() / ("bonecrash-home-play-" + std::to_string(getpid()) + ".txt");
  { std::ofstream(script) << "t=1.0 pointer_down ui=#Canvas/Play\nt=1.1 pointer_up ui=#Canvas/Play\n"; }
  // The daily reward's week is complete: no panel over the menu.
  Outcome r = play("home", "--input-script " + script.string() + " --pref selectMap=7 --launch 1 --until-end");
  // Removed before the first ASSERT, which would leave the test early and the file behind.
  fs::remove(script);
  ASSERT_EQ(r.exit_code, 0) << r.report.dump(1);
  // No --scene flag was given, so the run's scene can only have been reached through the button.
  EXPECT_EQ(r.report["scene"], "SampleScene");
  EXPECT_TRUE(r.report["run"]["ended"].get<bool>());
  EXPECT_EQ(r.report["errors"].size(), 0u) << r.report["errors"].dump();
}

TEST(GameRun, StoredChoicesOutOfRangeFallBackWithAnErrorLineAndTheRunStillEnds) {
  struct Case {
    std::string prefs;
    std::string error;
    int vehicle, rider;  // what is played: only the value out of range falls back
  };
  const std::string vehicles = "(0 to " + std::to_string(kVehicleCount - 1) + ")";
  const std::string riders = "(0 to " + std::to_string(kRiderCount - 1) + ")";
  // Indices start at 0, so the count itself is the smallest vehicle number that is out of range.
  const std::string one_past = std::to_string(kVehicleCount);
  const Case cases[] = {
      {"--pref Save_MapPlay=40", "stored map 40 is out of range", 0, 0},
      {"--pref Save_MapPlay=-1", "stored map -1 is out of range", 0, 0},
      {"--pref Save_CarPlay=99", "stored vehicle 99 is out of range " + vehicles + "; using vehicle 0", 0, 0},
      {"--pref Save_CarPlay=" + one_past + " --pref Save_ChaPlay=5",
       "stored vehicle " + one_past + " is out of range " + vehicles + "; using vehicle 0", 0, 5},
      {"--pref Save_ChaPlay=" + std::to_string(kRiderCount + 2),
       "stored rider " + std::to_string(kRiderCount + 2) + " is out of range " + riders + "; using rider 0", 0, 0},
      {"--pref Save_CarPlay=7 --pref Save_ChaPlay=-3", "stored rider -3 is out of range " + riders + "; using rider 0",
       7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefs);
    Outcome r = play("fallback", "--scene SampleScene --launch 1 --until-end " + c.prefs);
    ASSERT_EQ(r.exit_code, 0);
    // Exactly one line: a bad choice must be reported once and must not set off further errors.
    ASSERT_EQ(r.report["errors"].size(), 1u) << r.report["errors"].dump();
    EXPECT_NE(r.report["errors"][0].get<std::string>().find(c.error), std::string::npos) << r.report["errors"].dump();
    EXPECT_TRUE(r.report["prefs"].contains("Save_bestScore0")) << "the run counts for the map it was played on";
    // With the vehicle one past the end and rider 5, the game must play vehicle 0 but keep rider
    // 5.
    EXPECT_EQ(r.report["run"]["vehicle"], c.vehicle);
    EXPECT_EQ(r.report["run"]["rider"], c.rider);
  }
}

TEST(GameRun, OnceTheEndPanelOpensTheCountersTheScoreLineAndThePanelAgree) {
  // Runs that went on scoring behind the panel: the rider's root kept flying and flipping.
  const char* setups[] = {
      "--seed 2912 --pref Save_CarPlay=4 --pref Save_ChaPlay=7 --pref Save_MapPlay=15 --launch 0.5 --mount 5 --frames "
      "3000",
      "--seed 796 --pref Save_CarPlay=10 --pref Save_ChaPlay=8 --pref Save_MapPlay=13 --launch 0.8 --mount 5 --frames "
      "4000"};
  for (const char* flags : setups) {
    SCOPED_TRACE(flags);
    Outcome r = play("frozen", std::string("--scene SampleScene ") + flags);
    ASSERT_EQ(r.exit_code, 0);
    const json& run = r.report["run"];
    ASSERT_FALSE(run["end_panel"].is_null()) << "the run ends well before the last frame";
    const json& c = run["counters"];
    const json& lines = run["end_panel"];
    EXPECT_EQ(lines[2], num(c, "scoreBay") + "(~" + num(c, "timeFly") + " Seconds)");
    EXPECT_EQ(lines[3], num(c, "scoreQuay") + "(" + num(c, "intFlip") + " Flips)");
    EXPECT_EQ(lines[4], num(c, "scoreVoXUong") + "(" + num(c, "intBra") + " Parts)");
    EXPECT_EQ(lines[5], num(c, "scorexevo") + "(" + num(c, "intVeh") + " Parts)");
    EXPECT_EQ(lines[6], "Score :" + num(c, "scoreInGame"));
    // The score line outside the panel must have stopped at the same total as the panel's own.
    EXPECT_EQ(run["score_line"], lines[6]);
  }
}

TEST(GameRun, TheVolcanoLiftsAVehiclesWheels) {
  std::string log;
  // Item 8 goes in all three places used here, which gives the wheels more chances to meet one.
  Outcome r = play(
      "volcano", "--scene SampleScene --pref Save_CarPlay=5 --place 0=8 --place 1=8 --place 2=8 --launch 1 --until-end",
      &log);
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.report["errors"].size(), 0u) << r.report["errors"].dump();
  EXPECT_NE(log.find("banh 3333"), std::string::npos) << "no wheel was thrown by a volcano:\n" << log;
}

TEST(GameRun, TheEndPanelStandsClearOfTheBannerWithoutThePauseButtonOnEveryScreenShape) {
  // This is 2/3 of a pixel per unit, so 45 units are 30 pixels. It holds for each width below
  // because the height stays 720.
  const double unit = 720.0 / 1080;  // pixels per canvas unit at 720 high: the canvases match height
  for (int width : {1280, 960, 1560, 480}) {
    SCOPED_TRACE(testing::Message() << width << "x720");
    Outcome r = play("layout", "--size " + std::to_string(width) + "x720 --scene SampleScene --launch 1 --until-end");
    ASSERT_EQ(r.exit_code, 0);
    const json& ui = r.report["ui"];
    // Both start as null, so a text that is not found can be told from one with a rectangle. A
    // rect holds x, y, width and height in pixels.
    json banner, title;
    for (const json& t : ui["texts"]) {
      const std::string path = t["path"];
      if (path.ends_with("HouseAdCanvas/Banner/Text")) banner = t["rect"];
      if (path == "Canvas/EndPanel/Title") title = t["rect"];
    }
    ASSERT_FALSE(banner.is_null()) << "the advert banner is up";
    ASSERT_FALSE(title.is_null()) << "the end panel is up";
    // The banner's text sits 5 units inside its strip; the panel's edge is 45 units above its title.
    const double banner_bottom = banner[1].get<double>() + banner[3].get<double>() + 5 * unit;
    // The title's top less 45 units is the panel's top edge. One pixel of slack absorbs the
    // rounding of the reported rectangles.
    EXPECT_GE(title[1].get<double>() - 45 * unit, banner_bottom - 1) << "the panel's top under the banner";
    EXPECT_GE(banner[2].get<double>(), 100 * unit) << "a banner wide enough to read";
    for (const json& c : ui["controls"]) {
      EXPECT_NE(c["path"], "Canvas/Pause") << "no pause beside the finished run";
      const json& b = c["rect"];
      // Only the panel's own controls must fit on the screen; others are checked just for not
      // being the pause button.
      if (c["path"].get<std::string>().starts_with("Canvas/EndPanel/")) {
        EXPECT_GE(b[0].get<int>(), 0);
        EXPECT_LE(b[0].get<int>() + b[2].get<int>(), width) << c["path"];
        EXPECT_LE(b[1].get<int>() + b[3].get<int>(), 720) << c["path"];
      }
    }
  }
}

TEST(GameRun, ARunThatCannotEndInTimeExitsThree) {
  // One second is too short for the crash to finish. The report must still be written, as the
  // check on ended reads it.
  Outcome r = play("short", "--scene SampleScene --launch 1 --until-end=1");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_FALSE(r.report["run"]["ended"].get<bool>());
}

// Every vehicle in every mount position, every vehicle on every map, every rider and every hazard
// item must give a run that ends with the end panel and logs no error.
struct Setup {
  // Becomes part of the test's name, so it must be unique and use only letters, digits and
  // underscores.
  std::string name;
  std::string flags;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Setup.
// Failures then show the flags to replay.
void PrintTo(const Setup& s, std::ostream* os) { *os << s.flags; }

// Varies one or two choices at a time instead of crossing them all, which keeps the number of
// whole runs manageable. Whatever a setup does not name stays at its default.
std::vector<Setup> every_setup() {
  std::vector<Setup> all;
  // kHighestMount is an inclusive limit: a vehicle whose highest mount is 2 gets three setups, 0,
  // 1 and 2.
  for (int v = 0; v < kVehicleCount; ++v)
    for (int p = 0; p <= kHighestMount[v]; ++p)
      all.push_back({"vehicle" + std::to_string(v) + "_mount" + std::to_string(p),
                     "--pref Save_CarPlay=" + std::to_string(v) + " --mount " + std::to_string(p)});
  // Map 0 is left out because the mount setups above already play every vehicle on it by default.
  for (int m = 1; m < kMapCount; ++m)
    for (int v = 0; v < kVehicleCount; ++v)
      all.push_back({"map" + std::to_string(m) + "_vehicle" + std::to_string(v),
                     "--pref Save_CarPlay=" + std::to_string(v) + " --pref Save_MapPlay=" + std::to_string(m)});
  // Rider 0 is the default and so rides in the other setups.
  for (int c = 1; c < kRiderCount; ++c)
    all.push_back({"rider" + std::to_string(c), "--pref Save_ChaPlay=" + std::to_string(c)});
  // The same item fills places 0 and 1, so each setup tests a single kind.
  for (int i = 1; i < kItemCount; ++i)
    all.push_back({"item" + std::to_string(i), "--place 0=" + std::to_string(i) + " --place 1=" + std::to_string(i)});
  return all;
}

class EverySetup : public testing::TestWithParam<Setup> {};

TEST_P(EverySetup, EndsWithTheEndPanelAndNoErrorLine) {
  Outcome r = play(GetParam().name, "--scene SampleScene --launch 1 --until-end " + GetParam().flags);
  ASSERT_EQ(r.exit_code, 0) << "the run did not end: " << r.report.dump(1);
  EXPECT_EQ(r.report["errors"].size(), 0u) << r.report["errors"].dump();
  EXPECT_EQ(r.report["run"]["end_panel"].size(), 8u);
  // The camera frames the crash: the rider's root on screen, and mostly in the middle of it.
  const json& run = r.report["run"];
  // Held as a double for the fractions below: with 300 live frames the root must be on screen in
  // at least 297 and central in at least 270.
  const double live = run["live_frames"].get<int>();
  // With no live frames the share checks would pass as 0 >= 0, so that case has to fail here.
  ASSERT_GT(live, 0);
  EXPECT_EQ(r.report["frame_ms"]["live"]["frames"].get<int>(), live) << "the crash's frame times are those frames";
  EXPECT_GE(run["root_on_screen_frames"].get<int>(), 0.99 * live) << run.dump();
  EXPECT_GE(run["root_in_centre_frames"].get<int>(), 0.9 * live) << run.dump();
  // A standing rider is about a sixth of the launch view's height.
  const double ratio = run["rider_height"].get<double>() / (2 * run["view_size"].get<double>());
  EXPECT_GE(ratio, 0.15);
  EXPECT_LE(ratio, 0.2);
}

// Each setup becomes a test of its own, such as
// Content/EverySetup.EndsWithTheEndPanelAndNoErrorLine/vehicle0_mount0, so one can be run alone
// with a filter.
INSTANTIATE_TEST_SUITE_P(Content, EverySetup, testing::ValuesIn(every_setup()),
                         [](const testing::TestParamInfo<Setup>& info) { return info.param.name; });

}  // namespace
