#pragma once
// A volume control of the settings panel: the Slider on the same object shows the stored
// volume (0 to 100) under `key` ("music_volume" or "sound_volume"), and each change is stored
// and heard at once. `label` reads `title` and the value ("MUSIC 80").
#include <string>

#include "engine/core/component.h"
#include "engine/core/live.h"

namespace bc {
class Slider;
class Text;
}  // namespace bc

class VolumeSetting : public bc::Component {
 public:
  std::string key;
  std::string title;
  bc::Ref<bc::Text> label;

  void start() override;

 private:
  void show(int value);
};
