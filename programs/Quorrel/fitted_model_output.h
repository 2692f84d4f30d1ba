// Stage 5 of the fitted component models: q-values, FWE p and z values,
// the report lines and columns, and the result-dataset sub-bricks.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "programs/Quorrel/run_record.h"

// Each reads (or reduces) the fitted feature's maps.
void rsa_fitted_reduce(const rsa_run &run, rsa_fitted_maps &maps);
// Header lines: the contrast lines when only fitted contrasts exist, then
// (second call) the fitted-model and fitted-contrast lines.
void rsa_fitted_report_contrast_lines(const rsa_run &run, const rsa_fitted_maps &maps, FILE *fp);
void rsa_fitted_report_lines(const rsa_run &run, const rsa_fitted_maps &maps, FILE *fp);
void rsa_fitted_report_header(const rsa_run &run, const rsa_fitted_maps &maps, FILE *fp);
void rsa_fitted_report_row(const rsa_run &run, const rsa_fitted_maps &maps, FILE *fp, int l);
// Sub-brick count and the sub-bricks, through put(values, label, zmark).
int rsa_fitted_nbricks(const rsa_run &run, const rsa_fitted_maps &maps);
void rsa_fitted_bricks(const rsa_run &run, const rsa_fitted_maps &maps,
                       const std::function<void(const std::vector<float> &, const std::string &, bool)> &put);
