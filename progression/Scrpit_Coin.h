#pragma once
// The coin wallet: the only owner of the balance. Every change goes through addcoin, which
// stores the new balance at once and then counts the display up or down in real time.
#include <cstdint>

#include "engine/core/component.h"

namespace bc {
class Text;
}

class Scrpit_Coin : public bc::Component {
 public:
  /// The wallet created last.
  static inline bc::Ref<Scrpit_Coin> instance;

  int32_t coin = 0;
  bc::Ref<bc::Text> thisText;
  int32_t CoinNew = 0;

  void awake() override;
  void start() override;

  /// The only way to change the balance (negative when spending; callers test the balance).
  void addcoin(int addcoin);
  void saveCoin();
  void RunNumAnim(int fromNum, int toNum);
  /// Steps of one over one second of real time (changes of at most 20).
  bc::Routine RunningNum(int fromNum, int toNum);
  /// Ten steps of a tenth over one second of real time (changes of more than 20).
  bc::Routine RunningNum2(int fromNum, int toNum);

  /// What the balance display shows now.
  [[nodiscard]] int shown() const { return shown_; }

 private:
  void show(int value);
  int shown_ = 0;
};
