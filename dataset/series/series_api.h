// The series part of the dataset layer at a glance: time series, vectors, matrices and FFTs.
#pragma once
#include "dataset/series/fft_batch.h"
#include "dataset/series/matrix_rpn.h"
