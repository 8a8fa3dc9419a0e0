#pragma once
// The daily reward panel. For now only the two date statics that the date file fills and
// that live for the whole process; the panel itself (a component of the home scene) comes
// with the daily reward.
#include "engine/storage/date_time.h"

class controllDaily {
 public:
  /// The day the date file records; the earliest date until a file has been read.
  static inline bc::DateTime time_Day = bc::DateTime::earliest();
  /// True once the date file was read (the daily reward clears it on a new day).
  static inline bool hasFile = false;
};
