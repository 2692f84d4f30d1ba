// Stage 5 of the fitted component models: q-values, FWE p and z values,
// the report lines and columns, and the result-dataset sub-bricks.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "programs/Quorrel/run_record.h"

void rsa_fitted_reduce(rsa_run &run);
// Header lines: the contrast lines when only fitted contrasts exist, then
// (second call) the fitted-model and fitted-contrast lines.
void rsa_fitted_report_contrast_lines(const rsa_run &run, FILE *fp);
void rsa_fitted_report_lines(const rsa_run &run, FILE *fp);
void rsa_fitted_report_header(const rsa_run &run, FILE *fp);
void rsa_fitted_report_row(const rsa_run &run, FILE *fp, int l);
// Sub-brick count and the sub-bricks, through put(values, label, zmark).
int rsa_fitted_nbricks(const rsa_run &run);
void rsa_fitted_bricks(const rsa_run &run,
                       const std::function<void(const std::vector<float> &, const std::string &, bool)> &put);
