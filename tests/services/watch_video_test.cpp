// The end panel's WATCH VIDEO with the house adverts, played as a player would: the run ends,
// the button is tapped, the 6 s clip plays; the bonus is paid only for a clip watched to the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

nlohmann::json play(const std::string& name, const std::string& script) {
  const fs::path dir = fs::temp_directory_path() / ("bonecrash-watch-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "input.txt") << script;
  const std::string cmd = std::string(BONECRASH_BINARY) +
                          " --headless --seed 7 --scene SampleScene --launch 1 --frames 1500" + " --data-dir " +
                          (dir / "data").string() + " --input-script " + (dir / "input.txt").string() + " --report " +
                          (dir / "report.json").string() + " > " + (dir / "out.txt").string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream in(dir / "report.json");
  nlohmann::json r = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  std::ifstream out(dir / "out.txt");
  r["log"] = std::string{std::istreambuf_iterator<char>(out), {}};
  r["status"] = WEXITSTATUS(status);
  fs::remove_all(dir);
  return r;
}

TEST(WatchVideo, HouseClipPaysTheBonusOnlyWhenWatchedToTheEnd) {
  struct Case {
    const char* name;
    const char* script;  // the run has ended by 12 s; the clip's close control is "X"
    bool paid;
  } cases[] = {{"watched", "t=12 tap label=WATCH VIDEO\n", true},
               {"closed", "t=12 tap label=WATCH VIDEO\nt=14 tap label=X\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const nlohmann::json r = play(c.name, c.script);
    ASSERT_EQ(r["status"], 0) << r["log"].get<std::string>();
    ASSERT_TRUE(r["errors"].empty()) << r["errors"].dump(1);
    const std::string log = r["log"];
    ASSERT_NE(log.find("house advert: rewarded clip of 6 s"), std::string::npos) << log;
    const int payout = r["run"]["counters"]["scoreInGame"].get<int>() / 10;
    const int bonus = r["coins"].get<int>() - payout;
    if (c.paid) {
      EXPECT_GE(bonus, 150);
      EXPECT_LE(bonus, 299);
      EXPECT_NE(log.find("video quang cao"), std::string::npos);
    } else {
      EXPECT_EQ(bonus, 0);
      EXPECT_EQ(log.find("video quang cao"), std::string::npos);
    }
  }
}

}  // namespace
