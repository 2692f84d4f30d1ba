/*
 * Reads and writes a triangle surface as two headerless number tables, one of node coordinates and
 * one of node indices. Reading takes the coordinates first, because their row count is the limit
 * against which the indices are checked. Both tables pass through the same three-column check and
 * are turned from the image's column order into the surface's row order. Writing checks both names
 * before it touches a file, then builds each table in memory and hands it over as a whole.
 */
#include "surface/formats/vec_surfaces.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "image/files/mri_read_1D.h"
#include "image/mri_image.h"
#include "runtime/file_extensions.h"
#include "runtime/prefilter.h"
#include "surface/log/report.h"
#include "surface/mesh/text_file_writes.h"
#include "surface/objects/surface_object.h"

namespace {

// A table of exactly three columns read from name; null after a message.
// *rows and *cols are set once the table was read.
// A file that cannot be read is reported with a pop-up for the coordinate
// table and logged only for the topology table.
MRI_IMAGE *read_three_columns(const char *FuncName, const char *name, int *rows, int *cols, bool pop_up) {
  // The image has one row of the table per nx and one column per ny. On success the caller owns it
  // and must call mri_free; the failure paths below free it themselves.
  MRI_IMAGE *im = mri_read_1D(name);
  if (im == nullptr) {
    if (pop_up)
      PLIV_SLP_Err("Failed to read 1D file %s", name);
    else
      PLIV_SL_Err("Failed to read 1D file %s", name);
    return nullptr;
  }
  *rows = im->nx;
  *cols = im->ny;
  if (im->nx < 1 || MRI_FLOAT_PTR(im) == nullptr) {
    PLIV_SL_Err("Empty file %s", name);
    mri_free(im);
    return nullptr;
  }
  if (im->ny != 3) {
    PLIV_SL_Err("File must have\n3 columns.\n(%s has %d)", name, im->ny);
    mri_free(im);
    return nullptr;
  }
  const float *v = MRI_FLOAT_PTR(im);
  // Values are stored column by column, so k % nx is the row and k / nx the column: with 3 rows, k
  // = 7 is row 1, column 2. The count is a long long because 3 * nx can exceed an int.
  for (long long k = 0; k < 3LL * im->nx; ++k) {
    if (!std::isfinite(v[k])) {
      PLIV_SL_Err("File %s: row %lld column %lld is not a finite number.", name, k % im->nx, k / im->nx);
      mri_free(im);
      return nullptr;
    }
  }
  return im;
}

bool refuse_existing(const char *FuncName, const char *name) {
  // An empty name stands for a table that is not wanted, so it is never refused.
  if (name[0] != '\0' && !THD_overwrite_allowed() && PLIV_output_name_taken(name)) {
    std::fprintf(stderr, "Error %s: file %s exists, will not overwrite.\n", FuncName, name);
    return true;
  }
  return false;
}

}  // namespace

bool PLIV_VEC_Read(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_VEC_Read"};
  if (!SO || !names) {
    PLIV_SL_Err("NULL input");
    return false;
  }
  // The arrays are replaced by new ones below, so existing ones would be lost if this were let
  // through.
  if (SO->NodeList || SO->FaceSetList) {
    PLIV_SL_Err("Non NULL SO->NodeList || SO->FaceSetList");
    return false;
  }
  // The counts go straight into the surface, so a table refused for its shape still leaves its row
  // and column numbers there.
  MRI_IMAGE *im = read_three_columns(FuncName, names->coord_name, &SO->N_Node, &SO->NodeDim, true);
  if (im == nullptr) return false;
  const int nn = im->nx;
  SO->NodeList = static_cast<float *>(std::calloc(3 * static_cast<size_t>(nn), sizeof(float)));
  if (!SO->NodeList) {
    std::fprintf(stderr, "Error %s: Failed to allocate for NodeList.\n", FuncName);
    mri_free(im);
    return false;
  }
  const float *v = MRI_FLOAT_PTR(im);
  // Turns columns into x y z triples. With 3 nodes, the z of node 1 is v[1 + 2 * 3] = v[7] and
  // goes to NodeList[5]. The copy must be done before the image is freed, since v points into it.
  for (int i = 0; i < nn; ++i)
    for (int c = 0; c < 3; ++c) SO->NodeList[3 * static_cast<size_t>(i) + c] = v[i + static_cast<size_t>(c) * nn];
  mri_free(im);

  im = read_three_columns(FuncName, names->topo_name, &SO->N_FaceSet, &SO->FaceSetDim, false);
  if (im == nullptr) return false;
  const int nf = im->nx;
  v = MRI_FLOAT_PTR(im);
  // Every index is checked before FaceSetList is allocated, so the surface never holds a partly
  // filled triangle list.
  for (int i = 0; i < nf; ++i) {
    for (int c = 0; c < 3; ++c) {
      const float x = v[i + static_cast<size_t>(c) * nf];
      // The lower bound is -1 and not 0, so a value such as -0.5 passes here and is reported below
      // as not whole.
      if (!(x > -1.0f && x < static_cast<float>(nn))) {
        PLIV_SL_Err("File %s: triangle %d names node %g, outside 0..%d.", names->topo_name, i, static_cast<double>(x),
                    nn - 1);
        mri_free(im);
        return false;
      }
      if (x != std::floor(x)) {  // a fractional index is a parse error, not truncated to a node
        PLIV_SL_Err("File %s: triangle %d names node %g, which is not a whole number.", names->topo_name, i,
                    static_cast<double>(x));
        mri_free(im);
        return false;
      }
    }
  }
  SO->FaceSetList = static_cast<int *>(std::calloc(3 * static_cast<size_t>(nf), sizeof(int)));
  if (!SO->FaceSetList) {
    std::fprintf(stderr, "Error %s: Failed to allocate for FaceSetList.\n", FuncName);
    mri_free(im);
    std::free(SO->NodeList);
    SO->NodeList = nullptr;
    return false;
  }
  // The cast loses nothing, because the loop above let only whole numbers through.
  for (int i = 0; i < nf; ++i)
    for (int c = 0; c < 3; ++c)
      SO->FaceSetList[3 * static_cast<size_t>(i) + c] = static_cast<int>(v[i + static_cast<size_t>(c) * nf]);
  mri_free(im);
  return true;
}

bool PLIV_VEC_Write(const PLIV_SurfFileNames *names, const PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_VEC_Write"};
  // A surface without triangles may have a null FaceSetList; its topology table then comes out
  // empty.
  if (!names || !SO || !SO->NodeList || (SO->N_FaceSet > 0 && !SO->FaceSetList)) {
    PLIV_SL_Err("NULL input");
    return false;
  }
  // Both names are checked before the first write, so a taken topology name cannot leave a new
  // coordinate file behind.
  if (refuse_existing(FuncName, names->coord_name) || refuse_existing(FuncName, names->topo_name)) return false;
  if (SO->NodeDim != 3 || SO->FaceSetDim != 3) {
    std::fprintf(stderr, "Error %s: Must have NodeDim and FaceSetDim = 3.\n", FuncName);
    return false;
  }
  // Builds one table in a memory stream. The stream sets text and text_len only when it is flushed
  // or closed, which is why their addresses, not their values, are passed on with fp.
  auto write = [&](const char *name, bool coords) {
    char *text = nullptr;
    size_t text_len = 0;
    std::FILE *fp = open_memstream(&text, &text_len);
    if (!fp) {
      std::fprintf(stderr, "Error %s: Failed in opening %s for writing.\n", FuncName, name);
      return false;
    }
    if (coords) {
      for (int i = 0; i < SO->N_Node; ++i) {
        const float *p = SO->NodeList + static_cast<size_t>(i) * SO->NodeDim;
        std::fprintf(fp, "%f  %f  %f \n", static_cast<double>(p[0]), static_cast<double>(p[1]),
                     static_cast<double>(p[2]));
      }
    } else {
      for (int i = 0; i < SO->N_FaceSet; ++i) {
        const int *t = SO->FaceSetList + 3 * static_cast<size_t>(i);
        std::fprintf(fp, "%d %d %d\n", t[0], t[1], t[2]);
      }
    }
    return PLIV_write_memstream_whole(fp, &text, &text_len, name, FuncName);
  };
  // Coordinates go first, and if they fail the topology is not tried. With both names empty
  // nothing is written and the result is true.
  if (names->coord_name[0] != '\0' && !write(names->coord_name, true)) return false;
  if (names->topo_name[0] != '\0' && !write(names->topo_name, false)) return false;
  return true;
}
