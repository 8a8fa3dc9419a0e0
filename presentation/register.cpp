/*
 * Binds C++ component classes, fields and methods to the string names that scene data uses. Each
 * statement opens one type with add, and the field and method calls chained to it belong to that
 * type. The strings are a separate set of names: renaming a C++ member leaves its string as it
 * was, while changing a string cuts off the data that still uses it.
 */
#include "presentation/register.h"

#include "engine/audio/audio_source.h"
#include "engine/core/types.h"
#include "engine/ui/register.h"
#include "presentation/CoinJump.h"
#include "presentation/PointerCalls.h"
#include "presentation/UIAnimation.h"
#include "presentation/FPSDisplay.h"
#include "presentation/HideWhileShown.h"
#include "presentation/VolumeSetting.h"
#include "presentation/controll_sound.h"

void register_presentation_types() {
  // lstSound, musicOff and effectOff get no name here, so data cannot set them through this table;
  // the clip list and the manifest path can be set.
  bc::types()
      .add<controll_sound>("controll_sound")
      .field("musicSource", &controll_sound::musicSource)
      .field("effectSourse", &controll_sound::effectSourse)
      .field("xeLoop", &controll_sound::xeLoop)
      .field("Itemlaze", &controll_sound::Itemlaze)
      .field("musicClips", &controll_sound::musicClips)
      .field("manifest", &controll_sound::manifest)
      .method("clickSoundMain", &controll_sound::clickSoundMain)
      .method("clickMusicMain", &controll_sound::clickMusicMain)
      .method("refresh_icons", &controll_sound::refresh_icons);
  // The three callbacks are bound one by one, so data may name one and leave out the others.
  bc::types()
      .add<PointerCalls>("PointerCalls")
      .field("on_down", &PointerCalls::on_down)
      .field("on_up", &PointerCalls::on_up)
      .field("on_exit", &PointerCalls::on_exit);
  bc::types()
      .add<VolumeSetting>("VolumeSetting")
      .field("key", &VolumeSetting::key)
      .field("title", &VolumeSetting::title)
      .field("label", &VolumeSetting::label);
  // Added without fields: the class can be named, but it offers no member by name.
  bc::types().add<FPSDisplay>("FPSDisplay");
  bc::types().add<FPSComponent>("FPSComponent").field("frequency", &FPSComponent::frequency);
  bc::types().add<dfdfs>("dfdfs");
  bc::types().add<HideWhileShown>("HideWhileShown").field("hide", &HideWhileShown::hide);
  // "kind" holds the field `type`: "type" names the component class in scene data.
  bc::types()
      .add<UIAnimation>("UIAnimation")
      .field("kind", &UIAnimation::type)
      .field("valueScale", &UIAnimation::valueScale)
      .field("valueVibrate", &UIAnimation::valueVibrate)
      .field("speedMove", &UIAnimation::speedMove)
      .field("timeAlive", &UIAnimation::timeAlive)
      .field("timeExtra", &UIAnimation::timeExtra)
      .field("posTarget", &UIAnimation::posTarget)
      .field("posStart", &UIAnimation::posStart)
      .field("isLoop", &UIAnimation::isLoop)
      .field("notAuto", &UIAnimation::notAuto)
      .field("checkPostOne", &UIAnimation::checkPostOne)
      .method("RunningAnimByControll", &UIAnimation::RunningAnimByControll);
  // OnStartNew and OnStartNew11 are separate entries, and a caller must give the exact name of the
  // one it wants.
  bc::types()
      .add<CoinJump>("CoinJump")
      .field("poolType", &CoinJump::poolType)
      .field("destxxx", &CoinJump::destxxx)
      .method("OnStartNew", &CoinJump::OnStartNew)
      .method("OnStartNew11", &CoinJump::OnStartNew11);
}
