// Text-report pieces of the condition-RDM analyses (classic RSA and
// second-order IS-RSA), written by the report of results_output.cpp.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "programs/Quorrel/run_record.h"

// The "# condition order:" line: the conditions in the order every input
// was taken into (labels: the run's; none: by position) and how each input
// was taken (in this order, by its sub-brick labels, by a condition column
// or mapping, by position).
void rsa_report_condition_order(FILE *fp, const rsa_run &run, const std::vector<std::string> &labels);

// Estimator and condition-centering lines (classic RSA, or IS-RSA with
// -featuretype rdm); nothing otherwise.
void rsa_report_estimator_lines(FILE *fp, const rsa_run &run);
// The first field of the "# null" line for the label null.
const char *rsa_report_null_text(const rsa_opts &o);
// The condition-null lines of classic RSA under -classic_null conditions.
void rsa_report_classic_null_lines(FILE *fp, const rsa_run &run);
// The classic noise-ceiling line.
void rsa_report_noise_ceiling_line(FILE *fp, const rsa_run &run);
// Noise-ceiling columns: "reliability" (IS-RSA) or "nc_low nc_high" (RSA).
void rsa_report_nc_header(FILE *fp, const rsa_run &run);
void rsa_report_nc_values(FILE *fp, const rsa_run &run, int l);
