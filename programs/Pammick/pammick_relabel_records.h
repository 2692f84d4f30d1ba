// The records Pammick's kernels hand to the per-relabeling evaluation
// (pammick_exact_tally.h, pammick_interval_screen.h): one voxel of the exact
// sign-flip sweep, and one relabeling of a block of voxels of the random
// sign-flip and shuffle tests.  Every pointer is borrowed from the kernel.
//
// Not a stand-alone header: pammick_engine.cpp includes it once, after
// TwoConst and WelchConst.

// One voxel of the exact sign-flip sweep: the low-bit sums, the values and
// the constants of the one-pass form.
struct SweepVoxel {
  const double *L;      // nL sums of the low bits' relabelings
  int nL, nlo, n;       // table size, low bits, samples
  const float *d;       // the voxel's n values
  float *work;          // n floats of scratch
  float *ob;            // nL floats of scratch
  unsigned char *okb;   // nL bytes of scratch
  double Q, Aabs;       // sum of squares and of magnitudes of d
  double inv_n, inv_nn1, cb;
  float s, sg;          // observed statistic and sign
};

// One relabeling of a block of voxels of the random sign-flip test: S holds
// the relabeled sums, Q, Aabs the voxels' sums of squares and magnitudes.
struct OneBlock {
  const double *S, *Q, *Aabs;
  const float *s, *sg;  // observed statistics and signs
  int nb;               // voxels in the block
  double inv_n, inv_nn1, cb;
  float *ob;            // nb floats of scratch
  unsigned char *okb;   // nb bytes of scratch
  float *pre;           // 2 kBlock floats filled once per block by onesample_prepare
};

// One relabeling of a block of voxels of the shuffle test: S1, Q1 are group
// 1's sums and sums of squares, T, QT the voxels' totals.
struct TwoBlock {
  const double *S1, *Q1, *T, *QT, *Aabs;
  const float *s, *sg;
  int nb;
  TwoConst tc;
  int welch;
  double cb, cbd;
  float *ob;
  unsigned char *okb;
  float *pre;  // 2 kBlock floats filled once per block by twosample_prepare
  // the squares of the block's values (kBlock per sample) and group 1's
  // members, for sums of squares the kernel has not formed (have_q1 false)
  const double *x2;
  const int *members;
  int nA;
  bool have_q1;
};

// One relabeling of a block of voxels of the residual-flip test (-unpooled):
// each group's signed sum, its sum of squares and of magnitudes per voxel.
// no and yes are the voxels' thresholds on t (welch_thresholds).
struct WelchBlock {
  const double *SA, *SB, *QA, *QB, *AA, *AB;
  const float *no, *yes;
  int nb;
  WelchConst c;
  double cb, cbd;
  float *pre;  // kBlock floats filled once per block by welch_prepare
};
