// The designs whose tables were scored against null maps of unit variance at
// every node (bench/velmora/node_variance), and the choice of the rows a
// run's node-variance warning quotes: rows of the run's own size class
// (mesh nodes, whether the noise domain leaves nodes out, smoothing passes),
// or the two rows whose passes bracket the run's, or none.
#pragma once

// One measured design: spheres of radius 50, -sigma 2, 1,000 simulations
// and 2,000 null maps.
struct velmora_measured_design {
  int nodes;         // the mesh's node count
  bool masked;       // the noise domain leaves nodes out
  int passes;        // smoothing passes (the middle of an adaptive run's range)
  double spread;     // the node-variance spread Velmora measured
  double corr;       // its correlation with the log node area
  double rate1;      // share of the maps above the p 0.05 / alpha 0.05 entry, 1sided
  double rate2;      // the same, 2sided
  const char *what;  // the design without its passes
};

// The run as the rows describe one.  passes < 1: fields not made by passes
// on the surface (the autocorrelation mode, volume noise).
struct velmora_run_design {
  int mesh_nodes = 0;
  bool masked = false;
  int passes = 0;
  double spread = 0.0, corr = 0.0;
};

// What a warning quotes.
struct velmora_design_choice {
  enum kind_t { OWN, BRACKET, BEYOND } kind = BEYOND;
  // Why a design lies beyond the rows: no row of its size class; none of
  // the class's designs of its masking near its measure; or passes outside
  // those measured for the nearest design; or fields that passes on the
  // surface do not make.
  enum beyond_t { NO_SIZE, NO_DESIGN, PASSES, NOT_PASSES } beyond = NO_SIZE;
  const velmora_measured_design *near = nullptr;   // OWN: the row; BRACKET: the nearer row (by passes);
                                                   // BEYOND by passes: a row of the nearest design
  const velmora_measured_design *other = nullptr;  // BRACKET: the other row
  int size_class = 0;                              // the size class's mesh nodes (0: none)
  int lo = 0, hi = 0;                              // the chosen design's measured passes
};

// The rows (n_rows of them).
const velmora_measured_design *velmora_measured_designs(int *n_rows);

// The rows a warning on run r quotes.  The size class is the measured mesh
// node count nearest the run's on a log scale, within a factor 2.  Of its
// designs of the run's masking, the one nearest the run's spread and
// correlation (its rows' measure interpolated in log passes to the run's,
// within 0.3) is chosen; its row at the run's passes (within a quarter) is
// quoted, or the two rows bracketing them.
velmora_design_choice velmora_choose_design(const velmora_run_design &r);
