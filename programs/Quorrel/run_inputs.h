// Stage 2 of Quorrel: domain, models, inputs and their checks.
#pragma once

#include "programs/Quorrel/run_record.h"

// expected_models: the model count stage 1 fixed.
void rsa_stage2(rsa_run &run, int expected_models);
