#include "presentation/controll_sound.h"

#include "progression/controll_home.h"
#include "progression/pref_keys.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/storage/pref_store.h"
#include "progression/pref_keys.h"

void controll_sound::awake() {
  if (instance && instance.get() != this) {
    world().destroy(&game_object());
    return;
  }
  instance = this;
  world().dont_destroy_on_load(&game_object());
  if (lstSound.empty() || musicClips.empty()) load_manifest();
  // The music source holds the music clip from the start, as a scene would set it, so the
  // music switch can start it later even when it was off at launch.
  if (musicSource && musicSource->clip().empty() && !musicClips.empty()) musicSource->set_clip(musicClips[0]);
  bc::PrefStore& prefs = bc::PrefStore::instance();
  if (prefs.has(StringName::IS_SAVED)) {
    effectOff = prefs.get_int(StringName::SOUND_OFF, 0) != 0;
    musicOff = prefs.get_int(StringName::MUSIC_OFF, 0) != 0;
  } else {
    effectOff = false;
    musicOff = false;
  }
  PlayMusic(0);
}

void controll_sound::start() { invoke("refresh_icons", 0.1f); }

namespace {
// A switch's look: entry 0 shown when on, entry 1 when off.
void show_switch(const std::vector<bc::Ref<bc::GameObject>>& looks, bool off) {
  for (size_t i = 0; i < looks.size() && i < 2; ++i)
    if (bc::GameObject* o = looks[i].get()) o->set_active((i == 1) == off);
}
}  // namespace

void controll_sound::refresh_icons() {
  controll_home* home = controll_home::instance.get();
  if (!home || world().scene_name() != "home" || !bc::PrefStore::instance().has(StringName::IS_SAVED)) return;
  show_switch(home->clickSoundobj, effectOff);
  show_switch(home->clickMusicobj, musicOff);
}

void controll_sound::load_manifest() {
  auto text = bc::resources::load_text(manifest);
  if (!text) return;
  auto j = bc::parse_json(*text, manifest);
  if (!j || !j->contains("effects") || !(*j)["effects"].is_array()) {
    bc::log::error("controll_sound: ", manifest, ": expected {\"effects\": [...], \"music\": [...], \"engine_loops\": [...]}");
    return;
  }
  if (lstSound.empty()) {
    for (const auto& e : (*j)["effects"]) {
      SoundEffectValue v;
      v.effectName = static_cast<EffectName>(e.value("id", 0));
      for (const auto& c : e.value("clips", nlohmann::json::array()))
        if (c.is_string()) v.lstClip.emplace_back("sounds/" + c.get<std::string>());
      lstSound.push_back(std::move(v));
    }
  }
  if (musicClips.empty()) {
    std::string music;
    for (const auto& m : j->value("music", nlohmann::json::array()))
      if (m.value("index", -1) == 0) music = m.value("clip", "");
    musicClips.emplace_back(music.empty() ? std::string() : "sounds/" + music);
    for (const auto& l : j->value("engine_loops", nlohmann::json::array())) {
      int vehicle = l.value("vehicle", -1);
      if (vehicle <= 0) continue;
      if (static_cast<int>(musicClips.size()) <= vehicle) musicClips.resize(static_cast<size_t>(vehicle) + 1);
      if (l.contains("clip") && l["clip"].is_string()) musicClips[static_cast<size_t>(vehicle)] = "sounds/" + l["clip"].get<std::string>();
    }
  }
}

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
  if (index >= 0 && index < static_cast<int>(s->musicClips.size())) s->musicSource->set_clip(s->musicClips[static_cast<size_t>(index)]);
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
  s->effectSourse->set_volume(volume);
}

void controll_sound::Pause2D(EffectName effect, int index) {
  controll_sound* s = instance.get();
  if (!s) return;
  if (const bc::AudioClipRef* clip = s->pick(effect, index)) Pause2D(*clip);
}

void controll_sound::Pause2D(const bc::AudioClipRef&) {
  controll_sound* s = instance.get();
  if (!s || s->effectOff || !s->effectSourse) return;
  s->effectSourse->stop();
}

void controll_sound::loop_on(bc::AudioSource* source, int index, bool on) {
  controll_sound* s = instance.get();
  if (!s || s->effectOff || !source) return;
  if (index >= 0 && index < static_cast<int>(s->musicClips.size())) source->set_clip(s->musicClips[static_cast<size_t>(index)]);
  if (on) {
    source->set_loop(true);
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
  s->effectOff = !s->effectOff;
  return s->effectOff;
}

bool controll_sound::TurnOnOffMusic() {
  controll_sound* s = instance.get();
  if (!s) return false;
  s->musicOff = !s->musicOff;
  if (s->musicSource) {
    if (s->musicOff) s->musicSource->stop();
    else if (s->musicSource->is_active_and_enabled()) s->musicSource->play();
  }
  return s->musicOff;
}

void controll_sound::SaveSound() {
  controll_sound* s = instance.get();
  if (!s) return;
  bc::PrefStore& prefs = bc::PrefStore::instance();
  prefs.set_int(StringName::MUSIC_OFF, s->musicOff ? 1 : 0);
  prefs.set_int(StringName::SOUND_OFF, s->effectOff ? 1 : 0);
  prefs.set_string(StringName::IS_SAVED, "true");
}

void controll_sound::clickSoundMain() {
  TurnOnOffEffect();
  if (controll_home* home = controll_home::instance.get()) show_switch(home->clickSoundobj, effectOff);
  SaveSound();
}

void controll_sound::clickMusicMain() {
  TurnOnOffMusic();
  if (controll_home* home = controll_home::instance.get()) show_switch(home->clickMusicobj, musicOff);
  SaveSound();
}
