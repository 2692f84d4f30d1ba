/*
 * Reads and writes BYU text surfaces, whose polygons are runs of node indices with the last one
 * negated. Reading loads the whole text, parses header, coordinates and polygon entries in order,
 * splits the polygons into triangles and then moves 1-based indices to 0-based. Writing builds the
 * complete text in memory and hands it over in one call, so a refused surface produces no output.
 * The two integer helpers share a cursor that moves only when a field was accepted.
 */
#include "surface/formats/byu_surfaces.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/environ.h"
#include "runtime/file_extensions.h"
#include "runtime/parsed_names.h"
#include "runtime/prefilter.h"
#include "surface/datasets/raw_file_reads.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/text_file_writes.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"

namespace {

// strtod skips leading white space, line breaks included, so the layout of lines does not matter.
// The cursor stays put on failure, and infinities, NaN and overflowing numbers are refused.
bool next_number(const char *&p, double &v) {
  char *end = nullptr;
  v = std::strtod(p, &end);
  if (end == p || !std::isfinite(v)) return false;
  p = end;
  return true;
}

// An integer field (truncated toward zero); false when none or too large.
bool next_int(const char *&p, int &k) {
  double v = 0;
  const char *q = p;
  // The bound keeps the conversion to int defined, and since the most negative int cannot pass,
  // taking abs of an accepted value cannot overflow. A field of 2.9 gives 2 and -3.7 gives -3.
  if (!next_number(q, v) || std::fabs(v) >= 2147483647.0) return false;
  p = q;
  k = int(v);
  return true;
}

}  // namespace

// N is the number of entries on the way in and the number of triangles on the way out, and changes
// only on success. The caller frees the result.
int *PLIV_BYU_PolyFaceToTriFace(const int *face, int *N) {
  static const char FuncName[] = {"PLIV_BYU_PolyFaceToTriFace"};
  if (N == nullptr || *N < 0 || (face == nullptr && *N > 0)) {
    PLIV_S_Err("NULL input");
    return nullptr;
  }
  std::vector<int> tri;
  const int n = *N;
  int start = 0;
  while (start < n) {
    int end = start;
    while (end < n - 1 && face[end] >= 0) ++end;  // end: the flagged entry or the last one
    // Cuts each polygon into a fan around its first node: 1 2 3 -4 gives (1,2,3) and (1,3,4), so N
    // goes from 4 to 2. Runs of one or two entries yield no triangle. The abs calls remove the end
    // mark.
    for (int k = start + 1; k + 1 <= end; ++k) {
      tri.push_back(std::abs(face[start]));
      tri.push_back(std::abs(face[k]));
      tri.push_back(std::abs(face[k + 1]));
    }
    start = end + 1;
  }
  // Asking for at least one element makes null mean failure and not an empty list.
  int *out = static_cast<int *>(std::malloc(sizeof(int) * (tri.empty() ? 1 : tri.size())));
  if (out == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to reallocate.\n", FuncName);
    return nullptr;
  }
  if (!tri.empty()) std::memcpy(out, tri.data(), sizeof(int) * tri.size());
  *N = int(tri.size() / 3);
  return out;
}

bool PLIV_BYU_Read(const char *f_name, PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_BYU_Read"};
  if (f_name == nullptr || SO == nullptr) {
    PLIV_S_Err("NULL input");
    return false;
  }
  int64_t n_read = 0;
  char *text = PLIV_file_suck(f_name, &n_read);
  if (text == nullptr) {
    PLIV_SL_Err("Failed to read file.\n%s", f_name);
    return false;
  }
  // Frees the text on every return path below; p points into it, so it must live until parsing is
  // finished.
  struct Holder {
    char *t;
    ~Holder() { std::free(t); }
  } hold{text};
  const char *p = text;
  int part = 0, nn = 0, npoly = 0, dummy = 0;
  if (!next_int(p, part)) {
    PLIV_S_Err("Failed to read PART_NUM of %s", f_name);
    return false;
  }
  // Only a warning: reading goes on and takes whatever follows as one surface.
  if (part != 1) PLIV_S_Warn("Not ready to deal with PART_NUM > 1. Have %d\n(file %s)", part, f_name);
  if (!next_int(p, nn)) {
    PLIV_S_Err("Failed to read VERTEX_NUM of %s", f_name);
    return false;
  }
  if (!next_int(p, npoly)) {
    PLIV_S_Err("Failed to read POLY_NUM of %s", f_name);
    return false;
  }
  static const char *const kRest[] = {"EDGE_NUM", "POLY1", "POLY2"};
  for (const char *what : kRest)
    if (!next_int(p, dummy)) {
      PLIV_S_Err("Failed to read %s of %s", what, f_name);
      return false;
    }
  if (nn <= 0) {
    PLIV_S_Err("Bad VERTEX_NUM of %d in %s", nn, f_name);
    return false;
  }
  const size_t n3 = size_t(nn) * 3;
  // Stops an absurd count before memory is requested for it: 1000 vertices with 500 characters of
  // text left are refused.
  if (n3 / 3 > std::strlen(p)) {  // every coordinate takes at least two characters
    PLIV_S_Err("VERTEX_NUM of %d is more than %s can hold", nn, f_name);
    return false;
  }
  SO->N_Node = nn;
  SO->NodeDim = 3;
  SO->NodeList = static_cast<float *>(std::malloc(sizeof(float) * n3));
  if (SO->NodeList == nullptr) {
    PLIV_S_Err("Failed to allocate for NodeList");
    return false;
  }
  for (size_t i = 0; i < n3; ++i) {
    double v = 0;
    if (!next_number(p, v)) {
      PLIV_S_Err("Failed to read coordinate %zu of %s", i, f_name);
      std::free(SO->NodeList);
      SO->NodeList = nullptr;
      return false;
    }
    SO->NodeList[i] = float(v);
  }
  // Undoes the arrays and the triangle count and returns false, so that later error paths can
  // return its result directly. Freeing a FaceSetList that is still null is harmless.
  auto fail_clear = [&] {
    std::free(SO->NodeList);
    std::free(SO->FaceSetList);
    SO->NodeList = nullptr;
    SO->FaceSetList = nullptr;
    SO->N_FaceSet = 0;
    return false;
  };
  std::vector<int> poly;
  poly.reserve(10000);
  // M and m track the largest and smallest index without sign. Starting m at 1000 is harmless,
  // because the only question asked of it is whether it is above 0.
  int M = -1, m = 1000;
  int k = 0;
  // The list ends at the first field that is not an acceptable integer, normally the end of the
  // text; the polygon count from the header does not limit it.
  while (next_int(p, k)) {
    if (poly.size() >= size_t(INT_MAX)) {  // the triangle conversion counts entries in an int
      PLIV_S_Err("The polygon list of %s holds more than %d entries", f_name, INT_MAX);
      return fail_clear();
    }
    poly.push_back(k);
    const int a = std::abs(k);
    if (a > M) M = a;
    if (a < m) m = a;
  }
  // A list whose last polygon has no end mark is cut short: refused rather than closed at its last index.
  if (!poly.empty() && poly.back() >= 0) {
    PLIV_S_Err("The polygon list of %s does not end with a negative (end of polygon) index", f_name);
    return fail_clear();
  }
  SO->FaceSetDim = 3;
  int N = int(poly.size());
  SO->FaceSetList = PLIV_BYU_PolyFaceToTriFace(poly.data(), &N);
  if (SO->FaceSetList == nullptr) return fail_clear();
  SO->N_FaceSet = N;
  // Indices count from 1 when 0 never occurs and the largest equals the vertex count. With 4
  // vertices, 1..4 becomes 0..3, and M drops to 3 so that the range check below accepts it.
  if (m > 0 && M == nn) {
    PLIV_S_Note("FaceSetList is 1 based, changing to 0\n");
    for (size_t i = 0; i < size_t(N) * 3; ++i) --SO->FaceSetList[i];
    M -= 1;
  }
  if (M >= nn) {
    PLIV_S_Err("Node indices not strictly between [0, %d]\nhave [%d, %d]\n(file %s)", nn - 1, m, M, f_name);
    return fail_clear();
  }
  SO->FileType = PLIV_BYU;
  SO->FileFormat = PLIV_ASCII;
  PLIV_PATH_FILE pf = PLIV_StripPath(f_name);
  std::free(SO->Name.Path);
  std::free(SO->Name.FileName);
  SO->Name.Path = pf.Path;
  SO->Name.FileName = pf.FileName;
  return true;
}

bool PLIV_BYU_Write(const char *f_name, const PLIV_SurfaceObject *SO, int base1) {
  static const char FuncName[] = {"PLIV_BYU_Write"};
  if (f_name == nullptr || SO == nullptr || SO->NodeList == nullptr || SO->FaceSetList == nullptr) {
    std::fprintf(stderr, "Error %s: NULL input.\n", FuncName);
    return false;
  }
  // Checked before any formatting; an existing file is replaced only if the overwrite setting
  // permits it.
  if (!THD_overwrite_allowed() && PLIV_output_name_taken(f_name)) {
    std::fprintf(stderr, "Error %s: file %s exists, will not overwrite.\n", FuncName, f_name);
    return false;
  }
  if (SO->NodeDim != 3 || SO->FaceSetDim != 3) {
    std::fprintf(stderr, "Error %s: Must have NodeDim and FaceSetDim = 3.\n", FuncName);
    return false;
  }
  if (!base1) {
    PLIV_S_Warn("Not sure what to do when base1 is off.\n");
    // Minus zero is zero: such a triangle would lose its end mark and corrupt the file, so nothing is written.
    for (int t = 0; t < SO->N_FaceSet; ++t)
      if (SO->FaceSetList[3 * t + 2] == 0) {
        PLIV_S_Err(
            "Triangle %d of the surface ends in node 0, whose end mark cannot be written with 0-based "
            "indices; %s not written",
            t, f_name);
        return false;
      }
  }
  std::string out;
  char buf[160];
  // The edge count is -1 when the surface has no edge list.
  std::snprintf(buf, sizeof buf, "%7d %7d %7d %7d\n", 1, SO->N_Node, SO->N_FaceSet,
                SO->EL ? SO->EL->N_Unique_Edges : -1);
  out += buf;
  // First and last polygon of the single part: for 20 triangles, 1 and 20 when 1-based, 0 and 19
  // otherwise.
  std::snprintf(buf, sizeof buf, " %7d %7d\n", base1 ? 1 : 0, base1 ? SO->N_FaceSet : SO->N_FaceSet - 1);
  out += buf;
  for (int i = 0; i < SO->N_Node; ++i) {
    const float *c = SO->NodeList + size_t(i) * size_t(SO->NodeDim);
    // Seven significant digits, so a coordinate read back can differ from the original float in
    // its last bits.
    std::snprintf(buf, sizeof buf, "%e  %e  %e \n", double(c[0]), double(c[1]), double(c[2]));
    out += buf;
  }
  const int b = base1 ? 1 : 0;
  for (int t = 0; t < SO->N_FaceSet; ++t) {
    const int *f = SO->FaceSetList + 3 * size_t(t);
    // The third index carries the end mark: triangle 0 1 2 is written as 1 2 -3 when 1-based.
    std::snprintf(buf, sizeof buf, "%7d %7d %7d\n", f[0] + b, f[1] + b, -(f[2] + b));
    out += buf;
  }
  return PLIV_write_text_file_whole(f_name, out, FuncName);
}
