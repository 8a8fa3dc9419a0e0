/*
 * Stores the current date and time in a small text file and hands a readable one to
 * controllDaily's static members.
 */
#include "progression/SaveLoad.h"

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/date_time.h"
#include "progression/controllDaily.h"

std::filesystem::path SaveLoad::filePath() { return bc::data_folder::path().string() + "/save_Day.txt"; }

void SaveLoad::saveDay() { bc::data_folder::write_file_atomic(filePath(), bc::format_date_time(bc::DateTime::now())); }

void SaveLoad::loadDay() {
  std::filesystem::path file = filePath();
  auto text = bc::data_folder::read_file(file);
  // No file leaves time_Day and hasFile as they were, so callers must test hasFile before relying
  // on the date.
  if (!text) return;
  bc::DateLine line = bc::parse_date_line(*text);
  switch (line.kind) {
    case bc::DateLine::Kind::Empty:
      return;
    case bc::DateLine::Kind::Unparsable:
      // A file we cannot read is treated as no file: the daily reward starts afresh.
      bc::log::error("SaveLoad: ", file.string(), " holds \"", line.piece,
                     "\", not a date and time MM/dd/yyyy HH:mm:ss; treating it as no file");
      return;
    case bc::DateLine::Kind::Parsed:
      // Both members are set together, and only for a date that parsed.
      controllDaily::time_Day = line.value;
      controllDaily::hasFile = true;
      return;
  }
}
