// A whole visit played with the keyboard alone, and with a gamepad alone: the home menu's PLAY
// through the focus, a mount position stepped, the placement view opened and closed, the
// launch gauge held and let go, until the run has ended and paid out.
#include <gtest/gtest.h>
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
};

std::string script(const Device& d) {
  std::string s;
  auto tap = [&](int frame, const char* what, int held) {
    s += "frame=" + std::to_string(frame) + " " + d.down + " " + d.field + "=" + what + "\n";
    s += "frame=" + std::to_string(frame + held) + " " + d.up + " " + d.field + "=" + what + "\n";
  };
  tap(30, d.confirm, 1);      // home: PLAY has the focus
  tap(200, d.next_mount, 1);  // the next mount position
  tap(230, d.placement, 1);   // into the placement view ...
  tap(290, d.placement, 1);   // ... and back
  tap(460, d.launch, 24);     // hold the gauge near the top, let go
  tap(760, d.launch, 24);     // again, in case the controls came up late; ignored after a launch
  return s;
}

class DeviceRun : public ::testing::TestWithParam<Device> {};

TEST_P(DeviceRun, ReachesTheEndPanelWithThatDeviceAlone) {
  const Device& d = GetParam();
  fs::path dir = fs::temp_directory_path() / ("bonecrash-device-" + std::string(d.name) + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "input.txt") << script(d);
  std::string cmd = std::string(BONECRASH_BINARY) + " --headless --seed 5 --data-dir " + dir.string() +
                    " --input-script " + (dir / "input.txt").string() + " --until-end=60 --report " +
                    (dir / "report.json").string() + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream in(dir / "report.json");
  nlohmann::json r = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  fs::remove_all(dir);

  EXPECT_EQ(WEXITSTATUS(status), 0) << r.dump(1);
  ASSERT_TRUE(r.contains("run")) << "no report";
  EXPECT_TRUE(r["errors"].empty()) << r["errors"].dump(1);
  EXPECT_EQ(r["scene"], "SampleScene") << "PLAY was not reached through the focus";
  EXPECT_EQ(r["run"]["mount_position"], 1);
  EXPECT_TRUE(r["run"]["ended"].get<bool>());
  EXPECT_GT(r["run"]["counters"]["scoreInGame"].get<int>(), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceRun,
                         ::testing::Values(Device{"keyboard", "key_down", "key_up", "key", "return", "right", "h", "space"},
                                           Device{"gamepad", "pad_down", "pad_up", "button", "a", "dpad_right", "y", "a"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
