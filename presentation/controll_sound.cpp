/*
 * Plays music, effects and loops through one shared instance that outlives scene changes. awake
 * claims the instance, fills empty clip lists from the manifest, restores the two switches and
 * starts the music; later play calls reach it through instance and do nothing without one. Music
 * loudness is the stored volume times the ducking gain that update advances, while effects and
 * loops leave that gain out. The switches live in memory until SaveSound writes them, whereas
 * volumes are read from the store at each use.
 */
#include "presentation/controll_sound.h"

#include <limits>
#include "content/pref_keys.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/storage/pref_store.h"
#include "content/pref_keys.h"

void controll_sound::awake() {
  // A second copy removes itself before touching any state, so the first keeps its music and
  // switches.
  if (instance && instance.get() != this) {
    world().destroy(&game_object());
    return;
  }
  instance = this;
  world().dont_destroy_on_load(&game_object());
  // Loading fills only the list that is empty, so clips already set on the component are kept.
  if (lstSound.empty() || musicClips.empty()) load_manifest();
  // The music source holds the music clip from the start, as a scene would set it, so the
  // music switch can start it later even when it was off at launch.
  if (musicSource && musicSource->clip().empty() && !musicClips.empty()) musicSource->set_clip(musicClips[0]);
  bc::PrefStore& prefs = bc::PrefStore::instance();
  // SaveSound writes this mark along with the switches. Without it both start as on, whatever the
  // other two keys hold.
  if (prefs.has(StringName::IS_SAVED)) {
    effectOff = prefs.get_int(StringName::SOUND_OFF, 0) != 0;
    musicOff = prefs.get_int(StringName::MUSIC_OFF, 0) != 0;
  } else {
    effectOff = false;
    musicOff = false;
  }
  // Comes last because it reads instance, musicOff and the clip list set above.
  PlayMusic(0);
}

// The method is looked up by this text, so renaming refresh_icons means changing it here too.
void controll_sound::start() { invoke("refresh_icons", 0.1f); }

void controll_sound::update() {
  const bc::AudioSystem* audio = world().system<bc::AudioSystem>();
  const bool video_sound = audio && audio->feeds_playing() > 0;
  const float before = duck_.gain();
  // The step stands first in the condition so the gain advances even with no music source. The
  // volume is written only on frames where the gain moved.
  if (duck_.step(video_sound, bc::Time::unscaled_delta_time()) != before && musicSource)
    musicSource->set_volume(music_level());
}

namespace {
// A switch's look: entry 0 shown when on, entry 1 when off.
void show_switch(const std::vector<bc::Ref<bc::GameObject>>* looks, bool off) {
  if (!looks) return;
  for (size_t i = 0; i < looks->size() && i < 2; ++i)
    if (bc::GameObject* o = (*looks)[i].get()) o->set_active((i == 1) == off);
}

SoundSwitchLooks home_switches() {
  return controll_sound::find_switches ? controll_sound::find_switches() : SoundSwitchLooks{};
}
}  // namespace

void controll_sound::refresh_icons() {
  SoundSwitchLooks home = home_switches();
  // Before the first save the icons keep the look the scene gave them.
  if (!home.sound || world().scene_name() != "home" || !bc::PrefStore::instance().has(StringName::IS_SAVED)) return;
  show_switch(home.sound, effectOff);
  show_switch(home.music, musicOff);
}

namespace {

const nlohmann::json& array_at(const nlohmann::json& j, const char* key, bc::LoadContext& ctx) {
  // Static because a reference to it is returned. A missing key reads as an empty list, while a
  // value of another type is an error.
  static const nlohmann::json none = nlohmann::json::array();
  if (!j.contains(key)) return none;
  const nlohmann::json& a = j[key];
  if (!a.is_array()) {
    bc::LoadContext::Scope s(ctx, key);
    ctx.fail("an array");
  }
  return a;
}

int int_at(const nlohmann::json& j, const char* key, int fallback, int lo, int hi, bc::LoadContext& ctx) {
  // The fallback skips the range check, so it may lie outside lo to hi.
  if (!j.contains(key)) return fallback;
  bc::LoadContext::Scope s(ctx, key);
  int v = fallback;
  bc::FieldCodec<int>::load(v, j[key], ctx);
  if (v < lo || v > hi) ctx.fail(bc::log::concat("a whole number from ", lo, " to ", hi));
  return v;
}

std::string clip_at(const nlohmann::json& j, const char* key, bc::LoadContext& ctx) {
  if (!j.contains(key)) return {};
  bc::LoadContext::Scope s(ctx, key);
  std::string v;
  bc::FieldCodec<std::string>::load(v, j[key], ctx);
  return v;
}

}  // namespace

void controll_sound::load_manifest() {
  auto text = bc::resources::load_text(manifest);
  if (!text) return;
  auto file = bc::resources::find(manifest);
  auto j = bc::parse_json(*text, file ? file->string() : manifest);
  if (!j) return;
  // Everything is read into locals and handed over only at the end, so a broken entry leaves both
  // lists as they were.
  std::vector<SoundEffectValue> effects;
  std::vector<bc::AudioClipRef> music_clips;
  try {
    bc::LoadContext ctx(file ? file->string() : manifest);
    if (!j->is_object() || !j->contains("effects"))
      ctx.fail("{\"effects\": [...], \"music\": [...], \"engine_loops\": [...]}");
    const auto& list = array_at(*j, "effects", ctx);
    for (size_t i = 0; i < list.size(); ++i) {
      bc::LoadContext::Scope si(ctx, bc::log::concat("effects[", i, "]"));
      const auto& e = list[i];
      if (!e.is_object()) ctx.fail("an effect {\"id\": n, \"clips\": [...]}");
      SoundEffectValue v;
      // The id is checked and kept, but pick finds effects by position, so the manifest must list
      // them in EffectName order with no gaps.
      v.effectName = static_cast<EffectName>(int_at(e, "id", 0, 0, kEffectCount - 1, ctx));
      const auto& clips = array_at(e, "clips", ctx);
      for (size_t c = 0; c < clips.size(); ++c) {
        bc::LoadContext::Scope sc(ctx, bc::log::concat("clips[", c, "]"));
        std::string name;
        bc::FieldCodec<std::string>::load(name, clips[c], ctx);
        v.lstClip.emplace_back("sounds/" + name);
      }
      effects.push_back(std::move(v));
    }
    std::string music;
    const auto& tunes = array_at(*j, "music", ctx);
    for (size_t i = 0; i < tunes.size(); ++i) {
      bc::LoadContext::Scope si(ctx, bc::log::concat("music[", i, "]"));
      if (!tunes[i].is_object()) ctx.fail("a tune {\"index\": n, \"clip\": name}");
      // Only a tune with index 0 is used, and the last such tune wins; others are passed over.
      if (int_at(tunes[i], "index", -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), ctx) == 0)
        music = clip_at(tunes[i], "clip", ctx);
    }
    // Added even when no tune was found, so that slot 0 stays the music and vehicle numbers match
    // their positions.
    music_clips.emplace_back(music.empty() ? std::string() : "sounds/" + music);
    const auto& loops = array_at(*j, "engine_loops", ctx);
    for (size_t i = 0; i < loops.size(); ++i) {
      bc::LoadContext::Scope si(ctx, bc::log::concat("engine_loops[", i, "]"));
      if (!loops[i].is_object()) ctx.fail("an engine loop {\"vehicle\": n, \"clip\": name}");
      // Indexed by vehicle: a vehicle number outside the catalogue would size the list absurdly.
      int vehicle = int_at(loops[i], "vehicle", -1, -1, kVehicleCount - 1, ctx);
      // Skips a missing number, read as -1, and 0, whose slot holds the music.
      if (vehicle <= 0) continue;
      // Grows just far enough: vehicle 3 on a list of one makes four entries, with empty clips in
      // the gaps.
      if (static_cast<int>(music_clips.size()) <= vehicle) music_clips.resize(static_cast<size_t>(vehicle) + 1);
      std::string clip = clip_at(loops[i], "clip", ctx);
      if (!clip.empty()) music_clips[static_cast<size_t>(vehicle)] = "sounds/" + clip;
    }
  } catch (const bc::LoadError& e) {
    bc::resources::report_broken(e.what());
    return;
  }
  if (lstSound.empty()) lstSound = std::move(effects);
  if (musicClips.empty()) musicClips = std::move(music_clips);
}

// Falls back to the last clip for an index outside the list: with three clips, both -1 and 5 give
// the third. The pointer leads into lstSound and holds only while that list is unchanged.
const bc::AudioClipRef* controll_sound::pick(EffectName effect, int index) const {
  size_t e = static_cast<size_t>(effect);
  if (e >= lstSound.size() || lstSound[e].lstClip.empty()) return nullptr;
  const auto& clips = lstSound[e].lstClip;
  if (index < 0 || static_cast<size_t>(index) >= clips.size()) return &clips.back();
  return &clips[static_cast<size_t>(index)];
}

void controll_sound::PlayMusic(int index) {
  controll_sound* s = instance.get();
  if (!s || s->musicOff || !s->musicSource) return;
  // An index outside the list keeps the current clip and plays that.
  if (index >= 0 && index < static_cast<int>(s->musicClips.size()))
    s->musicSource->set_clip(s->musicClips[static_cast<size_t>(index)]);
  s->musicSource->set_volume(music_level());
  if (s->musicSource->is_active_and_enabled()) s->musicSource->play();
}

void controll_sound::Play2D(EffectName effect, int index, float volume) {
  controll_sound* s = instance.get();
  if (!s) return;
  if (const bc::AudioClipRef* clip = s->pick(effect, index)) Play2D(*clip, volume);
}

void controll_sound::Play2D(const bc::AudioClipRef& clip, float volume) {
  controll_sound* s = instance.get();
  if (!s || s->effectOff || !s->effectSourse) return;
  s->effectSourse->play_one_shot(clip);
  // Set on the source that all effects share, so it stays until the next effect or apply_volumes
  // replaces it.
  s->effectSourse->set_volume(volume * volume_setting(PrefKeys::sound_volume));
}

float controll_sound::volume_setting(std::string_view key) {
  const int v = bc::PrefStore::instance().get_int(key, 100);
  // A missing key counts as 100, and stored numbers are limited: 80 gives 0.8, 150 gives 1.
  return static_cast<float>(v < 0 ? 0 : v > 100 ? 100 : v) / 100.0f;
}

float controll_sound::music_level() {
  const controll_sound* s = instance.get();
  // A stored 80 under full ducking gives 0.8 * 0.25 = 0.2.
  return volume_setting(PrefKeys::music_volume) * (s ? s->duck_.gain() : 1.0f);
}

void controll_sound::apply_volumes() {
  controll_sound* s = instance.get();
  if (!s) return;
  if (s->musicSource) s->musicSource->set_volume(music_level());
  // Effects go to the plain stored volume; the factor a caller gave Play2D returns with its next
  // call.
  const float effects = volume_setting(PrefKeys::sound_volume);
  for (bc::AudioSource* src : {s->effectSourse.get(), s->xeLoop.get(), s->Itemlaze.get()})
    if (src) src->set_volume(effects);
}

void controll_sound::Pause2D(EffectName effect, int index) {
  controll_sound* s = instance.get();
  if (!s) return;
  if (const bc::AudioClipRef* clip = s->pick(effect, index)) Pause2D(*clip);
}

// The clip is not looked at: the shared effect source is stopped, whichever sound was asked for.
void controll_sound::Pause2D(const bc::AudioClipRef&) {
  controll_sound* s = instance.get();
  if (!s || s->effectOff || !s->effectSourse) return;
  s->effectSourse->stop();
}

void controll_sound::loop_on(bc::AudioSource* source, int index, bool on) {
  controll_sound* s = instance.get();
  if (!s || s->effectOff || !source) return;
  // Loops share the music list, where the index is the vehicle number. An index outside it leaves
  // the source's clip in place.
  if (index >= 0 && index < static_cast<int>(s->musicClips.size()))
    source->set_clip(s->musicClips[static_cast<size_t>(index)]);
  if (on) {
    source->set_loop(true);
    source->set_volume(volume_setting(PrefKeys::sound_volume));
    if (source->is_active_and_enabled()) source->play();
  } else {
    source->stop();
    source->set_clip({});
  }
}

void controll_sound::Play2DLoop(int index, bool on) {
  if (controll_sound* s = instance.get()) loop_on(s->xeLoop.get(), index, on);
}

void controll_sound::Play2DLoopItem(int index, bool on) {
  if (controll_sound* s = instance.get()) loop_on(s->Itemlaze.get(), index, on);
}

bool controll_sound::TurnOnOffEffect() {
  controll_sound* s = instance.get();
  if (!s) return false;
  // Changes memory only and returns the new off state, so true means effects are off. Callers save
  // separately.
  s->effectOff = !s->effectOff;
  return s->effectOff;
}

bool controll_sound::TurnOnOffMusic() {
  controll_sound* s = instance.get();
  if (!s) return false;
  s->musicOff = !s->musicOff;
  if (s->musicSource) {
    if (s->musicOff)
      s->musicSource->stop();
    else if (s->musicSource->is_active_and_enabled())
      s->musicSource->play();
  }
  return s->musicOff;
}

void controll_sound::SaveSound() {
  controll_sound* s = instance.get();
  if (!s) return;
  bc::PrefStore& prefs = bc::PrefStore::instance();
  prefs.set_int(StringName::MUSIC_OFF, s->musicOff ? 1 : 0);
  prefs.set_int(StringName::SOUND_OFF, s->effectOff ? 1 : 0);
  // awake and refresh_icons test only that this key exists, not its text.
  prefs.set_string(StringName::IS_SAVED, "true");
}

// The flip comes first because both the icon and the saved value are taken from the new state.
void controll_sound::clickSoundMain() {
  TurnOnOffEffect();
  show_switch(home_switches().sound, effectOff);
  SaveSound();
}

void controll_sound::clickMusicMain() {
  TurnOnOffMusic();
  show_switch(home_switches().music, musicOff);
  SaveSound();
}
