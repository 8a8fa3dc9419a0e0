// The replay flags end to end: a run recorded headless and its replay rendered at the same frame
// give the same picture; the exported video is H.264 MP4 at 30 fps of the run's length; bad
// arguments exit 2 and unreadable or unwritable files exit 1 with their name.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/replay/replay_file.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int exit_code = -1;
  std::string err;
};

Result run_game(const std::string& args) {
  const std::string err_file = (fs::temp_directory_path() / ("bc-replay-err-" + std::to_string(getpid()))).string();
  std::string cmd = std::string(BONECRASH_BINARY) + " " + args + " > /dev/null 2> " + err_file;
  int status = std::system(cmd.c_str());
  Result r;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err_file);
  r.err.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(err_file);
  return r;
}

class ReplayCommandLine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("bc-replay-cli-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // One run, recorded, with pictures of two frames of it.
    Result r = run_game(
        "--headless --seed 7 --scene SampleScene --pref Save_CarPlay=5 --pref Save_MapPlay=3 "
        "--launch 1 --until-end --data-dir " +
        (dir / "data").string() + " --record " + (dir / "run.bcreplay").string() +
        " --screenshot 120:" + (dir / "run120.png").string() + " --screenshot 200:" + (dir / "run200.png").string());
    recorded_ok = r.exit_code == 0;
    record_err = r.err;
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }

  static inline fs::path dir;
  static inline bool recorded_ok = false;
  static inline std::string record_err;
};

/// Share of pixels in rows [y0, y1) and columns [0, x1) whose colour differs by more than 8 in a
/// channel.
double differing_share(const fs::path& a, const fs::path& b, int y0, int y1, int x1) {
  SDL_Surface* sa = IMG_Load(a.string().c_str());
  SDL_Surface* sb = IMG_Load(b.string().c_str());
  if (!sa || !sb) return 1;
  SDL_Surface* ca = SDL_ConvertSurfaceFormat(sa, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_Surface* cb = SDL_ConvertSurfaceFormat(sb, SDL_PIXELFORMAT_RGBA32, 0);
  long differ = 0, total = 0;
  for (int y = y0; y < y1 && y < ca->h; ++y)
    for (int x = 0; x < ca->w && x < x1; ++x) {
      const auto* pa = static_cast<const uint8_t*>(ca->pixels) + y * ca->pitch + x * 4;
      const auto* pb = static_cast<const uint8_t*>(cb->pixels) + y * cb->pitch + x * 4;
      int d = 0;
      for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(pa[k] - pb[k]));
      differ += d > 8;
      ++total;
    }
  for (SDL_Surface* s : {sa, sb, ca, cb}) SDL_FreeSurface(s);
  return total ? static_cast<double>(differ) / static_cast<double>(total) : 1;
}

TEST_F(ReplayCommandLine, TheReplayShowsTheRunsPictureAtTheSameFrame) {
  ASSERT_TRUE(recorded_ok) << record_err;
  std::string error;
  auto r = bc::replay::load(dir / "run.bcreplay", error);
  ASSERT_TRUE(r) << error;
  // Frame N of the replay shows frame N + first_frame - 1 of the run.
  const long shift = static_cast<long>(r->header.first_frame) - 1;
  ASSERT_LT(shift, 120);
  Result v =
      run_game("--headless --data-dir " + (dir / "view").string() + " --replay " + (dir / "run.bcreplay").string() +
               " --frames 201 --screenshot " + std::to_string(120 - shift) + ":" + (dir / "rep120.png").string() +
               " --screenshot " + std::to_string(200 - shift) + ":" + (dir / "rep200.png").string());
  ASSERT_EQ(v.exit_code, 0) << v.err;
  // The scene between the run's score lines at the top and the replay's controls at the bottom,
  // left of the run's side buttons: the run's UI is not part of a replay.
  EXPECT_LT(differing_share(dir / "run120.png", dir / "rep120.png", 170, 560, 1000), 0.002);
  EXPECT_LT(differing_share(dir / "run200.png", dir / "rep200.png", 170, 560, 1000), 0.002);
  // A frame of the replay from elsewhere in the run does differ: the check can fail.
  EXPECT_GT(differing_share(dir / "run120.png", dir / "rep200.png", 170, 560, 1000), 0.002);
}

TEST_F(ReplayCommandLine, TheVideoIsH264At30FramesASecondForTheRunsLengthOverTheSpeed) {
  ASSERT_TRUE(recorded_ok) << record_err;
  std::string error;
  auto r = bc::replay::load(dir / "run.bcreplay", error);
  ASSERT_TRUE(r) << error;
  struct {
    const char* size;
    int w, h;
    double speed;
  } cases[] = {{"1280x720", 1280, 720, 1}, {"320x180", 320, 180, 2}};
  for (const auto& c : cases) {
    const fs::path out = dir / ("video_" + std::string(c.size) + ".mp4");
    Result e = run_game("--headless --data-dir " + (dir / "export").string() + " --replay " +
                        (dir / "run.bcreplay").string() + " --export-video " + out.string() + " --video-size " +
                        c.size + " --video-speed " + std::to_string(c.speed));
    ASSERT_EQ(e.exit_code, 0) << e.err;
    EXPECT_NE(e.err.find("export: frame"), std::string::npos) << "a progress line";
    AVFormatContext* fmt = nullptr;
    ASSERT_EQ(avformat_open_input(&fmt, out.string().c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(fmt, nullptr), 0);
    ASSERT_EQ(fmt->nb_streams, 1u);
    const AVStream* s = fmt->streams[0];
    EXPECT_EQ(s->codecpar->codec_id, AV_CODEC_ID_H264);
    EXPECT_EQ(s->codecpar->width, c.w);
    EXPECT_EQ(s->codecpar->height, c.h);
    EXPECT_NEAR(av_q2d(s->avg_frame_rate), 30.0, 1e-6);
    const double expected = r->duration() / c.speed;
    EXPECT_NEAR(static_cast<double>(s->nb_frames), expected * 30, 1.0) << c.size;
    avformat_close_input(&fmt);
    EXPECT_FALSE(fs::exists(out.string() + ".part"));
  }
}

TEST_F(ReplayCommandLine, BadArgumentsExitTwoAndBadFilesExitOneNamingThem) {
  ASSERT_TRUE(recorded_ok) << record_err;
  const std::string data = " --headless --data-dir " + (dir / "bad").string();
  const std::string good = (dir / "run.bcreplay").string();
  { std::ofstream(dir / "junk.bcreplay") << "not a replay at all"; }
  struct {
    std::string args;
    int code;
    std::string named;
  } cases[] = {
      {"--export-video " + (dir / "x.mp4").string(), 2, "--replay"},
      {"--replay " + good + " --video-size 1279x720", 2, "--video-size"},
      {"--replay " + good + " --video-speed 0", 2, "--video-speed"},
      {"--replay " + good + " --record " + (dir / "r.bcreplay").string(), 2, "--record"},
      {"--replay " + (dir / "none.bcreplay").string() + " --frames 2", 1, "none.bcreplay"},
      {"--replay " + (dir / "junk.bcreplay").string() + " --frames 2", 1, "junk.bcreplay"},
      {"--replay " + (dir / "junk.bcreplay").string() + " --export-video " + (dir / "y.mp4").string(), 1,
       "junk.bcreplay"},
      {"--replay " + good + " --export-video " + (dir / "no/such/dir/z.mp4").string(), 1, "z.mp4"},
  };
  for (const auto& c : cases) {
    Result r = run_game(c.args + data);
    EXPECT_EQ(r.exit_code, c.code) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.args << "\n" << r.err;
  }
}

}  // namespace
