// Stage 2 of Quorrel: domain, models, inputs and their checks.
#pragma once

#include "programs/Quorrel/quorrel_run.h"

void rsa_stage2(rsa_run &run);
