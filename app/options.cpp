/*
 * Turns the command line into one checked Options value, or into a message saying what is wrong
 * with it. parse_options walks the arguments once, and each branch takes its value, checks it with
 * the strict number and date parsers here, and stores it. The first bad argument ends the parse,
 * so a caller never sees half-filled options. Rules that tie several options together are checked
 * after the walk, which lets the flags come in any order. Batch workers get their set-ups through
 * these same flags.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "content/map_counts.h"
#include "content/pref_keys.h"

namespace bc::app {
namespace {

// Accepts the text only if the number fills it entirely: "12x" stops at the x and fails, and so do
// an empty string and a leading space or plus sign. The type of out sets the range, so a negative
// number fails for an unsigned type. On failure out may already have been written, as with "12x".
template <class T>
bool parse_number(const std::string& s, T& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// The classic locale makes the decimal sign a point on every system. The stream state has to be
// tested before peek, because a failed stream also reports the end; the peek then refuses trailing
// text such as "1.5s".
bool parse_float(const std::string& s, float& out) {
  if (s.empty()) return false;
  std::istringstream in(s);
  in.imbue(std::locale::classic());
  in >> out;
  return in && in.peek() == std::char_traits<char>::eof();
}

// A key of the game's table must get a value of its type; other keys are free-form.
std::string check_pref_value(const PrefOption& p) {
  // Returns an empty string when the value is acceptable, else the message to show. A key missing
  // from the table has no type to hold it to, so its value passes.
  const PrefKeyInfo* info = findPrefKey(p.key);
  if (!info) return {};
  const std::string head = "--pref " + p.key + " expects ";
  switch (info->type) {
    case PrefType::Int: {
      int n = 0;
      if (!parse_number(p.value, n))
        return head + "a whole number from -2147483648 to 2147483647, not \"" + p.value + "\"";
      return {};
    }
    case PrefType::Float: {
      float f = 0;
      if (!parse_float(p.value, f) || !std::isfinite(f)) return head + "a number, not \"" + p.value + "\"";
      return {};
    }
    case PrefType::String:
      return {};
  }
  return {};
}

}  // namespace

// The separators are checked by position first, so each field can then be cut out at a fixed
// place. One-digit months or a trailing zone make the length differ from 19 and are refused.
std::optional<DateTime> parse_now(const std::string& s) {
  // YYYY-MM-DDTHH:MM:SS, every field its fixed width.
  if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return std::nullopt;
  auto field = [&](size_t at, size_t len, int& out) { return parse_number(s.substr(at, len), out); };
  DateTime t;
  if (!field(0, 4, t.year) || !field(5, 2, t.month) || !field(8, 2, t.day) || !field(11, 2, t.hour) ||
      !field(14, 2, t.minute) || !field(17, 2, t.second))
    return std::nullopt;
  // The fields can all be numbers and still name no real day or time, which only this check
  // catches.
  if (!t.valid()) return std::nullopt;
  return t;
}

// The defaults and limits in this text are written by hand, so they have to be changed along with
// the checks in parse_options and the defaults in Options.
std::string usage() {
  return R"(usage: bonecrash [options]
  --help                    show this text and exit
  --headless                no window or audio device; a simulated clock of 1/60 s per frame
  --frames N                stop after N frames
  --seed N                  seed every random draw, so a run replays exactly
  --data-dir DIR            keep the player's data in DIR instead of ~/.local/share/bonecrash
  --scene NAME              start in scene NAME instead of the loading scene
  --pref KEY=VALUE          store a preference before the first scene loads
                            (a key the game uses takes its own type; any other key is an int
                            for an integer, a float with a decimal point, else a string)
  --input-script FILE       feed timed pointer and key events from FILE as a player's
                            (a regular file of at most 16 MiB)
  --screenshot FRAME:FILE   save a PNG of frame FRAME (repeatable)
  --report FILE|-           write a JSON report at exit (- for standard output)
  --size WxH                window or headless canvas size (default: the window as it was
                            left, else 1280x720)
  --debug                   start with the physics debug overlay on (F3 toggles)
  --launch LEVEL            once the launch controls are up, hold the gauge to LEVEL and let go
  --mount N                 before launching, step to the next mount position N times
  --until-end[=SECONDS]     stop once the run has ended and paid out, or after SECONDS of
                            game time (default 120); exit 3 when it did not end
  --place SLOT=ITEM         put hazard item ITEM in item slot SLOT before the run (repeatable)
  --record FILE             write the run's replay to FILE when the end panel opens
  --replay FILE             open the replay view on FILE, playing at 1x on the run camera
  --export-video OUT.mp4    with --replay: render it headless to an H.264 MP4 at 30 fps and exit
  --video-size WxH          the video's size, both even (default 1280x720)
  --video-speed S           replay speed of the video, 1/16 to 16 (default 1)
  --config-url URL          fetch the remote configuration from URL (also BONECRASH_CONFIG_URL,
                            or "config_url" in services.json in the data folder)
  --now YYYY-MM-DDTHH:MM:SS the local date and time the game's clock starts at (the daily
                            reward's days), running on from there
  --content DIR             a folder laid out like resources/ whose files replace the shipped
                            ones at the same path (repeatable; the first given wins)
  --batch FILE.json         play every set-up of FILE headless (lists of vehicles, riders, maps,
                            mounts, places, launch, seeds; their cross product) and write one
                            line per run to DIR/runs.jsonl, DIR/summary.json and a table
  --batch-out DIR           where a batch writes (needed with --batch)
  --jobs N                  worker processes of a batch (default: one per core)
  --shard K/N               play only the K-th of N slices of the set-ups (K from 1 to N)
  --run-time-limit SECONDS  a batch run still going after SECONDS of wall time is stopped
                            and recorded as failed (default 60)
)";
}

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  // Moves i on to the value, so the loop's own ++i then steps past it. The next argument is taken
  // as it stands, even if it starts with a dash, which is what lets "--report -" work.
  auto need_value = [&](size_t& i, const std::string& flag) -> const std::string* {
    if (i + 1 >= args.size()) {
      error = flag + " needs a value";
      return nullptr;
    }
    return &args[++i];
  };
  // The range comes from the variable passed in: uint64_t refuses negative numbers by itself,
  // while int lets them through, so --mount and --jobs test their lower bound afterwards.
  auto whole = [&](size_t& i, const std::string& flag, auto& out) -> bool {
    const std::string* v = need_value(i, flag);
    if (!v) return false;
    if (!parse_number(*v, out)) {
      error = flag + " expects a whole number, not \"" + *v + "\"";
      return false;
    }
    return true;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const std::string* v = nullptr;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--debug") {
      o.debug_overlay = true;
    } else if (a == "--frames") {
      // Parsed into a plain integer first because from_chars can't write to an optional. The
      // optional stays empty when the flag is absent, which keeps that apart from an explicit 0.
      uint64_t n = 0;
      if (!whole(i, a, n)) return std::nullopt;
      o.frames = n;
    } else if (a == "--seed") {
      uint64_t n = 0;
      if (!whole(i, a, n)) return std::nullopt;
      o.seed = n;
    } else if (a == "--data-dir") {
      if (!(v = need_value(i, a))) return std::nullopt;
      if (v->empty()) {
        // Empty would mean the standard folder: the player's real progress.
        error = "--data-dir needs a folder, not \"\"";
        return std::nullopt;
      }
      o.data_dir = *v;
    } else if (a == "--scene") {
      if (!(v = need_value(i, a))) return std::nullopt;
      o.scene = *v;
    } else if (a == "--pref") {
      if (!(v = need_value(i, a))) return std::nullopt;
      // Splits at the first equals sign, so the value may hold more of them: K=a=b stores a=b
      // under K. An empty key is refused; an empty value is left to check_pref_value.
      auto eq = v->find('=');
      if (eq == std::string::npos || eq == 0) {
        error = "--pref expects KEY=VALUE, not \"" + *v + "\"";
        return std::nullopt;
      }
      PrefOption p{v->substr(0, eq), v->substr(eq + 1)};
      if (std::string bad = check_pref_value(p); !bad.empty()) {
        error = bad;
        return std::nullopt;
      }
      o.prefs.push_back(std::move(p));
    } else if (a == "--input-script") {
      if (!(v = need_value(i, a))) return std::nullopt;
      o.input_script = *v;
    } else if (a == "--screenshot") {
      if (!(v = need_value(i, a))) return std::nullopt;
      // Splits at the first colon, so the file name may contain others. "10:a.png" gives frame 10
      // and a.png, while "10:" has no file name and is refused.
      auto colon = v->find(':');
      uint64_t frame = 0;
      if (colon == std::string::npos || !parse_number(v->substr(0, colon), frame) || colon + 1 >= v->size()) {
        error = "--screenshot expects FRAME:FILE.png, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.screenshots.push_back({frame, v->substr(colon + 1)});
    } else if (a == "--report") {
      if (!(v = need_value(i, a))) return std::nullopt;
      o.report = *v;
    } else if (a == "--size") {
      if (!(v = need_value(i, a))) return std::nullopt;
      auto x = v->find('x');
      // The numbers go straight into o before their range is checked. That does no harm, since a
      // failure returns nullopt and drops o.
      if (x == std::string::npos || !parse_number(v->substr(0, x), o.width) ||
          !parse_number(v->substr(x + 1), o.height) || o.width < 64 || o.height < 64) {
        error = "--size expects WIDTHxHEIGHT of at least 64x64, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.size_given = true;
    } else if (a == "--now") {
      if (!(v = need_value(i, a))) return std::nullopt;
      // The parsed date serves only as a check here; the option keeps the text.
      if (!parse_now(*v)) {
        error = "--now expects a local date and time YYYY-MM-DDTHH:MM:SS, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.now = *v;
    } else if (a == "--launch") {
      float level = 0;
      if (!(v = need_value(i, a))) return std::nullopt;
      // Both ends are allowed. Since launch is optional, level 0 is still a request to launch and
      // differs from not giving the flag.
      if (!parse_float(*v, level) || level < 0 || level > 1) {
        error = "--launch expects a gauge level from 0 to 1, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.launch = level;
    } else if (a == "--mount") {
      if (!whole(i, a, o.mount)) return std::nullopt;
      if (o.mount < 0) {
        error = "--mount expects a whole number of steps, not " + std::to_string(o.mount);
        return std::nullopt;
      }
    } else if (a == "--until-end" || a.rfind("--until-end=", 0) == 0) {
      double secs = 120;
      // The bare flag is 11 characters long, so anything longer has the equals sign at 11 and its
      // value from 12 on: "--until-end=30" yields 30. With nothing after the sign the substring is
      // empty and parse_float refuses it.
      if (a.size() > 11) {
        float f = 0;
        if (!parse_float(a.substr(12), f) || f <= 0) {
          error = "--until-end=SECONDS expects a positive number of seconds";
          return std::nullopt;
        }
        secs = f;
      }
      o.until_end = secs;
    } else if (a == "--config-url") {
      if (!(v = need_value(i, a))) return std::nullopt;
      o.config_url = *v;
    } else if (a == "--place") {
      if (!(v = need_value(i, a))) return std::nullopt;
      // Both numbers start at -1, and the item must be below kItemCount. The slot has only a lower
      // bound here. Repeated flags are kept in the order given, even for the same slot.
      auto eq = v->find('=');
      int slot = -1, item = -1;
      if (eq == std::string::npos || !parse_number(v->substr(0, eq), slot) || !parse_number(v->substr(eq + 1), item) ||
          slot < 0 || item < 0 || item >= kItemCount) {
        error =
            "--place expects SLOT=ITEM with ITEM from 0 to " + std::to_string(kItemCount - 1) + ", not \"" + *v + "\"";
        return std::nullopt;
      }
      o.place.emplace_back(slot, item);
    } else if (a == "--record" || a == "--replay" || a == "--export-video") {
      if (!(v = need_value(i, a))) return std::nullopt;
      (a == "--record" ? o.record : a == "--replay" ? o.replay : o.export_video) = *v;
    } else if (a == "--video-size") {
      if (!(v = need_value(i, a))) return std::nullopt;
      auto x = v->find('x');
      // The minimum is the same as for --size, but here there is an upper limit too, and both
      // sides must be even.
      if (x == std::string::npos || !parse_number(v->substr(0, x), o.video_width) ||
          !parse_number(v->substr(x + 1), o.video_height) || o.video_width < 64 || o.video_height < 64 ||
          o.video_width > 7680 || o.video_height > 4320 || o.video_width % 2 || o.video_height % 2) {
        error = "--video-size expects even WIDTHxHEIGHT from 64x64 to 7680x4320, not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (a == "--video-speed") {
      if (!(v = need_value(i, a))) return std::nullopt;
      // The lower bound is written as a negated >= so that a NaN, which compares false with
      // everything, would be refused as well.
      if (!parse_float(*v, o.video_speed) || !(o.video_speed >= 1 / 16.0f) || o.video_speed > 16) {
        error = "--video-speed expects a speed from 0.0625 to 16, not \"" + *v + "\"";
        return std::nullopt;
      }
    } else if (a == "--content") {
      if (!(v = need_value(i, a))) return std::nullopt;
      // With an error code, is_directory reports a path it can't examine by returning false and
      // doesn't throw, so the user gets this message and not an internal error.
      std::error_code ec;
      if (!std::filesystem::is_directory(*v, ec)) {
        error = "--content expects a folder laid out like resources/, not \"" + *v + "\" (no such folder)";
        return std::nullopt;
      }
      // The order is kept because the first folder given wins.
      o.content_dirs.push_back(*v);
    } else if (a == "--batch" || a == "--batch-out") {
      if (!(v = need_value(i, a))) return std::nullopt;
      // Whichever batch flag comes first creates the batch settings and later ones add to them. A
      // lone --jobs thus also counts as asking for a batch, and the check after the loop then
      // demands the file and the folder.
      if (!o.batch) o.batch.emplace();
      (a == "--batch" ? o.batch->file : o.batch->out) = *v;
    } else if (a == "--jobs") {
      if (!o.batch) o.batch.emplace();
      if (!whole(i, a, o.batch->jobs)) return std::nullopt;
      // The 0 that stands for one worker per core is only the default; it can't be given by hand.
      if (o.batch->jobs < 1) {
        error = "--jobs expects at least 1 worker, not " + std::to_string(o.batch->jobs);
        return std::nullopt;
      }
    } else if (a == "--shard") {
      if (!(v = need_value(i, a))) return std::nullopt;
      if (!o.batch) o.batch.emplace();
      auto slash = v->find('/');
      int k = 0, n = 0;
      // Holds to the same bounds as shard_of, which would return no set-ups for a shard outside
      // them. "2/4" means the second of four slices.
      if (slash == std::string::npos || !parse_number(v->substr(0, slash), k) ||
          !parse_number(v->substr(slash + 1), n) || n < 1 || k < 1 || k > n) {
        error = "--shard expects K/N with 1 <= K <= N, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.batch->shard = k;
      o.batch->shards = n;
    } else if (a == "--run-time-limit") {
      if (!(v = need_value(i, a))) return std::nullopt;
      if (!o.batch) o.batch.emplace();
      float f = 0;
      if (!parse_float(*v, f) || f <= 0) {
        error = "--run-time-limit expects a positive number of seconds, not \"" + *v + "\"";
        return std::nullopt;
      }
      o.batch->time_limit = f;
    } else {
      error = "unknown option \"" + a + "\"";
      return std::nullopt;
    }
  }
  // These checks have to wait until all arguments are read, since --batch-out may come before
  // --batch. An empty value counts as not given.
  if (o.batch && (o.batch->file.empty() || o.batch->out.empty())) {
    error = "a batch needs both --batch FILE.json and --batch-out DIR";
    return std::nullopt;
  }
  // An export has no source of its own: it renders the file named by --replay.
  if (!o.export_video.empty() && o.replay.empty()) {
    error = "--export-video needs --replay FILE to know what to render";
    return std::nullopt;
  }
  if (!o.record.empty() && !o.replay.empty()) {
    error = "--record and --replay do not go together: a replay records nothing";
    return std::nullopt;
  }
  return o;
}

}  // namespace bc::app
