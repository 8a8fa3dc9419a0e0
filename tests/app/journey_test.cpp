// A new player's first days, played headless through input scripts on a set clock, from the
// loading scene with a fresh data folder: the daily reward, a refused purchase, runs, the map
// shop, and the streak on the following days.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Taps aim at the labels a player reads; the launch is held for 25 frames, a full gauge.
const char* kFirstDay = R"(t=3 tap label=CLAIM
t=6 tap label=PLAY
t=9 tap label=RIDERS
t=11 tap label=Babie
t=12 tap label=BUY
t=13 tap label=BACK
t=18 pointer_down ui=#Canvas/LaunchControls/LaunchButton
t=18.4167 pointer_up
t=50 tap label=REPLAY
t=58 pointer_down ui=#Canvas/LaunchControls/LaunchButton
t=58.4167 pointer_up
t=90 tap label=HOME
t=95 tap label=High Construct
t=97 tap label=High Construct
t=102 pointer_down ui=#Canvas/LaunchControls/LaunchButton
t=102.4167 pointer_up
)";

class Journey : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("bonecrash-journey-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "day1.txt") << kFirstDay;
  }
  void TearDown() override { fs::remove_all(dir); }

  /// Runs the game headless on the clock `now` and returns its report.
  json play(const std::string& now, int frames, const std::string& script = "") {
    std::string cmd = std::string(BONECRASH_BINARY) + " --headless --seed 5 --report - --data-dir " +
                      (dir / "data").string() + " --now " + now + " --frames " + std::to_string(frames);
    if (!script.empty()) cmd += " --input-script " + (dir / script).string();
    FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
    std::string out;
    char buf[4096];
    for (size_t n; p && (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = p ? pclose(p) : -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    json r = json::parse(out, nullptr, false);
    EXPECT_FALSE(r.is_discarded()) << out.substr(0, 400);
    if (!r.is_discarded()) {
      EXPECT_TRUE(r["errors"].empty()) << r["errors"].dump(1);
    }
    return r;
  }

  /// The visible texts at exit, by path.
  static json texts_under(const json& report, const std::string& prefix) {
    json out = json::array();
    for (const auto& t : report["ui"]["texts"])
      if (t["path"].get<std::string>().rfind(prefix, 0) == 0) out.push_back(t);
    return out;
  }
  static std::string text_at(const json& report, const std::string& path) {
    for (const auto& t : report["ui"]["texts"])
      if (t["path"] == path) return t["text"];
    return "(not shown)";
  }
  [[nodiscard]] std::string log_text() const {
    std::ifstream in(dir / "data" / "bonecrash.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir;
};

TEST_F(Journey, FirstDaysOfANewPlayer) {
  // The loading scene hands over to home, where the daily panel waits on day 1.
  {
    const json r = play("2026-12-10T10:00:00", 120);
    EXPECT_EQ(r["scene"], "home");
    EXPECT_EQ(text_at(r, "Canvas/Daily/Today"), "+500");
    EXPECT_EQ(r["coins"], 0);
  }
  fs::remove_all(dir / "data");
  // Up to the refused purchase: the daily panel offered +500, the claim paid it after the
  // coin flight, and BUY on a rider that costs 2000 moved only the check mark.
  {
    std::ofstream(dir / "buy.txt") << std::string(kFirstDay).substr(0, std::string(kFirstDay).find("t=13"));
    const json r = play("2026-12-10T10:00:00", 12 * 60 + 30, "buy.txt");
    EXPECT_EQ(r["scene"], "SampleScene");
    EXPECT_EQ(r["coins"], 500);
    EXPECT_FALSE(r["prefs"].contains("Save_Char_okBuy1") && r["prefs"]["Save_Char_okBuy1"] == 1);
    EXPECT_EQ(r["prefs"]["Save_Char_True0"], 1);
    EXPECT_EQ(r["prefs"]["Save_Char_True1"], 0);
    EXPECT_EQ(r["prefs"].value("Save_ChaPlay", 0), 0);
    json ticks = json::array();
    for (const auto& t : r["ui"]["texts"])
      if (t["path"].get<std::string>().find("ShopChar/List/") != std::string::npos && t["text"] == "OK")
        ticks.push_back(t["path"]);
    EXPECT_EQ(ticks, json::array({"Canvas/ShopChar/List/Entry1/Check/Tick"}));
    EXPECT_EQ(text_at(r, "Canvas/ShopChar/Preview/Name"), "Babie");
  }
  fs::remove_all(dir / "data");

  // The whole first day: two runs earn enough for the map shop, which is open on the return
  // home; High Construct is bought for 1000 and played after the interstitial.
  {
    const json r = play("2026-12-10T10:00:00", 135 * 60, "day1.txt");
    EXPECT_EQ(r["scene"], "SampleScene");
    EXPECT_EQ(r["prefs"]["Save_Map_okBuy1"], 1);
    EXPECT_EQ(r["prefs"]["Save_MapPlay"], 1);
    EXPECT_GT(r["prefs"]["Save_bestScore1"].get<int>(), 0);
    EXPECT_GT(r["prefs"]["Save_bestScore0"].get<int>(), 0);
    EXPECT_TRUE(r["run"]["ended"].get<bool>());
    const std::string log = log_text();
    EXPECT_NE(log.find("wallet: +500 coins, balance 500"), std::string::npos);
    const auto bought = log.find("wallet: -1000 coins");
    ASSERT_NE(bought, std::string::npos) << "High Construct bought for 1000";
    const auto advert = log.find("=====Intersitial Show success!=====", bought);
    ASSERT_NE(advert, std::string::npos);
    EXPECT_NE(log.find("scene: \"SampleScene\" loaded", advert), std::string::npos) << "played after the interstitial";
  }

  // The next day offers +1000; two days after that the streak starts again at +500.
  {
    const json r = play("2026-12-11T10:00:00", 120);
    EXPECT_EQ(r["scene"], "home");
    EXPECT_EQ(text_at(r, "Canvas/Daily/Today"), "+1000");
    EXPECT_EQ(r["prefs"]["selectMap"], 1);
  }
  {
    const json r = play("2026-12-11T18:00:00", 120);
    EXPECT_EQ(text_at(r, "Canvas/Daily/Today"), "(not shown)") << "a second start on the same day opens no panel";
  }
  {
    const json r = play("2026-12-13T10:05:00", 120);
    EXPECT_EQ(text_at(r, "Canvas/Daily/Today"), "+500");
    EXPECT_EQ(r["prefs"]["selectMap"], 0);
  }
}

}  // namespace
