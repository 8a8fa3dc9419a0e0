// The quick JSON reader against nlohmann's parser: whatever it reads must be exactly what
// nlohmann reads (types included), and whatever nlohmann refuses it must refuse too.
#include "engine/core/json_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace bc {
namespace {

using nlohmann::json;

// Equal as stored: nlohmann's == calls 1 (unsigned) and 1.0 (float) equal; the dump does not.
bool same_value(const json& a, const json& b) {
  // Has to come first: the branches below look only at a's type and then read b as the same kind.
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    // The loop below tests only ia against the end, so equal sizes are what keep ib from running
    // past its own. Walking both in step works because nlohmann's default object keeps its keys
    // sorted, whatever their order in the text.
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
      if (ia.key() != ib.key() || !same_value(ia.value(), ib.value())) return false;
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!same_value(a[i], b[i])) return false;
    return true;
  }
  if (a.is_number_float()) {
    const double x = a.get<double>(), y = b.get<double>();
    return std::memcmp(&x, &y, sizeof x) == 0;  // -0.0 and 0.0 apart
  }
  // Strings, booleans, null and integers are left; with the types already matched, nlohmann's ==
  // compares them exactly.
  return a == b;
}

// The reader's answer agrees with nlohmann's: the same value, or (declining) nlohmann may
// take it but the reader never takes what nlohmann refuses.
::testing::AssertionResult agrees(const std::string& text) {
  json reference;
  // Kept apart from the value, since a refused text leaves reference as null, which is also what
  // the valid text "null" gives. The catch takes the base exception because a number too large for
  // a double, such as 1e309, is reported as out of range and not as a parse error.
  bool reference_ok = true;
  try {
    reference = json::parse(text);
  } catch (const json::exception&) {
    reference_ok = false;
  }
  auto quick = json_reader::read(text);
  // Checked before the values are compared, as reference means nothing after a refusal. An empty
  // quick passes both checks, so a reader that declined everything would agree too; tests that
  // need a real read also check has_value().
  if (quick && !reference_ok) return ::testing::AssertionFailure() << "read what nlohmann refuses: " << text;
  if (quick && !same_value(*quick, reference))
    return ::testing::AssertionFailure() << "read " << quick->dump() << " where nlohmann reads " << reference.dump()
                                         << " from: " << text;
  return ::testing::AssertionSuccess();
}

TEST(JsonReader, AgreesWithNlohmannOnEdgeCases) {
  // The last two cases give their length, 5, because a string built from the bare literal would
  // end at the zero byte inside it.
  const std::vector<std::string> cases = {
      // numbers: types, limits, forms JSON does not have
      "0", "-0", "-0.0", "1", "-1", "1.5", "1e3", "1E+3", "1e-3", "2.5e-3", "0.1", "123456789012345678",
      "18446744073709551615", "18446744073709551616", "-9223372036854775808", "-9223372036854775809",
      "9223372036854775808", "1e308", "1e309", "-1e309", "4.9e-324", "1e-400", "0e5", "0.0e-999", "01", "-", "+1", ".5",
      "1.", "1e", "1e+", "0x10", "1.5.2", "--1", "Infinity", "NaN",
      // literals and structure
      "true", "false", "null", "tru", "nul", "True", "[]", "{}", "[1,]", "[,1]", "{\"a\":1,}", "{\"a\" 1}", "{1:2}",
      "{\"a\":1 \"b\":2}", "[1 2]", "", "   ", "[", "]", "{\"a\":", "[1][2]", "1 2", " \t\r\n[ 1 ]\n ",
      "{\"a\":1,\"a\":2}", "{\"b\":1,\"a\":[true,{\"c\":null}]}", "\f1", "[1]\x01",
      // strings: escapes, surrogates, control characters, UTF-8
      "\"\"", "\"abc\"", "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"", "\"\\u0041\\u00e9\\u4e2d\"", "\"\\u0000\"",
      "\"\\ud83d\\ude00\"", "\"\\ud83d\"", "\"\\ude00\"", "\"\\ud83d\\u0041\"", "\"\\ud83dx\"", "\"\\u12\"",
      "\"\\uZZZZ\"", "\"\\x41\"", "\"\\'\"", "\"tab\there\"", "\"line\nbreak\"", "\"unterminated", "\"caf\xc3\xa9\"",
      "\"\xe4\xb8\xad\"", "\"\xf0\x9f\x98\x80\"", "\"\xc3\"", "\"\xc0\xaf\"", "\"\xe0\x80\xaf\"", "\"\xed\xa0\x80\"",
      "\"\xf4\x90\x80\x80\"", "\"\xff\"", "\"\x80\"", "\"\x7f\"", "\xef\xbb\xbf[1]", std::string("\"a\0b\"", 5),
      std::string("[1,\0]", 5)};
  for (const std::string& c : cases) EXPECT_TRUE(agrees(c));
}

TEST(JsonReader, ReadsPlainJsonItself) {
  // The common forms must not fall back to nlohmann, or the quick path buys nothing.
  for (const char* text : {"{\"objects\":[{\"name\":\"a\",\"transform\":{\"position\":[0,-4.5,1e2]}}]}",
                           "[true,false,null,\"caf\xc3\xa9 \\u00e9\",-3,18446744073709551615]"})
    EXPECT_TRUE(json_reader::read(text).has_value()) << text;
  // 600 nested arrays are valid JSON, but the reader must decline them. Declining is a permitted
  // answer, not a claim that the text is broken.
  EXPECT_FALSE(json_reader::read(std::string(600, '[') + std::string(600, ']')).has_value()) << "too deep";
}

// Random documents and random damage to them: a byte changed, dropped or doubled.
std::string random_document(std::mt19937& rng, int depth) {
  // Draws 0 to n - 1 straight from the generator. The standard fixes mt19937's output but not that
  // of its distributions, so a seed gives the same documents with every library.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Not all of these are accepted: 1e400 overflows a double and nlohmann refuses it, so even an
  // undamaged document can be one the reader must not take.
  static const std::vector<std::string> atoms = {"0",
                                                 "-0",
                                                 "7",
                                                 "-12",
                                                 "3.25",
                                                 "-1.5e-7",
                                                 "6.02E23",
                                                 "1e400",
                                                 "18446744073709551616",
                                                 "true",
                                                 "false",
                                                 "null",
                                                 "\"\"",
                                                 "\"k\"",
                                                 "\"\\u00e9\\n\"",
                                                 "\"\xc3\xa9\"",
                                                 "\"\\ud83d\\ude00\"",
                                                 "0.1",
                                                 "5e-324"};
  // 0 is an atom, 1 an object, 2 an array. Past depth 4 only atoms are made, which ends the
  // recursion with at most five containers inside one another.
  const int kind = depth > 4 ? 0 : pick(3);
  if (kind == 0) return atoms[static_cast<size_t>(pick(static_cast<int>(atoms.size())))];
  const bool obj = kind == 1;
  std::string out(1, obj ? '{' : '[');
  const int n = pick(5);
  for (int i = 0; i < n; ++i) {
    if (i) out += pick(4) ? "," : ", \n";
    // Only the keys a to d exist and an object can have four members, so repeated keys turn up
    // often and their handling is compared as well.
    if (obj) out += "\"" + std::string(1, static_cast<char>('a' + pick(4))) + "\":";
    out += random_document(rng, depth + 1);
  }
  return out + (obj ? '}' : ']');
}

TEST(JsonReader, AgreesWithNlohmannOnRandomAndDamagedDocuments) {
  // A fixed seed, so a failing document comes back on the next run.
  std::mt19937 rng(1234);
  // Characters that matter to JSON, plus control bytes and pieces of UTF-8 sequences, so that a
  // changed byte often lands near a rule of the grammar instead of being plain noise.
  static const char kBytes[] = "{}[],:\"\\ue.-+0123456789 \t\nabtrfnlsx\x01\x7f\xc3\xa9\xed\xf0";
  for (int round = 0; round < 3000; ++round) {
    std::string doc = random_document(rng, 0);
    ASSERT_TRUE(agrees(doc));
    // Damage adds up: each round spoils the already spoiled text and checks it again. Dropping the
    // byte of a one-character document such as 7 leaves it empty, and the loop must stop there
    // because rng() % 0 is undefined.
    for (int k = 0; k < 3 && !doc.empty(); ++k) {
      const size_t at = rng() % doc.size();
      switch (rng() % 3) {
        case 0:
          // sizeof counts the literal's closing zero byte, so one is taken off to keep it from
          // being drawn.
          doc[at] = kBytes[rng() % (sizeof kBytes - 1)];
          break;
        case 1:
          doc.erase(at, 1);
          break;
        default:
          doc.insert(at, 1, doc[at]);
          break;
      }
      ASSERT_TRUE(agrees(doc));
    }
  }
}

TEST(JsonReader, AgreesWithNlohmannOnTheShippedContent) {
  int files = 0;
  for (const char* root : {BONECRASH_SOURCE_RESOURCES, BONECRASH_GENERATED_RESOURCES}) {
    // With an error code, a root that cannot be opened yields an empty walk instead of an
    // exception; the count at the end then notices if too little was read.
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root, ec)) {
      if (e.path().extension() != ".json") continue;
      // Binary mode keeps line endings as they are on disk, so the reader sees the file's own
      // bytes.
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      const std::string text = s.str();
      // Asked separately because agrees() also passes when the reader declines: shipped files must
      // take the quick path.
      EXPECT_TRUE(json_reader::read(text).has_value()) << e.path();
      EXPECT_TRUE(agrees(text)) << e.path();
      ++files;
    }
  }
  // Without this, missing or empty folders would let the test pass having compared nothing.
  EXPECT_GT(files, 20);
}

TEST(JsonReader, BrokenFileStillGetsNlohmannsMessage) {
  log::set_echo(false);
  // The count runs on across tests, so only the difference is checked.
  const int before = resources::broken_count();
  EXPECT_FALSE(resources::parse_json("{\"a\": [1, 2,]}", "scenes/broken.json").has_value());
  EXPECT_EQ(resources::broken_count(), before + 1);
  ASSERT_FALSE(log::errors().empty());
  const std::string line = log::errors().back();
  EXPECT_NE(line.find("load: scenes/broken.json: not valid JSON: "), std::string::npos) << line;
  // Column 13 is the closing bracket after the trailing comma, counting from 1 in {"a": [1, 2,]}.
  // The position shows that nlohmann's own message reached the log.
  EXPECT_NE(line.find("parse error at line 1, column 13"), std::string::npos) << line;
  log::clear_errors();
}

}  // namespace
}  // namespace bc
