// The seven-day reward on a set clock: new-day test, streak, date file, claims.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/date_time.h"
#include "engine/storage/pref_store.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "progression/SaveLoad.h"
#include "progression/Scrpit_Coin.h"
#include "progression/controllDaily.h"
#include "progression/controll_home.h"
#include "content/pref_keys.h"
#include "services/BridgeController.h"
#include "support/game_test_env.h"

namespace {

using Zelvat::Bridge::AdvertProvider;
using Zelvat::Bridge::ScriptedAdvertProvider;

// Runs the home scene on a chosen date with a data folder of its own. The world is held by pointer
// so that a test can start the scene several times, while files, preferences and static fields
// last from one start to the next.
class Daily : public ::testing::Test {
 protected:
  void SetUp() override {
    game_test::reset_environment();
    // mkdtemp writes the folder's real name over the six X characters, so it needs a string that
    // can be changed.
    std::string pattern = (std::filesystem::temp_directory_path() / "bc-daily-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    bc::data_folder::set_override(dir / "data");
    // The tests write the date file directly, and an output stream does not create missing
    // folders.
    std::filesystem::create_directories(dir / "data");
    fresh_process();
  }
  void TearDown() override {
    // The world goes first, while the clock, the data folder and the adverts its objects may use
    // are still in place.
    world.reset();
    bc::DateTime::set_clock(std::nullopt);
    bc::data_folder::set_override({});
    BridgeController::find_adverts = nullptr;
    // With an error code, a failed clean-up is not thrown out of the tear-down.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Static fields survive a new world, so they are reset by hand to imitate a new launch. Starting
  // the scene again without this call is a return to the home screen within the same process.
  static void fresh_process() {
    controllDaily::time_Day = bc::DateTime::earliest();
    controllDaily::hasFile = false;
  }

  /// One start of the home scene at `now`: a wallet, the home controller and the daily panel.
  controllDaily* start_home(bc::DateTime now) {
    // The old world is destroyed before the clock moves, so its objects never see the new date and
    // are gone before their successors appear.
    world.reset();
    bc::DateTime::set_clock(now);
    world = std::make_unique<bc::World>();
    world->create_object("Wallet")->add_component<Scrpit_Coin>();
    world->create_object("Home")->add_component<controll_home>()->ObjPrefabsCoin = bc::TemplateRef{"templates/ui/coin"};
    bc::GameObject* panel = world->create_object("Daily");
    panel->set_active(false);
    bc::GameObject* holder = world->create_object("DailyController");
    holder->set_active(false);  // filled in before it wakes, as a scene would be
    auto* d = holder->add_component<controllDaily>();
    d->OBJ_Daily = panel;
    // Seven tiles, one per day, each in a neutral state: marks hidden, number shown, button
    // disabled. Whatever differs later was set by the controller.
    for (int i = 0; i < 7; ++i) {
      auto add = [&](const char* what, std::vector<bc::Ref<bc::GameObject>>& list, bool active) {
        bc::GameObject* o = world->create_object(std::string(what) + std::to_string(i), &panel->transform());
        o->set_active(active);
        list.emplace_back(o);
      };
      add("passed", d->lookMap, false);
      add("tick", d->obj_true, false);
      add("number", d->obj_num, true);
      add("glow", d->objglow, false);
      auto* b = world->create_object("day" + std::to_string(i), &panel->transform())->add_component<bc::Button>();
      b->interactable = false;
      d->buttonclick.emplace_back(b);
    }
    d->txtcoin = world->create_object("today", &panel->transform())->add_component<bc::Text>();
    // Waking the controller comes last, once every list holds its seven entries.
    holder->set_active(true);
    world->step_frame(1.0 / 60);
    return d;
  }
  // A missing file reads as an empty string, so "not written" can be compared like any other
  // content.
  std::string file() const {
    std::ifstream in(SaveLoad::filePath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static bool open(const controllDaily* d) { return d->OBJ_Daily->active_self(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->step_frame(1.0 / 60);
  }

  std::filesystem::path dir;
  std::unique_ptr<bc::World> world;
};

// The streak depends on elapsed hours: from 9:00 on the 5th to 8:59 on the 7th is 47 h 59 min and
// continues it, one minute more starts again at +500. Whether a day is new depends on the day of
// the month, so 5 March and 5 April count as the same day.
TEST_F(Daily, StreakAcrossStarts) {
  struct Start {
    bc::DateTime now;
    bool panel;
    const char* today;  // the reward text when the panel opens
  };
  struct Case {
    const char* what;
    std::vector<Start> starts;
  } cases[] = {
      {"first launch, then the same day again",
       {{{2026, 3, 5, 9, 0, 0}, true, "+500"}, {{2026, 3, 5, 20, 0, 0}, false, ""}}},
      {"next day within 48 hours", {{{2026, 3, 5, 9, 0, 0}, true, "+500"}, {{2026, 3, 6, 23, 0, 0}, true, "+1000"}}},
      {"a calendar day skipped, still within 48 hours",
       {{{2026, 3, 5, 9, 0, 0}, true, "+500"}, {{2026, 3, 7, 8, 59, 0}, true, "+1000"}}},
      {"48 hours or more: day 0 again", {{{2026, 3, 5, 9, 0, 0}, true, "+500"}, {{2026, 3, 7, 9, 0, 0}, true, "+500"}}},
      {"same day of the month a month later",
       {{{2026, 3, 5, 9, 0, 0}, true, "+500"}, {{2026, 4, 5, 9, 0, 0}, false, ""}}},
      {"first launch on the first of a month opens the panel at every start that day",
       {{{2026, 3, 1, 9, 0, 0}, true, "+500"}, {{2026, 3, 1, 12, 0, 0}, true, "+500"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // File, preferences and static fields are cleared between cases, but not between the starts of
    // one case, since the streak is carried in them.
    std::filesystem::remove(SaveLoad::filePath());
    bc::PrefStore::instance().remove_all();
    fresh_process();
    for (const Start& s : c.starts) {
      const std::string before = file();
      controllDaily* d = start_home(s.now);
      EXPECT_EQ(open(d), s.panel) << bc::format_date_time(s.now);
      if (s.panel) {
        EXPECT_EQ(d->txtcoin->text, s.today);
      } else {
        EXPECT_EQ(file(), before) << "no panel, no rewrite";
      }
    }
  }
  // The first of the month leaves the file unwritten and hasFile false.
  EXPECT_FALSE(std::filesystem::exists(SaveLoad::filePath()));
  EXPECT_FALSE(controllDaily::hasFile);
}

// Day index 2 was reached 24 hours earlier, so today is index 3, worth 4000. Indexes 0 to 2 show
// as passed, 3 glows and can be pressed, and 4 to 6 still show only their numbers.
TEST_F(Daily, PanelMarksPassedDaysAndOnlyTodaysButton) {
  bc::PrefStore::instance().set_int(PrefKeys::selectMap, 2);
  // The date is written month first. The temporary stream closes at the end of the statement, so
  // the text is on disk before the scene starts.
  std::ofstream(SaveLoad::filePath()) << "03/05/2026 09:00:00";
  controllDaily* d = start_home({2026, 3, 6, 9, 0, 0});
  ASSERT_TRUE(open(d));
  EXPECT_EQ(d->Mapmo, 3);
  EXPECT_EQ(d->txtcoin->text, "+4000");
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(d->lookMap[i]->active_self(), i < 3) << i;
    EXPECT_EQ(d->obj_true[i]->active_self(), i < 3) << i;
    EXPECT_EQ(d->obj_num[i]->active_self(), i >= 3) << i;
    EXPECT_EQ(d->objglow[i]->active_self(), i == 3) << i;
    EXPECT_EQ(d->buttonclick[i]->interactable, i == 3) << i;
  }
  // Opening the panel has already moved the stored date to today, before anything is claimed.
  EXPECT_EQ(file(), "03/06/2026 09:00:00");
}

TEST_F(Daily, ClaimsPayWithTheCoinFlight) {
  struct Case {
    bool doubled;
    ScriptedAdvertProvider::Outcome video;
    int paid;
    bool still_open;
  } cases[] = {
      {false, ScriptedAdvertProvider::Outcome::NotReady, 4000, true},  // the simple claim leaves the panel open
      {true, ScriptedAdvertProvider::Outcome::Watched, 8000, false},
      {true, ScriptedAdvertProvider::Outcome::NotReady, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paid);
    bc::PrefStore::instance().remove_all();
    bc::PrefStore::instance().set_int(PrefKeys::selectMap, 2);
    std::ofstream(SaveLoad::filePath()) << "03/05/2026 09:00:00";
    fresh_process();
    ScriptedAdvertProvider ads;
    ads.rewardeds = {c.video};
    // The lambda refers to the local provider, so find_adverts is cleared at the end of the round,
    // before the provider goes out of scope.
    BridgeController::find_adverts = [&ads]() -> AdvertProvider* { return &ads; };
    controllDaily* d = start_home({2026, 3, 6, 9, 0, 0});
    c.doubled ? d->clickDailyClaimx2() : d->clickDailyClaim();
    // 30 frames are 0.5 s and the coins are still in flight. The 40 after that bring it to 1.17 s,
    // past the moment of payment.
    frames(30);
    EXPECT_EQ(Scrpit_Coin::instance->coin, 0) << "not before one second";
    frames(40);
    EXPECT_EQ(Scrpit_Coin::instance->coin, c.paid);
    EXPECT_EQ(open(d), c.still_open);
    // When no video was ready nothing was paid, so the day's button must stay usable.
    EXPECT_EQ(d->buttonclick[3]->interactable, c.paid == 0) << "a claim disables the day buttons";
    BridgeController::find_adverts = nullptr;
  }
}

// The day's tile, CLAIM and x2 all pay today's reward, and all stay on screen after the first:
// whichever comes first pays, the others pay nothing more.
TEST_F(Daily, TodaysRewardIsPaidOnceWhicheverClaimComesFirst) {
  // Stored index 0 makes today index 1, worth 1000; the tile is therefore pressed with 1.
  bc::PrefStore::instance().set_int(PrefKeys::selectMap, 0);
  std::ofstream(SaveLoad::filePath()) << "03/05/2026 09:00:00";
  ScriptedAdvertProvider ads;
  // Videos are on offer throughout, so a request count of 0 means that none was asked for, not
  // that none was available.
  ads.rewardeds = {ScriptedAdvertProvider::Outcome::Watched, ScriptedAdvertProvider::Outcome::Watched};
  BridgeController::find_adverts = [&ads]() -> AdvertProvider* { return &ads; };
  controllDaily* d = start_home({2026, 3, 6, 9, 0, 0});
  ASSERT_TRUE(open(d));
  d->clickDaily(1);
  d->clickDailyClaim();
  d->clickDailyClaimx2();
  frames(90);
  EXPECT_EQ(Scrpit_Coin::instance->coin, 1000) << "day 2 paid once";
  EXPECT_FALSE(open(d)) << "x2 after the payment only closes the panel";
  EXPECT_EQ(ads.rewarded_requests, 0) << "and shows no video";

  // A watched double claim first: the simple claim after it pays nothing.
  bc::PrefStore::instance().set_int(PrefKeys::selectMap, 0);
  // The 1000 from the first half is wiped, so the total below is the doubled claim alone: 2 ×
  // 1000. A simple claim paid on top would make it 3000.
  bc::PrefStore::instance().set_int(PrefKeys::CoinGame, 0);
  std::ofstream(SaveLoad::filePath()) << "03/05/2026 09:00:00";
  // The static fields go back to their launch state, so the panel opens again for the same date.
  fresh_process();
  d = start_home({2026, 3, 6, 9, 0, 0});
  d->clickDailyClaimx2();
  d->clickDailyClaim();
  frames(90);
  EXPECT_EQ(Scrpit_Coin::instance->coin, 2000);
  BridgeController::find_adverts = nullptr;
}

TEST_F(Daily, AnEighthDayInARowOpensNoPanel) {
  // Index 6 is the last of the seven days. The next day moves it to 7, which has no tile, so the
  // panel stays shut.
  bc::PrefStore::instance().set_int(PrefKeys::selectMap, 6);
  std::ofstream(SaveLoad::filePath()) << "03/05/2026 09:00:00";
  controllDaily* d = start_home({2026, 3, 6, 9, 0, 0});
  EXPECT_FALSE(open(d));
  EXPECT_EQ(bc::PrefStore::instance().get_int(PrefKeys::selectMap, -1), 7);
  // A day later the index is still 7: it neither counts on nor returns to 0. The default of -1 in
  // the check tells a missing key from a stored value.
  fresh_process();
  d = start_home({2026, 3, 7, 9, 0, 0});
  EXPECT_FALSE(open(d)) << "the week is complete for good";
  EXPECT_EQ(bc::PrefStore::instance().get_int(PrefKeys::selectMap, -1), 7);
}

}  // namespace
