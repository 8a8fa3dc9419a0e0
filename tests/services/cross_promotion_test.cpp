/*
 * Tests cross promotion from its configuration to the icon a player taps, with a loopback server
 * handing out good, damaged, oversized and missing files. SetUrl fills the controller's lists,
 * GetVideoURL picks a video and with it the package for the store link, and GetImage and GetVideo
 * answer through callbacks that arrive while frames are pumped. PromotionPanel builds on the same
 * fixture to run the panel that shows the downloaded icon. The last test stands apart and checks
 * the volume hook of the video player.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/random.h"
#include "engine/media/video_player.h"
#include "engine/storage/pref_store.h"
#include "engine/render/runtime_images.h"
#include "engine/storage/data_folder.h"
#include "engine/net/url_opener.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "service_fixture.h"
#include "presentation/controll_sound.h"
#include "services/controll_QCCheo.h"
#include "services/service_objects.h"

namespace {

using service_test::LoopbackServer;
using Zelvat::CrossPromotion::CrossPromotionController;

// Paints a w x h surface in one colour, has SDL_image save it, and returns the file's bytes. The
// file is removed before returning.
std::string png_of(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 40, 255));
  // One file per process: the suite's tests run side by side and would read each other's.
  const std::string file =
      (std::filesystem::temp_directory_path() / ("bc_promo_test_" + std::to_string(::getpid()) + ".png")).string();
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
  std::string png;
  {
    std::ifstream in(file, std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove(file);
  return png;
}

/// A PNG header that claims 50000 x 50000: refused from the header, before any decoding.
std::string huge_png_header() {
  std::string png = png_of(2, 2);
  // PNG stores its numbers with the highest byte first: 50000 is 0x0000C350, so the bytes written
  // are 00 00 C3 50.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  };
  // The width starts at byte 16, after the 8-byte signature and the header chunk's 4-byte length
  // and 4-byte type; the height follows at 20. The chunk's checksum is not updated, so nothing
  // past the size fields can be relied on.
  put32(16, 50000);
  put32(20, 50000);
  return png;
}

// Owns the server, a private data folder and the world. The world is held by pointer so that
// TearDown can destroy it before the services and the server it talks to.
class CrossPromotion : public ::testing::Test {
 protected:
  void SetUp() override {
    service_test::fresh_services("");
    bc::sdk::services().settings.store_web = "https://play.google.com";
    data_dir = std::filesystem::temp_directory_path() / ("bc_promo_" + std::to_string(::getpid()));
    // Clears what an earlier run under the same process id may have left, since a cached clip
    // would upset the download count.
    std::filesystem::remove_all(data_dir);
    bc::data_folder::set_override(data_dir);
    world = std::make_unique<bc::World>();
    cp = world->create_object("CrossPromotionController")->add_component<CrossPromotionController>();
    auto& s = server.server;
    s.Get("/icon.png",
          [](const httplib::Request&, httplib::Response& r) { r.set_content(png_of(64, 48), "image/png"); });
    s.Get("/corrupt.png", [](const httplib::Request&, httplib::Response& r) {
      std::string bad = png_of(8, 8);
      // Half the bytes are missing, so the download succeeds but the decoding fails.
      bad.resize(bad.size() / 2);
      r.set_content(bad, "image/png");
    });
    s.Get("/huge.png",
          [](const httplib::Request&, httplib::Response& r) { r.set_content(huge_png_header(), "image/png"); });
    s.Get("/clip.mp4", [this](const httplib::Request&, httplib::Response& r) {
      // Counts real requests, which is how a cache hit is told from a second download. It is
      // atomic because the handler runs on a server thread.
      ++video_downloads;
      r.set_content("video bytes", "video/mp4");
    });
    s.Get("/gone.mp4", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
  }
  void TearDown() override {
    world.reset();
    service_test::clear_instances();
    bc::sdk::shutdown_services();
    server.stop();
    bc::data_folder::set_override({});
    std::filesystem::remove_all(data_dir);
    bc::log::set_echo(true);
  }
  // Turns the callback of GetImage into a return value by stepping frames until it has run, for 5
  // seconds at most. The result names a texture in runtime_images.
  std::string image_of(const std::string& path) {
    std::string tex;
    bool called = false;
    cp->GetImage(server.url(path), [&](const std::string& t) {
      tex = t;
      called = true;
    });
    service_test::pump(
        *world, [&] { return called; }, 5);
    EXPECT_TRUE(called) << "the callback runs whatever the download gave";
    return tex;
  }

  LoopbackServer server;
  std::filesystem::path data_dir;
  std::unique_ptr<bc::World> world;
  CrossPromotionController* cp = nullptr;
  std::atomic<int> video_downloads{0};
};

TEST_F(CrossPromotion, ListsAreAppendedAndTheStoreLinkFollowsThePickedVideo) {
  // Dashes separate the list entries, and a video belongs to the package at the same index: a to
  // p, b to q, c to r. The last argument is the promotion switch.
  cp->SetUrl("", "", "a-b-c", "p-q-r", "ignored", 1, 0, 1, 0, 1, 0, 1);
  EXPECT_EQ(cp->videoURLList, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(cp->EnableCrossPromotion);
  EXPECT_EQ(CrossPromotionController::EnableVideoOnStart(), 1);
  EXPECT_EQ(CrossPromotionController::EnableBannerOnSetting(), 1);
  const std::map<std::string, std::string> pair{{"a", "p"}, {"b", "q"}, {"c", "r"}};
  // A fixed seed makes the picks repeatable, and 30 of them give each of the three pairs a good
  // chance to come up.
  bc::random::seed(3);
  for (int i = 0; i < 30; ++i) {
    const std::string v = cp->GetVideoURL();
    ASSERT_EQ(cp->AndroidAppPackage, pair.at(v)) << v;
    EXPECT_EQ(cp->store_link(), "https://play.google.com/store/apps/details?id=" + pair.at(v));
  }
  // The last argument is now 2: any test for "not zero" would leave promotion on.
  cp->SetUrl("", "", "a-b-c", "p-q-r", "", 1, 0, 1, 0, 1, 0, 2);
  EXPECT_EQ(cp->videoURLList.size(), 6u) << "a second configuration appends";
  EXPECT_FALSE(cp->EnableCrossPromotion) << "only 1 switches promotion on";
}

TEST_F(CrossPromotion, ShortPackageListLeavesTheLinkEmpty) {
  // Three videos but one package: a gets p, while b and c have no partner. Their picks must clear
  // the package, or the link would still lead to the game of an earlier pick.
  cp->SetUrl("", "", "a-b-c", "p", "", 0, 0, 0, 0, 0, 0, 1);
  bc::random::seed(1);
  for (int i = 0; i < 30; ++i) {
    const std::string v = cp->GetVideoURL();
    EXPECT_EQ(cp->AndroidAppPackage, v == "a" ? "p" : "") << v;
    EXPECT_EQ(cp->store_link().empty(), v != "a");
  }
  cp->videoURLList.clear();
  cp->videoURL = "kept";
  EXPECT_EQ(cp->GetVideoURL(), "kept") << "an empty list returns the last pick unchanged";
}

TEST_F(CrossPromotion, ImagesWithinTheCapsAreDecodedOthersKeepTheOnePixelTexture) {
  // Each path must still yield a usable texture, 1 x 1 when there is no picture. An error is
  // logged when data came but could not be used; a missing file, which has no handler on the
  // server, stays silent.
  struct Case {
    const char* path;
    int width, height;
    bool error_line;
  } cases[] = {{"/icon.png", 64, 48, false},
               {"/corrupt.png", 1, 1, true},
               {"/huge.png", 1, 1, true},
               {"/none.png", 1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    bc::log::clear_errors();
    const std::string tex = image_of(c.path);
    const auto* px = bc::runtime_images::get(tex);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px->width, c.width);
    EXPECT_EQ(px->height, c.height);
    EXPECT_EQ(!bc::log::errors().empty(), c.error_line) << game_test::error_lines();
  }
}

TEST_F(CrossPromotion, HeaderSizesAreReadBeforeDecoding) {
  // The size comes back although the file holds no such picture, so it must have been read from
  // the header fields alone.
  EXPECT_EQ(bc::runtime_images::sniff_size(huge_png_header()), (std::pair<int, int>{50000, 50000}));
  std::string why;
  EXPECT_FALSE(bc::runtime_images::decode(huge_png_header(), {}, &why));
  EXPECT_NE(why.find("50000 x 50000"), std::string::npos) << why;
  // 5u << 20 is 5 MiB, so the length is enough to refuse it, whatever the bytes are.
  EXPECT_FALSE(bc::runtime_images::decode(std::string(5u << 20, 'x'), {}, &why)) << "over 4 MiB";
  EXPECT_FALSE(bc::runtime_images::decode("GIF", {}, &why));
}

TEST_F(CrossPromotion, CacheNamesStayInsideTheCacheFolder) {
  // No name means the address must not be cached: its last part is empty or "..". For "b
  // c$.mp4?x=/../y" the query has to go first, or its last slash would give "y"; then the space
  // and the dollar sign are dropped, leaving "bc.mp4". Backslashes separate parts just as slashes
  // do, so "evil" comes out alone.
  struct Case {
    const char* url;
    std::optional<std::string> name;
  } cases[] = {
      {"http://h/videos/clip.mp4", "clip.mp4"},  {"http://h/v/../../x", "x"},          {"../../x", "x"},
      {"http://h/a/..", std::nullopt},           {"http://h/a/", std::nullopt},        {"/etc/passwd", "passwd"},
      {"http://h/a/b c$.mp4?x=/../y", "bc.mp4"}, {"http://h/a\\..\\..\\evil", "evil"},
  };
  for (const Case& c : cases) EXPECT_EQ(CrossPromotionController::cache_name(c.url), c.name) << c.url;
}

TEST_F(CrossPromotion, VideoCacheIsReusedAndAFailedDownloadIsNotKept) {
  // The optional tells a callback with an empty path, which is how a failed download reports, from
  // a callback that never came.
  auto fetch = [&](const std::string& url) {
    std::optional<std::string> got;
    cp->GetVideo(url, [&](const std::string& p) { got = p; });
    service_test::pump(
        *world, [&] { return got.has_value(); }, 5);
    return got.value_or("<no callback>");
  };
  const std::string path = fetch(server.url("/clip.mp4"));
  EXPECT_EQ(std::filesystem::path(path).parent_path(), CrossPromotionController::cache_folder());
  EXPECT_EQ(fetch(server.url("/clip.mp4")), path);
  EXPECT_EQ(video_downloads, 1) << "the second call reads the cached file";
  EXPECT_EQ(fetch(server.url("/gone.mp4")), "");
  // A file left behind by the 404 would be taken for a cached clip on the next request.
  EXPECT_FALSE(std::filesystem::exists(CrossPromotionController::cache_folder() / "gone.mp4"));
  // The dots are dropped from the cache name, which is clip.mp4 again, so the path must stay
  // directly in the cache folder.
  const std::string escaped = fetch(server.url("/../../clip.mp4"));
  EXPECT_EQ(std::filesystem::path(escaped).parent_path(), CrossPromotionController::cache_folder());
}

}  // namespace

namespace {

// Adds the panel's static state and the address opener to what must be put back after a test.
class PromotionPanel : public CrossPromotion {
 protected:
  void TearDown() override {
    // These statics outlive the world, so they are cleared here before the base class destroys it.
    controll_QCCheo::instance = nullptr;
    controll_QCCheo::clgtx = false;
    bc::net::set_url_opener({});
    CrossPromotion::TearDown();
  }
  /// The icon arrives, then a panel starts (as a new scene's would) and runs for `seconds`.
  controll_QCCheo* panel_after_icon(int enable, float scale, double seconds) {
    cp->SetUrl(server.url("/icon.png"), "", "", "", "", 0, 0, 1, 0, 0, 0, enable);
    // Waits for the icon before the clock is scaled, so the scale given affects just the panel's
    // own run.
    service_test::pump(
        *world, [&] { return !cp->appIcon.empty(); }, 5);
    world->step_frame(1.0 / 60);  // the controller gives the scene its panel
    auto* p = controll_QCCheo::instance.get();
    world->set_time_scale(scale);
    // Each step is a sixtieth of a second of unscaled time: 1.2 seconds make 72 frames.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) world->step_frame(1.0 / 60);
    return p;
  }
  static bool icon_shown(controll_QCCheo* p) { return p && p->showPelmar[0]->game_object().active_self(); }
};

TEST_F(PromotionPanel, IconShowsAfterAScaledSecondOnlyWhenPromotionIsOn) {
  // The icon needs one second of scaled time: 1.2 is enough and 0.5 is not, and at scale 0 even 5
  // seconds of frames add nothing. The rows with enable 0 and 2 wait long enough, so there the
  // switch alone keeps the icon hidden.
  struct Case {
    int enable;
    float scale;
    double seconds;
    bool shown;
  } cases[] = {{1, 1, 1.2, true}, {1, 1, 0.5, false}, {1, 0, 5, false}, {0, 1, 2, false}, {2, 1, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "enable " << c.enable << ", scale " << c.scale << ", " << c.seconds << " s");
    controll_QCCheo* p = panel_after_icon(c.enable, c.scale, c.seconds);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(icon_shown(p), c.shown);
    if (c.shown) {
      auto* rect = p->showPelmar[0]->game_object().get_component<bc::UIRect>();
      EXPECT_EQ(rect->size, (bc::Vec2{64, 48})) << "the icon at its native size";
    }
    // The scale belongs to the world, which the cases share; left at 0 it would freeze the next
    // one. The old panel is destroyed so that the next case does not measure its timer.
    world->set_time_scale(1);
    world->destroy(&p->game_object());
    world->step_frame(1.0 / 60);
    world->step_frame(1.0 / 60);
  }
}

TEST_F(PromotionPanel, TappingTheIconOpensTheStorePageOfThePickedGame) {
  std::vector<std::string> opened;
  bc::net::set_url_opener([&](const std::string& u) {
    opened.push_back(u);
    return true;
  });
  controll_QCCheo* p = panel_after_icon(1, 1, 1.2);
  ASSERT_TRUE(icon_shown(p));
  // The tap works before any pick, but the store link is then empty, so it logs its line and opens
  // nothing.
  p->showPelmar[0]->game_object().get_component<bc::Button>()->click();
  EXPECT_TRUE(opened.empty()) << "no game picked yet";
  EXPECT_TRUE(service_test::logged("link dau"));
  cp->videoURLList = {"v"};
  cp->AndroidAppPackageList = {"com.maker.other"};
  // With one entry the pick is certain. This call, not the filling of the lists, sets the package
  // that the link is built from.
  cp->GetVideoURL();
  p->showPelmar[0]->game_object().get_component<bc::Button>()->click();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.maker.other"}));
}

}  // namespace

namespace {

// A video's sound follows the music switch and volume, read at each frame of the video.
TEST(VideoSound, FollowsTheMusicSwitchAndVolume) {
  bc::log::set_echo(false);
  // Starts from empty preferences, because the first check expects full volume when nothing is
  // stored.
  bc::PrefStore::instance().close();
  bc::PrefStore::instance().remove_all();
  {
    bc::World world;
    ZelvatMobileAds::create_service_objects_if_missing(world);
    // Creating the service objects installs this static function; the tests below call it as the
    // player would.
    ASSERT_TRUE(bc::VideoPlayer::sound_level);
    EXPECT_FLOAT_EQ(bc::VideoPlayer::sound_level(), 1.0f) << "nothing set: full";
    bc::PrefStore::instance().set_int("music_volume", 40);
    bc::PrefStore::instance().set_int("sound_volume", 90);
    EXPECT_FLOAT_EQ(bc::VideoPlayer::sound_level(), 0.4f) << "the music volume, not the effects one";
    // Up to here no controll_sound exists and the stored volume alone decides. Adding one with its
    // switches untouched must not change the level.
    auto* sound = world.create_object("Sound")->add_component<controll_sound>();
    world.step_frame(1.0 / 60);
    EXPECT_FLOAT_EQ(bc::VideoPlayer::sound_level(), 0.4f);
    sound->musicOff = true;
    EXPECT_FLOAT_EQ(bc::VideoPlayer::sound_level(), 0.0f) << "music off: the video is silent";
    sound->effectOff = true;
    sound->musicOff = false;
    EXPECT_FLOAT_EQ(bc::VideoPlayer::sound_level(), 0.4f) << "the effects switch does not touch it";
  }
  // The static references and the level function would otherwise reach into later tests of the
  // same process.
  controll_sound::instance.reset();
  service_test::clear_instances();
  bc::VideoPlayer::sound_level = nullptr;
  bc::PrefStore::instance().remove_all();
  bc::log::set_echo(true);
}

}  // namespace
