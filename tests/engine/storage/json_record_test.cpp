/*
 * Maps JSON text onto plain structs and checks the values, the error messages and what a failure
 * leaves behind. A RecordFields specialisation pairs each JSON key with a member pointer, and
 * map_json_text fills a record, or a vector of records, through those pairs. load_record does the
 * same for a resource found under the resource roots and reports trouble through the log, so its
 * tests swap the roots and clear the log first.
 */
#include "engine/storage/json_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "temp_dir.h"

namespace {

// The defaults differ from zero and from empty text, so a test can tell a member the mapping
// skipped from one it reset.
struct Point {
  int IDCar = -1;
  std::string int_Point = "none";
  float speed = 1.5f;
  double weight = 2.25;
  bool enabled = true;
  std::vector<int> ids;
};

struct Catalogue {
  std::vector<Point> listDapAn;
  Point single;
  std::string name = "default";
  long long big = 0;
};

}  // namespace

// A specialisation must stand in a namespace that encloses bc and come before the first use that
// would instantiate it, so it sits between the two blocks of namespace code. The key text is what
// the JSON must contain; renaming a member alone does not change the accepted files.
template <>
struct bc::RecordFields<Point> {
  static constexpr auto fields = std::make_tuple(
      bc::field("IDCar", &Point::IDCar), bc::field("int_Point", &Point::int_Point), bc::field("speed", &Point::speed),
      bc::field("weight", &Point::weight), bc::field("enabled", &Point::enabled), bc::field("ids", &Point::ids));
};

template <>
struct bc::RecordFields<Catalogue> {
  static constexpr auto fields =
      std::make_tuple(bc::field("listDapAn", &Catalogue::listDapAn), bc::field("single", &Catalogue::single),
                      bc::field("name", &Catalogue::name), bc::field("big", &Catalogue::big));
};

namespace bc {
namespace {

// 9000000000 does not fit in 32 bits, so it checks the long long path, and speed is written as the
// integer 3 to show that a float member accepts it.
TEST(JsonRecord, FillsEveryFieldKindByName) {
  const char* text = R"({
    "name": "cars",
    "big": 9000000000,
    "single": {"IDCar": 4, "int_Point": "1,2,3", "speed": 3, "weight": 0.5, "enabled": false, "ids": [7, 8]},
    "listDapAn": [{"IDCar": 0}, {"IDCar": 21, "int_Point": "6"}]
  })";
  Catalogue c;
  std::string error;
  ASSERT_TRUE(map_json_text(text, c, "dapan", &error)) << error;
  EXPECT_EQ(c.name, "cars");
  EXPECT_EQ(c.big, 9000000000LL);
  EXPECT_EQ(c.single.IDCar, 4);
  EXPECT_EQ(c.single.int_Point, "1,2,3");
  EXPECT_EQ(c.single.speed, 3.0f);
  EXPECT_EQ(c.single.weight, 0.5);
  EXPECT_FALSE(c.single.enabled);
  EXPECT_EQ(c.single.ids, (std::vector<int>{7, 8}));
  ASSERT_EQ(c.listDapAn.size(), 2u);
  EXPECT_EQ(c.listDapAn[0].IDCar, 0);
  EXPECT_EQ(c.listDapAn[0].int_Point, "none");  // absent: the member's own default
  EXPECT_EQ(c.listDapAn[1].IDCar, 21);
  EXPECT_EQ(c.listDapAn[1].int_Point, "6");
}

// The merge also works inside nested records: "single" is present but has no IDCar, so the 12 set
// beforehand stays.
TEST(JsonRecord, MissingKeysKeepValuesAndUnknownKeysAreIgnored) {
  Catalogue c;
  c.name = "kept";
  c.single.IDCar = 12;
  std::string error;
  ASSERT_TRUE(map_json_text(R"({"unknown": [1, {"x": null}], "single": {"other": "x"}})", c, "r", &error)) << error;
  EXPECT_EQ(c.name, "kept");
  EXPECT_EQ(c.single.IDCar, 12);
  EXPECT_EQ(c.single.speed, 1.5f);
  EXPECT_TRUE(c.listDapAn.empty());
}

TEST(JsonRecord, IntegersAreRangeChecked) {
  Point p;
  std::string error;
  ASSERT_TRUE(map_json_text(R"({"IDCar": 2147483647})", p, "r", &error)) << error;
  EXPECT_EQ(p.IDCar, 2147483647);
  ASSERT_TRUE(map_json_text(R"({"IDCar": -2147483648})", p, "r", &error)) << error;
  // The literal 2147483648 has a type wider than int, so negating it does not overflow.
  EXPECT_EQ(p.IDCar, -2147483648);
}

// The path joins keys with dots and counts array elements from zero, so the fourth element is
// listDapAn[3]. The kind is judged before the range: 1.5 is simply not an integer, while
// 2147483648 is one and gets the message with the limits. Scalars are quoted with their value,
// arrays and objects by kind only.
TEST(JsonRecord, ErrorsNameTheResourceThePlaceAndTheExpectation) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"listDapAn": [{}, {}, {}, {"IDCar": "x"}]})",
       R"(dapan: at "listDapAn[3].IDCar": expected an integer, found string "x")"},
      {R"({"listDapAn": {}})", R"(dapan: at "listDapAn": expected an array, found object)"},
      {R"({"single": {"enabled": 1}})", R"(dapan: at "single.enabled": expected a boolean, found number 1)"},
      {R"({"single": {"speed": "1"}})", R"(dapan: at "single.speed": expected a number, found string "1")"},
      {R"({"single": {"IDCar": 1.5}})", R"(dapan: at "single.IDCar": expected an integer, found number 1.5)"},
      {R"({"single": {"IDCar": 2147483648}})",
       R"(dapan: at "single.IDCar": expected an integer from -2147483648 to 2147483647, found number 2147483648)"},
      {R"({"single": {"IDCar": -2147483649}})",
       R"(dapan: at "single.IDCar": expected an integer from -2147483648 to 2147483647, found number -2147483649)"},
      {R"({"single": {"ids": [1, true]}})", R"(dapan: at "single.ids[1]": expected an integer, found boolean true)"},
      {R"({"single": []})", R"(dapan: at "single": expected an object, found array)"},
      {R"({"name": null})", R"(dapan: at "name": expected a string, found null)"},
      {R"([1, 2])", R"(dapan: at the top: expected an object, found array)"},
  };
  for (const Case& c : cases) {
    Catalogue out;
    out.name = "untouched";
    std::string error;
    EXPECT_FALSE(map_json_text(c.text, out, "dapan", &error)) << c.text;
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(out.name, "untouched");  // a failed mapping changes nothing
    // In the ids case the 1 is acceptable and only the true after it fails, so an empty vector
    // here shows that no partial array is stored.
    EXPECT_TRUE(out.single.ids.empty());
  }
}

TEST(JsonRecord, MalformedTextIsAnErrorSayingWhere) {
  for (const char* text : {"", "{\"name\": }", "{\"name\": \"x\"", "not json"}) {
    Catalogue out;
    std::string error;
    EXPECT_FALSE(map_json_text(text, out, "jsonData", &error)) << text;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(error.rfind("jsonData: malformed JSON: ", 0), 0u) << error;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  }
  Catalogue out;
  EXPECT_FALSE(map_json_text("{", out, "r", nullptr));  // no message wanted
}

TEST(JsonRecord, TopLevelArrayOfRecords) {
  std::vector<Point> points;
  std::string error;
  ASSERT_TRUE(map_json_text(R"([{"IDCar": 1}, {"IDCar": 2, "ids": []}])", points, "r", &error)) << error;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].IDCar, 2);
  EXPECT_EQ(points[1].speed, 1.5f);
}

class LoadRecord : public ::testing::Test {
 protected:
  // The roots are shared outside the fixture, so the old ones are saved before they are replaced
  // and TearDown puts them back. Errors left by earlier tests are cleared because the tests below
  // count log lines.
  void SetUp() override {
    saved_roots = resources::roots();
    resources::set_roots({dir.path});
    log::set_echo(false);
    log::clear_errors();
  }
  void TearDown() override { resources::set_roots(saved_roots); }
  TempDir dir;
  std::vector<std::filesystem::path> saved_roots;
};

TEST_F(LoadRecord, ReadsAResourceByPath) {
  write_bytes(dir / "dapan.json", R"({"listDapAn": [{"IDCar": 3, "int_Point": "9"}]})");
  // The name carries a leading @ and no extension, yet it finds dapan.json; the next test uses the
  // plain name for the same file.
  auto c = load_record<Catalogue>("@dapan");
  ASSERT_TRUE(c.has_value());
  ASSERT_EQ(c->listDapAn.size(), 1u);
  EXPECT_EQ(c->listDapAn[0].IDCar, 3);
  EXPECT_TRUE(log::errors().empty());
}

TEST_F(LoadRecord, ABadOrMissingResourceLogsOneError) {
  write_bytes(dir / "dapan.json", R"({"listDapAn": [{"IDCar": "three"}]})");
  EXPECT_FALSE(load_record<Catalogue>("dapan").has_value());
  ASSERT_EQ(log::errors().size(), 1u);
  EXPECT_EQ(log::errors()[0], R"(load: dapan: at "listDapAn[0].IDCar": expected an integer, found string "three")");
  // Without this the first failure's line would still be counted below.
  log::clear_errors();
  EXPECT_FALSE(load_record<Catalogue>("nothing/here").has_value());
  ASSERT_EQ(log::errors().size(), 1u);
  EXPECT_NE(log::errors()[0].find("nothing/here"), std::string::npos);
}

}  // namespace
}  // namespace bc
