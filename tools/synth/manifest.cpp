/*
 * Streams the manifest's JSON text by hand into one string: a fixed format header, then four
 * arrays. The clips array comes from the caller's rendered clips, while effects, music and engine
 * loops come from the catalogue's own tables, so both sources must use the same clip names. Each
 * array puts a comma after an entry only if another follows, since JSON allows no trailing comma.
 */
#include "tools/synth/manifest.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace bc::synth {
namespace {

// Only quotes and backslashes gain a backslash; control characters pass through, so catalogue
// names must not hold them.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

const char* flag(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string manifest_json(const std::vector<RenderedClip>& clips) {
  std::ostringstream o;
  // A global locale with a decimal comma would otherwise write 0.25 as 0,25 and break the JSON.
  o.imbue(std::locale::classic());
  o << std::fixed;
  o << "{\n  \"format\": {\"encoding\": \"pcm_s16le\", \"channels\": 1, \"peak_dbfs\": -1.0},\n";

  o << "  \"clips\": [\n";
  for (std::size_t k = 0; k < clips.size(); ++k) {
    const ClipSpec& c = *clips[k].spec;
    // The cast forces a floating division: 11025 frames at 22050 Hz give 0.5, printed as 0.5000.
    const double seconds = static_cast<double>(clips[k].frames) / c.rate;
    // Precision stays set on the stream, so each real number sets its own just before it is
    // written.
    o << "    {\"name\": " << quoted(c.name) << ", \"file\": " << quoted(c.name + ".wav")
      << ", \"seconds\": " << std::setprecision(4) << seconds << ", \"group\": " << quoted(c.group)
      << ", \"variant\": " << c.variant << ", \"rate\": " << c.rate << ", \"loop\": " << flag(c.loop)
      << ", \"gain\": " << std::setprecision(2) << c.gain << "}" << (k + 1 < clips.size() ? "," : "") << "\n";
  }
  o << "  ],\n";

  o << "  \"effects\": [\n";
  const auto& effects = effect_table();
  for (std::size_t k = 0; k < effects.size(); ++k) {
    const auto& e = effects[k];
    const auto members = group_clips(e.group);
    o << "    {\"id\": " << e.id << ", \"effect\": " << quoted(e.effect) << ", \"group\": " << quoted(e.group)
      << ", \"variants\": " << members.size() << ", \"clips\": [";
    for (std::size_t m = 0; m < members.size(); ++m) {
      o << (m ? ", " : "") << quoted(members[m]->name);
    }
    o << "]}" << (k + 1 < effects.size() ? "," : "") << "\n";
  }
  o << "  ],\n";

  o << "  \"music\": [\n";
  const auto& music = music_entries();
  for (std::size_t k = 0; k < music.size(); ++k) {
    const auto& m = music[k];
    o << "    {\"index\": " << m.index << ", \"clip\": " << quoted(m.clip) << ", \"bpm\": " << std::setprecision(1)
      << m.bpm << ", \"bars\": " << m.bars << "}" << (k + 1 < music.size() ? "," : "") << "\n";
  }
  o << "  ],\n";

  o << "  \"engine_loops\": [\n";
  const auto& loops = engine_loops();
  for (std::size_t k = 0; k < loops.size(); ++k) {
    const auto& l = loops[k];
    // An empty clip name becomes a bare null, not an empty string.
    o << "    {\"vehicle\": " << l.vehicle << ", \"vehicle_name\": " << quoted(l.vehicle_name)
      << ", \"clip\": " << (l.clip.empty() ? std::string("null") : quoted(l.clip)) << "}"
      << (k + 1 < loops.size() ? "," : "") << "\n";
  }
  o << "  ]\n}\n";
  return o.str();
}

}  // namespace bc::synth
