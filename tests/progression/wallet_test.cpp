/*
 * Checks how a change of coins reaches three places: the balance in memory, the preference store
 * and the number on the display. addcoin() updates the first two at once, while the display counts
 * towards the new balance over about a second of real time. The fixture therefore steps a world
 * frame by frame and records what is shown. The last test works on a real file in a child process
 * and checks that the log tells a saved balance from an unsaved one.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/pref_store.h"
#include "progression/Scrpit_Coin.h"

namespace {

class Wallet : public ::testing::Test {
 protected:
  // Closing comes before clearing, so the clear acts on a store with no file open and each test
  // starts without keys.
  void SetUp() override {
    bc::log::set_echo(false);
    bc::PrefStore::instance().close();
    bc::PrefStore::instance().remove_all();
  }
  void TearDown() override { bc::log::set_echo(true); }

  Scrpit_Coin* make_wallet(int balance) {
    bc::PrefStore::instance().set_int("CoinGame", balance);
    auto* w = world.create_object("wallet")->add_component<Scrpit_Coin>();
    world.step_frame(1.0 / 60);  // start shows the balance
    return w;
  }

  /// The distinct values the display shows over `seconds` of real time, at 60 frames a second
  /// and the given time scale.
  std::vector<int> shown_over(Scrpit_Coin* w, double seconds, float scale = 1.0f) {
    // The list starts with the value shown before any frame, and a value held over many frames is
    // recorded once. The time scale stays set on the world afterwards.
    world.set_time_scale(scale);
    std::vector<int> seen{w->shown()};
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      world.step_frame(1.0 / 60);
      if (w->shown() != seen.back()) seen.push_back(w->shown());
    }
    return seen;
  }

  bc::World world;
};

TEST_F(Wallet, CountSequences) {
  // Amounts up to 20 count by ones. Larger ones take ten steps of amount / 10, rounded towards
  // zero, and the last step lands on the exact balance: for 35, nine steps of 3 reach 127, then
  // 135.
  struct Case {
    int from, amount;
    std::vector<int> shown;
  } cases[] = {
      {5, 3, {5, 6, 7, 8}},
      {100, 35, {100, 103, 106, 109, 112, 115, 118, 121, 124, 127, 135}},
      {2000, -1500, {2000, 1850, 1700, 1550, 1400, 1250, 1100, 950, 800, 650, 500}},
      {0, 20, {}},
      {0, 21, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 21}},
  };
  for (auto& c : cases) {
    // An empty list stands for every value from 0 to 20, filled in here.
    if (c.shown.empty())
      for (int v = 0; v <= 20; ++v) c.shown.push_back(v);
    Scrpit_Coin* w = make_wallet(c.from);
    w->addcoin(c.amount);
    EXPECT_EQ(w->coin, c.from + c.amount) << "the balance is updated before the count";
    EXPECT_EQ(bc::PrefStore::instance().get_int("CoinGame"), c.from + c.amount);
    // Real time: the same count at time scale 0, as behind the end panel.
    EXPECT_EQ(shown_over(w, 1.2, 0.0f), c.shown) << c.from << " + " << c.amount;
    world.destroy(&w->game_object());
  }
}

TEST_F(Wallet, OneStepCountTakesOneSecondInThirds) {
  // Three coins share one second, so each step lasts 1/3 s, or 20 frames. The first frame only
  // starts the count.
  Scrpit_Coin* w = make_wallet(5);
  w->addcoin(3);
  world.step_frame(1.0 / 60);
  EXPECT_EQ(w->shown(), 5);
  for (int i = 0; i < 20; ++i) world.step_frame(1.0 / 60);  // 1/3 s after the start
  EXPECT_EQ(w->shown(), 6);
}

TEST_F(Wallet, AddZeroShowsAtOnceAndStillStores) {
  Scrpit_Coin* w = make_wallet(40);
  // make_wallet() stored the key, so it is removed to prove that adding 0 writes it again.
  bc::PrefStore::instance().remove("CoinGame");
  w->addcoin(0);
  EXPECT_EQ(w->shown(), 40);
  EXPECT_TRUE(bc::PrefStore::instance().has("CoinGame"));
  EXPECT_EQ(bc::PrefStore::instance().get_int("CoinGame"), 40);
}

TEST_F(Wallet, ABalanceAtTheTopStaysThereInsteadOfWrapping) {
  // Adding 500 to a balance 10 below the limit would overflow an int, so both the balance and the
  // display must stop at the limit.
  Scrpit_Coin* w = make_wallet(std::numeric_limits<int>::max() - 10);
  w->addcoin(500);
  EXPECT_EQ(w->coin, std::numeric_limits<int>::max());
  EXPECT_EQ(bc::PrefStore::instance().get_int("CoinGame"), std::numeric_limits<int>::max());
  shown_over(w, 1.5);
  EXPECT_EQ(w->shown(), std::numeric_limits<int>::max());
}

TEST_F(Wallet, SecondChangeCancelsTheFirstCount) {
  Scrpit_Coin* w = make_wallet(100);
  w->addcoin(100);
  // After 0.2 s the first count is still under way. The second one starts from 200, the full
  // balance, not from the value shown at that moment.
  for (int i = 0; i < 12; ++i) world.step_frame(1.0 / 60);
  w->addcoin(5);  // counts 200 -> 205 in steps of one
  auto seen = shown_over(w, 1.2);
  EXPECT_EQ(seen, (std::vector<int>{200, 201, 202, 203, 204, 205}));
  EXPECT_EQ(w->coin, 205);
}

TEST_F(Wallet, LastWalletCreatedIsTheInstance) {
  auto* a = world.create_object("a")->add_component<Scrpit_Coin>();
  auto* b = world.create_object("b")->add_component<Scrpit_Coin>();
  EXPECT_NE(a, b);
  EXPECT_EQ(Scrpit_Coin::instance.get(), b);
}

// The log line says "stored" only once the balance is on disk; a balance that cannot be
// written yet stays in memory, is said to be unsaved, and goes to disk with the next save.
TEST_F(Wallet, TheLogSaysStoredOnlyAfterTheCommit) {
  const auto dir = std::filesystem::temp_directory_path() / ("bc-wallet-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  // The file size limit and the ignored signal apply to a whole process, so a child takes them. It
  // reports through its exit code, since its test failures would not reach the parent.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    bc::PrefStore& store = bc::PrefStore::instance();
    if (!store.open(dir / "prefs.sqlite")) _exit(10);
    Scrpit_Coin* w = make_wallet(100);
    bc::log::clear_errors();
    // Exceeding the limit raises this signal, which ends the process by default; once ignored, the
    // write fails with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit r{};
    getrlimit(RLIMIT_FSIZE, &r);
    const rlim_t was = r.rlim_cur;
    // Only the soft limit drops, so it can be raised again below.
    r.rlim_cur = 0;  // the disk is full
    setrlimit(RLIMIT_FSIZE, &r);
    w->addcoin(20);
    bool said_unsaved = false;
    for (const auto& e : bc::log::errors())
      said_unsaved = said_unsaved || e.find("wallet: +20 coins, balance 120, not saved yet") != std::string::npos;
    if (!said_unsaved) _exit(11);
    if (w->coin != 120 || store.get_int("CoinGame") != 120) _exit(12);
    r.rlim_cur = was;
    setrlimit(RLIMIT_FSIZE, &r);
    // Capturing starts after the limit is restored because it writes to a temporary file.
    testing::internal::CaptureStderr();
    bc::log::set_echo(true);
    w->addcoin(5);
    const std::string out = testing::internal::GetCapturedStderr();
    if (out.find("wallet: +5 coins, balance 125 stored") == std::string::npos) _exit(13);
    store.close();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no store, 11: no unsaved line, 12: balance lost, 13: no stored line";
  // A second store reads the file afresh, so 125 (100 + 20 + 5) must have come from disk.
  bc::PrefStore again;
  ASSERT_TRUE(again.open(dir / "prefs.sqlite"));
  EXPECT_EQ(again.get_int("CoinGame"), 125) << "the unsaved balance went to disk with the next save";
  again.close();
  std::filesystem::remove_all(dir);
}

}  // namespace
