// Where the game looks for its resources: beside the binary in a build tree, at
// ../share/bonecrash in an installed one, and in the player's --content folders first.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/resource_roots.h"

namespace {

namespace fs = std::filesystem;

class Roots : public ::testing::Test {
 protected:
  void SetUp() override {
    top = fs::temp_directory_path() / ("bonecrash-roots-" + std::to_string(getpid()));
    fs::remove_all(top);
    fs::create_directories(top);
  }
  void TearDown() override { fs::remove_all(top); }
  fs::path make(const std::string& rel) {
    fs::create_directories(top / rel);
    return top / rel;
  }
  fs::path top;
};

TEST_F(Roots, EachLayoutFindsItsOwnResources) {
  // A build tree: resources/ and generated/ beside the binary.
  fs::path build = make("build");
  make("build/resources");
  make("build/generated");
  EXPECT_EQ(bc::app::shipped_roots(build), (std::vector<fs::path>{build / "resources", build / "generated"}));

  // An installed or unpacked tree: usr/games/bonecrash and usr/share/bonecrash.
  fs::path games = make("usr/games");
  make("usr/share/bonecrash");
  EXPECT_EQ(bc::app::shipped_roots(games), (std::vector<fs::path>{top / "usr/share/bonecrash"}));

  // Neither: the folders the build was configured with, so tools run from anywhere.
  std::vector<fs::path> configured = bc::app::shipped_roots(make("elsewhere"));
  ASSERT_FALSE(configured.empty());
  EXPECT_EQ(configured.front(), fs::path(BONECRASH_SOURCE_RESOURCES));
}

TEST_F(Roots, ContentFoldersComeFirstInTheOrderGiven) {
  fs::path build = make("build");
  make("build/resources");
  auto roots = bc::app::resource_roots({"/mods/steep", "/mods/other"}, build);
  EXPECT_EQ(roots, (std::vector<fs::path>{"/mods/steep", "/mods/other", build / "resources"}));
}

nlohmann::json play_with_content(const fs::path& content, const fs::path& data) {
  fs::path report = data / "report.json";
  std::string cmd = std::string(BONECRASH_BINARY) + " --headless --seed 3 --data-dir " + data.string() + " --content " +
                    content.string() + " --scene SampleScene --launch 1 --until-end=30" + " --report " +
                    report.string() + " >/dev/null 2>&1";
  (void)std::system(cmd.c_str());
  std::ifstream in(report);
  return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}

TEST_F(Roots, AContentFileReplacesTheShippedOneAtEveryLoad) {
  // The rider is reached through "@templates/riders/rider0" from the play scene: a broken copy in
  // the content folder is the one loaded, and says so as a broken shipped file would.
  fs::path content = make("content");
  fs::create_directories(content / "templates/riders");
  std::ofstream(content / "templates/riders/rider0.json") << "{\"name\": \"rider0\",\n";
  nlohmann::json broken = play_with_content(content, make("data-broken"));
  ASSERT_TRUE(broken.contains("errors")) << broken.dump();
  ASSERT_FALSE(broken["errors"].empty());
  EXPECT_EQ(broken["errors"][0].get<std::string>().rfind("load: templates/riders/rider0: not valid JSON", 0), 0u)
      << broken["errors"].dump(1);

  // A sound copy of the shipped rider plays the run through with no error.
  fs::copy_file(fs::path(BONECRASH_SOURCE_RESOURCES) / "templates/riders/rider0.json",
                content / "templates/riders/rider0.json", fs::copy_options::overwrite_existing);
  nlohmann::json fine = play_with_content(content, make("data-fine"));
  ASSERT_TRUE(fine.contains("run")) << fine.dump();
  EXPECT_TRUE(fine["errors"].empty()) << fine["errors"].dump(1);
  EXPECT_TRUE(fine["run"]["ended"].get<bool>());
}

}  // namespace
