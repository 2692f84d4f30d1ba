/*
 * Lists named colours and colour maps as text, picks a colour for an index, and builds a colour
 * map from labels and keys. Each Show routine gets its text from the matching Info routine, prints
 * it and frees it. The colour picker and the map builder both find standard maps by name through
 * PLIV_FindNamedColMap. The picker falls back to generated colours when no map fits, while the
 * builder fails if it needs the standard map and cannot get it.
 */
#include "surface/colour/colour_listings.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>

#include "runtime/text_buffer.h"
#include "surface/colour/colour_map_builders.h"
#include "surface/colour/colour_map_key_hash.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"

namespace {

void add(std::string &s, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void add(std::string &s, const char *fmt, ...) {
  va_list ap, ap2;
  va_start(ap, fmt);
  // The measuring pass uses up ap, so a copy is kept for the pass that writes. Measuring first
  // means that text of any length is added whole.
  va_copy(ap2, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  if (n > 0) {
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(buf.data(), buf.size(), fmt, ap2);
    buf.resize(static_cast<size_t>(n));
    s += buf;
  }
  va_end(ap2);
}

// strdup allocates with malloc, so the result is released with free. Null means that memory ran
// out, which the Show routines report.
char *to_c(const std::string &s) { return strdup(s.c_str()); }

// Writes one map row. A map without idvec shows key -1, and a row without a name shows "anonimo".
// The top flag changes only the tab layout, and only for four-component maps that have frac.
void row_line(std::string &s, const PLIV_COLOR_MAP *cm, int r, bool top) {
  const int key = cm->idvec ? cm->idvec[r] : -1;
  const char *nm = (cm->cname && cm->cname[r]) ? cm->cname[r] : "anonimo";
  const float *m = cm->M[r];
  auto d = [](float v) { return static_cast<double>(v); };
  if (cm->frac) {
    if (cm->N_Comp == 3)
      add(s, "%03d:\t%6d\t [% .3f\t% .3f\t% .3f\t\t% .3f]\t%s\n", r, key, d(m[0]), d(m[1]), d(m[2]), d(cm->frac[r]),
          nm);
    else if (top)
      add(s, "%03d:\t%6d\t [% .3f\t% .3f\t% .3f\t\t% .3f\t\t% .3f]%s\n", r, key, d(m[0]), d(m[1]), d(m[2]), d(m[3]),
          d(cm->frac[r]), nm);
    else
      add(s, "%03d:\t%6d\t [% .3f\t% .3f\t% .3f\t% .3f\t\t% .3f]\t%s\n", r, key, d(m[0]), d(m[1]), d(m[2]), d(m[3]),
          d(cm->frac[r]), nm);
  } else if (cm->N_Comp == 3) {
    add(s, "%03d:\t%6d\t [% .3f\t% .3f\t% .3f]\t%s\n", r, key, d(m[0]), d(m[1]), d(m[2]), nm);
  } else {
    add(s, "%03d:\t%6d\t [% .3f\t% .3f\t% .3f\t% .3f]\t%s\n", r, key, d(m[0]), d(m[1]), d(m[2]), d(m[3]), nm);
  }
}

}  // namespace

char *PLIV_ColorVec_Info(const PLIV_NAMED_COLOR *Cv, int N_cols) {
  if (Cv == nullptr) return to_c("NULL Cv.\n");
  std::string s;
  for (int i = 0; i < N_cols; ++i) {
    const float *c = Cv[i].rgba;
    // Red alone decides between the two formats. Both take the same arguments in the same order,
    // which the shared argument list depends on.
    add(s,
        Cv[i].rgba[0] == -1.0f ? "%d/%d: color(%d) No Color(%s): [%f %f %f %f]\n"
                               : "%d/%d: color(%d) %s: [%f %f %f %f]\n",
        i + 1, N_cols, i, Cv[i].Name, static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2]),
        static_cast<double>(c[3]));
  }
  return to_c(s);
}

void PLIV_Show_ColorVec(const PLIV_NAMED_COLOR *Cv, int N_cols, FILE *out) {
  static const char FuncName[] = "PLIV_Show_ColorVec";
  char *s = PLIV_ColorVec_Info(Cv, N_cols);
  if (s == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_ColorVec_Info.\n", FuncName);
    return;
  }
  std::fputs(s, out ? out : stdout);
  std::free(s);
}

// Each map gets a summary line, then as many rows as detail asks for. Null maps get a line of
// their own, and a map without a colour table stops after the summary.
char *PLIV_ColorMapVec_Info(PLIV_COLOR_MAP *const *CMv, int N_maps, int detail) {
  static const char FuncName[] = "PLIV_ColorMapVec_Info";
  if (CMv == nullptr) return to_c("NULL CMv.\n");
  std::string s;
  for (int i = 0; i < N_maps; ++i) {
    const PLIV_COLOR_MAP *cm = CMv[i];
    if (cm == nullptr) {
      add(s, "%d/%d: cmap(%d) NULL\n", i + 1, N_maps, i);
      continue;
    }
    const char *nm = cm->Name ? cm->Name : "";
    switch (cm->Sgn) {
      case 0: add(s, "%d/%d: cmap(%d) %s(.), %d (%d)cols.", i + 1, N_maps, i, nm, cm->N_Col, cm->N_Comp); break;
      case 1: add(s, "%d/%d: cmap(%d) %s(+), %d (%d)cols.", i + 1, N_maps, i, nm, cm->N_Col, cm->N_Comp); break;
      case -1: add(s, "%d/%d: cmap(%d) %s(-), %d (%d)cols.", i + 1, N_maps, i, nm, cm->N_Col, cm->N_Comp); break;
      default:
        add(s, "%d/%d: cmap(%d) %s(?), %d (%d)cols.\n\tSgn field of colormap is not acceptable (%d)\n", i + 1, N_maps,
            i, nm, cm->N_Col, cm->N_Comp, cm->Sgn);
        break;
    }
    s += cm->frac ? "   Possibly non-linear." : "   Linear.";
    s += cm->idvec ? "   Has idvec." : "   NULL idvec.";
    s += cm->chd ? "   Has chd." : "   NULL chd.";
    s += "\n";
    int k;
    switch (detail) {
      case 0: k = 0; break;
      // At most five rows: a map of 3 colours shows 3.
      case 1: k = cm->N_Col < 5 ? cm->N_Col : 5; break;
      case 2: k = cm->N_Col; break;
      default:
        PLIV_SL_Err("Bad detail value\nUsing detail = 2");
        // An unknown detail is reported, then handled as a full listing.
        k = cm->N_Col;
        break;
    }
    if (cm->M == nullptr || cm->N_Col < 1) continue;
    if (k > 0) {
      if (cm->frac)
        s += cm->N_Comp == 3 ? "rank (i):\tid\t[R    \tG    \tB    \t\tf]\tName\n"
                             : "rank (i):\tid\t[R    \tG    \tB    \tA\t\tf]\tName\n";
      else
        s += cm->N_Comp == 3 ? "rank (i):\tid\t[R    \tG    \tB    ]\n"
                             : "rank (i):\tid\t[R    \tG    \tB    \tA    ]\n";
    }
    // Rows run downwards from k - 1 to 0, and the map's last row follows if it was not among them.
    // With 10 colours and k = 5 that is rows 4 to 0, the dotted line, then row 9. With 6 colours
    // nothing lies between, so row 5 follows without dots. With k = 0 only the last row is shown,
    // after dots if the map has more than one.
    for (int r = k - 1; r >= 0; --r) row_line(s, cm, r, false);
    if (k < cm->N_Col - 1) s += cm->frac ? "..:\t [.....\t....\t....\t\t....]\n" : "..:\t [.....\t....\t....]\n";
    if (k < cm->N_Col) row_line(s, cm, cm->N_Col - 1, true);
  }
  return to_c(s);
}

void PLIV_Show_ColorMapVec(PLIV_COLOR_MAP *const *CMv, int N_maps, FILE *out, int detail) {
  static const char FuncName[] = "PLIV_Show_ColorMapVec";
  char *s = PLIV_ColorMapVec_Info(CMv, N_maps, detail);
  if (s == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_ColorMapVec_Info.\n", FuncName);
    return;
  }
  std::fputs(s, out ? out : stdout);
  std::free(s);
}

namespace {

bool row_of(const PLIV_COLOR_MAP *cm, int i, float acol[4]) {
  if (cm == nullptr || cm->M == nullptr || cm->N_Col < 1) return false;
  // Indices past the end wrap round: index 12 in a map of 10 rows takes row 2. The index must not
  // be negative, which PLIV_a_good_col checks beforehand.
  const float *m = cm->M[i % cm->N_Col];
  for (int c = 0; c < 3; ++c) acol[c] = m[c];
  // Maps with fewer than four components are opaque.
  acol[3] = cm->N_Comp >= 4 ? m[3] : 1.0f;
  return true;
}

}  // namespace

// Tries three sources in turn: a map called Name, a standard map chosen by the number that Name
// starts with, and a colour generated from the index. A null Name goes straight to the last,
// without a warning. Once the arguments pass the first test, a colour is always returned.
bool PLIV_a_good_col(const char *Name, int i, float acol[4]) {
  static const char FuncName[] = "PLIV_a_good_col";
  if (i < 0 || acol == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Give me a break!");
    return false;
  }
  if (Name != nullptr) {
    if (row_of(PLIV_FindNamedColMap(Name), i, acol)) return true;
    char *end = nullptr;
    const double v = std::strtod(Name, &end);
    // strtod stops at the first character that does not fit, so "40abc" counts as 40. No
    // conversion at all leaves end at Name.
    if (end != Name) {
      const char *pick = nullptr;
      const long iv = static_cast<long>(v);
      // The number picks the map and i picks the row: "40" selects ROI_i64, "64" selects ROI_i128.
      // Above 255 no map is picked and the generated colour is used.
      if (iv < 32)
        pick = "ROI_i32";
      else if (iv <= 63)
        pick = "ROI_i64";
      else if (iv <= 127)
        pick = "ROI_i128";
      else if (iv <= 255)
        pick = "ROI_i256";
      if (pick != nullptr && row_of(PLIV_FindNamedColMap(pick), i, acol)) return true;
    }
    PLIV_report_printed(MLK_Warning, FuncName, __FILE__, __LINE__,
                "No colormap named %s was found, returning random colors.\n", Name);
  }
  // A private generator seeded from the process seed (ORNU_RANDOM_SEEDVAL)
  // and i: the same index gives the same colour, a run is reproducible and
  // no other user of a random generator is disturbed.
  const char *sv = std::getenv("ORNU_RANDOM_SEEDVAL");
  const unsigned long base = sv ? std::strtoul(sv, nullptr, 10) : 0UL;
  std::seed_seq seq{static_cast<unsigned>(base & 0xffffffffUL), static_cast<unsigned>(i)};
  std::mt19937 gen(seq);
  // The generator yields 0 to 4294967295, so the division brings each component into 0..1.
  for (int c = 0; c < 3; ++c) acol[c] = static_cast<float>(gen()) / 4294967295.0f;
  acol[3] = 1.0f;
  return true;
}

// Builds a four-component map with one row per label. Missing colours come from ROI_i256, missing
// keys are the row numbers and missing labels are made from the keys. Arguments are checked before
// anything is allocated, and later failures free the partial map, so the caller gets a complete
// map or null.
PLIV_COLOR_MAP *PLIV_LabelsKeys2Cmap(char **labels, int N, const int *keys, float **colours, int ncol,
                                     const char *Name) {
  static const char FuncName[] = "PLIV_LabelsKeys2Cmap";
  if (N < 1) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "NULL or empty input");
    return nullptr;
  }
  if (colours != nullptr && (ncol < 0 || ncol > 4)) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Colour rows hold %d values; 0 to 4 allowed", ncol);
    return nullptr;
  }
  // Duplicate keys are refused: the map's key lookup would reach only one of the rows.
  if (keys != nullptr) {
    std::unordered_map<int, int> seen;
    // emplace refuses a key already present and keeps the earlier row: keys 4, 7, 4 fail at row 2,
    // and the message names rows 0 and 2.
    for (int r = 0; r < N; ++r)
      if (!seen.emplace(keys[r], r).second) {
        PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Duplicate key %d (rows %d and %d)", keys[r],
                    seen[keys[r]], r);
        return nullptr;
      }
  }
  // Stays null when the caller supplies colours; the row loop uses this to choose its source.
  const PLIV_COLOR_MAP *roi = nullptr;
  if (colours == nullptr) {
    roi = PLIV_FindNamedColMap("ROI_i256");
    if (roi == nullptr || roi->N_Col < 1) {
      PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Found no colmap %s in %p\n", "ROI_i256",
                  static_cast<void *>(PLIV_ColorDb_Get()));
      // Lists the maps that are held on standard output, to show what the lookup had to choose
      // from.
      if (PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get()) PLIV_Show_ColorMapVec(db->CMv, db->N_maps, nullptr, 1);
      return nullptr;
    }
  }
  PLIV_COLOR_MAP *cm = PLIV_NewColorMap(N, 4, Name ? Name : "PLIV_LabelsKeys2Cmap");
  if (cm != nullptr) {
    cm->idvec = static_cast<int *>(std::calloc(static_cast<size_t>(N), sizeof(int)));
    // Zeroed memory matters here: if a later strdup fails, the names not yet filled are null and
    // not stray pointers when the map is freed.
    cm->cname = static_cast<char **>(std::calloc(static_cast<size_t>(N), sizeof(char *)));
  }
  if (cm == nullptr || cm->idvec == nullptr || cm->cname == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Failed to allocate for the label map");
    PLIV_Free_ColorMap(cm);
    return nullptr;
  }
  cm->Sgn = 1;
  for (int r = 0; r < N; ++r) {
    float *m = cm->M[r];
    if (roi != nullptr) {
      // Colours repeat once the standard map is used up: with 256 rows, label 300 takes the colour
      // of row 44.
      const float *s = roi->M[r % roi->N_Col];
      for (int c = 0; c < 4; ++c) m[c] = c < roi->N_Comp ? s[c] : 1.0f;
    } else {
      // Components the caller did not give become 1, so ncol 3 yields opaque colours and ncol 0
      // yields white rows.
      for (int c = 0; c < 4; ++c) m[c] = c < ncol ? colours[r][c] : 1.0f;
    }
    // Set before the label, because a generated name is made from it: key 7 becomes "roi007".
    cm->idvec[r] = keys ? keys[r] : r;
    if (labels != nullptr && labels[r] != nullptr) {
      cm->cname[r] = strdup(labels[r]);
    } else {
      char buf[32];
      std::snprintf(buf, sizeof buf, "roi%03d", cm->idvec[r]);
      cm->cname[r] = strdup(buf);
    }
    if (cm->cname[r] == nullptr) {
      PLIV_Free_ColorMap(cm);
      return nullptr;
    }
  }
  for (int c = 0; c < 4; ++c) cm->M0[c] = cm->M[0][c];
  // Comes after the loop, when every key is in idvec. A map whose hash cannot be made is freed and
  // not returned.
  if (!PLIV_CreateCmapHash(cm)) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Cannot create hash!");
    PLIV_Free_ColorMap(cm);
    return nullptr;
  }
  return cm;
}
