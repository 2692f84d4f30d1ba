// The condition bootstrap of classic RSA (-cond_bootstrap, optional
// -cond_group): resamples of condition groups drawn once from the run seed,
// and the percentile intervals of the model effects over them.
#pragma once

#include <memory>
#include <vector>

#include "programs/Quorrel/quorrel_opts.h"

struct rsa_run;

// The resampled conditions of every draw, draw after draw.
struct rsa_cond_boot_set {
  int ndraw = 0;    // B, the -cond_bootstrap count
  int ncond = 0;    // K
  int ngroup = 0;   // G: condition groups (K without -cond_group)
  int maxpos = 0;   // largest number of positions of any draw
  int maxpairs = 0; // maxpos (maxpos - 1) / 2
  int nusable = 0;  // draws holding at least 3 distinct conditions
  std::vector<int> npos;              // B positions per draw
  std::vector<int> offset;            // B + 1 starts in pos
  std::vector<int> pos;               // resampled condition indices
  std::vector<unsigned char> usable;  // B flags
};

// Builds the set for K conditions with seed o.seed (fatal on every defect of
// the -cond_group file or too few usable draws); prints its notice.
std::unique_ptr<rsa_cond_boot_set> rsa_cond_boot_build(const rsa_opts &o, int K, int nsubj);

// Stage 4: the condition-bootstrap interval maps of every model at location
// l from the subjects' vectors in run.classic (joint: refitted coefficients).
void rsa_cond_boot_location(rsa_run &run, int l);
