/*
 * Connects scene buttons to ReplayView, either with the last run held in memory or with a file
 * loaded from the saved list. Opening the list panel refills its rows and files_ together, and
 * playSaved later uses files_ to turn a row index into a path.
 */
#include "replay/ReplayControls.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/replay/replay_file.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "replay/ReplayView.h"
#include "replay/run_replays.h"

namespace {
constexpr int kListRows = 6;
}

void ReplayControls::start() {
  if (bc::Transform* list = transform().find("List")) list->game_object().set_active(false);
}

void ReplayControls::watchReplay(int) {
  auto r = replays::last_run();
  if (!r) {
    bc::log::error("replay: no run has been recorded yet");
    return;
  }
  // The empty lambda still counts as a callback, so closing the view returns to the panel instead
  // of loading "home".
  ReplayView::open(world(), r, [] {});
}

void ReplayControls::playSaved(int index) {
  // files_ stays empty until the list has been opened once, so an index before that is ignored.
  if (index < 0 || index >= static_cast<int>(files_.size())) return;
  std::string error;
  auto r = bc::replay::load(files_[static_cast<size_t>(index)], error);
  if (!r) {
    bc::log::error("replay: ", error);
    return;
  }
  ReplayView::open(world(), std::make_shared<bc::replay::Replay>(std::move(*r)), [] {});
}

void ReplayControls::toggleList(int) {
  bc::Transform* list = transform().find("List");
  if (!list) return;
  const bool show = !list->game_object().active_self();
  // Filled on opening only, which picks up replays saved since the last time.
  if (show) fill_list();
  list->game_object().set_active(show);
}

void ReplayControls::fill_list() {
  files_.clear();
  const auto entries = replays::list();
  bc::Transform* list = transform().find("List");
  for (int i = 0; i < kListRows; ++i) {
    bc::Transform* row = list ? list->find("Row" + std::to_string(i)) : nullptr;
    if (!row) continue;
    const bool used = i < static_cast<int>(entries.size());
    row->game_object().set_active(used);
    if (!used) continue;
    const auto& e = entries[static_cast<size_t>(i)];
    // Maps are stored from 0 and shown from 1. A date shorter than 16 characters is shown whole.
    files_.push_back(e.file.string());
    if (bc::Transform* l = row->find("Label"))
      if (auto* t = l->game_object().get_component<bc::Text>())
        t->text = "MAP " + std::to_string(e.header.map + 1) + "   " + std::to_string(e.header.score) + "   " +
                  e.header.date.substr(0, 16);
  }
  if (bc::Transform* empty = list ? list->find("Empty") : nullptr) empty->game_object().set_active(entries.empty());
}
