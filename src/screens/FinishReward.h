#pragma once
// The coins of a won level, credited so that nothing earned is lost or paid twice.
//
// The single reward (stars coins + time coins) is credited the moment the level is won and
// saved in the same commit as the advance to the next level: a crash or a quit anywhere on the
// finish screen finds, at the next start, the next level with its coins already in the purse.
// The doubled reward, after a watched advert, adds only the extra part (multiplier - 1 times
// the sum) and is saved at once; it is paid at most once per win, whatever the screen's
// buttons, animations or a second advert answer do. No credit waits for an animation.
#include <cstdint>

#include "core/GlobalGameData.h"

namespace korvix::ui {

class FinishReward {
 public:
  // The level just won: computes its reward, credits the single reward and saves it with the
  // next level. Returns the reward record the finish screen shows.
  static GlobalGameData::RewardData CreditOnWin();
  // After a watched doubling advert: credits the extra part once per win and saves. Returns
  // the coins added (0 when there is no win to double or it was doubled already).
  static int32_t CreditDoubleExtra();
  // The coins the doubled path ends with in total (what the button offers).
  static int32_t DoubledTotal();
  static int32_t SingleTotal();
  static bool DoubleAvailable() { return sWinOpen && !sDoubled; }
  // The finish screen has closed: the win can no longer be doubled.
  static void CloseWin();
  static void ResetForTests();

 private:
  static bool sWinOpen, sDoubled;
};

}  // namespace korvix::ui
