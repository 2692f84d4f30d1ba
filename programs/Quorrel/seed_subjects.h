// Subjects without data in the seed ROI of representational connectivity
// (-seed_mask).  A subject whose seed series, patterns or condition
// triangle hold one value (outside its own mask, a cropped field of view)
// has no seed geometry: its row of the seed model would sit at r 0 and
// count as a subject whose seed and target disagree.  Every statistic of a
// seed run uses the seed model, so such a subject takes no part at any
// location: the location loops leave it out with the subjects that have
// no data there (the union), and the seed model of classic RSA is the mean
// of the other subjects' seed matrices.
#pragma once

#include <cstddef>

#include "programs/Quorrel/run_record.h"

// Marks in run.seed_flat every subject whose row of width floats (rows:
// nsubj rows, subject-major) holds one value; rows already marked stay
// marked.  Nothing without rows.
void rsa_seed_mark_flat(rsa_run &run, size_t width, const float *rows);

// True when subject s has no data in the seed ROI.
bool rsa_seed_left_out(const rsa_run &run, int s);

// The number of subjects without data in the seed ROI.
int rsa_seed_left_out_count(const rsa_run &run);

// The mean of the seed triangles (nsubj rows of P floats) over the subjects
// with seed data into mean (P floats).
void rsa_seed_mean_triangle(const rsa_run &run, int P, const float *tri, float *mean);

// After the seed model is built: fatal when no subject has data in the
// seed ROI; otherwise, where some have none, one warning with their count
// (and, when fewer than need are left, that no location has a test).
void rsa_seed_report_flat(const rsa_run &run, int need);
