/*
 * Feeds argument lists to parse_options and checks both results: a filled Options, or an empty
 * optional plus an error text. Both tests go through one small helper, which hides the error
 * string unless a test asks for it. Good lines are checked field by field; bad lines come from a
 * table that pairs each with a fragment its message must contain, so the words around a fragment
 * can change freely.
 */
#include <gtest/gtest.h>

#include "app/options.h"
#include "content/map_counts.h"

namespace bc::app {
namespace {

// The error text is copied out after parsing, whatever the result, so a caller's old string is
// overwritten. Tests of good lines leave the pointer null.
std::optional<Options> parse(std::vector<std::string> args, std::string* error = nullptr) {
  std::string e;
  auto o = parse_options(args, e);
  if (error) *error = e;
  return o;
}

TEST(Options, EveryFlagParses) {
  // --pref and --screenshot appear twice because repeats must add up in order, not replace each
  // other. --until-end takes its value after an equals sign, since the bare flag is valid too.
  auto o = parse({"--headless",
                  "--frames",
                  "120",
                  "--seed",
                  "7",
                  "--data-dir",
                  "/tmp/x",
                  "--scene",
                  "SampleScene",
                  "--pref",
                  "Save_CarPlay=3",
                  "--pref",
                  "name=a=b",
                  "--input-script",
                  "s.json",
                  "--screenshot",
                  "60:a.png",
                  "--screenshot",
                  "90:b.png",
                  "--report",
                  "-",
                  "--launch",
                  "0.25",
                  "--mount",
                  "2",
                  "--until-end=30",
                  "--place",
                  "1=5",
                  "--size",
                  "800x600"});
  // Stops the test here on failure, because the lines below dereference the optional.
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(*o->frames, 120u);
  EXPECT_EQ(*o->seed, 7u);
  EXPECT_EQ(o->data_dir, "/tmp/x");
  EXPECT_EQ(o->scene, "SampleScene");
  ASSERT_EQ(o->prefs.size(), 2u);
  EXPECT_EQ(o->prefs[1].key, "name");
  // The split is at the first equals sign: name=a=b gives the key name and the value a=b.
  EXPECT_EQ(o->prefs[1].value, "a=b");
  ASSERT_EQ(o->screenshots.size(), 2u);
  EXPECT_EQ(o->screenshots[1].frame, 90u);
  EXPECT_EQ(o->screenshots[1].file, "b.png");
  EXPECT_FLOAT_EQ(*o->launch, 0.25f);
  EXPECT_EQ(o->mount, 2);
  EXPECT_DOUBLE_EQ(*o->until_end, 30.0);
  // The outer parentheses keep the macro from splitting its arguments at the commas inside the
  // type and braces.
  EXPECT_EQ(o->place, (std::vector<std::pair<int, int>>{{1, 5}}));
  EXPECT_EQ(o->width, 800);
  auto clock = parse({"--now", "2026-12-24T09:30:05"});
  ASSERT_TRUE(clock);
  EXPECT_EQ(clock->now, "2026-12-24T09:30:05");
  EXPECT_EQ(*parse_now(clock->now), (DateTime{2026, 12, 24, 9, 30, 5}));
  auto plain = parse({"--until-end"});
  EXPECT_DOUBLE_EQ(*plain->until_end, 120.0) << "default of 120 s";
}

TEST(Options, BadCommandLinesSayWhatWasWrong) {
  // Limits are taken from kItemCount, so the --place case stays one past the last item when
  // content grows. 2026-02-30 has the right shape but is no real day, while the next case lacks
  // only the T.
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames expects a whole number"},
      {{"--pref", "novalue"}, "--pref expects KEY=VALUE"},
      {{"--screenshot", "a.png"}, "--screenshot expects FRAME:FILE.png"},
      {{"--launch", "1.5"}, "--launch expects a gauge level from 0 to 1"},
      {{"--mount", "-1"}, "--mount expects a whole number"},
      {{"--place", "0=" + std::to_string(kItemCount)}, "ITEM from 0 to " + std::to_string(kItemCount - 1)},
      {{"--until-end=0"}, "positive number of seconds"},
      {{"--data-dir", ""}, "--data-dir needs a folder"},
      {{"--pref", "CoinGame=99999999999"}, "--pref CoinGame expects a whole number from -2147483648"},
      {{"--pref", "Save_CarPlay=abc"}, "--pref Save_CarPlay expects a whole number"},
      {{"--pref", "Save_bestScore3=1.5"}, "--pref Save_bestScore3 expects a whole number"},
      {{"--pref", "TimeShowAdDefault=soon"}, "--pref TimeShowAdDefault expects a number"},
      {{"--now", "2026-02-30T10:00:00"}, "--now expects a local date and time"},
      {{"--now", "2026-12-24 10:00:00"}, "--now expects a local date and time"},
      {{"--content", "/no/such/folder"},
       "--content expects a folder laid out like resources/, not \"/no/such/folder\""},
      {{"--batch", "b.json"}, "needs both --batch FILE.json and --batch-out DIR"},
      {{"--batch-out", "out", "--jobs", "2"}, "needs both --batch FILE.json and --batch-out DIR"},
      {{"--batch", "b.json", "--batch-out", "o", "--jobs", "0"}, "--jobs expects at least 1 worker"},
      {{"--batch", "b.json", "--batch-out", "o", "--shard", "3/2"}, "--shard expects K/N with 1 <= K <= N"},
      {{"--batch", "b.json", "--batch-out", "o", "--shard", "0/2"}, "--shard expects K/N"},
      {{"--batch", "b.json", "--batch-out", "o", "--run-time-limit", "-1"}, "--run-time-limit expects a positive"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parse(c.args, &error)) << c.args[0];
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace bc::app
