/*
 * Saves a displayed surface in a fixed order: node table, triangle table, then colour table. Each
 * table is built in memory as one string and passed to a replacing writer, and a failed write
 * stops the tables after it, though earlier ones stay on disk. Permission to replace is settled
 * once, before anything is written, and shared by the three files. The colours are asked of the
 * viewer only after the first two tables are saved.
 */
#include "surface/formats/surface_text_export.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "surface/formats/format_upcalls.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/replacing_output.h"

namespace {

// Prefixes whose overwrite the user allowed during this run.  A Yes covers
// only the prefix it was given for, so a later save under another prefix
// asks again instead of silently replacing that prefix's files.
std::set<std::string> &allowed_prefixes() {
  static std::set<std::string> s;
  return s;
}

// Cuts ext only at the very end and only when something is left before it: "lh.1D.xyz" gives "lh",
// while a name that is just ".1D.xyz" stays whole.
std::string strip(std::string s, const char *ext) {
  const std::string e = ext;
  if (s.size() > e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0) s.resize(s.size() - e.size());
  return s;
}

std::string header(const char *contents, const char *row, const char *count, int n, const PLIV_SurfaceObject *SO) {
  char buf[1024];
  snprintf(buf, sizeof buf, "#FileContents = %s\n#RowFormat = %s\n#%s = %d\n#Source = PLIV, surface %s (idcode: %s)\n",
           contents, row, count, n, SO->Label ? SO->Label : "", SO->idcode_str ? SO->idcode_str : "");
  return buf;
}

bool write_text(const std::string &tmp, const std::string &text) {
  FILE *fp = fopen(tmp.c_str(), "w");
  if (fp == nullptr) return false;
  // The short-write result is kept and fclose still runs, so the handle is released either way.
  // Its result counts too, because buffered text may fail to reach the disk only at close.
  const bool ok = fwrite(text.data(), 1, text.size(), fp) == text.size();
  return fclose(fp) == 0 && ok;
}

}  // namespace

void PLIV_SaveSOascii(const char *filename, PLIV_SAVESO_STRUCT *req) {
  static const char FuncName[] = {"PLIV_SaveSOascii"};
  if (req == nullptr) {
    PLIV_SLP_Err("NULL data");
    return;
  }
  // Both pointers are copied out before the request is freed, and the free precedes the checks
  // below, so every later return has already released it.
  PLIV_SurfaceObject *SO = req->SO;
  void *sv = req->sv;
  free(req);
  if (SO == nullptr || sv == nullptr) {
    PLIV_SLP_Err("Null SO or Null sv");
    return;
  }
  if (filename == nullptr || *filename == '\0') {
    PLIV_SL_Err("Invalid filename");
    return;
  }
  const std::string P = strip(strip(strip(filename, ".1D.xyz"), ".1D.tri"), ".1D.col");
  const char *exts[3] = {".1D.xyz", ".1D.tri", ".1D.col"};
  // The loop asks at most once: a Yes ends it and covers all three names, a No leaves before any
  // file is touched.
  bool replace_ok = THD_overwrite_allowed() || allowed_prefixes().count(P) > 0;
  for (int f = 0; f < 3 && !replace_ok; ++f) {
    // Any name taken is asked about (a dangling link, an unreadable file): a readable-file test refused them unasked.
    if (!THD_name_exists((P + exts[f]).c_str())) continue;
    const int yes = PLIV_format_upcalls().ask_yes_no("Prefix exists, overwrite?", 0);
    if (!yes) return;
    allowed_prefixes().insert(P);
    replace_ok = true;
  }
  const int nd = SO->NodeDim, fd = SO->FaceSetDim;
  // A count of zero passes with a null list, since its loop below never runs.
  if ((SO->N_Node > 0 && (SO->NodeList == nullptr || nd < 3)) ||
      (SO->N_FaceSet > 0 && (SO->FaceSetList == nullptr || fd < 3))) {
    PLIV_SL_Err("Surface %s has no usable node or triangle list", SO->Label ? SO->Label : "");
    return;
  }
  auto save = [&](int f, const std::string &text) {
    const std::string name = P + exts[f];
    if (PLIV_write_replacing(
            name, exts[f], FuncName, [&](const std::string &tmp) { return write_text(tmp, text); }, replace_ok))
      return true;
    fprintf(stderr, "--     Error %s (%s:%d):\nCould not open file %s for writing.\n\n", FuncName,
            PLIV_source_file_name(__FILE__), __LINE__, name.c_str());
    return false;
  };
  char line[256];
  std::string xyz = header("Node coordinates", "X Y Z", "N_Nodes", SO->N_Node, SO);
  for (int i = 0; i < SO->N_Node; ++i) {
    // nd is the stride, so with four values per node, node 2 starts at index 8 and the fourth
    // value is skipped.
    const float *v = SO->NodeList + static_cast<size_t>(nd) * i;
    snprintf(line, sizeof line, "%f\t%f\t%f\n", v[0], v[1], v[2]);
    xyz += line;
  }
  if (!save(0, xyz)) return;
  std::string tri = header("Triangles", "n1 n2 n3", "N_Tri", SO->N_FaceSet, SO);
  for (int i = 0; i < SO->N_FaceSet; ++i) {
    const int *t = SO->FaceSetList + static_cast<size_t>(fd) * i;
    snprintf(line, sizeof line, "%d\t%d\t%d\n", t[0], t[1], t[2]);
    tri += line;
  }
  if (!save(1, tri)) return;
  const float *col = PLIV_format_upcalls().viewer_colour_list(sv, SO->idcode_str);
  if (col == nullptr) {
    // The colour file is not opened first: opening it would empty a file this call then never writes.
    fprintf(stderr, "Error %s: NULL glar_ColorList. BAD.\n", FuncName);
    return;
  }
  std::string cols = header("Node Colors", "n R G B", "N_Nodes", SO->N_Node, SO);
  for (int i = 0; i < SO->N_Node; ++i) {
    // The viewer's list holds four floats per node and the fourth is not written: node 2 takes
    // indices 8, 9 and 10.
    snprintf(line, sizeof line, "%d\t%f\t%f\t%f\n", i, col[4 * i], col[4 * i + 1], col[4 * i + 2]);
    cols += line;
  }
  (void)save(2, cols);
}
