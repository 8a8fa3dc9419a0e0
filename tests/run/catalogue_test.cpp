/*
 * Checks the vehicle catalogue from its JSON text to the object that serves it. LoadJsonDA turns a
 * named resource into records, check_catalogue returns a list of fault texts that is empty when
 * the rules hold, and Loading keeps the records in textthongtin and looks them up by vehicle id.
 * The fixture points the resource roots at small test files; tests of the shipped data switch the
 * roots before loading. Failures are read from the shared error log, which is emptied before each
 * test.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "progression/Loading.h"
#include "run/register.h"

namespace {

// Records the catalogue needs: one per vehicle and mount position.
int mount_positions() {
  int n = 0;
  // kHighestMount holds the highest index, not a count: a highest position of 3 means positions 0
  // to 3, so four records.
  for (int highest : kHighestMount) n += highest + 1;
  return n;
}

class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    register_types_once();
    bc::log::set_echo(false);
    bc::log::clear_errors();
    bc::resources::set_roots({std::string(BONECRASH_TEST_FIXTURES) + "/run"});
  }
  void TearDown() override { bc::log::set_echo(true); }
  static void register_types_once() {
    // A local static is initialised once per process, so registration runs a single time although
    // SetUp calls this for each test. The comma expression turns the call into a value to store.
    static bool done = (register_run_types(), true);
    (void)done;
  }
};

TEST_F(Catalogue, ListLookupKeepsFileOrderAcrossInterleavedVehicles) {
  auto recs = loadJson::LoadJsonDA("small_catalogue");
  ASSERT_EQ(recs.size(), 7u);
  Loading holder_probe;  // lookups need no scene
  holder_probe.textthongtin = recs;
  auto v3 = holder_probe.GetResultByIDCarint_sl(3);
  ASSERT_EQ(v3.size(), 5u);
  EXPECT_EQ(v3[0].int_Point, "1");
  EXPECT_EQ(v3[1].int_Point, "2");
  EXPECT_EQ(v3[4].int_Point, "5") << "a fifth record is kept in order; the run never reads it";
  // An unknown vehicle gives an empty list and, as the later check of the log shows, no error; the
  // single-record lookup differs.
  EXPECT_EQ(holder_probe.GetResultByIDCarint_sl(7).size(), 0u);
  EXPECT_EQ(holder_probe.GetResultByIDCarint_Point(3), "1");
  EXPECT_EQ(holder_probe.GetResultByIDCar_Point(3), "6 7");
  // Missing keys keep their defaults; other keys are ignored.
  auto v0 = holder_probe.GetResultByIDCarint_sl(0);
  ASSERT_EQ(v0.size(), 2u);
  EXPECT_EQ(v0[1].SLPoint, "");
  EXPECT_EQ(v0[1].int_PointCar, "");
  EXPECT_TRUE(bc::log::errors().empty());
  EXPECT_EQ(holder_probe.GetResultByIDCar_Point(9), "");
  EXPECT_EQ(bc::log::errors().size(), 1u) << "a single-record lookup without a record is an error";
}

TEST_F(Catalogue, MalformedCatalogueFailsWithNameAndPlace) {
  struct Case {
    const char* file;
    const char* must_contain;
  } cases[] = {{"bad_catalogue_type", "listDapAn[1].IDCar"}, {"bad_catalogue_text", "bad_catalogue_text"}};
  for (const auto& c : cases) {
    bc::log::clear_errors();
    EXPECT_TRUE(loadJson::LoadJsonDA(c.file).empty()) << c.file;
    ASSERT_FALSE(bc::log::errors().empty());
    EXPECT_NE(bc::log::errors().back().find(c.must_contain), std::string::npos) << bc::log::errors().back();
  }
}

TEST_F(Catalogue, RulesCheckCountsListsAndIds) {
  std::vector<saveJsonPoint> recs;
  // Builds a catalogue that just meets the rules: a record for each mount position, with the last
  // field left empty for vehicle 0.
  for (int c = 0; c < kVehicleCount; ++c)
    for (int p = 0; p <= kHighestMount[static_cast<size_t>(c)]; ++p) recs.push_back({c, "1 2", "1", c > 0 ? "4" : ""});
  EXPECT_TRUE(check_catalogue(recs).empty());

  auto broken = recs;
  broken.pop_back();                 // the last vehicle one short
  broken[0].int_Point = "";          // no push point
  broken[10].int_PointCar = "4  5";  // doubled space
  broken[11].SLPoint = "1 15";       // no such part
  auto faults = check_catalogue(broken);
  // Four changes must give exactly four faults, those of the records in record order and the
  // missing record last.
  ASSERT_EQ(faults.size(), 4u);
  EXPECT_NE(faults[0].find("int_Point needs at least one part id"), std::string::npos);
  EXPECT_NE(faults[1].find("single spaces"), std::string::npos);
  EXPECT_NE(faults[2].find("part id 15"), std::string::npos);
  const int last = kVehicleCount - 1, need = kHighestMount[static_cast<size_t>(last)] + 1;
  EXPECT_NE(faults[3].find(bc::log::concat("vehicle ", last, " has ", need - 1, " records, needs ", need)),
            std::string::npos)
      << faults[3];
}

TEST_F(Catalogue, ShippedCatalogueHonoursEveryRule) {
  bc::resources::set_roots({BONECRASH_SOURCE_RESOURCES});
  auto recs = loadJson::LoadJsonDA("dapan");
  EXPECT_EQ(recs.size(), static_cast<size_t>(mount_positions()));
  auto faults = check_catalogue(recs);
  // front() would be undefined on an empty list, but gtest evaluates the streamed message only
  // when the expectation fails.
  EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_F(Catalogue, HolderReadsOnceAndFirstOneWinsAcrossScenes) {
  bc::resources::set_roots({BONECRASH_SOURCE_RESOURCES});
  bc::World world;
  auto* first = world.create_object("holder")->add_component<Loading>();
  EXPECT_EQ(Loading::instance.get(), first);
  EXPECT_EQ(first->textthongtin.size(), static_cast<size_t>(mount_positions()));
  EXPECT_TRUE(first->game_object().persistent());
  // Held as a Ref from the start: the raw pointer dangles once the copy is gone.
  bc::Ref<Loading> copy(world.create_object("holder2")->add_component<Loading>());
  // The copy must still exist here, otherwise the later check would not show that it went away
  // during the frame.
  ASSERT_TRUE(copy);
  world.step_frame(1.0 / 60);
  EXPECT_EQ(Loading::instance.get(), first);
  EXPECT_FALSE(copy) << "a later copy destroys itself";
}

}  // namespace
