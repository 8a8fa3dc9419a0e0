#pragma once
// The scene buttons that open replays: WATCH REPLAY on the end panel (the run just played) and
// the home screen's REPLAYS list (the saved ones, newest first).
#include <string>
#include <vector>

#include "engine/core/component.h"

class ReplayControls : public bc::Component {
 public:
  /// Opens the replay view on the run that just ended; closing it shows the end panel again.
  void watchReplay(int);
  /// Opens the saved replay at position index of the list (newest first).
  void playSaved(int index);
  /// Shows or hides the list panel below this object ("List"), filled from the saved replays.
  void toggleList(int);

  void start() override;

 private:
  void fill_list();
  std::vector<std::string> files_;
};
