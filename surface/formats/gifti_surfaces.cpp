#include "surface/formats/gifti_surfaces.h"


extern "C" {
#include <gifti_io.h>
}

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_rowtype.h"
#include "runtime/file_extensions.h"
#include "runtime/file_system.h"
#include "runtime/parsed_names.h"
#include "runtime/prefilter.h"
#include "surface/datasets/surface_markup.h"
#include "surface/formats/surface_file_codes.h"
#include "surface/gifti/gifti_file_checks.h"
#include "surface/gifti/gifti_file_writing.h"
#include "surface/log/report.h"
#include "surface/mesh/arrays_2d.h"
#include "surface/objects/surface_object.h"

namespace {

using Matrix = double[4][4];

void attach_form(PLIV_SurfaceObject *SO, NI_group *ngr) {
  auto *form = static_cast<PLIV_ORNU_SURFACE *>(calloc(1, sizeof(PLIV_ORNU_SURFACE)));
  if (!form) PLIV_alloc_problem("PLIV_GIFTI: markup form");
  form->ngr = ngr;
  SO->aSO = form;
}

bool top_rows_identity(const Matrix m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (m[r][c] != (r == c ? 1.0 : 0.0)) return false;
  return true;
}

// Moves n points by the affine transform m (top three rows), or by its
// inverse.  False when the inverse does not exist.
bool apply_xform(float *xyz, int n, const Matrix m, bool inverse) {
  if (top_rows_identity(m)) return true;
  double a[3][3], t[3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) a[r][c] = m[r][c];
    t[r] = m[r][3];
  }
  if (inverse) {
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (det == 0.0 || !std::isfinite(det)) return false;
    double b[3][3];
    b[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
    b[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    b[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    b[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
    b[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    b[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    b[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
    b[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    b[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    double u[3];
    for (int r = 0; r < 3; ++r) u[r] = -(b[r][0] * t[0] + b[r][1] * t[1] + b[r][2] * t[2]);
    memcpy(a, b, sizeof(a));
    memcpy(t, u, sizeof(t));
  }
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    float *p = xyz + 3 * i;
    const double x = p[0], y = p[1], z = p[2];
    for (int r = 0; r < 3; ++r) p[r] = static_cast<float>(a[r][0] * x + a[r][1] * y + a[r][2] * z + t[r]);
  }
  return true;
}

// Values of a two-dimensional data array of `cols` columns as rows, in row
// order whatever the array's index order.  False for another shape or a
// type that is not a number of the kind wanted.
template <typename T>
bool array_rows(const giiDataArray *da, int cols, std::vector<T> &out, long long &rows) {
  if (!da || !da->data || da->num_dim != 2 || da->dims[1] != cols || da->dims[0] < 1) return false;
  rows = da->dims[0];
  const size_t n = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  if (static_cast<long long>(n) != da->nvals) return false;
  out.resize(n);
  const bool col_major = da->ind_ord == GIFTI_IND_ORD_COL_MAJOR;
  for (size_t i = 0; i < n; ++i) {
    const size_t src = col_major ? (i % cols) * static_cast<size_t>(rows) + i / cols : i;
    double v = 0;
    switch (da->datatype) {
      case NIFTI_TYPE_FLOAT32: v = static_cast<const float *>(da->data)[src]; break;
      case NIFTI_TYPE_FLOAT64: v = static_cast<const double *>(da->data)[src]; break;
      case NIFTI_TYPE_INT32: v = static_cast<const int32_t *>(da->data)[src]; break;
      case NIFTI_TYPE_UINT32: v = static_cast<const uint32_t *>(da->data)[src]; break;
      case NIFTI_TYPE_INT64: v = static_cast<double>(static_cast<const int64_t *>(da->data)[src]); break;
      case NIFTI_TYPE_INT16: v = static_cast<const int16_t *>(da->data)[src]; break;
      case NIFTI_TYPE_UINT16: v = static_cast<const uint16_t *>(da->data)[src]; break;
      default: return false;
    }
    out[i] = static_cast<T>(v);
  }
  return true;
}

NI_element *form_element(const PLIV_SurfaceObject *SO, const char *name) {
  NI_group *ngr = PLIV_SO_markup_group(SO);
  return ngr ? PLIV_FindNgrNamedElement(ngr, name) : nullptr;
}

// A new markup form for the surface with an identity transform, its nodes
// not in the transformed space.
NI_group *new_form(const PLIV_SurfaceObject *SO) {
  NI_group *ngr = PLIV_NewOrnuSurfaceObject();
  if (!ngr) return nullptr;
  NI_element *xyz = PLIV_FindNgrNamedElement(ngr, "Node_XYZ");
  NI_element *cs = PLIV_FindNgrNamedElement(ngr, "Coord_System");
  if (!xyz || !cs || cs->vec_num < 1) {
    PLIV_FreeOrnuSurfaceObject(ngr);
    return nullptr;
  }
  NI_set_attribute(xyz, "inxformspace", "no");
  PLIV_NI_set_int(xyz, "N_Node", SO->N_Node);
  PLIV_NI_set_int(xyz, "NodeDim", 3);
  PLIV_NI_set_int(xyz, "EmbedDim", SO->EmbedDim > 0 ? SO->EmbedDim : 3);
  auto *m = static_cast<double *>(cs->vec[0]);
  for (int k = 0; k < 16; ++k) m[k] = (k % 5 == 0) ? 1.0 : 0.0;
  NI_set_attribute(cs, "dataspace", "NIFTI_XFORM_UNKNOWN");
  NI_set_attribute(cs, "xformspace", "NIFTI_XFORM_UNKNOWN");
  return ngr;
}

int side_of_structure(const char *s) {
  if (!s) return PLIV_NO_SIDE;
  if (strcmp(s, "CortexLeft") == 0) return PLIV_LEFT;
  if (strcmp(s, "CortexRight") == 0) return PLIV_RIGHT;
  if (strcmp(s, "CortexRightAndLeft") == 0) return PLIV_LR;
  return PLIV_NO_SIDE;
}

const char *structure_of_side(int side) {
  switch (side) {
    case PLIV_LR: return "CortexRightAndLeft";
    case PLIV_LEFT: return "CortexLeft";
    case PLIV_RIGHT: return "CortexRight";
    default: return nullptr;
  }
}

// Metadata of the point set kept on "Node_XYZ" for a later write.
const char *const kPointsetMeta[] = {"AnatomicalStructurePrimary", "AnatomicalStructureSecondary", "GeometricType",
                                     "TopologicalType"};

// A data array of the image set to the given kind, shape and encoding,
// holding a copy of the values.
bool fill_array(giiDataArray *da, int intent, int datatype, int rows, const void *values, int encoding) {
  int nbyper = 0, swapsize = 0;
  gifti_datatype_sizes(datatype, &nbyper, &swapsize);
  da->intent = intent;
  da->datatype = datatype;
  da->ind_ord = GIFTI_IND_ORD_ROW_MAJOR;
  da->num_dim = 2;
  da->dims[0] = rows;
  da->dims[1] = 3;
  for (int k = 2; k < 6; ++k) da->dims[k] = 0;
  da->encoding = encoding;
  gifti_free_CS_list(da);  // only the point set gets a transform, added by the caller
  const uint16_t probe = 1;
  unsigned char first = 0;
  memcpy(&first, &probe, 1);
  da->endian = first ? GIFTI_ENDIAN_LITTLE : GIFTI_ENDIAN_BIG;
  da->nbyper = nbyper;
  da->nvals = 3LL * rows;
  const size_t bytes = static_cast<size_t>(da->nvals) * static_cast<size_t>(nbyper);
  da->data = malloc(bytes ? bytes : 1);
  if (!da->data) return false;
  memcpy(da->data, values, bytes);
  return true;
}

}  // namespace

PLIV_ORNU_SURFACE *PLIV_FreeOrnuSurfaceForm(PLIV_ORNU_SURFACE *form) {
  if (form) {
    PLIV_FreeOrnuSurfaceObject(form->ngr);
    free(form);
  }
  return nullptr;
}

NI_group *PLIV_SO_markup_group(const PLIV_SurfaceObject *SO) { return SO && SO->aSO ? SO->aSO->ngr : nullptr; }

bool PLIV_isSOinXformedSpace(PLIV_SurfaceObject *SO, NI_element **nelxyzr) {
  static const char FuncName[] = {"PLIV_isSOinXformedSpace"};
  if (nelxyzr) *nelxyzr = nullptr;
  if (!PLIV_SO_markup_group(SO)) {
    PLIV_SL_Warn("Can't tell, returning NO");
    return false;
  }
  NI_element *xyz = form_element(SO, "Node_XYZ");
  if (nelxyzr) *nelxyzr = xyz;
  if (!xyz) {
    PLIV_SL_Warn("Can't tell, returning Nein");
    return false;
  }
  const char *a = NI_get_attribute(xyz, "inxformspace");
  return a && (a[0] == 'y' || a[0] == 'Y');
}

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
    PLIV_SL_Err("NULL input");
    return false;
  }
  if (SO->aSO) {
    PLIV_SL_Err("SO has aSO already!");
    return false;
  }
  if (SO->NodeList || SO->FaceSetList || SO->NodeNormList) {
    PLIV_SL_Err("Surface is not fresh: it already holds nodes, triangles or normals.");
    return false;
  }
  if (!PLIV_filexists(fname)) {
    PLIV_SL_Err("File %s does not exist or cannot be read.", fname);
    return false;
  }
  auto hold = gifti_library_lock();
  gifti_image *gim = gifti_read_checked(fname, 1);
  if (!gim) {
    PLIV_SL_Err("Failed to read GIFTI file %s", fname);
    return false;
  }
  giiDataArray *pts = gifti_find_DA(gim, NIFTI_INTENT_POINTSET, 0);
  giiDataArray *tri = gifti_find_DA(gim, NIFTI_INTENT_TRIANGLE, 0);
  std::vector<float> xyz;
  std::vector<int> ijk;
  long long n_node = 0, n_tri = 0;
  std::string problem;
  if (!pts)
    problem = "has no point set (NIFTI_INTENT_POINTSET) array";
  else if (!tri)
    problem = "has no triangle (NIFTI_INTENT_TRIANGLE) array";
  else if (!array_rows(pts, 3, xyz, n_node) || n_node > INT32_MAX)
    problem = "has a point set that is not N x 3 numbers";
  else if (!array_rows(tri, 3, ijk, n_tri) || n_tri > INT32_MAX)
    problem = "has a triangle array that is not N x 3 integers";
  if (problem.empty()) {
    for (float v : xyz)
      if (!std::isfinite(v)) {
        problem = "has a coordinate that is not a finite number";
        break;
      }
  }
  if (problem.empty() && tri->datatype != NIFTI_TYPE_INT32 && tri->datatype != NIFTI_TYPE_UINT32 &&
      tri->datatype != NIFTI_TYPE_INT64 && tri->datatype != NIFTI_TYPE_INT16 && tri->datatype != NIFTI_TYPE_UINT16)
    problem = "has a triangle array that is not of an integer type";
  if (problem.empty()) {
    for (size_t i = 0; i < ijk.size(); ++i)
      if (ijk[i] < 0 || ijk[i] >= n_node) {
        problem = "has triangle " + std::to_string(i / 3) + " naming node " + std::to_string(ijk[i]) + ", outside 0.." +
                  std::to_string(n_node - 1);
        break;
      }
  }
  std::vector<float> normals;
  if (problem.empty()) {
    for (int k = 0; k < gim->numDA; ++k) {
      giiDataArray *da = gim->darray[k];
      long long rows = 0;
      if (da && da->intent == NIFTI_INTENT_VECTOR && array_rows(da, 3, normals, rows) && rows == n_node) break;
      normals.clear();
    }
  }
  if (!problem.empty()) {
    PLIV_SL_Err("GIFTI file %s %s.", fname, problem.c_str());
    gifti_free_image(gim);
    return false;
  }

  NI_group *ngr = PLIV_NewOrnuSurfaceObject();
  NI_element *nxyz = ngr ? PLIV_FindNgrNamedElement(ngr, "Node_XYZ") : nullptr;
  NI_element *ncs = ngr ? PLIV_FindNgrNamedElement(ngr, "Coord_System") : nullptr;
  if (!nxyz || !ncs || ncs->vec_num < 1) {
    PLIV_SL_Err("Failed to merge SOs");
    PLIV_FreeOrnuSurfaceObject(ngr);
    gifti_free_image(gim);
    return false;
  }
  NI_set_attribute(nxyz, "inxformspace", "no");
  for (const char *key : kPointsetMeta) {
    const char *v = gifti_get_meta_value(&pts->meta, key);
    if (v) NI_set_attribute(nxyz, key, v);
  }
  auto *m = static_cast<double *>(ncs->vec[0]);
  if (pts->numCS > 0 && pts->coordsys && pts->coordsys[0]) {
    const giiCoordSystem *cs = pts->coordsys[0];
    for (int k = 0; k < 16; ++k) m[k] = cs->xform[k / 4][k % 4];
    if (cs->dataspace) NI_set_attribute(ncs, "dataspace", cs->dataspace);
    if (cs->xformspace) NI_set_attribute(ncs, "xformspace", cs->xformspace);
  } else {
    for (int k = 0; k < 16; ++k) m[k] = (k % 5 == 0) ? 1.0 : 0.0;
  }
  gifti_free_image(gim);

  SO->N_Node = static_cast<int>(n_node);
  SO->NodeDim = 3;
  SO->EmbedDim = 3;
  SO->NodeList = static_cast<float *>(malloc(xyz.size() * sizeof(float)));
  SO->N_FaceSet = static_cast<int>(n_tri);
  SO->FaceSetDim = 3;
  SO->FaceSetList = static_cast<int *>(malloc(ijk.size() * sizeof(int)));
  if (!SO->NodeList || !SO->FaceSetList) PLIV_alloc_problem("PLIV_GIFTI_Read: surface arrays");
  memcpy(SO->NodeList, xyz.data(), xyz.size() * sizeof(float));
  memcpy(SO->FaceSetList, ijk.data(), ijk.size() * sizeof(int));
  if (!normals.empty()) {
    SO->NodeNormList = static_cast<float *>(malloc(normals.size() * sizeof(float)));
    if (!SO->NodeNormList) PLIV_alloc_problem("PLIV_GIFTI_Read: normals");
    memcpy(SO->NodeNormList, normals.data(), normals.size() * sizeof(float));
  }
  SO->FileType = PLIV_GIFTI;
  SO->FileFormat = PLIV_XML_SURF;
  PLIV_PATH_FILE pf = PLIV_StripPath(fname);
  free(SO->Name.Path);
  free(SO->Name.FileName);
  SO->Name.Path = pf.Path;
  SO->Name.FileName = pf.FileName;
  PLIV_NI_set_int(nxyz, "N_Node", SO->N_Node);
  PLIV_NI_set_int(nxyz, "NodeDim", 3);
  PLIV_NI_set_int(nxyz, "EmbedDim", 3);
  attach_form(SO, ngr);

  double xf[4][4];
  if (PLIV_GetSOCoordXform(SO, xf) && apply_xform(SO->NodeList, SO->N_Node, xf, false))
    NI_set_attribute(nxyz, "inxformspace", "yes");
  else
    NI_set_attribute(nxyz, "inxformspace", "no");

  SO->Side = side_of_structure(NI_get_attribute(nxyz, "AnatomicalStructurePrimary"));
  const char *geom = NI_get_attribute(nxyz, "GeometricType");
  const char *second = NI_get_attribute(nxyz, "AnatomicalStructureSecondary");
  if (geom || second) {
    std::string state = std::string(geom ? geom : "") + "." + (second ? second : "");
    free(SO->State);
    SO->State = PLIV_copy_string(state.c_str());
  }
  return true;
}

bool PLIV_GIFTI_Write(const char *fname, PLIV_SurfaceObject *SO, int FileFormat) {
  static const char FuncName[] = {"PLIV_GIFTI_Write"};
  auto hold = gifti_library_lock();
  if (!SO || !fname) {
    PLIV_SL_Err("NULL input");
    return false;
  }
  if (!THD_overwrite_allowed() && THD_name_exists(fname)) {
    fprintf(stderr, "Error %s: file %s exists, will not overwrite.\n", FuncName, fname);
    return false;
  }
  if (SO->N_Node < 1 || !SO->NodeList || SO->N_FaceSet < 1 || !SO->FaceSetList ||
      (SO->NodeDim != 3 && SO->NodeDim != 0) || SO->FaceSetDim != 3) {
    PLIV_SL_Err("Surface to write to %s needs nodes of 3 values and triangles of 3 nodes.", fname);
    return false;
  }
  if (!SO->aSO) {
    NI_group *ngr = new_form(SO);
    if (!ngr) {
      PLIV_SL_Err("Failed to create the markup form of the surface");
      return false;
    }
    attach_form(SO, ngr);
  }
  NI_element *nxyz = nullptr;
  std::vector<float> coords(SO->NodeList, SO->NodeList + 3 * static_cast<size_t>(SO->N_Node));
  double xf[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  const bool have_xf = PLIV_GetSOCoordXform(SO, xf);
  if (PLIV_isSOinXformedSpace(SO, &nxyz)) {
    if (!have_xf) {
      PLIV_SL_Err("Failed to get xform!");
      return false;
    }
    if (!apply_xform(coords.data(), SO->N_Node, xf, true)) {
      PLIV_SL_Err("Failed to apply inverse xform!");
      return false;
    }
    if (!top_rows_identity(xf))
      PLIV_SL_Warn("Normals are not be properly handled when,\npointset xform is not identity matrix.");
  }
  if (!nxyz) nxyz = form_element(SO, "Node_XYZ");
  if (nxyz && structure_of_side(SO->Side))
    NI_set_attribute(nxyz, "AnatomicalStructurePrimary", structure_of_side(SO->Side));

  int encoding = GIFTI_ENCODING_B64GZ;
  if (FileFormat == PLIV_XML_ASCII_SURF)
    encoding = GIFTI_ENCODING_ASCII;
  else if (FileFormat == PLIV_XML_B64_SURF)
    encoding = GIFTI_ENCODING_B64BIN;
  else if (FileFormat == PLIV_XML_B64GZ_SURF)
    encoding = GIFTI_ENCODING_B64GZ;

  const int n_da = SO->NodeNormList ? 3 : 2;
  const int dims[2] = {SO->N_Node, 3};
  gifti_image *gim = gifti_create_image(n_da, NIFTI_INTENT_POINTSET, NIFTI_TYPE_FLOAT32, 2, dims, 0);
  bool ok = gim != nullptr && gim->numDA == n_da;
  if (ok) {
    giiDataArray *pts = gim->darray[0];
    ok =
        fill_array(pts, NIFTI_INTENT_POINTSET, NIFTI_TYPE_FLOAT32, SO->N_Node, coords.data(), encoding) &&
        fill_array(gim->darray[1], NIFTI_INTENT_TRIANGLE, NIFTI_TYPE_INT32, SO->N_FaceSet, SO->FaceSetList, encoding) &&
        (n_da < 3 ||
         fill_array(gim->darray[2], NIFTI_INTENT_VECTOR, NIFTI_TYPE_FLOAT32, SO->N_Node, SO->NodeNormList, encoding));
    if (ok && nxyz) {
      for (const char *key : kPointsetMeta) {
        const char *v = NI_get_attribute(nxyz, key);
        if (v && *v) gifti_add_to_meta(&pts->meta, key, v, 1);
      }
    }
    if (ok && gifti_add_empty_CS(pts) == 0 && pts->numCS > 0) {
      giiCoordSystem *cs = pts->coordsys[pts->numCS - 1];
      NI_element *ncs = form_element(SO, "Coord_System");
      const char *ds = ncs ? NI_get_attribute(ncs, "dataspace") : nullptr;
      const char *xs = ncs ? NI_get_attribute(ncs, "xformspace") : nullptr;
      free(cs->dataspace);
      free(cs->xformspace);
      cs->dataspace = gifti_strdup(ds ? ds : "NIFTI_XFORM_UNKNOWN");
      cs->xformspace = gifti_strdup(xs ? xs : "NIFTI_XFORM_UNKNOWN");
      for (int k = 0; k < 16; ++k) cs->xform[k / 4][k % 4] = xf[k / 4][k % 4];
    }
  }
  if (!ok) {
    PLIV_SL_Err("Failed to prepare the GIFTI image for %s", fname);
    if (gim) gifti_free_image(gim);
    return false;
  }
  const int rc = gifti_write_checked(gim, fname, 1, THD_overwrite_allowed() != 0);
  gifti_free_image(gim);
  if (rc != 0) {
    PLIV_SL_Err("Failed to write SO to %s", fname);
    return false;
  }
  return true;
}
