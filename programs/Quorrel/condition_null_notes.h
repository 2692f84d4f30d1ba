// What classic RSA says of its condition null (-classic_null conditions):
// a model with fewer than 20 distinct condition relabellings names its
// smallest p, and run-wise input whose conditions differ in noise warns
// with the rates measured where they do; Euclidean distances, which carry
// the noise, say so.
#pragma once

#include "programs/Quorrel/run_record.h"

// After the fixed model vectors are known (stage 3): one notice per model
// whose relabellings are too few for a p below 0.05.
void rsa_classic_relabel_floor(const rsa_run &run);

// Before the locations: classic RSA with -neural_metric euclid on one
// estimate a condition (no run-wise input, so no noise to test) says once
// that the distances carry the conditions' noise, with the rates measured
// where it differs, and names run-wise input (crossnobis) as the remedy.
void rsa_classic_distance_note(const rsa_run &run);

// At each location, after the subjects' condition vectors: the test of
// equal noise over the subjects' run-to-run variances (run-wise input only).
void rsa_classic_noise_location(rsa_run &run);

// After the last location: one warning where the noise differed.
void rsa_classic_noise_warn(const rsa_run &run);
