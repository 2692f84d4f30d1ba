// The dataset layer's analysis services: masks, voxel time series, clip
// levels, summary bricks and the automatic mask.
#pragma once
#include "dataset/thd_automask.h"
#include "dataset/thd_brickstat.h"
#include "dataset/thd_cliplevel.h"
#include "dataset/thd_cmass.h"
#include "dataset/thd_correlate.h"
#include "dataset/thd_detrend.h"
#include "dataset/thd_lsqfit.h"
#include "dataset/thd_matrix.h"
#include "dataset/thd_mask.h"
#include "dataset/thd_series.h"
#include "dataset/thd_tsvec.h"
