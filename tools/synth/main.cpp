// bonecrash_synth: writes every sound clip of the game plus sounds/manifest.json.
// Usage: bonecrash_synth --out DIR [--expect CLIP_LIST]
// CLIP_LIST is the list the build reads to know the output files; the run fails when
// the catalogue and the list disagree, so the build never misses a file.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "tools/synth/catalogue.h"
#include "tools/synth/manifest.h"
#include "tools/synth/wav.h"

namespace fs = std::filesystem;
using namespace bc::synth;

namespace {

bool write_file(const fs::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // A failed open also leaves the stream in error and makes the write do nothing, so this one test
  // covers both.
  if (!out) {
    std::cerr << "bonecrash_synth: cannot write " << path.string() << "\n";
    return false;
  }
  return true;
}

// True only when the list and the catalogue hold the same set of names. Order and repeats do not
// matter, and all differences are reported before returning.
bool matches_list(const fs::path& list) {
  std::ifstream in(list);
  if (!in) {
    std::cerr << "bonecrash_synth: cannot read clip list " << list.string() << "\n";
    return false;
  }
  std::set<std::string> listed, made;
  for (std::string line; std::getline(in, line);) {
    // Lists saved with CRLF line ends can keep a '\r' after getline, and a name with it would not
    // match the catalogue's.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() != '#') listed.insert(line);
  }
  for (const auto& spec : clip_specs()) made.insert(spec.name);
  bool ok = true;
  for (const auto& name : made) {
    if (!listed.count(name)) {
      std::cerr << "bonecrash_synth: clip \"" << name << "\" is missing from " << list.string() << "\n";
      ok = false;
    }
  }
  for (const auto& name : listed) {
    if (!made.count(name)) {
      std::cerr << "bonecrash_synth: " << list.string() << " lists \"" << name
                << "\", which the synthesiser does not make\n";
      ok = false;
    }
  }
  return ok;
}

// Clips renamed or dropped would otherwise linger in the output folder.
void remove_stale(const fs::path& dir) {
  std::set<std::string> keep;
  for (const auto& spec : clip_specs()) keep.insert(spec.name + ".wav");
  for (const auto& entry : fs::directory_iterator(dir)) {
    const auto name = entry.path().filename().string();
    // Looks only at .wav entries directly in dir, so manifest.json stays and subfolders are not
    // searched.
    if (entry.path().extension() == ".wav" && !keep.count(name)) fs::remove(entry.path());
  }
}

}  // namespace

// Exits with 2 for bad arguments, 1 when the list, the folder or a file fails, and 0 on success.
int main(int argc, char** argv) {
  fs::path out_dir, expect;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option without a value falls through to the error branch; a repeated one takes its last
    // value.
    if (arg == "--out" && i + 1 < argc) {
      out_dir = argv[++i];
    } else if (arg == "--expect" && i + 1 < argc) {
      expect = argv[++i];
    } else {
      std::cerr << "bonecrash_synth: unexpected argument \"" << arg
                << "\"; usage: bonecrash_synth --out DIR [--expect CLIP_LIST]\n";
      return 2;
    }
  }
  if (out_dir.empty()) {
    std::cerr << "bonecrash_synth: no output folder; usage: bonecrash_synth --out DIR [--expect CLIP_LIST]\n";
    return 2;
  }
  // Runs before anything is created, so a mismatch leaves the output folder untouched.
  if (!expect.empty() && !matches_list(expect)) return 1;

  const auto started = std::chrono::steady_clock::now();
  std::error_code ec;
  // A folder that already exists is not an error. This overload reports failure through ec instead
  // of throwing.
  fs::create_directories(out_dir, ec);
  if (ec) {
    std::cerr << "bonecrash_synth: cannot create " << out_dir.string() << ": " << ec.message() << "\n";
    return 1;
  }

  std::vector<RenderedClip> rendered;
  std::size_t bytes = 0;
  for (const auto& spec : clip_specs()) {
    const auto pcm = to_pcm16(render_clip(spec));
    const auto wav = encode_wav(pcm, spec.rate);
    if (!write_file(out_dir / (spec.name + ".wav"), wav.data(), wav.size())) return 1;
    // Stores the spec's address, so the specs must live until manifest_json has used them.
    rendered.push_back({&spec, pcm.size()});
    bytes += wav.size();
  }
  const std::string manifest = manifest_json(rendered);
  if (!write_file(out_dir / "manifest.json", manifest.data(), manifest.size())) return 1;
  // Comes last, so a run that fails to write a file returns before deleting old clips.
  remove_stale(out_dir);

  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  std::cout << "bonecrash_synth: " << rendered.size() << " clips, " << bytes / 1024 << " KiB in " << out_dir.string()
            << " (" << ms << " ms)\n";
  return 0;
}
