/*
 * Moves surfaces between GIFTI files and PLIV_SurfaceObject by way of the NI_group markup form
 * held at SO->aSO->ngr. Reading opens the file as a group and merges it into an empty surface.
 * Writing goes the other way: it makes sure the form exists, lends it the surface's coordinates,
 * triangles and normals as columns, writes the group, then takes the columns back. Between writes
 * those data elements must therefore hold no columns. The coordinate transform and the
 * "inxformspace" flag live in the form too, so the writer can consult them only once the form
 * exists.
 */
#include "surface/formats/gifti_surfaces.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "markup/ni_columns.h"
#include "runtime/file_extensions.h"
#include "runtime/file_system.h"
#include "runtime/parsed_names.h"
#include "runtime/prefilter.h"
#include "surface/datasets/surface_markup.h"
#include "surface/formats/surface_metadata.h"
#include "surface/geometry/geometric_primitives.h"
#include "surface/gifti/gifti_surface_groups.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"

namespace {

using Matrix = double[4][4];

// Compares exactly, with no tolerance, and ignores the fourth row. A pure shift, such as m[0][3] =
// 5, already gives false.
bool top_rows_identity(const Matrix m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (m[r][c] != (r == c ? 1.0 : 0.0)) return false;
  return true;
}

// Null when the surface has no form or the form has no element of that name, so callers need only
// one test.
NI_element *form_element(const PLIV_SurfaceObject *SO, const char *name) {
  NI_group *ngr = PLIV_SO_markup_group(SO);
  return ngr ? PLIV_FindNgrNamedElement(ngr, name) : nullptr;
}

// Null for a side outside the three cases; the writer then leaves the attribute as it stands.
const char *structure_of_side(int side) {
  switch (side) {
    case PLIV_LR: return "CortexRightAndLeft";
    case PLIV_LEFT: return "CortexLeft";
    case PLIV_RIGHT: return "CortexRight";
    default: return nullptr;
  }
}

}  // namespace

NI_group *PLIV_SO_markup_group(const PLIV_SurfaceObject *SO) { return SO && SO->aSO ? SO->aSO->ngr : nullptr; }

// True only when Node_XYZ has an "inxformspace" text starting with y in either case: "Yes" is
// stored back as "yes" and gives true, while a missing attribute gives false without a warning.
// When nelxyzr is given, it receives the Node_XYZ element, or null if there is none, whatever the
// answer.
bool PLIV_isSOinXformedSpace(PLIV_SurfaceObject *SO, NI_element **nelxyzr) {
  static const char FuncName[] = {"PLIV_isSOinXformedSpace"};
  if (nelxyzr) *nelxyzr = nullptr;
  if (!PLIV_SO_markup_group(SO)) {
    PLIV_S_Warn("Can't tell, returning NO");
    return false;
  }
  NI_element *xyz = form_element(SO, "Node_XYZ");
  if (nelxyzr) *nelxyzr = xyz;
  if (!xyz) {
    PLIV_S_Warn("Can't tell, returning Nein");
    return false;
  }
  // The attribute's text is lower-cased where it is stored (it is the
  // element's own writable copy).
  char *a = const_cast<char *>(NI_get_attribute(xyz, "inxformspace"));
  if (!a) return false;
  for (char *c = a; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return a[0] == 'y';
}

// Copies the 16 values row by row, so value 7 lands in xform[1][3]. On false, xform is left
// untouched and must not be used.
bool PLIV_GetSOCoordXform(const PLIV_SurfaceObject *SO, double xform[4][4]) {
  NI_element *cs = form_element(SO, "Coord_System");
  if (!cs || cs->vec_num < 1 || !cs->vec[0] || cs->vec_len < 16) return false;
  const auto *m = static_cast<const double *>(cs->vec[0]);
  for (int k = 0; k < 16; ++k) xform[k / 4][k % 4] = m[k];
  return true;
}

bool PLIV_PutSOCoordXform(PLIV_SurfaceObject *SO, const double xform[4][4]) {
  NI_element *cs = form_element(SO, "Coord_System");
  if (!cs) return false;
  // The length is set before a column is added, since a new column takes its size from vec_len.
  if (cs->vec_len != 16) NI_alter_veclen(cs, 16);
  if (cs->vec_num < 1) NI_add_column(cs, NI_DOUBLE, nullptr);
  if (cs->vec_num < 1 || !cs->vec[0]) return false;
  auto *m = static_cast<double *>(cs->vec[0]);
  for (int k = 0; k < 16; ++k) m[k] = xform[k / 4][k % 4];
  return true;
}

bool PLIV_GIFTI_Read(const char *fname, PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_GIFTI_Read"};
  if (!fname || !SO) {
    PLIV_S_Err("NULL input");
    return false;
  }
  // A surface is filled only once: an existing form or existing arrays are refused before the file
  // is opened, which leaves the surface unchanged.
  if (SO->aSO) {
    PLIV_S_Err("SO has aSO already!");
    return false;
  }
  if (SO->NodeList || SO->FaceSetList || SO->NodeNormList) {
    PLIV_S_Err("Surface is not fresh: it already holds nodes, triangles or normals.");
    return false;
  }
  // The group holds RAI coordinates, its transform and the file's metadata.
  NI_group *ngr = ornu_open_gifti_surf(fname, 1);
  if (!ngr) return false;
  SO->FileType = PLIV_GIFTI;
  PLIV_PATH_FILE pf = PLIV_StripPath(fname);
  // The surface owns its name strings: the old ones are freed and those from PLIV_StripPath take
  // their place. The name, type and format are set before the merge and stay set if it fails.
  free(SO->Name.Path);
  free(SO->Name.FileName);
  SO->Name.Path = pf.Path;
  SO->Name.FileName = pf.FileName;
  SO->FileFormat = PLIV_XML_SURF;
  if (!PLIV_MergeOrnuSO_In_PlivSO(&ngr, SO)) {
    PLIV_S_Err("Failed to merge SOs");
    PLIV_FreeOrnuSurfaceObject(ngr);
    return false;
  }
  return true;
}

bool PLIV_GIFTI_Write(const char *fname, PLIV_SurfaceObject *SO, int FileFormat) {
  static const char FuncName[] = {"PLIV_GIFTI_Write"};
  if (!SO || !fname) {
    PLIV_S_Err("NULL input");
    return false;
  }
  // Any existing name, a dangling link included, is kept unless overwriting is allowed.
  if (!THD_overwrite_allowed() && THD_name_exists(fname)) {
    fprintf(stderr, "Error %s: file %s exists, will not overwrite.\n", FuncName, fname);
    return false;
  }
  // Refused: an empty node or triangle array is written with Dim0 0, which the reader refuses, so the write
  // would end as "disk full?"; arrays of another width would be written as a corrupt GIFTI file.
  if (SO->N_Node < 1 || !SO->NodeList || SO->NodeDim != 3 || SO->FaceSetDim != 3) {
    PLIV_S_Err("Surface to write to %s needs nodes of 3 values and triangles of 3 nodes.", fname);
    return false;
  }
  if (SO->N_FaceSet < 1 || !SO->FaceSetList) {
    PLIV_S_Err("Surface to write to %s has an empty triangle list.", fname);
    return false;
  }
  // Must come before the transform test and the loans below, which all look up elements in the
  // form.
  if (!SO->aSO && !PLIV_MergeOrnuSO_In_PlivSO(nullptr, SO)) {
    PLIV_S_Err("Failed to create the markup form of the surface");
    return false;
  }

  const size_t n_xyz = static_cast<size_t>(SO->N_Node) * static_cast<size_t>(SO->NodeDim);
  std::vector<float> moved;
  const float *coords = SO->NodeList;
  // Nodes in transformed space are written in their original space. The inverse is applied to a
  // copy, so SO->NodeList keeps its values.
  if (PLIV_isSOinXformedSpace(SO, nullptr)) {
    moved.assign(SO->NodeList, SO->NodeList + n_xyz);
    double xf[4][4];
    if (!PLIV_GetSOCoordXform(SO, xf)) {
      PLIV_S_Err("Failed to get xform!");
      return false;
    }
    if (!PLIV_Apply_Coord_xform(moved.data(), SO->N_Node, SO->NodeDim, &xf[0][0], 1, nullptr)) {
      PLIV_S_Err("Failed to apply inverse xform!");
      return false;
    }
    if (!top_rows_identity(xf))
      PLIV_S_Warn("Normals are not be properly handled when,\npointset xform is not identity matrix.");
    coords = moved.data();
  }

  // The data are lent to the form for this write only; a refusal also takes back what this call lent,
  // so that one refused write leaves the form fit for the next.
  std::vector<NI_element *> lent;
  // Removing column 0 is right because an element enters the list only after it was found to have
  // no columns; the lent one is its sole column.
  auto take_back = [&lent]() {
    for (NI_element *nel : lent) NI_remove_column(nel, 0);
  };
  struct Loan {
    const char *element, *refusal;
    int type;
    size_t n;
    const void *data;
  } const loans[] = {
      {"Node_XYZ", "Unexpected non NULL coords pointer!", NI_FLOAT, n_xyz, coords},
      {"Mesh_IJK", "Unexpected non NULL mesh pointer!", NI_INT, static_cast<size_t>(SO->N_FaceSet) * 3,
       SO->FaceSetList},
      {"Node_Normals", "Unexpected non NULL node normals pointer!", NI_FLOAT, n_xyz, SO->NodeNormList},
  };
  // The order of the table matters: index 0 must be the nodes and index 1 the triangles, as the
  // attributes below are chosen by index. For 4 nodes and 2 triangles the lengths are 12, 6 and
  // 12.
  for (size_t i = 0; i < std::size(loans); ++i) {
    const Loan &loan = loans[i];
    NI_element *nel = form_element(SO, loan.element);
    if (!nel) {
      PLIV_S_Crit("No %s element in the markup form!", loan.element);
      take_back();
      return false;
    }
    // A column already present would be written beside the lent one and would break the rule that
    // column 0 is the loan, so the write is refused.
    if (nel->vec_num > 0) {
      PLIV_S_Crit("%s", loan.refusal);
      take_back();
      return false;
    }
    if (i == 0) {
      if (structure_of_side(SO->Side)) NI_set_attribute(nel, "AnatomicalStructurePrimary", structure_of_side(SO->Side));
      // The counts follow the surface, which may have been edited since its form was made.
      PLIV_NI_set_int(nel, "N_Node", SO->N_Node);
      PLIV_NI_set_int(nel, "NodeDim", SO->NodeDim);
    } else if (i == 1) {
      PLIV_NI_set_int(nel, "N_FaceSet", SO->N_FaceSet);
      PLIV_NI_set_int(nel, "FaceSetDim", SO->FaceSetDim);
    }
    // Only the normals can be null here, the other two having been checked above. Their element
    // must still exist but gets no column.
    if (!loan.data) continue;
    if (static_cast<size_t>(nel->vec_len) != loan.n) NI_alter_veclen(nel, static_cast<int>(loan.n));
    NI_add_column(nel, loan.type, loan.data);
    lent.push_back(nel);
  }

  // Stays -1 for a format other than the four XML ones, and is passed to the writer like that.
  int encoding = -1;
  switch (FileFormat) {
    case PLIV_XML_SURF: encoding = 0; break;
    case PLIV_XML_ASCII_SURF: encoding = 1; break;
    case PLIV_XML_B64_SURF: encoding = 2; break;
    case PLIV_XML_B64GZ_SURF: encoding = 3; break;
    default: break;
  }
  const bool ok = ornu_write_gifti_surf(PLIV_SO_markup_group(SO), fname, 1, encoding) == 1;
  if (!ok) PLIV_S_Err("Failed to write SO to %s\n", fname);
  // Runs after a failed write as well, so the next call finds the elements without columns again.
  take_back();
  return ok;
}
