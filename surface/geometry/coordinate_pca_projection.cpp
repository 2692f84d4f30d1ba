/*
 * Finds the principal axes of a point cloud, optionally flattens the points onto a plane or line
 * along one of them, optionally rotates the result, and writes the record out as text. The
 * projection routine fills one record step by step: axes and labels, then the mean, then the
 * points, which projection and rotation change in place. A failure after the record exists
 * releases it and returns null. The writer only reads the record; it gathers each file in memory
 * and checks both file names before it produces the first.
 */
#include "surface/geometry/coordinate_pca_projection.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "numeric/covariance.h"
#include "runtime/file_extensions.h"
#include "runtime/parsed_names.h"
#include "runtime/prefilter.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/printed_reports.h"
#include "surface/mesh/rotations.h"
#include "surface/mesh/text_file_writes.h"

PLIV_PC_XYZ_PROJ *PLIV_New_PC_XYZ_Proj(void) {
  auto *pcp = static_cast<PLIV_PC_XYZ_PROJ *>(std::calloc(1, sizeof(PLIV_PC_XYZ_PROJ)));
  if (pcp == nullptr) return nullptr;
  // The identity stays in place unless a rotation is applied later, so RotMat can be used without
  // asking whether there was one.
  for (int i = 0; i < 4; ++i) pcp->RotMat[i][i] = 1.0;
  pcp->top_node = pcp->bottom_node = -1;
  return pcp;
}

// The null result lets a caller release and clear its pointer in one statement, and lets the error
// paths below return the call directly.
PLIV_PC_XYZ_PROJ *PLIV_Free_PC_XYZ_Proj(PLIV_PC_XYZ_PROJ *pcp) {
  if (pcp == nullptr) return nullptr;
  std::free(pcp->xyzp);
  std::free(pcp);
  return nullptr;
}

namespace {

// First of axes 0-2 labelled `label`, or -1.
int axis_labelled(const PLIV_PC_XYZ_PROJ *pcp, char label) {
  for (int k = 0; k < 3; ++k)
    if (pcp->closest_cardinal[k] == label) return k;
  return -1;
}

// Label for the first axis; a tie goes to X before Y before Z. The second axis uses the order Y,
// X, Z instead, so two diagonal axes such as (0.7, 0.7, 0) and (-0.7, 0.7, 0) are labelled X and Y
// rather than both X.
char first_label(const float *v) {
  const float x = std::fabs(v[0]), y = std::fabs(v[1]), z = std::fabs(v[2]);
  if (x >= y && x >= z) return 'X';
  if (y >= x && y >= z) return 'Y';
  return 'Z';
}

// Same test as for the first axis but with Y preferred in a tie. Without a tie both axes can still
// get the same label, as neither function knows the other's result.
char second_label(const float *v) {
  const float x = std::fabs(v[0]), y = std::fabs(v[1]), z = std::fabs(v[2]);
  if (y >= x && y >= z) return 'Y';
  if (x >= y && x >= z) return 'X';
  return 'Z';
}

}  // namespace

PLIV_PC_XYZ_PROJ *PLIV_Project_Coords_PCA(const float *xyz, int N, int iref, const float *xyzref, int compnum,
                                          int rotate, int remean) {
  static const char FuncName[] = "PLIV_Project_Coords_PCA";
  if (compnum < -1 || compnum > 11) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Bad compnum %d, range [%d %d]\n", compnum, -1, 11);
    return nullptr;
  }
  if (xyz == nullptr || N < 1) {
    PLIV_S_Err("NULL input or no points (N = %d)", N);
    return nullptr;
  }
  const float *ref = nullptr;
  if (xyzref != nullptr) {
    if (iref >= 0) {
      PLIV_S_Warn("iref ignored when xyzref is not NULL");
      iref = -1;
    }
    ref = xyzref;
  } else {
    // A plane needs a point to pass through, so it defaults to the first point. For a line a
    // negative iref is kept and ref stays null, which later places the line through the mean.
    if (iref < 0 && compnum < 6) iref = 0;
    if (iref >= N) {
      PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Bad iref %d, range [%d %d]\n", iref, 0, N - 1);
      return nullptr;
    }
    if (iref >= 0) ref = xyz + 3 * static_cast<long>(iref);
  }
  // The points are regrouped by coordinate, all x, then all y, then all z: with N = 100, y of
  // point 7 sits at 107. The sums are taken now because the code after the decomposition treats
  // cols as already centred.
  std::vector<float> cols(3 * static_cast<size_t>(N));
  double sum[3] = {0.0, 0.0, 0.0};
  for (int n = 0; n < N; ++n)
    for (int d = 0; d < 3; ++d) {
      const float v = xyz[3 * static_cast<long>(n) + d];
      cols[static_cast<size_t>(d) * N + n] = v;
      sum[d] += v;
    }
  double axes[9], evals[3];
  const double trace = pca_xyz_3d(cols.data(), N, 1, axes, evals);
  // A negative trace is the failure signal of the decomposition; zero, as for a single point,
  // passes.
  if (trace < 0.0) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Failed calculating PC\n");
    return nullptr;
  }
  PLIV_PC_XYZ_PROJ *pcp = PLIV_New_PC_XYZ_Proj();
  if (pcp == nullptr) {
    PLIV_S_Crit("Failed to allocate");
    return nullptr;
  }
  for (int k = 0; k < 3; ++k) {
    pcp->PC_val[k] = evals[k];
    // The eigenvectors come as columns of a 3 x 3 table and are stored as rows: axis 1 is gathered
    // from elements 1, 4 and 7.
    for (int d = 0; d < 3; ++d) pcp->PC_vec[k][d] = axes[3 * d + k];
  }
  float v0[3], v1[3];
  for (int d = 0; d < 3; ++d) {
    v0[d] = static_cast<float>(pcp->PC_vec[0][d]);
    v1[d] = static_cast<float>(pcp->PC_vec[1][d]);
  }
  const char l0 = first_label(v0), l1 = second_label(v1);
  // The third label is the first of X, Y, Z that the other two leave free: Z and X give Y. If the
  // first two are both X, this also gives Y and no axis is labelled Z, a case the label lookup
  // below has to expect.
  const char l2 = (l0 != 'X' && l1 != 'X') ? 'X' : ((l0 != 'Y' && l1 != 'Y') ? 'Y' : 'Z');
  pcp->closest_cardinal[0] = l0;
  pcp->closest_cardinal[1] = l1;
  pcp->closest_cardinal[2] = l2;
  for (int d = 0; d < 3; ++d) pcp->CM[d] = sum[d] / N;
  pcp->N_xyz = N;
  pcp->xyzp = static_cast<float *>(std::malloc(sizeof(float) * 3 * static_cast<size_t>(N)));
  if (pcp->xyzp == nullptr) {
    PLIV_S_Crit("Failed to allocate");
    return PLIV_Free_PC_XYZ_Proj(pcp);
  }
  for (int n = 0; n < N; ++n)
    for (int d = 0; d < 3; ++d) {
      const double c = cols[static_cast<size_t>(d) * N + n];
      // With remean the mean is added back, returning the points to the input frame; otherwise
      // they stay centred on the origin.
      pcp->xyzp[3 * static_cast<long>(n) + d] = static_cast<float>(remean ? c + pcp->CM[d] : c);
    }
  // The mean of the points in the frame xyzp now uses: CM after remean, the origin otherwise. The
  // line projection measures from it.
  double m[3] = {0.0, 0.0, 0.0};
  if (remean)
    for (int d = 0; d < 3; ++d) m[d] = pcp->CM[d];
  // Must come before the axis is chosen, since -1 % 3 is -1 in C++ and would index before PC_vec.
  // The target stays empty and rotate is not looked at.
  if (compnum == -1) return pcp;

  // The remainder gives the axis directly for 0-2 and 6-8, so 7 means axis 1. For 3-5 and 9-11 it
  // picks a label instead: 10 leaves 1, which is Y, and the axis carrying that label is used.
  int axis = compnum % 3;
  if ((compnum >= 3 && compnum <= 5) || compnum >= 9) {
    static const char labels[3] = {'Z', 'Y', 'X'};
    axis = axis_labelled(pcp, labels[compnum % 3]);
    if (axis < 0) {
      PLIV_S_Err("Not at this stage, compnum (%d) must now be between 0 and 2", compnum);
      return PLIV_Free_PC_XYZ_Proj(pcp);
    }
  }
  const double *nv = pcp->PC_vec[axis];
  if (compnum <= 5) {
    // Each point moves along the normal by its signed distance from the plane. With normal (0,0,1)
    // and reference (1,2,5), d is 5; the point (3,4,9) has s = 4 and lands on (3,4,5). The stored
    // parameters are (0,0,1,-5), so that ax + by + cz + d = 0 on the plane.
    const double d = nv[0] * ref[0] + nv[1] * ref[1] + nv[2] * ref[2];
    // Dividing by the squared length keeps the step right even if the axis is not exactly of unit
    // length.
    const double nn = nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2];
    for (int n = 0; n < N; ++n) {
      float *p = pcp->xyzp + 3 * static_cast<long>(n);
      const double s = (nv[0] * p[0] + nv[1] * p[1] + nv[2] * p[2] - d) / nn;
      for (int q = 0; q < 3; ++q) p[q] = static_cast<float>(p[q] - s * nv[q]);
    }
    std::strcpy(pcp->target, "plane");
    for (int q = 0; q < 3; ++q) pcp->target_params[q] = nv[q];
    pcp->target_params[3] = -d;
  } else {
    // Where the mean of the points lands on the line: the reference point if there is one, else CM
    // in the input frame, else the origin.
    float add[3] = {0.0f, 0.0f, 0.0f};
    if (ref != nullptr) {
      for (int q = 0; q < 3; ++q) add[q] = ref[q];
    } else if (remean) {
      for (int q = 0; q < 3; ++q) add[q] = static_cast<float>(pcp->CM[q]);
    }
    for (int n = 0; n < N; ++n) {
      float *p = pcp->xyzp + 3 * static_cast<long>(n);
      // Position along the axis, measured from the mean. With axis (1,0,0), CM (10,0,0), remean
      // and no reference, the point (12,3,4) has t = 2 and becomes (12,0,0); with reference
      // (0,5,0) it becomes (2,5,0).
      const double t = (p[0] - m[0]) * nv[0] + (p[1] - m[1]) * nv[1] + (p[2] - m[2]) * nv[2];
      for (int q = 0; q < 3; ++q) p[q] = static_cast<float>(t * nv[q]) + add[q];
    }
    std::strcpy(pcp->target, "line");
    for (int q = 0; q < 3; ++q) pcp->target_params[q] = nv[q];
    pcp->target_params[3] = 0.0;
  }
  if (rotate == 0) return pcp;
  float target_axis[3];
  if (rotate == 1) {
    target_axis[0] = 0.0f, target_axis[1] = 0.0f, target_axis[2] = 1.0f;
  } else if (rotate == 2) {
    target_axis[0] = 0.0f, target_axis[1] = 1.0f, target_axis[2] = 0.0f;
  } else if (rotate == 3) {
    target_axis[0] = 1.0f, target_axis[1] = 0.0f, target_axis[2] = 0.0f;
  } else {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Bad rotation parameter %d\n", rotate);
    return PLIV_Free_PC_XYZ_Proj(pcp);
  }
  auto **mat = static_cast<float **>(PLIV_allocate2D(4, 4, 4));
  float from[3] = {static_cast<float>(nv[0]), static_cast<float>(nv[1]), static_cast<float>(nv[2])};
  if (mat == nullptr || !PLIV_FromToRotation(from, target_axis, mat)) {
    PLIV_S_Err("Failed to get rotation");
    PLIV_free2D(mat, 4);
    return PLIV_Free_PC_XYZ_Proj(pcp);
  }
  for (int n = 0; n < N; ++n) {
    float *p = pcp->xyzp + 3 * static_cast<long>(n);
    // Copies are needed because p is overwritten row by row while every row uses all three old
    // values. The rotation is about the origin, not about CM.
    const float x = p[0], y = p[1], z = p[2];
    for (int r = 0; r < 3; ++r) p[r] = mat[r][0] * x + mat[r][1] * y + mat[r][2] * z;
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) pcp->RotMat[r][c] = mat[r][c];
  pcp->RotMat[3][3] = 1.0;
  PLIV_free2D(mat, 4);
  return pcp;
}

namespace {

// The helpers below report under the public routine's name, so messages point at the call the user
// made.
constexpr char kWriter[] = "PLIV_Write_PC_XYZ_Proj";

// PREFIX + text + extension, or "" after a message.
std::string output_name(const char *prefix, const char *text, const char *ext) {
  static const char *FuncName = kWriter;
  // Both name routines hand back strings that are released here; free accepts the null left by a
  // failed first step.
  char *modified = PLIV_ModifyName(prefix, "append", text, nullptr);
  char *full = modified != nullptr ? PLIV_Extension(modified, ext, 0) : nullptr;
  std::free(modified);
  if (full == nullptr) {
    PLIV_S_Err("Failed to form a file name from %s", prefix);
    return std::string();
  }
  std::string name = full;
  std::free(full);
  return name;
}

// False after a message when the file exists and may not be replaced.
bool may_write(const std::string &name) {
  static const char *FuncName = kWriter;
  if (!THD_overwrite_allowed() && PLIV_output_name_taken(name.c_str())) {
    PLIV_S_Err("%s exists already, will not overwrite without -overwrite!", name.c_str());
    return false;
  }
  return true;
}

// The text of one output file, gathered in memory and written beside the
// final name by finish_output, then renamed into place.
struct PendingOutput {
  // Buffer and length belong to the memory stream and are current only after it is flushed or
  // closed, so this record must outlive the stream.
  char *text = nullptr;
  size_t len = 0;
};

// A stream that gathers the named file's text, or null after a message.
FILE *open_output(const std::string &name, PendingOutput &pending) {
  static const char *FuncName = kWriter;
  FILE *f = open_memstream(&pending.text, &pending.len);
  if (f == nullptr) PLIV_S_Err("Failed to open %s for writing", name.c_str());
  return f;
}

// Nothing appears under the final name before this call, so a report that fails halfway does not
// damage an existing file.
bool finish_output(FILE *f, PendingOutput &pending, const std::string &name) {
  return PLIV_write_memstream_whole(f, &pending.text, &pending.len, name.c_str(), kWriter);
}

}  // namespace

bool PLIV_Write_PC_XYZ_Proj(const PLIV_PC_XYZ_PROJ *pcp, const char *prefix) {
  static const char FuncName[] = "PLIV_Write_PC_XYZ_Proj";
  if (pcp == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  if (prefix == nullptr) prefix = FuncName;
  const bool to_stream = std::strcmp(prefix, "stdout") == 0 || std::strcmp(prefix, "stderr") == 0;
  std::string name, segname;
  FILE *out = nullptr;
  PendingOutput pending, seg_pending;
  if (to_stream) {
    out = std::strcmp(prefix, "stdout") == 0 ? stdout : stderr;
  } else {
    // Both names are checked first, so that a refusal leaves no half pair.
    name = output_name(prefix, ".xyzp", ".1D.coord");
    segname = output_name(prefix, ".eigvec", ".1D.do");
    if (name.empty() || segname.empty() || !may_write(name) || !may_write(segname)) return false;
    out = open_output(name, pending);
    if (out == nullptr) return false;
  }
  // The first letter of target selects the header: a line prints its direction only, a plane also
  // prints its offset.
  const double *tp = pcp->target_params;
  if (pcp->target[0] == '\0')
    std::fprintf(out, "#No projection\n");
  else if (pcp->target[0] == 'l')
    std::fprintf(out, "#Projection onto %s [%f %f %f]\n", pcp->target, tp[0], tp[1], tp[2]);
  else if (pcp->target[0] == 'p')
    std::fprintf(out, "#Projection onto %s [%f %f %f %f]\n", pcp->target, tp[0], tp[1], tp[2], tp[3]);
  else
    std::fprintf(out, "#Target %s not known\n", pcp->target);
  std::fprintf(out, "#\n#Transformation\n");
  for (int r = 0; r < 3; ++r)
    std::fprintf(out, "#   %.5f   %.5f   %.5f   %.5f\n", pcp->RotMat[r][0], pcp->RotMat[r][1], pcp->RotMat[r][2],
                 pcp->RotMat[r][3]);
  std::fprintf(out, "#\n#Eigen values, Eigen vectors, and closest cardinal direction\n");
  for (int k = 0; k < 3; ++k)
    std::fprintf(out, "#   %f      %f   %f   %f      %c\n", pcp->PC_val[k], pcp->PC_vec[k][0], pcp->PC_vec[k][1],
                 pcp->PC_vec[k][2], pcp->closest_cardinal[k]);
  std::fprintf(out, "#\n#%d points, CM %f %f %f\n", pcp->N_xyz, pcp->CM[0], pcp->CM[1], pcp->CM[2]);
  // PLIV_Project_Coords_PCA leaves both extreme nodes at -1, so its records take this branch; the
  // other one serves records whose nodes were set elsewhere.
  if (pcp->bottom_node < 0) {
    std::fprintf(out, "#\n#No extrema along line computed.\n");
  } else {
    std::fprintf(out, "#\n#Min, Max extrema coordinates on projection line\n");
    std::fprintf(out, "#%d    %f %f %f%s\n", pcp->bottom_node, pcp->bottom_proj[0], pcp->bottom_proj[1],
                 pcp->bottom_proj[2], "");
    std::fprintf(out, "#%d    %f %f %f%s\n", pcp->top_node, pcp->top_proj[0], pcp->top_proj[1], pcp->top_proj[2],
                 pcp->top_node < 0 ? "   #(Not computed)" : "");
  }
  // Column 2 holds Z; the header names it so.
  std::fprintf(out,
               "#\n#Projection coordinates (including any applied rotation)\n#   Col. 0: X\n#   Col. 1: Y\n#   "
               "Col. 2: Z\n");
  if (pcp->xyzp != nullptr)
    for (int n = 0; n < pcp->N_xyz; ++n)
      std::fprintf(out, "%f   %f   %f\n", pcp->xyzp[3 * n], pcp->xyzp[3 * n + 1], pcp->xyzp[3 * n + 2]);
  // The standard streams belong to the process, so they are flushed but not closed, and no segment
  // file follows.
  if (to_stream) {
    std::fflush(out);
    return true;
  }
  // The report is completed before the segment file is begun, so a failure from here on leaves the
  // report in place.
  if (!finish_output(out, pending, name)) return false;
  FILE *seg = open_output(segname, seg_pending);
  if (seg == nullptr) return false;
  std::fprintf(seg, "#oriented_segments\n");
  static const float colour[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  for (int k = 0; k < 3; ++k) {
    double e[3];
    // Each axis is drawn from the mean over half its eigenvalue: CM (10,0,0), value 8 and
    // direction (1,0,0) end at (14,0,0). The segments are in the input frame, whatever projection,
    // rotation or centring xyzp went through. Axes 0, 1 and 2 are red, green and blue.
    for (int d = 0; d < 3; ++d) e[d] = pcp->CM[d] + 0.5 * pcp->PC_val[k] * pcp->PC_vec[k][d];
    std::fprintf(seg, "%f %f %f    %f %f %f    %f %f %f %f\n", pcp->CM[0], pcp->CM[1], pcp->CM[2], e[0], e[1], e[2],
                 colour[k][0], colour[k][1], colour[k][2], colour[k][3]);
  }
  return finish_output(seg, seg_pending, segname);
}
