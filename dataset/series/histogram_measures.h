// Dependence measures of two paired vectors from the process-wide joint
// histogram (dataset/series/histogram_2d.h): joint entropy, entropy ratio, the
// correlation ratio in three modes, a Hellinger-type distance from
// independence, four of them at once, and a divergence of two samples.
//
// The histogram measures take n, x, y, weights (or null) and the x and y
// ranges (bottom >= top: from the data); with n > 9 and both arrays they
// build the histogram afresh, otherwise they measure the current one.  The
// histogram is normalised in place.  0 when there is no histogram.  Their
// _auto forms take n, x, y only.
#pragma once

#include "numeric/numeric_types.h"

// 1.4427 * sum p ln p: the joint entropy in bits, sign reversed.
float THD_joint_entropy_negated(int n, const float *x, const float *y, const float *w, float xbot, float xtop,
                                float ybot, float ytop);
float THD_joint_entropy_negated_auto(int n, const float *x, const float *y);
// The joint entropy in bits.
float THD_joint_entropy_bits(int n, const float *x, const float *y, const float *w, float xbot, float xtop, float ybot,
                             float ytop);
float THD_joint_entropy_bits_auto(int n, const float *x, const float *y);
// H(x, y) / (H(x) + H(y)); 0 when the divisor is 0.
float THD_entropy_ratio(int n, const float *x, const float *y, const float *w, float xbot, float xtop, float ybot,
                        float ytop);
float THD_entropy_ratio_auto(int n, const float *x, const float *y);
// Correlation ratio: mode 0 y on x, mode 2 the mean of both directions,
// any other mode (1 initially) the product form.
float THD_corr_ratio(int n, const float *x, const float *y, const float *w, float xbot, float xtop, float ybot,
                     float ytop);
float THD_corr_ratio_auto(int n, const float *x, const float *y);
void THD_set_corr_ratio_mode(int mode);
// 1 - sum sqrt(p(i,j) px(i) py(j)) over cells with p > 0.
float THD_hellinger_dependence(int n, const float *x, const float *y, const float *w, float xbot, float xtop,
                               float ybot, float ytop);
float THD_hellinger_dependence_auto(int n, const float *x, const float *y);
// (Hellinger-type measure, mutual information in nats, entropy ratio, the
// two-direction correlation ratio) from one unweighted histogram.
float_quad THD_hist_measures_quad(int n, const float *x, const float *y);
// Divergence terms of two samples through a 64-cell histogram; (-666.6,
// 666.6) for fewer than 64 values in either sample or no spread.
float_pair THD_two_sample_hist_divergence(int nx, const float *x, int ny, const float *y);
