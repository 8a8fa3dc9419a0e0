/*
 * Tests where the data folder lies and how files in it are made, replaced and read. An override
 * wins over XDG_DATA_HOME, which wins over HOME. The override, the environment and the error log
 * belong to the whole process, so the fixture and EnvVar reset them around tests; the counts of
 * logged errors rely on that. The file tests work on real files in a temporary folder and look at
 * the target as well as at what is left beside it. Failures are forced with a file or folder in
 * the way, or with a size limit in a child process.
 */
#include "engine/storage/data_folder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "temp_dir.h"

namespace bc {
namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvVar {
 public:
  // A null value removes the variable. The old value is copied first, since setenv may invalidate
  // what getenv returned.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object, as a literal does.
  const char* name_;
  // Empty means the variable was not set, which differs from set to an empty string, so the
  // destructor knows whether to unset it.
  std::optional<std::string> old_;
};

class DataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_echo(false);
    log::clear_errors();
  }
  // The override would otherwise carry over into the next test.
  void TearDown() override { data_folder::set_override({}); }
  TempDir dir;
};

// An empty string stands for not given. A relative XDG path is passed over in favour of HOME,
// while a relative override is taken as it is. The override also gets no bonecrash folder added.
TEST(DataFolderResolve, OverrideThenXdgThenHome) {
  struct Case {
    const char* override_dir;
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/games/data", "/xdg", "/home/p", "/games/data"},
      {"", "/xdg", "/home/p", "/xdg/bonecrash"},
      {"", "", "/home/p", "/home/p/.local/share/bonecrash"},
      {"", "relative/xdg", "/home/p", "/home/p/.local/share/bonecrash"},
      {"rel/dir", "/xdg", "/home/p", "rel/dir"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(data_folder::resolve(c.override_dir, c.xdg, c.home), std::filesystem::path(c.expected))
        << c.override_dir << "|" << c.xdg << "|" << c.home;
  }
}

TEST_F(DataFolder, PathFollowsTheEnvironmentAndTheOverride) {
  EnvVar xdg("XDG_DATA_HOME", dir.path.c_str());
  EXPECT_EQ(data_folder::path(), dir.path / "bonecrash");
  {
    // These two end with the block and put back the outer XDG value, which the last check of this
    // test needs.
    EnvVar no_xdg("XDG_DATA_HOME", nullptr);
    EnvVar home("HOME", "/somewhere/home");
    EXPECT_EQ(data_folder::path(), std::filesystem::path("/somewhere/home/.local/share/bonecrash"));
  }
  data_folder::set_override(dir / "chosen");
  EXPECT_EQ(data_folder::path(), dir / "chosen");
  data_folder::set_override({});
  EXPECT_EQ(data_folder::path(), dir.path / "bonecrash");
}

TEST_F(DataFolder, EnsureCreatesTheFolder) {
  // Neither level exists yet, so ensure has to create the parent too.
  data_folder::set_override(dir / "a" / "b");
  EXPECT_FALSE(std::filesystem::exists(dir / "a"));
  auto made = data_folder::ensure();
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(*made, dir / "a" / "b");
  EXPECT_TRUE(std::filesystem::is_directory(*made));
}

TEST_F(DataFolder, EnsureFailsWhereAFileStands) {
  write_bytes(dir / "taken", "x");
  data_folder::set_override(dir / "taken");
  EXPECT_FALSE(data_folder::ensure().has_value());
  ASSERT_EQ(log::errors().size(), 1u);
  EXPECT_NE(log::errors()[0].find((dir / "taken").string()), std::string::npos);
}

TEST_F(DataFolder, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  const std::filesystem::path file = dir / "sub" / "f.txt";
  // The second text is shorter, so a leftover tail of the first would show. The length 8 keeps the
  // bytes after the embedded null, which a plain literal would drop. The empty text must give an
  // empty file, not a missing one.
  const std::string contents[] = {"first, longer content", "second", std::string("bin\0ary\n", 8), ""};
  for (const std::string& bytes : contents) {
    ASSERT_TRUE(data_folder::write_file_atomic(file, bytes));
    EXPECT_EQ(read_bytes(file), bytes);
    EXPECT_EQ(data_folder::read_file(file), bytes);
    EXPECT_EQ(std::set<std::string>(dir.names()), std::set<std::string>{"sub"});
    std::set<std::string> inside;
    for (const auto& e : std::filesystem::directory_iterator(dir / "sub")) inside.insert(e.path().filename());
    EXPECT_EQ(inside, std::set<std::string>{"f.txt"});
  }
  EXPECT_TRUE(log::errors().empty());
}

TEST_F(DataFolder, FailedRenameKeepsTheTargetAndRemovesTheTemporary) {
  std::filesystem::create_directory(dir / "f.txt");  // a folder cannot be replaced by a file
  write_bytes(dir / "f.txt" / "inner", "kept");
  EXPECT_FALSE(data_folder::write_file_atomic(dir / "f.txt", "new"));
  EXPECT_EQ(dir.names(), std::set<std::string>{"f.txt"});
  EXPECT_EQ(read_bytes(dir / "f.txt" / "inner"), "kept");
  ASSERT_EQ(log::errors().size(), 1u);
  EXPECT_NE(log::errors()[0].find((dir / "f.txt").string()), std::string::npos);
}

TEST_F(DataFolder, WriteThatFailsMidwayKeepsTheOldContent) {
  const std::filesystem::path file = dir / "f.txt";
  ASSERT_TRUE(data_folder::write_file_atomic(file, "old content"));
  // The limit set below holds for the child alone, so the test program itself can go on writing.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child may write at most 100 bytes per file, so the large write fails half done.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the child.
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    log::set_echo(false);
    bool ok = data_folder::write_file_atomic(file, std::string(100000, 'n'));
    // Exit code 0 means the write reported its failure. _exit skips the exit handlers and buffered
    // output copied from the parent.
    _exit(ok ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have reported failure";
  EXPECT_EQ(read_bytes(file), "old content");
  EXPECT_EQ(dir.names(), std::set<std::string>{"f.txt"});
}

// An absent file is a normal answer and logs nothing; a folder in its place is an error and logs
// one.
TEST_F(DataFolder, ReadFileTellsAbsentFromUnreadable) {
  EXPECT_FALSE(data_folder::read_file(dir / "absent").has_value());
  EXPECT_TRUE(log::errors().empty());
  std::filesystem::create_directory(dir / "folder");
  EXPECT_FALSE(data_folder::read_file(dir / "folder").has_value());
  EXPECT_EQ(log::errors().size(), 1u);
  std::string big(200000, 'x');
  // Puts values from 0 to 250 at every seventh byte, so null bytes and line ends must come through
  // unchanged.
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>(i % 251);
  write_bytes(dir / "big", big);
  EXPECT_EQ(data_folder::read_file(dir / "big"), big);
}

}  // namespace
}  // namespace bc
