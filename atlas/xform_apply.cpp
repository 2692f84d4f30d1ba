/*
 * Carries points in RAI order through single transforms and chains of them, and converts points
 * between two named spaces. xform_one_point settles the inverse flag and dispatches on the type
 * name; chain_xform_point feeds each result into the next transform. The two wami_xform_coords
 * functions look up a chain, compact it, run points through it and free both lists. The point
 * functions return non-zero when a transform has too few values or an unknown type, and the chain
 * stops there.
 */
#include "atlas/xform_apply.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "atlas/builtin_xforms.h"
#include "atlas/space_chain.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"
#include "runtime/trace.h"

namespace {

// A transform without a coord_order counts as RAI and gets no sign change.
bool is_lpi(const ATLAS_XFORM* xf) { return xf->coord_order && std::strcmp(xf->coord_order, "lpi") == 0; }

// m holds three rows of four values, the fourth being the shift: a first row of 1 0 0 5 takes x =
// 2 to 7.
void affine3(const float* m, float x, float y, float z, float* xo, float* yo, float* zo) {
  *xo = ((m[0] * x + m[1] * y) + m[2] * z) + m[3];
  *yo = ((m[4] * x + m[5] * y) + m[6] * z) + m[7];
  *zo = ((m[8] * x + m[9] * y) + m[10] * z) + m[11];
}

}  // namespace

int affine_point(ATLAS_XFORM* xf, float* xout, float* yout, float* zout, float x, float y, float z) {
  if (!xf || !xf->xform || xf->nelts < 12) return 1;
  bool lpi = is_lpi(xf);
  // The matrix expects LPI, where x and y have the opposite sign, so they are flipped on the way
  // in and back on the way out. With a first row of 1 0 0 5, RAI x = 10 becomes -10, then -5, and
  // leaves as 5.
  if (lpi) {
    x = -x;
    y = -y;
  }
  affine3(xf->xform, x, y, z, xout, yout, zout);
  if (lpi) {
    *xout = -*xout;
    *yout = -*yout;
  }
  return 0;
}

int twopiece_point(ATLAS_XFORM* xf, float* xout, float* yout, float* zout, float x, float y, float z) {
  // Three thresholds and two 12-value matrices make 27 values.
  if (!xf || !xf->xform || xf->nelts < 27) return 1;
  bool lpi = is_lpi(xf);
  if (lpi) {
    x = -x;
    y = -y;
  }
  const float* c = xf->xform;
  const float* A1 = xf->xform + 3;
  const float* A2 = xf->xform + 15;
  // One axis under its threshold is enough, and a threshold of -9998 or less switches its axis
  // off. With thresholds -9999, -9999, 0 only z decides: z = -4 is below, z = 0 is not. The test
  // uses the flipped coordinates, so it must follow the LPI step.
  bool below = (x < c[0] && c[0] > -9998.0f) || (y < c[1] && c[1] > -9998.0f) ||
               (z < c[2] && c[2] > -9998.0f);
  // With post 0 the matrices are alternatives. Otherwise A1 is applied to every point and A2
  // follows for those below, judged by the input point and not by A1's result.
  if (xf->post == 0) {
    affine3(below ? A2 : A1, x, y, z, xout, yout, zout);
  } else {
    float a, b, d;
    affine3(A1, x, y, z, &a, &b, &d);
    if (below)
      affine3(A2, a, b, d, xout, yout, zout);
    else {
      *xout = a;
      *yout = b;
      *zout = d;
    }
  }
  if (lpi) {
    *xout = -*xout;
    *yout = -*yout;
  }
  return 0;
}

int twelvepiece_point(ATLAS_XFORM* xf, float* xout, float* yout, float* zout, float x, float y, float z) {
  // Twelve pieces of 30 values each.
  if (!xf || !xf->xform || xf->nelts < 360) return 1;
  tta12_warp* w = (tta12_warp*)std::calloc(1, sizeof(tta12_warp));
  if (!w) return 1;
  w->warp_kind = 1;
  w->resample_kind = 0;
  for (int k = 0; k < 12; ++k) {
    // Piece k starts at 30 * k, so piece 2 begins at value 60. Within it come the forward and
    // backward matrices (9 each), the forward and backward offsets, and the box's low and high
    // corners (3 each); this order is the storage format and must match the data.
    const float* v = xf->xform + 30 * k;
    tta12_piece& p = w->piece[k];
    p.piece_kind = 0;
    std::memcpy(p.fwd_matrix, v, 9 * sizeof(float));
    std::memcpy(p.bwd_matrix, v + 9, 9 * sizeof(float));
    std::memcpy(p.fwd_offset, v + 18, 3 * sizeof(float));
    std::memcpy(p.bwd_offset, v + 21, 3 * sizeof(float));
    std::memcpy(p.box_lo, v + 24, 3 * sizeof(float));
    std::memcpy(p.box_hi, v + 27, 3 * sizeof(float));
  }
  THD_fvec3 in{{x, y, z}};
  THD_fvec3 out = xf->inverse ? tta12_backward_point(w, in) : tta12_forward_point(w, in);
  std::free(w);
  *xout = out.xyz[0];
  *yout = out.xyz[1];
  *zout = out.xyz[2];
  return 0;
}

int xform_one_point(ATLAS_XFORM* xf, float* xout, float* yout, float* zout, float x, float y, float z) {
  if (!xf) return 1;
  // Must come before the dispatch: affine_point and twopiece_point never look at the inverse flag.
  resolve_xform_inverse(xf);
  // Stays 1 when no type name below matches, which reports an unknown type as a failure.
  int code = 1;
  const char* t = xf->xform_type ? xf->xform_type : "";
  if (!std::strcmp(t, "Affine")) {
    code = affine_point(xf, xout, yout, zout, x, y, z);
  } else if (!std::strcmp(t, "2-piece")) {
    code = twopiece_point(xf, xout, yout, zout, x, y, z);
  } else if (!std::strcmp(t, "drummel_tt2mni")) {
    THD_3tta_to_3mni(&x, &y, &z);
    *xout = -x;
    *yout = -y;
    *zout = z;
    code = 0;
  } else if (!std::strcmp(t, "drummel_mni2tt")) {
    // The inverse direction makes the same call as drummel_tt2mni. The MNI side of these library
    // calls has x and y of opposite sign to RAI, so they are negated after going to MNI and before
    // coming from it.
    if (xf->inverse) {
      THD_3tta_to_3mni(&x, &y, &z);
      *xout = -x;
      *yout = -y;
      *zout = z;
    } else {
      x = -x;
      y = -y;
      THD_3mni_to_3tta(&x, &y, &z);
      *xout = x;
      *yout = y;
      *zout = z;
    }
    code = 0;
  } else if (!std::strcmp(t, "12-piece")) {
    code = twelvepiece_point(xf, xout, yout, zout, x, y, z);
  } else if (!std::strcmp(t, "Identity")) {
    *xout = x;
    *yout = y;
    *zout = z;
    code = 0;
  }
  if (atlas_debug_level() > 2) INFO_message("xform RAI out x y z %f %f %f", *xout, *yout, *zout);
  return code;
}

int chain_xform_point(ATLAS_XFORM_LIST* xfl, float* xout, float* yout, float* zout, float x, float y,
                      float z) {
  *xout = *yout = *zout = 0.0f;
  if (!xfl || !xfl->xform || xfl->nxforms <= 0) return 0;
  // Intermediate points stay in locals, so a failure halfway leaves the outputs at the zeros set
  // above.
  float px = x, py = y, pz = z;
  for (int i = 0; i < xfl->nxforms; ++i) {
    // Zeroed because xform_one_point prints its outputs at high debug levels even when the
    // transform failed and wrote nothing.
    float qx = 0, qy = 0, qz = 0;
    if (xform_one_point(xfl->xform + i, &qx, &qy, &qz, px, py, pz)) {
      WARNING_message("Could not transform between spaces");
      return -1;
    }
    px = qx;
    py = qy;
    pz = qz;
  }
  *xout = px;
  *yout = py;
  *zout = pz;
  return 0;
}

int wami_xform_coords_xyz(const char* srcspace, const char* destspace, float x, float y, float z,
                          float* xout, float* yout, float* zout) {
  ENTRY("wami_xform_coords_xyz");
  // Equal names need no chain and must not rely on an empty one, which would give 0,0,0 instead of
  // the point.
  if (srcspace && destspace && std::strcmp(srcspace, destspace) == 0) {
    *xout = x;
    *yout = y;
    *zout = z;
    RETURN(0);
  }
  ATLAS_XFORM_LIST* xfl = space_transform_chain(srcspace, destspace, 0);
  ATLAS_XFORM_LIST* cxfl = compact_transform_chain(xfl);
  if (!cxfl) {
    WARNING_message("Could not compute xform between spaces\n");
    free_xform_list(xfl);
    RETURN(-1);
  }
  chain_xform_point(cxfl, xout, yout, zout, x, y, z);
  free_xform_list(xfl);
  free_xform_list(cxfl);
  RETURN(0);
}

int wami_xform_coords_print(float* coords, int ncoords, const char* srcspace, const char* destspace,
                            const char* outfile) {
  ENTRY("wami_xform_coords_print");
  if (ncoords <= 0 || !coords) RETURN(-1);
  // A file is written beside its name and moved into place once whole; a
  // name taken in any form (a dangling link too) is replaced only under
  // the overwrite switch.
  FILE* fp = stdout;
  PLIV_TemporaryOutput out;
  if (outfile) {
    const bool refused = PLIV_TemporaryOutput::taken(outfile) && !THD_overwrite_allowed();
    if (refused) ERROR_message("(FAILED) attempt to over-write file %s", outfile);
    if (refused || !out.open(outfile)) RETURN(-1);
    fp = out.fp();
  }
  bool same = srcspace && destspace && std::strcmp(srcspace, destspace) == 0;
  ATLAS_XFORM_LIST *xfl = nullptr, *cxfl = nullptr;
  // The chain is found once and serves all the points; for equal names both lists stay null and
  // the points are printed as they came.
  if (!same) {
    xfl = space_transform_chain(srcspace, destspace, 0);
    cxfl = compact_transform_chain(xfl);
    if (!cxfl) {
      WARNING_message("Could not compute xform between spaces\n");
      free_xform_list(xfl);
      RETURN(-1);  // the temporary goes with `out`; an existing file stays whole
    }
  }
  for (int i = 0; i < ncoords; ++i) {
    // Points lie in triples, so point 2 is read from entries 6, 7 and 8.
    float x = coords[3 * i], y = coords[3 * i + 1], z = coords[3 * i + 2];
    float xo = x, yo = y, zo = z;
    if (!same) chain_xform_point(cxfl, &xo, &yo, &zo, x, y, z);
    std::fprintf(fp, "%.3f %.3f %.3f\n", xo, yo, zo);
  }
  int rc = 0;
  // Only a named file has to be moved into place; if that fails the result is -1, and the lists
  // are still freed below.
  if (fp != stdout && !out.commit(THD_overwrite_allowed() != 0)) rc = -1;
  free_xform_list(xfl);
  free_xform_list(cxfl);
  RETURN(rc);
}
