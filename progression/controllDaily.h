#pragma once
// The seven-day daily reward of the home scene. On every start of the home scene it compares
// today with the date file; on a new day it records today, advances or restarts the streak
// and opens the panel on the day's reward. The date statics live for the whole process.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/storage/date_time.h"

namespace bc {
class Button;
class Text;
}  // namespace bc

class controllDaily : public bc::Component {
 public:
  static inline bc::Ref<controllDaily> instance;
  /// The day the date file records; the earliest date until a file has been read.
  static inline bc::DateTime time_Day = bc::DateTime::earliest();
  /// True once the date file was read and today is the recorded day.
  static inline bool hasFile = false;

  int32_t Mapmo = 0;
  bc::Ref<bc::GameObject> OBJ_Daily;
  std::vector<bc::Ref<bc::GameObject>> lookMap;
  std::vector<bc::Ref<bc::GameObject>> obj_true;
  std::vector<bc::Ref<bc::GameObject>> obj_num;
  std::vector<bc::Ref<bc::GameObject>> objglow;
  std::vector<bc::Ref<bc::Button>> buttonclick;
  bc::Ref<bc::Text> txtcoin;
  std::array<int32_t, 7> coinday = {500, 1000, 3000, 4000, 5000, 6000, 10000};

  void awake() override;
  void on_destroy() override;

  void show_Day();
  void selectmap();
  void contollSelect(int map);
  /// Each pays today's reward once: after the first, the others pay nothing (x2 closes the panel).
  void clickDaily(int a);
  void clickDailyClaim();
  void clickDailyClaimx2();

  /// Today's reward, or 0 on a day with no entry in the table (the eighth day).
  [[nodiscard]] int reward_today() const;

 private:
  void disable_day_buttons();

  bool paid_ = false;  // today's reward went out (the day tile, CLAIM and x2 all pay it)
};
