// The map's best replay is written on a worker thread: whoever reads the replays folder next
// sees the finished file, a lower score keeps the stored best, and a failed write still logs
// its error line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/options.h"
#include "app/systems.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"
#include "engine/replay/replay_file.h"
#include "engine/replay/replay_recorder.h"
#include "engine/storage/data_folder.h"
#include "replay/run_replays.h"
#include "support/game_test_env.h"

namespace {

namespace fs = std::filesystem;

class BestSave : public ::testing::Test {
 protected:
  void SetUp() override {
    game_test::reset_environment();
    dir = fs::temp_directory_path() /
          ("bc_best_save_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted earlier run of the same test may have left, since the folder name is
    // fixed by the test's name.
    fs::remove_all(dir);
    fs::create_directories(dir);
    bc::data_folder::set_override(dir);
    bc::app::Options o;
    o.headless = true;
    ASSERT_TRUE(bc::app::add_systems(world, o));
    bc::GameObject* box = world.create_object("spine1");
    box->tag = "StickMan";
    box->add_component<bc::SpriteRenderer>();
    auto* rec = world.system<bc::replay::ReplayRecorder>();
    rec->start({});
    for (int i = 0; i < 20; ++i) {
      box->transform().set_position({i * 0.1f, 0, 0});
      world.step_frame(0.02);
    }
    rec->stop();
    recorded = rec->replay();
    ASSERT_GT(recorded.sample_count(), 0u);
  }
  void TearDown() override {
    // The worker may still be writing, so it has to finish before the override is lifted and its
    // folder deleted.
    replays::wait_for_saves();
    bc::data_folder::set_override({});
    fs::remove_all(dir);
  }
  // Returns a fresh copy with its own header, so runs with different scores can be queued while
  // the recorded original stays as it was.
  std::shared_ptr<const bc::replay::Replay> run_scoring(int score) {
    auto r = std::make_shared<bc::replay::Replay>(recorded);
    r->header.map = 2;
    r->header.score = score;
    r->header.date = "2026-12-25 03:00:0" + std::to_string(score % 10);
    return r;
  }

  bc::World world;
  bc::replay::Replay recorded;
  fs::path dir;
};

TEST_F(BestSave, TheNextReaderOfTheFolderSeesTheBestRunAndALowerScoreKeepsIt) {
  replays::keep_if_best_in_background(run_scoring(500));
  // No wait_for_saves() comes first: list() itself has to hold back until the pending save is
  // done.
  auto entries = replays::list();
  ASSERT_EQ(entries.size(), 1u) << game_test::error_lines();
  EXPECT_EQ(entries[0].file, replays::best_file(2));
  EXPECT_EQ(entries[0].header.score, 500);

  replays::keep_if_best_in_background(run_scoring(300));
  replays::keep_if_best_in_background(run_scoring(700));  // waits for the 300 to be judged first
  // peek_header() below reads the file directly, so the wait has to be explicit here. With 500
  // stored, 300 must lose and 700 must win.
  replays::wait_for_saves();
  std::string error;
  auto best = bc::replay::peek_header(replays::best_file(2), error);
  ASSERT_TRUE(best) << error;
  EXPECT_EQ(best->score, 700);
  EXPECT_TRUE(bc::log::errors().empty()) << game_test::error_lines();
}

TEST_F(BestSave, AFailedWriteLogsItsErrorLine) {
  // A plain file takes the folder's name, so no replay can be created beneath it, whatever the
  // user's permissions.
  std::ofstream(dir / "replays") << "a file where the folder should be";
  replays::keep_if_best_in_background(run_scoring(500));
  replays::wait_for_saves();
  ASSERT_EQ(bc::log::errors().size(), 1u) << game_test::error_lines();
  // rfind with position 0 can match at the start alone, which makes this a prefix test; the
  // wording after the path is left free.
  EXPECT_EQ(bc::log::errors()[0].rfind("replay: cannot write the replay \"" + replays::best_file(2).string(), 0), 0u)
      << bc::log::errors()[0];
}

}  // namespace
