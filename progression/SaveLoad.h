#pragma once
// Reader and writer of the date file "/save_Day.txt" in the data folder: one line, the local
// date and time of the write, "MM/dd/yyyy HH:mm:ss" whatever the machine's language, no
// line end. Holds no state; make one where it is needed.
#include <filesystem>

class SaveLoad {
 public:
  /// Replaces the file with the current local date and time.
  void saveDay();
  /// Reads the file into controllDaily::time_Day and sets controllDaily::hasFile. An absent
  /// file, an empty first line or a date that does not parse changes nothing (the last
  /// with an error line).
  void loadDay();

  /// The date file's full path in the data folder.
  [[nodiscard]] static std::filesystem::path filePath();
};
