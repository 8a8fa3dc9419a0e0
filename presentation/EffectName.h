#pragma once
// Sound effect identifiers; the sound controller's table is indexed by these values.
enum class EffectName {
  button_click = 0,
  win = 1,
  XuongGay = 2,
  coin = 3,
  Vacham = 4,
  XE1 = 5, XE2, XE3, XE4, XE5, XE6, XE7, XE8, XE9, XE10,
  XE11, XE12, XE13, XE14, XE15, XE16, XE17, XE18, XE19, XE20,  // 5..24, not played
  vachammanh = 25,
  noTNT = 26,
  cua = 27,
  xeVo = 28,
  nvbay = 29,
  dan = 30,
};
inline constexpr int kEffectCount = 31;
