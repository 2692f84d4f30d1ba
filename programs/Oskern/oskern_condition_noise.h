// What -temporal_null conditions can see of its assumption that the
// conditions are exchangeable, and the ordinary metrics (corr, cosine,
// euclid) of the noise their distances carry: the noise of every
// subject's condition estimates in each cell of the inference family,
// tested for equality.
#pragma once

#include "programs/Oskern/oskern_axes.h"
#include "programs/Oskern/oskern_obs.h"
#include "programs/Oskern/oskern_opts.h"
#include "programs/Oskern/oskern_windows.h"

// With -temporal_null conditions, and with the ordinary metrics under
// either null: at every cell (window, or neighbourhood and window) the log
// noise variance of each subject's condition estimates (crossnobis: the
// partition means' variance across partitions; the other metrics: the
// observations' variance over their count, where every condition has 2 or
// more), a test of equal noise across conditions, and one warning where
// the noise differs (with the ordinary metrics, that their distances
// follow the noise, naming the trial counts where they differ, and
// crossnobis as the remedy).  With the ordinary metrics, where the noise
// does not differ, the same test of the conditions' signal-to-noise (each
// condition mean's variance, or mean square, over its noise) and one
// warning where it differs, with the rates of the metric's designs of
// unequal signal.  Nothing where no subject's conditions carry a noise
// estimate (one observation a condition).  A subject without data in a
// cell (st's states) takes no part in its tests.
void trdm_condition_noise_warn(const trdm_options &opts, const trdm_observations &ob, const trdm_feature_axis &fx,
                               const trdm_neighborhoods *nb, const trdm_windows &win, const trdm_stores &st);
