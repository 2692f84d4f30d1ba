// Nonnegative ridge regression: weights w >= 0 minimising
// |y - X w|^2 / 2 + lambda N |w|^2 / 2 over N standardised targets and K
// standardised columns, by cyclic coordinate descent (at most 1000 sweeps,
// stopping when no weight moves by 1e-6).  Targets and columns are
// standardised in place by their mean and population SD (divisor N); the
// column scalings stay in the workspace for predicting new rows.
#pragma once

#include <vector>

// Workspace of up to K columns of up to cap rows.
struct THD_nn_ridge_work {
  int K = 0, cap = 0;
  std::vector<float> y, f;      // targets, fitted values
  std::vector<float> x;         // K columns, column k at k x cap
  std::vector<float> mean, sd;  // mean and SD of every column of the last fit
  std::vector<float> w;         // weights of the last fit
};

// Sets the capacities; false for K < 1, cap < 0 or when memory runs out.
bool THD_nn_ridge_work_init(THD_nn_ridge_work &work, int K, int cap);

// Fits the N targets in work.y to the first K columns of work.x; 1 when
// fitted, 0 when N or K is out of range or the targets or a column have no
// spread (SD at most 1e-12).
int rsa_nn_ridge(int N, int K, THD_nn_ridge_work *work, float lambda);
