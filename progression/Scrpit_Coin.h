#pragma once
// The coin wallet: the only owner of the balance. Every change goes through addcoin, which
// stores the new balance at once and then counts the display up or down in real time.
#include <cstdint>
#include <string_view>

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

  /// Writes a new balance and, in the same commit, the coins still owed by a run (0: none),
  /// then logs "wallet: +N coins, balance B stored", or why it is not stored yet (the value
  /// stays in memory and goes to disk with the next flush that succeeds).
  static bool store_balance(int amount, int balance, int still_owed, std::string_view note = "");
  /// Coins owed by a run that ended but was stopped before its payout: added to the balance
  /// (before the first scene loads), with a log line. Returns the amount.
  static int settle_owed_payout();
  /// Records the coins a run owes the player, flushed, so that a kill cannot lose them.
  static void store_owed(int coins);

  /// What the balance display shows now.
  [[nodiscard]] int shown() const { return shown_; }

 private:
  void show(int value);
  int shown_ = 0;
};
