// The folder listing that answers "is there a file for this path?" must agree with find, which
// tries every name on disk: same names, same order of roots, files only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/resources.h"

namespace bc::test {
namespace {

namespace fs = std::filesystem;

class FileIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = resources::roots();
    base_ = fs::temp_directory_path() / "bc_file_index_test";
    fs::remove_all(base_);
    for (const char* r : {"a", "b"}) fs::create_directories(base_ / r / "anims");
    resources::set_roots({base_ / "a", base_ / "b"});
  }
  void TearDown() override {
    resources::set_roots(saved_);
    fs::remove_all(base_);
  }
  void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "{}";
  }

  std::vector<fs::path> saved_;
  fs::path base_;
};

TEST_F(FileIndexTest, AgreesWithFindOnEveryKindOfName) {
  touch(base_ / "a/anims/plain.json");
  touch(base_ / "a/anims/bare");
  touch(base_ / "b/anims/second.wav");  // only in the second root
  touch(base_ / "a/top.txt");           // no folder in the path
  fs::create_directories(base_ / "a/anims/folder");
  fs::create_directories(base_ / "a/anims/folder.json");  // a folder with a file's name
  touch(base_ / "a/anims/folder.png");
  fs::create_directories(base_ / "a/anims/only_folder");
  fs::create_symlink(base_ / "a/anims/plain.json", base_ / "a/anims/linked.json");
  fs::create_symlink(base_ / "a/anims/only_folder", base_ / "a/anims/linked_folder.json");
  fs::create_symlink(base_ / "a/anims/nowhere", base_ / "a/anims/dangling.json");
  touch(base_ / "elsewhere/abs.json");
  const std::string absolute = (base_ / "elsewhere/abs").string();

  resources::FileIndex index;
  for (const std::string& path : std::vector<std::string>{
           "anims/plain", "@anims/plain", "anims/plain.json", "anims/bare", "anims/second", "top", "anims/folder",
           "anims/only_folder", "anims/linked", "anims/linked_folder", "anims/dangling", "anims/missing",
           "missing/deep/clip", "anims/", "anims", "", "@", absolute, absolute + "_not"}) {
    SCOPED_TRACE("path \"" + path + "\"");
    EXPECT_EQ(index.exists(path), resources::find(path).has_value());
  }
  EXPECT_TRUE(index.exists("anims/second")) << "the table holds files found, not only misses";
  EXPECT_FALSE(index.exists("anims/only_folder"));
}

}  // namespace
}  // namespace bc::test
