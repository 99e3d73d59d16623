// Transcendental functions whose results are the same bits on every machine, compiler and
// optimisation level. The C library's differ in their last bits between library versions and
// between the code paths a library picks for each processor, and two devices that simulate one
// match must compute the same numbers. These are made of + - * / and sqrt alone, which IEEE 754
// rounds correctly everywhere (the build forbids fused multiply-adds), and of exact operations
// (floor, frexp, ldexp). They are accurate to a few units in the last place, not correctly
// rounded: the match needs them to agree with themselves, not with the C library.
//
// NaN in gives NaN out; the infinities, zeros and signs follow the C library's rules.
#pragma once

double exactSin(double x);
double exactCos(double x);
double exactTan(double x);
double exactAsin(double x); // NaN outside [-1, 1]
double exactAcos(double x); // NaN outside [-1, 1]
double exactAtan(double x);
// The angle of (x, y) in (-pi, pi], by quadrant, with the signed zeros' answers (atan2(+0, -0)
// is pi, atan2(-0, +0) is -0).
double exactAtan2(double y, double x);
double exactExp(double x);
double exactLog(double x); // -inf at 0, NaN below 0
// Whole exponents multiply (exact for small powers of exact values); others go through
// exp(y log x), whose relative error grows with |y log x|.
double exactPow(double x, double y);
double exactHypot(double x, double y);
