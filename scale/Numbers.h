#pragma once
// Numbers in scale frames (the program's lenient number readers over 8-bit frame text) and the
// rounding of weights by the station's settings.
#include <QByteArray>

namespace wg::scale {

// wg::StrToNum / wg::StrToNumAll of a frame's characters.
double StrToNum(const QByteArray& text, double def = 0);
double StrToNumAll(const QByteArray& text, double def = 0);
// x rounded to n decimals, half away from zero.
double RoundTo(int n, double x);
// NBROUND 1 rounds, 2 truncates to NRND decimals; any other value leaves x unchanged.
double RoundWeight(double x, int nbRound, int nrnd);

} // namespace wg::scale
