#ifndef SARVANE_SUM_ZYX_H
#define SARVANE_SUM_ZYX_H

// The order in which every three-term sum of the library is formed: the Z
// term plus the Y term, then the X term, each addition rounded once. The
// answers are fixed to the bit by this order, so every dot product and
// squared length goes through here.
inline double sumZyx(double x, double y, double z) { return (z + y) + x; }

// a . b of two 3-vectors X, Y, Z, summed as sumZyx. The products are
// formed before the sum; each is rounded once and none is fused with it.
inline double dotZyx(const double* a, const double* b) { return sumZyx(a[0] * b[0], a[1] * b[1], a[2] * b[2]); }

#endif
