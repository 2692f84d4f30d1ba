// The dataset layer's analysis services: masks and voxel time series,
// voxel-vector images, correlations, fits and detrending, FFTs and the
// band-pass, clip levels, summary bricks, the automatic mask, neighbourhoods,
// centres of mass, rotations and 3x3 matrices.
#pragma once
#include "dataset/thd_automask.h"
#include "dataset/thd_bandpass.h"
#include "dataset/thd_bootstrap.h"
#include "dataset/thd_brickstat.h"
#include "dataset/thd_cliplevel.h"
#include "dataset/thd_cmass.h"
#include "dataset/thd_correlate.h"
#include "dataset/thd_despike.h"
#include "dataset/thd_detrend.h"
#include "dataset/thd_entropy.h"
#include "dataset/thd_fft.h"
#include "dataset/thd_hist2d.h"
#include "dataset/thd_flipscale.h"
#include "dataset/thd_lsqfit.h"
#include "dataset/thd_mask.h"
#include "dataset/thd_mat33.h"
#include "dataset/thd_matrix.h"
#include "dataset/kdx_cluster.h"
#include "dataset/thd_nbhd.h"
#include "dataset/thd_rotangles.h"
#include "dataset/thd_series.h"
#include "dataset/thd_timefit.h"
#include "dataset/thd_zeropad.h"
#include "dataset/thd_tsvec.h"
