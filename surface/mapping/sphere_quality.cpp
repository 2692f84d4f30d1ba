/*
 * Measures how far a surface is from a sphere and how well its normals follow the radius. Both
 * entry points first estimate a centre, then take node departures from the mean radius and cosines
 * between normals and radial directions. PLIV_SphericalDeviations stores the results in a reusable
 * record, while PLIV_SphereQuality turns them into a chain of text files in which a failure stops
 * the later ones. The facet test shared by the report and outside callers measures from SO->Center
 * instead of the estimated centre, so facet counts from the two entry points need not agree.
 */
#include "surface/mapping/sphere_quality.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/prefilter.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/colour/value_colour_mapping.h"
#include "surface/geometry/sphere_centre_distortion.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/convexity.h"
#include "surface/mesh/index_sort.h"
#include "surface/mesh/text_file_writes.h"
#include "surface/objects/surface_object.h"

PLIV_SPHERE_QUALITY *PLIV_Alloc_SphereQuality(int N_node, int N_face) {
  static const char FuncName[] = {"PLIV_Alloc_SphereQuality"};
  // The zeroed record lets the failure path below hand a half-built record to
  // PLIV_Free_SphereQuality, since free accepts the null arrays.
  auto *S = static_cast<PLIV_SPHERE_QUALITY *>(calloc(1, sizeof(PLIV_SPHERE_QUALITY)));
  if (!S || N_node < 0 || N_face < 0) {
    free(S);
    PLIV_S_Err("Failed to allocate");
    return nullptr;
  }
  S->N_node = N_node;
  S->N_face = N_face;
  // One spare element keeps the request above zero bytes when a count is 0; calloc may return null
  // for an empty request, which the test below would take for lack of memory.
  S->dist = static_cast<float *>(calloc(static_cast<size_t>(N_node) + 1, sizeof(float)));
  S->dot = static_cast<float *>(calloc(static_cast<size_t>(N_node) + 1, sizeof(float)));
  S->conv = static_cast<float *>(calloc(static_cast<size_t>(N_node) + 1, sizeof(float)));
  S->face_dot = static_cast<float *>(calloc(static_cast<size_t>(N_face) + 1, sizeof(float)));
  S->N_bad_nodes = S->N_bad_facesets = -1;
  if (!S->dist || !S->dot || !S->conv || !S->face_dot) {
    PLIV_S_Err("Failed to allocate");
    PLIV_Free_SphereQuality(S);
    return nullptr;
  }
  return S;
}

void PLIV_Free_SphereQuality(PLIV_SPHERE_QUALITY *S) {
  if (!S) return;
  free(S->dist);
  free(S->dot);
  free(S->conv);
  free(S->face_dot);
  free(S);
}

namespace {

// SO itself must not be null. At least one node is required, which keeps the division by N_Node in
// departures valid; a surface with no triangles passes even without facet arrays.
bool sq_usable(const PLIV_SurfaceObject *SO) {
  return SO->N_Node > 0 && SO->NodeList && SO->NodeNormList &&
         (SO->N_FaceSet == 0 || (SO->FaceSetList && SO->FaceNormList));
}

// Nodes are NodeDim floats apart, so only the first three values of a wider node are used as x, y
// and z. The normal and triangle lists are always stepped by 3.
const float *node_xyz(const PLIV_SurfaceObject *SO, int i) { return SO->NodeList + SO->NodeDim * i; }

// Mean of the three corners of facet f, summed in double; for x values 0, 3 and 6 it gives 0 + 1 +
// 2 = 3.
void centroid(const PLIV_SurfaceObject *SO, int f, double c[3]) {
  for (int a = 0; a < 3; ++a) c[a] = 0.0;
  for (int k = 0; k < 3; ++k) {
    const float *p = node_xyz(SO, SO->FaceSetList[3 * f + k]);
    for (int a = 0; a < 3; ++a) c[a] += p[a] / 3.0;
  }
}

// unit vector from c to p, in single precision (zero for p == c)
void unit_from(const double c[3], const double p[3], float u[3]) {
  double d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
  const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // A zero vector gives a cosine of 0 with any normal, so a node lying on the centre or a facet
  // without area ends up among the bad ones instead of producing NaN.
  for (int a = 0; a < 3; ++a) u[a] = n > 0.0 ? static_cast<float>(d[a] / n) : 0.0f;
}

float dot3(const float *a, const float *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// departures |distance from c - mean| per node; *mean gets the mean
std::vector<float> departures(const PLIV_SurfaceObject *SO, const double c[3], float *mean) {
  std::vector<float> d(static_cast<size_t>(SO->N_Node));
  float sum = 0.0f;
  for (int i = 0; i < SO->N_Node; ++i) {
    const float *p = node_xyz(SO, i);
    const double dx = p[0] - c[0], dy = p[1] - c[1], dz = p[2] - c[2];
    d[i] = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    sum += d[i];
  }
  *mean = sum / static_cast<float>(SO->N_Node);
  for (float &v : d) v = std::fabs(v - *mean);
  return d;
}

}  // namespace

PLIV_SPHERE_QUALITY *PLIV_SphericalDeviations(const PLIV_SurfaceObject *SO, PLIV_SPHERE_QUALITY *SSQ,
                                              const char *opts) {
  static const char FuncName[] = {"PLIV_SphericalDeviations"};
  if (!SO) {
    PLIV_SL_Err("NULL SO");
    return SSQ;
  }
  if (!sq_usable(SO)) {
    PLIV_SL_Err("Surface %s lacks nodes, triangles or normals", SO->Label ? SO->Label : "<noname>");
    return SSQ;
  }
  if (!opts) opts = "dist;dot";
  // Arrays sized for another surface would be overrun, so such a record is freed and replaced. The
  // caller must go on with the returned pointer, as the one passed in may be dead.
  if (SSQ && (SSQ->N_node != SO->N_Node || SSQ->N_face != SO->N_FaceSet)) {
    PLIV_Free_SphereQuality(SSQ);
    SSQ = nullptr;
  }
  if (!SSQ) {
    SSQ = PLIV_Alloc_SphereQuality(SO->N_Node, SO->N_FaceSet);
    if (!SSQ) return nullptr;
  }
  // Reset before the centre is sought, so a reused record does not show the counts of an earlier
  // surface if that step fails.
  SSQ->N_bad_nodes = SSQ->N_bad_facesets = -1;
  double cm[3], cmm[3];
  if (!PLIV_GetCenterOfSphereSurface(SO, 500, cm, cmm)) {
    PLIV_SL_Err("Failed to get center");
    return SSQ;
  }
  for (int a = 0; a < 3; ++a) SSQ->cm[a] = static_cast<float>(cmm[a]);
  // The centre is read back from the record, so every measure refers to exactly the
  // single-precision cm that the caller sees.
  const double c[3] = {SSQ->cm[0], SSQ->cm[1], SSQ->cm[2]};
  std::vector<float> d = departures(SO, c, &SSQ->AvgDist);
  std::copy(d.begin(), d.end(), SSQ->dist);
  SSQ->N_bad_nodes = 0;
  for (int i = 0; i < SO->N_Node; ++i) {
    const float *p = node_xyz(SO, i);
    const double pd[3] = {p[0], p[1], p[2]};
    float u[3];
    unit_from(c, pd, u);
    // The absolute value makes inward and outward normals equal: cosines 0.95 and -0.95 both give
    // 0.05. A cosine of 0.85 gives 0.15 and counts as bad; the limit of 0.1 corresponds to an
    // angle of about 26 degrees.
    SSQ->dot[i] = 1.0f - std::fabs(dot3(u, SO->NodeNormList + 3 * i));
    if (SSQ->dot[i] > 0.1f) ++SSQ->N_bad_nodes;
  }
  SSQ->N_bad_facesets = 0;
  for (int f = 0; f < SO->N_FaceSet; ++f) {
    double g[3];
    centroid(SO, f, g);
    float u[3];
    unit_from(c, g, u);
    // Unlike the test in PLIV_Bad_FacesetNorm_Dot_Radius, this one uses the estimated centre and
    // ignores the sign, so a facet that is merely flipped is not counted here.
    SSQ->face_dot[f] = 1.0f - std::fabs(dot3(u, SO->FaceNormList + 3 * f));
    if (SSQ->face_dot[f] > 0.1f) ++SSQ->N_bad_facesets;
  }
  // Only "conv" in opts has an effect, found as a substring; distances and cosines are computed
  // whatever opts says. Without it, or without FN, conv keeps what it held: zeros in a new record,
  // earlier values in a reused one.
  if (strstr(opts, "conv") && SO->FN) PLIV_Convexity(SO->NodeList, SO->N_Node, SO->NodeNormList, SO->FN, SSQ->conv);
  return SSQ;
}

namespace {

// Signed cosine between the normal of facet f and the direction from SO->Center to its centroid:
// near 1 when the normal points outward, negative when it points inward.
float facet_cosine(const PLIV_SurfaceObject *SO, int f, int ReCalcNorm) {
  double g[3];
  centroid(SO, f, g);
  const double c[3] = {SO->Center[0], SO->Center[1], SO->Center[2]};
  float U[3], N[3];
  unit_from(c, g, U);
  if (ReCalcNorm) {
    const int *t = SO->FaceSetList + 3 * f;
    const float *P1 = node_xyz(SO, t[0]), *P2 = node_xyz(SO, t[1]), *P3 = node_xyz(SO, t[2]);
    // The cross product of edges P1 - P2 and P2 - P3 follows the corner order: (0,0,0), (1,0,0),
    // (0,1,0) gives (0,0,1). Reversing the order of the corners flips the normal and the sign of
    // the cosine.
    const double a[3] = {P1[0] - P2[0], P1[1] - P2[1], P1[2] - P2[2]};
    const double b[3] = {P2[0] - P3[0], P2[1] - P3[1], P2[2] - P3[2]};
    const double zero[3] = {0, 0, 0};
    const double x[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    unit_from(zero, x, N);
  } else {
    for (int a = 0; a < 3; ++a) N[a] = SO->FaceNormList[3 * f + a];
  }
  return dot3(U, N);
}

}  // namespace

int PLIV_Bad_FacesetNorm_Dot_Radius(const PLIV_SurfaceObject *SO, const unsigned char *FaceMask, double dot_cut,
                                    int *face_bad_ind, float *face_bad_dot, int ReCalcNorm) {
  static const char FuncName[] = {"PLIV_Bad_FacesetNorm_Dot_Radius"};
  // The two lists are filled in step under a test of face_bad_ind alone, so a single one cannot be
  // accepted.
  if ((face_bad_ind && !face_bad_dot) || (!face_bad_ind && face_bad_dot)) {
    PLIV_SL_Err("Both of face_bad_ind and face_bad_dot must be either NULL or valid pointers");
    return -1;
  }
  // Stored normals are needed only when they are not recomputed. The -1 keeps an unusable surface
  // apart from a result of 0 bad facets.
  if (!SO || !SO->FaceSetList || !SO->NodeList || (!ReCalcNorm && !SO->FaceNormList)) {
    PLIV_SL_Err("NULL surface or no triangles or facet normals");
    return -1;
  }
  int n = 0;
  for (int f = 0; f < SO->N_FaceSet; ++f) {
    if (FaceMask && !FaceMask[f]) continue;
    const float cs = facet_cosine(SO, f, ReCalcNorm);
    // The comparison is signed, so with a small positive cut every inward facet is caught, as is
    // one whose cosine is 0 because it has no area.
    if (cs < dot_cut) {
      if (face_bad_ind) {
        face_bad_ind[n] = f;
        face_bad_dot[n] = cs;
      }
      ++n;
    }
  }
  return n;
}

namespace {

// One report file: its rows are gathered in memory and written beside the
// final name when the file's block ends; an existing file is replaced only
// when overwriting is allowed.  A refused or failed write clears *ok.
struct ReportFile {
  std::string name;
  // Points at the flag shared by all the report's files; it must outlive this object, because the
  // destructor may write to it.
  bool *ok;
  FILE *fp = nullptr;
  // The memory stream keeps the addresses of text and len, so the object must stay where it was
  // built while fp is open.
  char *text = nullptr;
  size_t len = 0;
  // A refusal leaves fp null and does not touch *ok; the caller has to check fp, which the open
  // lambda in PLIV_SphereQuality does.
  ReportFile(const std::string &file_name, bool *all_ok) : name(file_name), ok(all_ok) {
    if (PLIV_output_name_taken(name.c_str()) && !THD_overwrite_allowed())
      fprintf(stderr, "Error PLIV_SphereQuality: file %s exists, will not overwrite.\n", name.c_str());
    else
      fp = open_memstream(&text, &len);
  }
  // The file is written only here, so the result of a write is not known until the enclosing block
  // has ended. The next block's test of ok then sees a failure.
  ~ReportFile() {
    if (fp && !PLIV_write_memstream_whole(fp, &text, &len, name.c_str(), "PLIV_SphereQuality")) *ok = false;
  }
};

// Writes one "node R G B" row per value, with nodes and vals running in parallel. The values come
// by copy, so the caller's vector stays as it was whatever the colouring does with them.
void colour_rows(FILE *fp, const std::vector<int> &nodes, std::vector<float> vals, float lo, float hi,
                 const PLIV_COLOR_MAP *cmap, PLIV_HUEMARK_OPT *opt) {
  static const char FuncName[] = {"PLIV_SphereQuality"};
  const int n = static_cast<int>(vals.size());
  PLIV_COLOR_SCALED_VECT *SV = PLIV_Create_ColorScaledVect(n, 0);
  // exit does not run the destructors of local objects, so the report file being gathered at that
  // moment is never written.
  if (!SV) {
    fprintf(stderr, "Error %s: Could not allocate for SV.\n", FuncName);
    exit(1);
  }
  // An empty list, as when no node is bad, skips the colouring and leaves a file with just its
  // header.
  if (n > 0 && !PLIV_Huemark(vals.data(), n, lo, hi, cmap, opt, SV)) {
    fprintf(stderr, "Error %s: Failed in PLIV_Huemark.\n", FuncName);
    exit(1);
  }
  for (int i = 0; i < n; ++i)
    fprintf(fp, "%d\t%f\t%f\t%f\n", nodes[i], SV->cV[3 * i], SV->cV[3 * i + 1], SV->cV[3 * i + 2]);
  PLIV_Free_ColorScaledVect(SV);
}

}  // namespace

bool PLIV_SphereQuality(const PLIV_SurfaceObject *SO, const char *prefix, const char *shist, int *N_bad_nodes,
                        int *N_bad_facesets) {
  static const char FuncName[] = {"PLIV_SphereQuality"};
  // Set before any check, so every early return leaves -1 in the counts.
  if (N_bad_nodes) *N_bad_nodes = -1;
  if (N_bad_facesets) *N_bad_facesets = -1;
  if (!SO) {
    PLIV_SL_Err("NULL SO");
    return false;
  }
  if (!sq_usable(SO) || !prefix) {
    PLIV_SL_Err("Surface %s lacks nodes, triangles or normals, or no prefix", SO->Label ? SO->Label : "<noname>");
    return false;
  }
  PLIV_HUEMARK_OPT *opt = PLIV_HuemarkOptInit();
  if (!opt) {
    fprintf(stderr, "Error %s: Could not get scaling option structure.\n", FuncName);
    exit(1);
  }
  const PLIV_COLOR_MAP *cmap = PLIV_FindNamedColMap("byr64");
  if (!cmap) {
    fprintf(stderr, "Error %s: Could not get standard colormap.\n", FuncName);
    exit(1);
  }
  double cm[3] = {0, 0, 0}, cmm[3] = {0, 0, 0};
  if (PLIV_GetCenterOfSphereSurface(SO, 500, cm, cmm)) {
    PLIV_report_head(MLK_Notice, FuncName, __FILE__, __LINE__);
    fprintf(stderr,
            "Center of mass of surface is:\n  [%f   %f   %f]\nEstimated center of surface is:\n  [%f   %f   "
            "%f]\nMedian estimated center of surface is:\n  [%f   %f   %f]\n",
            SO->Center[0], SO->Center[1], SO->Center[2], cm[0], cm[1], cm[2], cmm[0], cmm[1], cmm[2]);
  } else {
    // A failed estimate does not end the report: the origin serves as the centre and the files are
    // still written.
    PLIV_S_Err("Failed to get center");
    cmm[0] = cmm[1] = cmm[2] = 0.0;
  }
  // Rounding to single precision matches the centre kept by PLIV_SphericalDeviations, so both
  // functions measure from the same point.
  const double c[3] = {static_cast<float>(cmm[0]), static_cast<float>(cmm[1]), static_cast<float>(cmm[2])};
  const int NN = SO->N_Node, NF = SO->N_FaceSet;
  float mean = 0.0f;
  std::vector<float> dep = departures(SO, c, &mean);
  std::vector<int> all_nodes(static_cast<size_t>(NN));
  for (int i = 0; i < NN; ++i) all_nodes[i] = i;

  bool ok = true;
  // Turns a missing stream into a message and clears ok, which makes all later file blocks skip
  // themselves.
  auto open = [&](const char *suffix, ReportFile &rf) {
    if (!rf.fp) {
      PLIV_S_Err("Failed to open %s%s for writing", prefix, suffix);
      ok = false;
    }
    return rf.fp != nullptr;
  };
  // Adds the history line when one is given; extra appends the blank line that the header of the
  // triangle list does not contain itself.
  auto hist = [&](FILE *fp, bool extra) {
    if (shist) fprintf(fp, extra ? "#History:%s\n\n" : "#History:%s\n", shist);
  };
  const std::string pre(prefix);
  {
    ReportFile f(pre + "_Dist.1D.dset", &ok);
    if (open("_Dist.1D.dset", f)) {
      fprintf(f.fp,
              "#Absolute difference between node distance from estimated geometric center of %f %f %f, and average "
              "radius.\n#col 0: Node Index\n#col 1: distance\n",
              c[0], c[1], c[2]);
      hist(f.fp, false);
      for (int i = 0; i < NN; ++i) fprintf(f.fp, "%d\t%f\n", i, dep[i]);
    }
  }
  if (ok) {
    ReportFile f(pre + "_Dist.1D.col", &ok);
    if (open("_Dist.1D.col", f)) {
      fprintf(f.fp,
              "#Color file of absolute difference between node distance from estimated geometric center of %f %f "
              "%f,  and average radius.\n#col 0: Node Index\n#col 1: R\n#col 2: G\n#col 3: B\n",
              c[0], c[1], c[2]);
      hist(f.fp, false);
      const auto mm = std::minmax_element(dep.begin(), dep.end());
      // The colours span this surface's own smallest and largest departure, so equal colours on
      // two surfaces need not mean equal distances. The cosine files use the fixed range -1 to 1
      // and can be compared.
      colour_rows(f.fp, all_nodes, dep, *mm.first, *mm.second, cmap, opt);
    }
  }
  if (ok) {
    std::vector<float> sorted = dep;
    // Sorts the copy in place and returns the original node indices in the same order, leaving dep
    // in node order. The largest values are at the end, hence the reading from NN - 1 downwards.
    int *perm = PLIV_z_qsort(sorted.data(), NN);
    fprintf(stderr, "\n%s: \nReporting on Spheriosity of %s\n", FuncName, SO->Label ? SO->Label : "(null)");
    fprintf(stderr, " Mean distance from geometric center (estimated radius): %f\n", mean);
    fprintf(stderr, " Largest 10 absolute departures from estimated radius:\n See output files for more detail.\n");
    for (int k = 0; perm && k < std::min(10, NN); ++k)
      fprintf(stderr, "dist @ %d: %f\n", perm[NN - 1 - k], sorted[NN - 1 - k]);
    free(perm);
  }
  if (ok) {
    ReportFile f(pre + "_FaceSetList.1D.dset", &ok);
    if (open("_FaceSetList.1D.dset", f)) {
      fprintf(f.fp, "#FaceSetList.\n#col 0: Facet Index\n");
      hist(f.fp, true);
      for (int t = 0; t < NF; ++t)
        fprintf(f.fp, "%d   %d    %d    %d\n", t, SO->FaceSetList[3 * t], SO->FaceSetList[3 * t + 1],
                SO->FaceSetList[3 * t + 2]);
    }
  }
  if (ok) {
    ReportFile f(pre + "_FaceNormList.1D.dset", &ok);
    if (open("_FaceNormList.1D.dset", f)) {
      fprintf(f.fp, "#Facet Normals.\n#col 0: Facet Index\n\n");
      hist(f.fp, false);
      for (int t = 0; t < NF; ++t)
        fprintf(f.fp, "%d   %f    %f    %f\n", t, SO->FaceNormList[3 * t], SO->FaceNormList[3 * t + 1],
                SO->FaceNormList[3 * t + 2]);
    }
  }
  std::vector<float> cosines(static_cast<size_t>(NN));
  std::vector<int> bad;
  std::vector<float> bad_cos;
  for (int i = 0; i < NN; ++i) {
    const float *p = node_xyz(SO, i);
    const double pd[3] = {p[0], p[1], p[2]};
    float u[3];
    unit_from(c, pd, u);
    cosines[i] = dot3(u, SO->NodeNormList + 3 * i);
    // The sign is ignored for the test but kept in the list: 0.85 and -0.85 are both bad, while
    // -0.95 is not, and the output still shows which way the normal points.
    if (std::fabs(cosines[i]) < 0.9f) {
      bad.push_back(i);
      bad_cos.push_back(cosines[i]);
    }
  }
  if (ok) {
    ReportFile f(pre + "_dotprod.1D.dset", &ok);
    if (open("_dotprod.1D.dset", f)) {
      fprintf(f.fp, "#Cosine of node normal angles with radial direction\n#col 0: Node Index\n#col 1: cos(angle)\n");
      hist(f.fp, false);
      for (int i = 0; i < NN; ++i) fprintf(f.fp, "%d\t%f\n", i, cosines[i]);
    }
  }
  if (ok) {
    ReportFile f(pre + "_dotprod.1D.col", &ok);
    if (open("_dotprod.1D.col", f)) {
      fprintf(f.fp,
              "#Color file of cosine of node normal angles with radial direction\n#col 0: Node Index\n#col 1: "
              "R\n#col 2: G\n#col 3: B\n");
      hist(f.fp, false);
      colour_rows(f.fp, all_nodes, cosines, -1.0f, 1.0f, cmap, opt);
    }
  }
  if (ok) {
    ReportFile f(pre + "_BadNodes.1D.dset", &ok);
    if (open("_BadNodes.1D.dset", f)) {
      fprintf(f.fp,
              "#Nodes with normals at angle with radial direction: abs(dot product < 0.9)\n#col 0: Node Index\n#col "
              "1: cos(angle)\n");
      hist(f.fp, false);
      for (size_t k = 0; k < bad.size(); ++k) fprintf(f.fp, "%d\t%f\n", bad[k], bad_cos[k]);
    }
  }
  if (ok) {
    ReportFile f(pre + "_BadNodes.1D.col", &ok);
    if (open("_BadNodes.1D.col", f)) {
      fprintf(f.fp,
              "#Color file of nodes with normals at angle with radial direction: abs(dot product < 0.9)\n#col 0: "
              "Node Index\n#col 1: R\n#col 2: G\n#col 3: B\n");
      hist(f.fp, false);
      colour_rows(f.fp, bad, bad_cos, -1.0f, 1.0f, cmap, opt);
    }
    const int nb = static_cast<int>(bad.size());
    // Printed while the block's ReportFile is still open, so this summary appears even if writing
    // the colour file then fails.
    fprintf(stderr,
            "%d of the %d nodes with normals at angle with radial direction\n i.e. abs(dot product < 0.9)\n See "
            "output files for full list\n",
            std::min(10, nb), nb);
    for (int k = 0; k < std::min(10, nb); ++k) fprintf(stderr, "cos(ang) @ node %d: %f\n", bad[k], bad_cos[k]);
  }
  // Just above zero, so the facets listed are those whose normals lie at about 90 degrees or more
  // from the radius: 0.5 passes, 0 and -0.5 do not. This is far looser on tilt than the 0.9 used
  // for nodes.
  const double cut = 0.0001;
  // Room for every facet, since all of them may be bad; the spare element gives both lists a valid
  // address even with no facets.
  std::vector<int> bad_f(static_cast<size_t>(NF) + 1);
  std::vector<float> bad_fc(static_cast<size_t>(NF) + 1);
  const int nbf = PLIV_Bad_FacesetNorm_Dot_Radius(SO, nullptr, cut, bad_f.data(), bad_fc.data(), 0);
  if (ok) {
    ReportFile f(pre + "_facedotprod.1D.dset", &ok);
    if (open("_facedotprod.1D.dset", f)) {
      fprintf(f.fp,
              "#Cosine of facet normal angles with radial direction from facet center\n#col 0: Facet Index\n#col 1: "
              "cos(angle)\n");
      hist(f.fp, false);
      // Computed afresh with the same stored normals and centre as the bad list, so the values in
      // the two files agree.
      for (int t = 0; t < NF; ++t) fprintf(f.fp, "%d\t%f\n", t, facet_cosine(SO, t, 0));
    }
  }
  if (ok) {
    ReportFile f(pre + "_BadFaceSets.1D.dset", &ok);
    if (open("_BadFaceSets.1D.dset", f)) {
      fprintf(f.fp,
              "#Facets with normals at angle with radial direction: (dot product < %f)\n#col 0: Facet Index\n#col 1: "
              "cos(angle)\n",
              cut);
      hist(f.fp, false);
      for (int k = 0; k < nbf; ++k) fprintf(f.fp, "%d\t%f\n", bad_f[k], bad_fc[k]);
    }
    fprintf(stderr,
            "%d of the %d facets with normals at angle with radial direction\n i.e. (dot product < %f)\n See output "
            "files for full list\n",
            std::min(10, nbf), nbf, cut);
    for (int k = 0; k < std::min(10, nbf); ++k) fprintf(stderr, "cos(ang) @ facet %d: %f\n", bad_f[k], bad_fc[k]);
  }
  // Reached on success and on failed writes alike, so the options are released before either
  // return; the colour map was only looked up and is not freed here.
  PLIV_FreeHuemarkOpt(opt);
  if (!ok) return false;
  if (N_bad_nodes) *N_bad_nodes = static_cast<int>(bad.size());
  if (N_bad_facesets) *N_bad_facesets = nbf;
  return true;
}
