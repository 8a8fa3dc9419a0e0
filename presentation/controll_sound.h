#pragma once
// The game's one sound controller: music, one-shot effects by identifier, two looping sources
// (one the vehicle's engine loop), and the player's two switches kept in the preferences.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "presentation/EffectName.h"
#include "presentation/MusicDuck.h"

namespace bc {
class AudioSource;
}

/// The looks of the home screen's two switches: entry 0 shown when on, entry 1 when off.
struct SoundSwitchLooks {
  const std::vector<bc::Ref<bc::GameObject>>* sound = nullptr;
  const std::vector<bc::Ref<bc::GameObject>>* music = nullptr;
};

/// One effect's clips (its variants).
struct SoundEffectValue {
  EffectName effectName = EffectName::button_click;
  std::vector<bc::AudioClipRef> lstClip;
};

class controll_sound : public bc::Component {
 public:
  static inline bc::Ref<controll_sound> instance;
  /// Where the home screen's switch looks are, asked at each use; the home screen's room sets
  /// it, since it sits above this one. Empty, or looks of null, where there is no home screen.
  static inline std::function<SoundSwitchLooks()> find_switches;

  bc::Ref<bc::AudioSource> musicSource;
  bc::Ref<bc::AudioSource> effectSourse;
  bc::Ref<bc::AudioSource> xeLoop;
  bc::Ref<bc::AudioSource> Itemlaze;
  bool musicOff = false;
  bool effectOff = false;
  /// [0] the music; the looping sources take their clip from here by index.
  std::vector<bc::AudioClipRef> musicClips;
  /// Entry n: the clips of effect n.
  std::vector<SoundEffectValue> lstSound;
  /// Where the effect table and clip list come from when the scene gives none.
  std::string manifest = "sounds/manifest";

  void awake() override;
  void start() override;
  /// Steps the music back while a video's sound plays, and brings it back after.
  void update() override;

  static void PlayMusic(int index);
  static void Play2D(EffectName effect, int index, float numVolum);
  static void Play2D(const bc::AudioClipRef& clip, float numVolum);
  static void Pause2D(EffectName effect, int index);
  static void Pause2D(const bc::AudioClipRef& clip);
  static void Play2DLoop(int index, bool Loopx);
  static void Play2DLoopItem(int index, bool Loopx);
  /// Inverts the effects switch and returns it.
  static bool TurnOnOffEffect();
  /// Inverts the music switch, stops or restarts the music, and returns it.
  static bool TurnOnOffMusic();
  static void SaveSound();
  /// A volume setting of the store (music_volume, sound_volume: 0 to 100, 100 when unset) as a
  /// factor from 0 to 1 for the sources' volumes.
  [[nodiscard]] static float volume_setting(std::string_view key);
  /// Gives the sources the stored volumes now: a changed setting is heard at once.
  static void apply_volumes();
  /// The music's volume now: the stored setting, lowered while a video's sound plays.
  [[nodiscard]] static float music_level();
  /// Home-screen switch handlers.
  void clickSoundMain();
  void clickMusicMain();
  /// The home screen's switch images, refreshed once 0.1 s after the first start.
  void refresh_icons();

  /// The clip Play2D(effect, index) picks: the last one when index is beyond the variants.
  [[nodiscard]] const bc::AudioClipRef* pick(EffectName effect, int index) const;

 private:
  void load_manifest();
  static void loop_on(bc::AudioSource* source, int index, bool on);

  MusicDuck duck_;
};
