/*
 * Reads and writes colour maps, either as plain columns of numbers or as a group element in a
 * stream. The column format lists the top colour first while a map holds the bottom one in row 0,
 * so its reader and writer both reverse the order. Both writers follow one path: map_to_write
 * picks the source map or a linearised copy, a file name is made from the caller's name or the
 * map's own, and PLIV_write_replacing runs a lambda that fills a temporary file. The copy and the
 * group must outlive that call and are released after it.
 */
#include "surface/colour/colour_map_files.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "image/files/mri_read_1D.h"
#include "image/mri_image.h"
#include "markup/ni_element.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/file_extensions.h"
#include "surface/colour/colour_map_builders.h"
#include "surface/colour/colour_map_label_table.h"
#include "surface/colour/colour_map_linearise.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/replacing_output.h"

// The columns are r g b, or r g b fraction, or index r g b key; the index and key of the last form
// are not stored. Values are checked as finite, copied with the lines reversed, scaled if need be
// and cleared of negatives; fractions are then checked for order.
PLIV_COLOR_MAP *PLIV_Read_Color_Map_1D(const char *path) {
  static const char FuncName[] = "PLIV_Read_Color_Map_1D";
  if (path == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "NULL file name");
    return nullptr;
  }
  MRI_IMAGE *im = mri_read_1D(path);
  // Refusals here name the file, and an empty table or a bad number is refused too.
  if (im == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Failed to read file %s", path);
    return nullptr;
  }
  // Frees the image on each return below, so the refusals need not do it themselves.
  std::unique_ptr<MRI_IMAGE, void (*)(MRI_IMAGE *)> hold(im, mri_free);
  const int nrow = im->nx, ncol = im->ny;
  if (ncol < 3 || ncol > 5) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Colormap file %s must contain 3, 4, or 5 columns only.\n",
                path);
    return nullptr;
  }
  if (nrow < 1) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Colormap file %s holds no colours.", path);
    return nullptr;
  }
  const float *v = MRI_FLOAT_PTR(im);
  auto at = [&](int row, int col) { return v[static_cast<size_t>(row) + static_cast<size_t>(nrow) * col]; };
  // This has to come first because a NaN would slip through later tests: it spoils the mean and
  // compares false in the check on the fractions.
  for (int j = 0; j < nrow; ++j)
    for (int c = 0; c < ncol; ++c)
      if (!std::isfinite(at(j, c))) {
        PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Colormap file %s: bad number in data line %d, column %d.", path, j, c);
        return nullptr;
      }
  PLIV_COLOR_MAP *cm = PLIV_NewColorMap(nrow, 4, path);
  if (cm != nullptr && ncol == 4)
    cm->frac = static_cast<float *>(std::calloc(static_cast<size_t>(nrow), sizeof(float)));
  if (cm == nullptr || (ncol == 4 && cm->frac == nullptr)) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Failed to allocate for the map of %s", path);
    PLIV_Free_ColorMap(cm);
    return nullptr;
  }
  const int c0 = ncol == 5 ? 1 : 0;
  // Sgn is 0 for three columns and 1 for four or five; one negative fraction in the loop below
  // turns it to -1.
  cm->Sgn = ncol == 3 ? 0 : 1;
  double sum = 0;
  bool warned = false;
  for (int j = 0; j < nrow; ++j) {
    float *row = cm->M[nrow - 1 - j];
    for (int c = 0; c < 3; ++c) {
      row[c] = at(j, c0 + c);
      sum += row[c];
    }
    row[3] = 1.0f;
    if (ncol == 4) {
      cm->frac[nrow - 1 - j] = at(j, 3);
      if (at(j, 3) < 0) cm->Sgn = -1;
    }
    if (ncol == 5 && !warned) {
      // The first column is expected to be a whole number. A fractional one brings a single
      // warning for the file, not a refusal, and j in the message counts from 0.
      const double x = at(j, 0);
      if (std::fabs(x - std::trunc(x)) > 0.000001) {
        warned = true;
        PLIV_report_printed(MLK_Warning, FuncName, __FILE__, __LINE__, "Colormap %s does not appear to be a 1D versionof a freesurfer colormap.\nAssuming format to "
                    "be:\n  icol r g b key \nData line %d is:\n  %f    %f %f %f    %f\n",
                    path, j, at(j, 0), at(j, 1), at(j, 2), at(j, 3), at(j, 4));
      }
    }
  }
  const bool scale = static_cast<float>(sum / (3.0 * nrow)) > 1.0f;
  if (scale)
    for (int i = 0; i < nrow; ++i)
      for (int c = 0; c < 3; ++c) cm->M[i][c] /= 255.0f;
  for (int i = 0; i < nrow; ++i) PLIV_ColourBelowZeroAsZero(cm->M[i]);
  if (ncol == 4) {
    // Rows run from bottom to top, so a column that descends in the file must rise here: 1, 0.5, 0
    // is stored as 0, 0.5, 1. Equal neighbours pass.
    for (int i = 0; i + 1 < nrow; ++i) {
      if (cm->frac[i] > cm->frac[i + 1]) {
        PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Fractions must be specified in monotonic\n descending order from the top to the bottom of the "
                    "column (file %s)",
                    path);
        PLIV_Free_ColorMap(cm);
        return nullptr;
      }
    }
  }
  // Taken last so that M0 matches row 0 after scaling and the removal of negatives.
  for (int c = 0; c < 4; ++c) cm->M0[c] = cm->M[0][c];
  return cm;
}

namespace {

// The map to write: the source, or its linearised copy (held in `lin`).
const PLIV_COLOR_MAP *map_to_write(const char *FuncName, const PLIV_COLOR_MAP *CM, PLIV_COLOR_MAP *&lin) {
  // Stays null when the source itself is written, so the callers can release `lin` without
  // touching a map they do not own.
  lin = nullptr;
  if (!PLIV_NeedsLinearizing(CM)) return CM;
  lin = PLIV_Linearize_Color_Map(CM, -1);
  if (lin == nullptr)
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Map %s needs linearising and cannot be linearised.",
                CM->Name ? CM->Name : "(no name)");
  return lin;
}

// NAME with `ext` added unless it already ends so; empty when there is no
// name.
std::string with_extension(const char *name, const char *ext) {
  // Tested before PLIV_Extension, which would turn an empty name into the bare extension.
  if (name == nullptr || name[0] == '\0') return "";
  char *s = PLIV_Extension(name, ext, 0);
  std::string out = s ? s : "";
  std::free(s);
  return out;
}

}  // namespace

// Writes red, green and blue only, top row first, so that PLIV_Read_Color_Map_1D puts the rows
// back in order. Alpha is lost and reads back as 1, and colours keep five decimals.
bool PLIV_Write_Color_Map_1D(const PLIV_COLOR_MAP *CM, const char *name) {
  static const char FuncName[] = "PLIV_Write_Color_Map_1D";
  if (CM == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "NULL colmap");
    return false;
  }
  PLIV_COLOR_MAP *lin = nullptr;
  const PLIV_COLOR_MAP *m = map_to_write(FuncName, CM, lin);
  if (m == nullptr) return false;
  const char *given = name ? name : m->Name;
  char *ext = given ? PLIV_Extension(given, ".1D.cmap", 0) : nullptr;  // "" gives ".1D.cmap"
  const std::string fname = ext ? ext : "";
  std::free(ext);
  if (fname.empty()) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "No file name for the colour map.");
    PLIV_Free_ColorMap(lin);
    return false;
  }
  // Written beside the final name and renamed into place when complete,
  // under the overwrite rule.
  const bool ok = PLIV_write_replacing(fname, ".1D.cmap", FuncName, [&](const std::string &tmp) {
    FILE *fp = std::fopen(tmp.c_str(), "w");
    if (fp == nullptr) {
      PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Failed to open %s for writing\n", fname.c_str());
      return false;
    }
    bool good = true;
    for (int i = m->N_Col - 1; i >= 0 && good; --i)
      good = std::fprintf(fp, "%.5f   %.5f   %.5f   \n", static_cast<double>(m->M[i][0]),
                          static_cast<double>(m->M[i][1]), static_cast<double>(m->M[i][2])) > 0;
    // Buffered text may reach the disk only on closing, so a failed fclose counts as a failed
    // write. It runs after a failed fprintf too, so the file is not left open.
    if (std::fclose(fp) != 0) good = false;
    if (!good) PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Failed to write %s", fname.c_str());
    return good;
  });
  PLIV_Free_ColorMap(lin);
  return ok;
}

// The path is tried as given first and with the extension second: "warm" is looked for as warm,
// then as warm.zarl.cmap.
PLIV_COLOR_MAP *PLIV_Read_Color_Map_ZARL(const char *path) {
  static const char FuncName[] = "PLIV_Read_Color_Map_ZARL";
  if (path == nullptr) {
    PLIV_SL_Err("Null Name");
    return nullptr;
  }
  std::string fname = path;
  if (!PLIV_filexists(path)) {
    fname = with_extension(path, ".zarl.cmap");
    if (!PLIV_filexists(fname.c_str())) {
      PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Failed to find cmap file %s or %s", path, fname.c_str());
      return nullptr;
    }
  }
  const std::string sname = "file:" + fname;
  NI_stream ns = NI_stream_open(sname.c_str(), "r");
  if (ns == nullptr) {
    PLIV_SL_Crit("Failed to open NI stream for reading.");
    return nullptr;
  }
  void *nini = NI_read_element(ns, 1);
  // The element read is a separate object that outlives the stream; it is freed at the end.
  NI_stream_close(ns);
  PLIV_COLOR_MAP *cm = nullptr;
  // -1 stands for nothing read, which keeps a null pointer out of NI_element_type and leads to the
  // last branch.
  const int kind = nini ? NI_element_type(nini) : -1;
  if (kind == 18) {
    // Only this kind is cast to NI_group. The group is freed before the map is returned, so the
    // map must not point into it.
    cm = PLIV_NICmapToCmap(static_cast<NI_group *>(nini));
    if (cm == nullptr) PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Bad colour map in %s", fname.c_str());
  } else if (kind == 17) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Bad format (%s)", fname.c_str());
  } else {
    std::fprintf(stderr, "Note %s: %s has no element and no group. \n", FuncName, fname.c_str());
  }
  if (nini != nullptr) NI_free_element(nini);
  return cm;
}

bool PLIV_Write_Color_Map_ZARL(const PLIV_COLOR_MAP *CM, const char *name) {
  static const char FuncName[] = "PLIV_Write_Color_Map_ZARL";
  if (CM == nullptr) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "NULL colmap");
    return false;
  }
  PLIV_COLOR_MAP *lin = nullptr;
  const PLIV_COLOR_MAP *m = map_to_write(FuncName, CM, lin);
  if (m == nullptr) return false;
  // The directory kept and the extension added once: written otherwise, the file is not found under its name.
  const std::string fname = with_extension(name ? name : m->Name, ".zarl.cmap");
  // An empty name is refused here, whereas the 1D writer turns it into .1D.cmap.
  if (fname.empty()) {
    PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "No file name for the colour map.");
    PLIV_Free_ColorMap(lin);
    return false;
  }
  // The group is named by the map's own name; the file keeps the caller's.
  NI_group *ngr = PLIV_CmapToNICmap(const_cast<PLIV_COLOR_MAP *>(m));
  bool ok = ngr != nullptr;
  if (ok) {
    // Written beside the final name and renamed into place when complete,
    // under the overwrite rule.
    ok = PLIV_write_replacing(fname, ".zarl.cmap", FuncName, [&](const std::string &tmp) {
      const std::string sname = "file:" + tmp;
      NI_stream ns = NI_stream_open(sname.c_str(), "w");
      bool good = true;
      if (ns == nullptr) {
        PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Failed to open stream");
        good = false;
      } else {
        if (NI_write_element(ns, ngr, NI_TEXT_MODE) < 0) {
          PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Failed to write element");
          good = false;
        }
        // Closed after a failed write as well, and before the lambda returns, because the finished
        // file is renamed next.
        NI_stream_close(ns);
      }
      if (!good) PLIV_report_printed(MLK_Error, FuncName, __FILE__, __LINE__, "Failed to write %s\n", fname.c_str());
      return good;
    });
  }
  // Released only now, since the lambda writes from this group.
  if (ngr != nullptr) NI_free_element(ngr);
  PLIV_Free_ColorMap(lin);
  return ok;
}
