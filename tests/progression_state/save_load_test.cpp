/*
 * Checks how a moment is saved as text and read back, with the data folder redirected to a fresh
 * temporary one for the fixture's tests. The loader answers through static state,
 * controllDaily::time_Day and hasFile, so the fixture stashes both before a test and restores them
 * afterwards. Tests either call saveDay() and inspect the bytes, or write bytes themselves, call
 * loadDay() and compare the statics and the shared error log. The one test outside the fixture
 * expects the statics' starting values, which is why restoring them matters.
 */
#include "progression/SaveLoad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/date_time.h"
#include "progression/controllDaily.h"

namespace {

class DateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string rather than
    // a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "bc-dayfile-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    bc::data_folder::set_override(dir / "data");
    saved_day = controllDaily::time_Day;
    saved_has_file = controllDaily::hasFile;
    // A recognisable date, 3 February 2001, shows whether a load wrote anything; a default date
    // could not be told from a reset.
    controllDaily::time_Day = kUntouched;
    controllDaily::hasFile = false;
    bc::log::set_echo(false);
    bc::log::clear_errors();
  }
  void TearDown() override {
    bc::data_folder::set_override({});
    controllDaily::time_Day = saved_day;
    controllDaily::hasFile = saved_has_file;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void write(const std::string& bytes) {
    std::filesystem::create_directories(dir / "data");
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // the caller loads it.
    std::ofstream(SaveLoad::filePath(), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string read() {
    std::ifstream in(SaveLoad::filePath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void expect_untouched() {
    EXPECT_EQ(controllDaily::time_Day, kUntouched);
    EXPECT_FALSE(controllDaily::hasFile);
  }

  static constexpr bc::DateTime kUntouched{2001, 2, 3, 4, 5, 6};
  std::filesystem::path dir;
  bc::DateTime saved_day;
  bool saved_has_file = false;
};

TEST(ControllDaily, StartsAtTheEarliestDateWithoutAFile) {
  EXPECT_EQ(controllDaily::time_Day, (bc::DateTime{1, 1, 1, 0, 0, 0}));
  EXPECT_FALSE(controllDaily::hasFile);
}

TEST_F(DateFile, TheFileSitsInTheDataFolder) { EXPECT_EQ(SaveLoad::filePath(), dir / "data" / "save_Day.txt"); }

TEST_F(DateFile, SaveThenLoadGivesTheMomentOfTheSave) {
  bc::DateTime before = bc::DateTime::now();
  SaveLoad().saveDay();
  bc::DateTime after = bc::DateTime::now();
  const std::string text = read();
  const std::string shape = "00/00/0000 00:00:00";  // 0: any digit
  // The sizes are compared first, which keeps text[i] in range inside the loop.
  bool fits = text.size() == shape.size();
  for (std::size_t i = 0; fits && i < shape.size(); ++i) {
    fits = shape[i] == '0' ? (text[i] >= '0' && text[i] <= '9') : text[i] == shape[i];
  }
  EXPECT_TRUE(fits) << '"' << text << '"';
  // The empty braces are the end iterator, so the distance is the number of entries; 1 means the
  // save file alone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "data"), {}), 1) << "a temporary was left";

  SaveLoad().loadDay();
  EXPECT_TRUE(controllDaily::hasFile);
  EXPECT_EQ(bc::format_date_time(controllDaily::time_Day), text);
  EXPECT_LE(before, controllDaily::time_Day);
  EXPECT_LE(controllDaily::time_Day, after);
  EXPECT_TRUE(bc::log::errors().empty());
}

TEST_F(DateFile, SaveReplacesTheWholeFile) {
  write("12/22/2026 18:45:07,and a long tail that must go away\nsecond line");
  SaveLoad().saveDay();
  // 19 is the length of "12/22/2026 18:45:07"; overwriting without truncating would leave the tail
  // and a larger size.
  EXPECT_EQ(read().size(), 19u);
}

TEST_F(DateFile, LoadReadsTheDateBeforeTheFirstComma) {
  struct Case {
    const char* text;
    bc::DateTime expected;
  } cases[] = {
      {"12/22/2026 18:45:07", {2026, 12, 22, 18, 45, 7}},
      {"12/22/2026 18:45:07,extra,more", {2026, 12, 22, 18, 45, 7}},
      {"01/02/2027 00:00:59\nsecond line", {2027, 1, 2, 0, 0, 59}},
  };
  for (const Case& c : cases) {
    // The first two cases expect the same date, so only a cleared flag proves that the second load
    // succeeded.
    controllDaily::hasFile = false;
    write(c.text);
    SaveLoad().loadDay();
    EXPECT_TRUE(controllDaily::hasFile) << c.text;
    EXPECT_EQ(controllDaily::time_Day, c.expected) << c.text;
  }
  EXPECT_TRUE(bc::log::errors().empty());
}

TEST_F(DateFile, AbsentOrEmptyFileChangesNothing) {
  SaveLoad().loadDay();
  expect_untouched();
  // The second text has a valid date, but on its second line; the empty first line makes it count
  // as empty.
  for (const char* text : {"", "\n12/22/2026 18:45:07"}) {
    write(text);
    SaveLoad().loadDay();
    expect_untouched();
  }
  EXPECT_TRUE(bc::log::errors().empty());
}

TEST_F(DateFile, AnUnreadableDateCountsAsNoFileAndSaysSo) {
  for (const char* text : {"garbage", "22.12.2026 18:45:07", "2026-12-22 18:45:07,x"}) {
    bc::log::clear_errors();
    write(text);
    SaveLoad().loadDay();
    expect_untouched();
    ASSERT_EQ(bc::log::errors().size(), 1u) << text;
    const std::string& line = bc::log::errors()[0];
    EXPECT_NE(line.find(SaveLoad::filePath().string()), std::string::npos) << line;
    std::string piece(text);
    // "2026-12-22 18:45:07,x" is cut to "2026-12-22 18:45:07"; without a comma find gives npos and
    // the whole text stays.
    piece = piece.substr(0, piece.find(','));
    EXPECT_NE(line.find("\"" + piece + "\""), std::string::npos) << line;
  }
}

TEST_F(DateFile, AFoundDateStaysWhenALaterFileIsBad) {
  write("12/22/2026 18:45:07");
  SaveLoad().loadDay();
  write("nonsense");
  SaveLoad().loadDay();
  EXPECT_TRUE(controllDaily::hasFile);
  EXPECT_EQ(controllDaily::time_Day, (bc::DateTime{2026, 12, 22, 18, 45, 7}));
}

}  // namespace
