// Plays a batch: worker processes of this same binary, each run in a fresh data folder, a
// time limit per run, one line per finished run appended to runs.jsonl with a single write
// (so an interrupted batch leaves whole lines), then summary.json and a table.
#include "app/batch.h"

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/log.h"

namespace bc::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Set by the handler and polled by the loops in run_batch; killing workers and writing the summary
// happen there, outside the signal handler.
volatile sig_atomic_t g_interrupted = 0;
void on_interrupt(int) { g_interrupted = 1; }

// One running child process. It stays in the running list until waitpid has collected it, so its
// pid cannot be reused by another process in the meantime.
struct Worker {
  pid_t pid = -1;
  BatchSetup setup;
  fs::path dir;
  Clock::time_point started;
};

/// Starts this binary on one set-up, its output to a file in its data folder.
pid_t spawn(const BatchSetup& s, const fs::path& dir, std::string& error) {
  std::error_code ec;
  // Leftovers of an earlier run are removed first, or an old report.json could be taken for this
  // run's result. The next call overwrites ec, so only a failed creation counts.
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot make the run's data folder " + dir.string() + ": " + ec.message();
    return -1;
  }
  std::vector<std::string> args = run_arguments(s, dir.string(), (dir / "report.json").string());
  // The program name must go in before the pointers below are taken, since inserting moves the
  // strings. args must then stay alive and unchanged until execv.
  args.insert(args.begin(), "bonecrash");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = (dir / "output.txt").string();
  pid_t pid = fork();
  if (pid < 0) {
    error = std::string("cannot start a worker: ") + std::strerror(errno);
    return -1;
  }
  if (pid == 0) {
    // Its own process group: a Ctrl-C reaches the batch, which stops its workers itself.
    setpgid(0, 0);
    // Both output streams go to the one file. If it cannot be opened, the worker keeps the batch's
    // own streams and still runs.
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    // Starts the very binary that is running, wherever it was launched from. execv returns only on
    // failure; _exit then ends the child without flushing output buffers copied from the parent,
    // and the run is recorded with exit code 127.
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  return pid;
}

/// The run's line, from its report (or the reason there is none).
json run_line(const Worker& w, int status, bool timed_out, double wall, double limit) {
  json line = {{"index", w.setup.index}, {"setup", setup_json(w.setup)}, {"wall_time", wall}};
  std::ifstream in(w.dir / "report.json");
  // Parsing without exceptions: a missing file gives null and a half-written one a discarded
  // value. Neither is an object, so both end up as "no report" below.
  json report = in ? json::parse(in, nullptr, false) : json();
  // Decided before the report is looked at, so a run that was stopped never counts as ok, even if
  // it had already written one.
  if (timed_out) {
    line["ok"] = false;
    char why[64];
    std::snprintf(why, sizeof why, "stopped after the time limit of %g s", limit);
    line["error"] = why;
    return line;
  }
  // A worker killed by a signal has no exit code and gets -1; its signal number goes into the
  // error text instead.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  line["exit_code"] = code;
  if (!report.is_object()) {
    line["ok"] = false;
    line["error"] = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) + ", no report"
                                        : "exit code " + std::to_string(code) + ", no report";
    return line;
  }
  const json& run = report.value("run", json::object());
  const bool ended = run.value("ended", false);
  const json counters = run.value("counters", json());
  line["score"] = counters.is_object() ? counters.value("scoreInGame", 0) : 0;
  line["score_by_kind"] = counters.is_object() ? counters : json::object();
  line["coins"] = report.value("coins", 0);
  line["game_time"] = report.value("game_time", 0.0);
  line["frames"] = report.value("frames", 0);
  line["errors"] = report.value("errors", json::array());
  // Both are needed: a worker can leave with code 0, for example at a frame limit, without its run
  // having ended.
  line["ok"] = code == 0 && ended;
  if (!line["ok"].get<bool>())
    line["error"] =
        ended ? "exit code " + std::to_string(code) : "the run did not end (exit code " + std::to_string(code) + ")";
  return line;
}

void append_line(int fd, const json& line) {
  const std::string text = line.dump() + "\n";
  // One write per line: a stop at any moment leaves only whole lines behind.
  size_t done = 0;
  // write may take only part of the text, so the loop goes on from where it stopped. The batch's
  // signal handlers do not restart system calls, so an interrupted write is simply tried again.
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      log::error("batch: cannot write runs.jsonl: ", std::strerror(errno));
      return;
    }
    done += static_cast<size_t>(n);
  }
}

class Progress {
 public:
  explicit Progress(size_t total) : total_(total), terminal_(isatty(2) != 0) {}
  void step(size_t done, size_t failed) {
    // Guards the divisions by total_ below.
    if (total_ == 0) return;
    if (terminal_) {
      constexpr int kWidth = 40;
      // Multiplied before dividing, to keep the integer result: 5 of 20 runs give 40 * 5 / 20 = 10
      // filled cells and 30 dots.
      int filled = static_cast<int>(kWidth * done / total_);
      std::fprintf(stderr, "\r[%s%s] %zu/%zu runs, %zu failed", std::string(static_cast<size_t>(filled), '#').c_str(),
                   std::string(static_cast<size_t>(kWidth - filled), '.').c_str(), done, total_, failed);
      if (done == total_) std::fputc('\n', stderr);
    } else {
      // In a log file a line appears only when a new tenth is reached: of 25 runs, the second
      // gives 20 / 25 = 0 and prints nothing, the third gives 30 / 25 = 1 and prints 10%.
      size_t tenth = done * 10 / total_;
      if (tenth == last_tenth_) return;
      last_tenth_ = tenth;
      std::fprintf(stderr, "batch: %zu%% (%zu/%zu runs, %zu failed)\n", tenth * 10, done, total_, failed);
    }
    std::fflush(stderr);
  }

 private:
  size_t total_;
  bool terminal_;
  size_t last_tenth_ = 0;
};

}  // namespace

// Returns 2 when the batch cannot start, 130 when it was interrupted and 0 otherwise. Failed runs
// do not change the code; their lines carry ok = false.
int run_batch(const Options& o) {
  const BatchOptions& b = *o.batch;
  std::ifstream in(b.file);
  if (!in) {
    std::fprintf(stderr, "bonecrash: cannot read the batch file %s\n", b.file.c_str());
    return 2;
  }
  const json j = json::parse(in, nullptr, false);
  std::string error;
  // Invalid JSON never reaches batch_setups, so error is filled only for a file that parses but
  // does not describe a batch.
  auto all = j.is_discarded() ? std::nullopt : batch_setups(j, error);
  if (!all) {
    std::fprintf(stderr, "bonecrash: batch file %s: %s\n", b.file.c_str(),
                 j.is_discarded() ? "not valid JSON" : error.c_str());
    return 2;
  }
  const std::vector<BatchSetup> setups = shard_of(*all, b.shard, b.shards);
  std::error_code ec;
  fs::create_directories(b.out, ec);
  const fs::path out(b.out);
  // Opened once and truncated: lines from an earlier batch in the same folder are lost, and this
  // batch's lines follow each other through the one descriptor.
  const int fd = open((out / "runs.jsonl").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "bonecrash: cannot write %s: %s\n", (out / "runs.jsonl").c_str(), std::strerror(errno));
    return 2;
  }
  // Without a given data folder, the runs live in a temporary one named after this process, so two
  // batches do not collide, and it is deleted as they finish. A given folder is kept.
  const bool own_data = o.data_dir.empty();
  const fs::path data =
      own_data ? fs::temp_directory_path() / ("bonecrash-batch-" + std::to_string(getpid())) : fs::path(o.data_dir);
  // hardware_concurrency may return 0 when the count is unknown; at least one worker is then used.
  int jobs = b.jobs > 0 ? b.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  std::fprintf(stderr, "batch: %zu runs (shard %d/%d of %zu set-ups) on %d workers\n", setups.size(), b.shard, b.shards,
               all->size(), jobs);
  Progress progress(setups.size());
  std::vector<json> lines;
  std::vector<Worker> running;
  size_t next = 0, failed = 0;
  const auto batch_start = Clock::now();
  // Each pass fills the free slots, then polls every worker once. An interrupt ends both loops,
  // and what is still running is dealt with after them.
  while ((next < setups.size() || !running.empty()) && !g_interrupted) {
    while (next < setups.size() && static_cast<int>(running.size()) < jobs && !g_interrupted) {
      Worker w;
      w.setup = setups[next++];
      w.dir = data / ("run-" + std::to_string(w.setup.index));
      w.started = Clock::now();
      std::string why;
      w.pid = spawn(w.setup, w.dir, why);
      // A worker that could not be started still gets its line, so the set-up is not lost from the
      // results, and the slot goes to the next one.
      if (w.pid < 0) {
        json line = {{"index", w.setup.index}, {"setup", setup_json(w.setup)}, {"ok", false}, {"error", why}};
        append_line(fd, line);
        lines.push_back(std::move(line));
        ++failed;
        continue;
      }
      running.push_back(std::move(w));
    }
    bool any = false;
    for (size_t i = 0; i < running.size();) {
      Worker& w = running[i];
      int status = 0;
      const double wall = std::chrono::duration<double>(Clock::now() - w.started).count();
      // Does not block: 0 means still running, the pid means the worker has ended and been
      // collected.
      pid_t r = waitpid(w.pid, &status, WNOHANG);
      bool timed_out = false;
      // Only a worker that is still running can time out; one that has ended is judged by its
      // report even if this poll came late. After the kill, a blocking wait collects it, so r is
      // set as if it had ended by itself.
      if (r == 0 && wall > b.time_limit) {
        kill(w.pid, SIGKILL);
        waitpid(w.pid, &status, 0);
        timed_out = true;
        r = w.pid;
      }
      if (r != w.pid) {
        ++i;
        continue;
      }
      any = true;
      json line = run_line(w, status, timed_out, wall, b.time_limit);
      if (!line["ok"].get<bool>()) ++failed;
      append_line(fd, line);
      // Lines are kept in the order in which runs finish, not in set-up order; the index in each
      // line tells which set-up it belongs to.
      lines.push_back(std::move(line));
      // The folder goes only after run_line has read the report, and before the erase, which makes
      // w refer to the next worker or to nothing. i stays put for the same reason: the next worker
      // has moved into this place.
      if (own_data) fs::remove_all(w.dir, ec);
      running.erase(running.begin() + static_cast<long>(i));
      progress.step(lines.size(), failed);
    }
    // Sleeps only if no worker finished in this pass, so a freed slot is filled at once and idle
    // polling costs little.
    if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Empty unless the batch was interrupted. These workers have their own process groups, so the
  // Ctrl-C did not reach them; they are killed and collected here and get no line.
  for (Worker& w : running) {
    kill(w.pid, SIGKILL);
    int status = 0;
    waitpid(w.pid, &status, 0);
    if (own_data) fs::remove_all(w.dir, ec);
  }
  close(fd);
  if (own_data) fs::remove_all(data, ec);

  // Built from the finished runs alone, so after an interrupt it covers only part of the shard;
  // the interrupted flag tells the two cases apart.
  json summary = batch_summary(lines);
  summary["shard"] = std::to_string(b.shard) + "/" + std::to_string(b.shards);
  summary["jobs"] = jobs;
  summary["wall_time"] = std::chrono::duration<double>(Clock::now() - batch_start).count();
  summary["interrupted"] = g_interrupted != 0;
  std::ofstream(out / "summary.json") << summary.dump(2) << "\n";
  std::fputs(summary_table(summary).c_str(), stdout);
  std::fflush(stdout);
  if (g_interrupted) {
    std::fprintf(stderr, "batch: interrupted after %zu of %zu runs; their lines are in %s\n", lines.size(),
                 setups.size(), (out / "runs.jsonl").c_str());
    return 130;
  }
  return 0;
}

}  // namespace bc::app
