// Whole visits played with the keyboard alone, and with a gamepad alone: the home menu's PLAY
// through the focus, a mount position stepped, the placement view opened and closed, the
// launch gauge held and let go, until the run has ended and paid out; and the vehicle shop
// opened, a locked vehicle looked at and bought with its BUY.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Device {
  const char* name;
  const char* down;  // event types
  const char* up;
  const char* field;  // "key" or "button"
  const char* confirm;
  const char* next_mount;
  const char* placement;
  const char* launch;
  const char* vehicle_shop;
  const char* left;
};

struct Script {
  const Device& d;
  std::string text;
  void tap(int frame, const char* what, int held = 1) {
    text += "frame=" + std::to_string(frame) + " " + d.down + " " + d.field + "=" + what + "\n";
    text += "frame=" + std::to_string(frame + held) + " " + d.up + " " + d.field + "=" + what + "\n";
  }
};

std::string run_script(const Device& d) {
  Script s{d, ""};
  auto tap = [&](int frame, const char* what, int held) { s.tap(frame, what, held); };
  tap(30, d.confirm, 1);      // home: PLAY has the focus
  tap(200, d.next_mount, 1);  // the next mount position
  tap(230, d.placement, 1);   // into the placement view ...
  tap(290, d.placement, 1);   // ... and back
  tap(460, d.launch, 24);     // hold the gauge near the top, let go
  tap(760, d.launch, 24);     // again, in case the controls came up late; ignored after a launch
  return s.text;
}

std::string shop_script(const Device& d) {
  Script s{d, ""};
  s.tap(30, d.confirm);        // home: PLAY
  s.tap(200, d.vehicle_shop);  // the shop opens with the focus on BUY
  s.tap(210, d.next_mount);    // BACK
  s.tap(220, d.next_mount);    // the nearest vehicle to the right
  s.tap(230, d.confirm);       // look at it
  s.tap(240, d.left);          // BACK
  s.tap(250, d.left);          // BUY
  s.tap(260, d.confirm);
  return s.text;
}

nlohmann::json play(const Device& d, const std::string& what, const std::string& script, const std::string& args,
                    int& exit_code) {
  fs::path dir = fs::temp_directory_path() /
                 ("bonecrash-device-" + std::string(d.name) + "-" + what + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "input.txt") << script;
  std::string cmd = std::string(BONECRASH_BINARY) + " --headless --seed 5 --data-dir " + dir.string() +
                    " --input-script " + (dir / "input.txt").string() + " " + args +
                    // The daily reward's week is complete: no panel over the menu.
                    " --pref selectMap=7 --report " + (dir / "report.json").string() + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(dir / "report.json");
  nlohmann::json r = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  fs::remove_all(dir);
  return r;
}

class DeviceRun : public ::testing::TestWithParam<Device> {};

TEST_P(DeviceRun, ReachesTheEndPanelWithThatDeviceAlone) {
  const Device& d = GetParam();
  int exit_code = -1;
  nlohmann::json r = play(d, "run", run_script(d), "--until-end=60", exit_code);
  EXPECT_EQ(exit_code, 0) << r.dump(1);
  ASSERT_TRUE(r.contains("run")) << "no report";
  EXPECT_TRUE(r["errors"].empty()) << r["errors"].dump(1);
  EXPECT_EQ(r["scene"], "SampleScene") << "PLAY was not reached through the focus";
  EXPECT_EQ(r["run"]["mount_position"], 1);
  EXPECT_TRUE(r["run"]["ended"].get<bool>());
  EXPECT_GT(r["run"]["counters"]["scoreInGame"].get<int>(), 0);
}

TEST_P(DeviceRun, BuysAVehicleInTheShopWithThatDeviceAlone) {
  const Device& d = GetParam();
  int exit_code = -1;
  nlohmann::json r = play(d, "shop", shop_script(d), "--frames 300 --pref CoinGame=100000", exit_code);
  EXPECT_EQ(exit_code, 0);
  ASSERT_TRUE(r.contains("prefs")) << "no report";
  EXPECT_TRUE(r["errors"].empty()) << r["errors"].dump(1);
  int bought = 0;
  for (auto& [key, value] : r["prefs"].items())
    if (key.rfind("Save_Car_okBuy", 0) == 0 && key != "Save_Car_okBuy0" && value == 1) ++bought;
  EXPECT_EQ(bought, 1) << r["prefs"].dump(1);
  EXPECT_LT(r["coins"].get<int>(), 100000) << "BUY took the price";
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceRun,
    ::testing::Values(Device{"keyboard", "key_down", "key_up", "key", "return", "right", "h", "space", "v", "left"},
                      Device{"gamepad", "pad_down", "pad_up", "button", "a", "dpad_right", "y", "a", "x", "dpad_left"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
