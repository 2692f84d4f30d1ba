/*
 * Converts surfaces between GIFTI images and markup groups, in both directions. Reading checks the
 * image's arrays, copies them into row order, changes the axis signs if needed and fills a fresh
 * group; writing builds a new image from the group's columns and attributes and applies the same
 * sign change, which is its own inverse. The three entry points at the end take the library lock
 * and hold it until they return, while the helpers above them take none and rely on their caller.
 * The verbosity, write mode and other settings in gifti_globs are shared state, so the open and
 * write calls refresh them under that lock.
 */
#include "surface/gifti/gifti_surface_groups.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "runtime/environ.h"
#include "runtime/file_system.h"
#include "runtime/prefilter.h"
#include "surface/datasets/surface_markup.h"
#include "surface/gifti/gifti_datasets.h"
#include "surface/gifti/gifti_file_checks.h"
#include "surface/gifti/gifti_file_writing.h"

namespace {

// The answer is not stored here. The node step and the transform step each ask, so the variable
// must stay unchanged during a conversion for the two to agree.
bool in_rai() { return ORNU_yesenv("ORNU_GIFTI_IN_RAI") != 0; }

// M -> D M D with D = diag(-1, -1, 1, 1); last row (0, 0, 0, 1).
void flip_xform(double m[16]) {
  // Entry (i, j) is multiplied by d_i * d_j, so it changes sign when exactly one of i and j is
  // below 2. An x offset of 10 in m03 becomes -10, while m00, m01 and m22 stay. A second call
  // restores the first three rows.
  static const int flips[6] = {2, 3, 6, 7, 8, 9};  // m02 m03 m12 m13 m20 m21
  for (int k : flips) m[k] = -m[k];
  m[12] = m[13] = m[14] = 0.0;
  m[15] = 1.0;
}

// n counts triples, not floats: v must hold 3 * n values. Callers make sure the second dimension
// is 3 first.
void negate_xy(float *v, long long n) {
  for (long long i = 0; i < n; ++i) {
    v[3 * i] = -v[3 * i];
    v[3 * i + 1] = -v[3 * i + 1];
  }
}

// Second dimension of an array by the rule of the surface form.
long long second_dim(const giiDataArray *da) {
  // Dimensions after the first are folded together, so 10 x 3 x 2 gives 60 / 10 = 6. An empty
  // array gives 1, which avoids dividing by zero.
  const long long n0 = da->dims[0];
  return (da->num_dim == 1 || n0 == 0) ? 1 : da->nvals / n0;
}

// The array's values in row order (node after node), as type T.
template <typename T>
std::vector<T> row_major(const giiDataArray *da) {
  // T must match the array's datatype and data must not be null; callers check both before coming
  // here.
  const auto *src = static_cast<const T *>(da->data);
  std::vector<T> out(src, src + da->nvals);
  // In a 2 x 3 column-major array, row 0 column 1 is stored at 1 * 2 + 0 = 2 and moves to 0 * 3 +
  // 1 = 1. Other layouts keep the order of the plain copy.
  if (da->ind_ord == GIFTI_IND_ORD_COL_MAJOR && da->num_dim == 2) {
    const long long rows = da->dims[0], cols = da->dims[1];
    for (long long r = 0; r < rows; ++r)
      for (long long c = 0; c < cols; ++c) out[size_t(r * cols + c)] = src[c * rows + r];
  }
  return out;
}

// When several arrays share an intent the first one wins. The pointer belongs to the image and
// ends with it.
giiDataArray *first_of(gifti_image *gim, int intent) {
  for (int i = 0; i < gim->numDA; ++i)
    if (gim->darray[i] && gim->darray[i]->intent == intent) return gim->darray[i];
  return nullptr;
}

void meta_to_attr(NI_element *nel, const char *attr, giiDataArray *da, const char *meta) {
  const char *v = gifti_get_meta_value(&da->meta, meta);
  NI_set_attribute(nel, attr, v ? v : "Unknown");
}

// The metadata of the point-set and triangle arrays and the point set's
// first coordinate system onto the group's elements ("Unknown" for a
// missing name; the identity when there is no coordinate system).
void gifti_surf_meta_to_ornu_surf_meta(NI_group *ngr, giiDataArray *pts, giiDataArray *tri) {
  // The elements are used without a null test: the caller has already checked that they exist and
  // that the coordinate element has a column, which is taken to hold 16 doubles.
  NI_element *xyz = PLIV_FindNgrNamedElement(ngr, "Node_XYZ");
  NI_element *ijkel = PLIV_FindNgrNamedElement(ngr, "Mesh_IJK");
  NI_element *cs = PLIV_FindNgrNamedElement(ngr, "Coord_System");
  meta_to_attr(xyz, "AnatomicalStructurePrimary", pts, "AnatomicalStructurePrimary");
  meta_to_attr(xyz, "AnatomicalStructureSecondary", pts, "AnatomicalStructureSecondary");
  meta_to_attr(xyz, "GeometricType", pts, "GeometricType");
  meta_to_attr(xyz, "idcode_str", pts, "UniqueID");
  meta_to_attr(xyz, "date", pts, "date");
  NI_set_attribute(xyz, "inxformspace", "no");
  auto *m = static_cast<double *>(cs->vec[0]);
  if (pts->numCS > 0 && pts->coordsys && pts->coordsys[0]) {
    const giiCoordSystem *c = pts->coordsys[0];
    NI_set_attribute(cs, "dataspace", c->dataspace ? c->dataspace : "Unknown");
    NI_set_attribute(cs, "xformspace", c->xformspace ? c->xformspace : "Unknown");
    // The flat index runs along rows: k = 7 goes to row 1, column 3, the y offset.
    for (int k = 0; k < 16; ++k) m[k] = c->xform[k / 4][k % 4];
    if (!in_rai()) flip_xform(m);
  } else {
    NI_set_attribute(cs, "dataspace", "NIFTI_XFORM_UNKNOWN");
    NI_set_attribute(cs, "xformspace", "NIFTI_XFORM_UNKNOWN");
    // k % 5 is 0 at 0, 5, 10 and 15, the diagonal. The identity needs no flip, because D times D
    // is the identity again.
    for (int k = 0; k < 16; ++k) m[k] = (k % 5 == 0) ? 1.0 : 0.0;
  }
  meta_to_attr(ijkel, "TopologicalType", tri, "TopologicalType");
  meta_to_attr(ijkel, "idcode_str", tri, "UniqueID");
  meta_to_attr(ijkel, "date", tri, "date");
}

// The surface group of an image read from fname, or null after a message.
NI_group *gifti_surf_to_ornu_surf(gifti_image *gim, const char *fname) {
  const bool rai = in_rai();
  giiDataArray *pts = first_of(gim, NIFTI_INTENT_POINTSET), *tri = first_of(gim, NIFTI_INTENT_TRIANGLE);
  if (!pts || !tri) {
    std::fprintf(stderr, "** failed to find coordinate/triangle structs\n");
    return nullptr;
  }
  if (gifti_globs.verb > 1) std::fprintf(stderr, "++ gifti_surf_to_ornu_surf: found pointset and triangles\n");
  // The datatype checks must come before row_major, which casts the raw data to the expected type.
  if (pts->datatype != NIFTI_TYPE_FLOAT32) {
    std::fprintf(stderr, "** NIFTI_INTENT_POINTSET not FLOAT32\n");
    return nullptr;
  }
  if (tri->datatype != NIFTI_TYPE_INT32) {
    std::fprintf(stderr, "** NIFTI_INTENT_TRIANGLE not INT32\n");
    return nullptr;
  }
  giiDataArray *nrm = first_of(gim, NIFTI_INTENT_VECTOR);
  if (nrm && nrm->datatype != NIFTI_TYPE_FLOAT32) {
    std::fprintf(stderr, "** NIFTI_INTENT_VECTOR not FLOAT32\n");
    return nullptr;
  }
  // Equal value counts guarantee that normals hold n_node triples whenever the nodes do, which the
  // sign change further down depends on.
  if (nrm && nrm->nvals != pts->nvals) {
    std::fprintf(stderr, "** NIFTI_INTENT_VECTOR number of values differs   from that of NIFTI_INTENT_POINTSET\n");
    return nullptr;
  }
  // Both counts are capped at INT32_MAX / 3 so that three values per node or face still fit an
  // int. A mesh without faces has face_dim 1 from second_dim, which is why the test for 3 applies
  // just when n_face is positive.
  const long long n_node = pts->dims[0], node_dim = second_dim(pts);
  const long long n_face = tri->dims[0], face_dim = second_dim(tri);
  // Triangles must be triangles naming nodes of the point set.
  if (n_node < 0 || n_node > INT32_MAX / 3 || n_face < 0 || n_face > INT32_MAX / 3 || (n_face > 0 && face_dim != 3)) {
    std::fprintf(stderr, "** GIFTI surface %s: triangle array is not N x 3 (FaceSetDim %lld)\n", fname, face_dim);
    return nullptr;
  }
  // Indices are checked before the group is made, so a bad one returns with nothing to release. A
  // header-only read has no data and skips the check.
  std::vector<int> ijk;
  if (tri->data) {
    ijk = row_major<int32_t>(tri);
    for (size_t i = 0; i < ijk.size(); ++i)
      if (ijk[i] < 0 || ijk[i] >= n_node) {
        // i / 3 turns the flat position into a triangle number: value 7 belongs to triangle 2,
        // counting from 0.
        std::fprintf(stderr, "** GIFTI surface %s: triangle %zu names node %d, outside 0..%lld\n", fname, i / 3, ijk[i],
                     n_node - 1);
        return nullptr;
      }
  }
  NI_group *ngr = PLIV_NewOrnuSurfaceObject();
  NI_element *xyz = ngr ? PLIV_FindNgrNamedElement(ngr, "Node_XYZ") : nullptr;
  NI_element *ijkel = ngr ? PLIV_FindNgrNamedElement(ngr, "Mesh_IJK") : nullptr;
  NI_element *nnel = ngr ? PLIV_FindNgrNamedElement(ngr, "Node_Normals") : nullptr;
  NI_element *cs = ngr ? PLIV_FindNgrNamedElement(ngr, "Coord_System") : nullptr;
  if (!xyz || !ijkel || !nnel || !cs || cs->vec_num < 1) {
    std::fprintf(stderr, "** failed to make the surface group\n");
    PLIV_FreeOrnuSurfaceObject(ngr);
    return nullptr;
  }
  PLIV_NI_set_int(xyz, "N_Node", int(n_node));
  PLIV_NI_set_int(xyz, "NodeDim", int(node_dim));
  // NI_add_column is given no count, so the element's length has to be set before the column is
  // added.
  NI_alter_veclen(xyz, int(n_node * node_dim));
  // Records whether the node signs really changed, so that the normals follow the nodes and stay
  // in the same frame.
  bool converted = false;
  if (pts->data) {
    std::vector<float> v = row_major<float>(pts);
    if (!rai) {
      if (node_dim == 3) {
        negate_xy(v.data(), n_node);
        converted = true;
      } else {
        std::fprintf(stderr, "** GIFTI 2 ORNU: cols != 3, no RAI conversion\n");
      }
    }
    NI_add_column(xyz, NI_FLOAT, v.data());
  }
  NI_set_attribute(xyz, "EmbedDim", "3");
  PLIV_NI_set_int(ijkel, "N_FaceSet", int(n_face));
  PLIV_NI_set_int(ijkel, "FaceSetDim", int(face_dim));
  NI_alter_veclen(ijkel, int(n_face * face_dim));
  if (tri->data) NI_add_column(ijkel, NI_INT, ijk.data());
  if (nrm && nrm->data) {
    std::vector<float> v = row_major<float>(nrm);
    // Normals are left alone when the nodes were, be it for the environment setting, a node
    // dimension other than 3 or absent node data.
    if (converted) negate_xy(v.data(), n_node);
    NI_alter_veclen(nnel, int(v.size()));
    NI_add_column(nnel, NI_FLOAT, v.data());
  }

  gifti_surf_meta_to_ornu_surf_meta(ngr, pts, tri);
  return ngr;
}

bool is_gifti_surface(const char *fname) {
  gifti_image *gim = gifti_read_checked(fname, 0);
  if (gim == nullptr) return false;
  // Reduced to a bool before the image is freed, since the arrays found belong to it.
  const bool yes = first_of(gim, NIFTI_INTENT_POINTSET) && first_of(gim, NIFTI_INTENT_TRIANGLE);
  gifti_free_image(gim);
  return yes;
}

// A new data array of the image holding a copy of n values of `src`, or
// null after a message.
giiDataArray *add_array(gifti_image *gim, int intent, int dtype, int rows, int cols, const void *src) {
  if (gifti_add_empty_darray(gim, 1) != 0) {
    std::fprintf(stderr, "++ ornu_surf_to_gifti_surf: Failed to add DA\n");
    return nullptr;
  }
  // The library appends the new array, so it is the last entry.
  giiDataArray *da = gim->darray[gim->numDA - 1];
  gifti_set_DA_defaults(da);
  da->intent = intent;
  da->datatype = dtype;
  int swapsize = 0;
  gifti_datatype_sizes(dtype, &da->nbyper, &swapsize);
  da->num_dim = 2;
  da->dims[0] = rows;
  da->dims[1] = cols;
  da->nvals = (long long)rows * cols;
  // A default for text mode; the write entry point may replace it afterwards with an explicit
  // encoding.
  if (gifti_globs.write_mode == NI_TEXT_MODE) da->encoding = GIFTI_ENCODING_ASCII;
  const size_t nb = size_t(da->nvals) * size_t(da->nbyper);
  // malloc(0) may return null, which would look like a failure, so an empty array asks for one
  // byte.
  da->data = std::malloc(nb ? nb : 1);
  if (da->data == nullptr) {
    std::fprintf(stderr, "++ ornu_surf_to_gifti_surf: Failed to malloc\n");
    return nullptr;
  }
  // src may be null when there are no values, and memcpy must not be given a null pointer even for
  // zero bytes.
  if (nb) std::memcpy(da->data, src, nb);
  return da;
}

// The column of a named element when it holds exactly n values of type tp.
const void *counted_column(NI_group *aSO, const char *name, int tp, long long n) {
  // A missing element, wrong type, wrong length and null data all give the same null, and the
  // caller decides whether that is an error. The pointer returned still belongs to the group.
  NI_element *nel = PLIV_FindNgrNamedElement(aSO, name);
  if (nel == nullptr || nel->vec_num < 1 || nel->vec_type[0] != tp || nel->vec_len != n || nel->vec[0] == nullptr)
    return nullptr;
  return nel->vec[0];
}

const char *attr_or_unknown(NI_group *aSO, const char *el, const char *attr) {
  const char *v = PLIV_NI_AttrOfNamedElement(aSO, el, attr);
  return v ? v : "Unknown";
}

// The group's attributes onto the metadata of the point-set and triangle
// arrays ("Unknown" for a missing attribute) and its transform as the
// point set's one coordinate system.  0 when the coordinate system was
// made, 1 after a message otherwise.
int ornu_surf_meta_to_gifti_surf_meta(NI_group *aSO, giiDataArray *pda, giiDataArray *tda) {
  struct {
    giiDataArray *da;
    const char *el, *attr, *meta;
  } const meta[] = {
      {pda, "Node_XYZ", "AnatomicalStructurePrimary", "AnatomicalStructurePrimary"},
      {pda, "Node_XYZ", "AnatomicalStructureSecondary", "AnatomicalStructureSecondary"},
      {pda, "Node_XYZ", "GeometricType", "GeometricType"},
      {pda, "Node_XYZ", "idcode_str", "UniqueID"},
      {pda, "Node_XYZ", "date", "date"},
      {tda, "Mesh_IJK", "TopologicalType", "TopologicalType"},
      {tda, "Mesh_IJK", "idcode_str", "UniqueID"},
      {tda, "Mesh_IJK", "date", "date"},
  };
  // An attribute the group lacks is written as "Unknown" and the transfer goes on: ending it there would write
  // the file without its later metadata and coordinate system (lost data).
  for (const auto &m : meta)
    if (gifti_add_to_meta(&m.da->meta, m.meta, attr_or_unknown(aSO, m.el, m.attr), 1) != 0)
      std::fprintf(stderr, "** failed to add meta %s.\n", m.meta);
  // Clearing the list first makes the system added next entry 0, and the sole one.
  gifti_free_CS_list(pda);
  if (gifti_add_empty_CS(pda) != 0 || pda->numCS < 1) {
    std::fprintf(stderr, "** failed to add empty CoordSystem\n");
    return 1;
  }
  giiCoordSystem *c = pda->coordsys[0];
  const char *ds = PLIV_NI_AttrOfNamedElement(aSO, "Coord_System", "dataspace");
  const char *xs = PLIV_NI_AttrOfNamedElement(aSO, "Coord_System", "xformspace");
  // The image frees its own strings, so it gets copies instead of pointers into the group.
  if (ds) c->dataspace = gifti_strdup(ds);
  if (xs) c->xformspace = gifti_strdup(xs);
  const auto *cm = static_cast<const double *>(counted_column(aSO, "Coord_System", NI_DOUBLE, 16));
  double m[16];
  // Without a column of exactly 16 doubles the identity is used, and the flip below leaves that
  // unchanged.
  for (int k = 0; k < 16; ++k) m[k] = cm ? cm[k] : (k % 5 == 0 ? 1.0 : 0.0);
  if (!in_rai()) flip_xform(m);
  for (int k = 0; k < 16; ++k) c->xform[k / 4][k % 4] = m[k];
  return 0;
}

// The image of a surface group, or null after a message.
gifti_image *ornu_surf_to_gifti_surf(NI_group *aSO) {
  if (aSO == nullptr) {
    std::fprintf(stderr, "++ ornu_surf_to_gifti_surf: NULL input\n");
    return nullptr;
  }
  const bool rai = in_rai();
  const int n_node = PLIV_NI_intAttrOfNamedElement(aSO, "Node_XYZ", "N_Node");
  const int node_dim = PLIV_NI_intAttrOfNamedElement(aSO, "Node_XYZ", "NodeDim");
  const int n_face = PLIV_NI_intAttrOfNamedElement(aSO, "Mesh_IJK", "N_FaceSet");
  const int face_dim = PLIV_NI_intAttrOfNamedElement(aSO, "Mesh_IJK", "FaceSetDim");
  // The product is formed in long long, so the expected count cannot wrap before it is compared
  // with the column length.
  const auto *xyz = static_cast<const float *>(counted_column(aSO, "Node_XYZ", NI_FLOAT, (long long)n_node * node_dim));
  const void *ijk = counted_column(aSO, "Mesh_IJK", NI_INT, (long long)n_face * face_dim);
  // A null column is accepted when its count is zero, as for a surface with no triangles. A group
  // read with headers only has positive counts but no columns, so it is refused.
  if (n_node < 0 || node_dim < 1 || n_face < 0 || face_dim < 1 || (!xyz && n_node * node_dim > 0) ||
      (!ijk && n_face * face_dim > 0)) {
    std::fprintf(stderr,
                 "** ornu_surf_to_gifti_surf: the node or triangle column does not hold "
                 "N_Node x NodeDim / N_FaceSet x FaceSetDim values\n");
    return nullptr;
  }
  if (gifti_get_verb() > 1) std::fprintf(stderr, "++ creating gifti_image \n");
  gifti_image *gim = gifti_create_image(0, 0, 0, 0, nullptr, 0);
  if (gim == nullptr) {
    std::fprintf(stderr, "** failed to alloc gifti_image\n");
    return nullptr;
  }
  giiDataArray *pda = add_array(gim, NIFTI_INTENT_POINTSET, NIFTI_TYPE_FLOAT32, n_node, node_dim, xyz);
  // The triangle array is tried only if the point set succeeded, so one null test covers both
  // failures.
  giiDataArray *tda = pda ? add_array(gim, NIFTI_INTENT_TRIANGLE, NIFTI_TYPE_INT32, n_face, face_dim, ijk) : nullptr;
  if (tda == nullptr) {
    gifti_free_image(gim);
    return nullptr;
  }
  // Works on the image's copy of the coordinates, which leaves the caller's group as it was.
  if (!rai && node_dim == 3) negate_xy(static_cast<float *>(pda->data), n_node);
  // Normals are never written: a reader computes them from the mesh.
  // metadata that cannot be transferred are reported and the surface is written all the same
  (void)ornu_surf_meta_to_gifti_surf_meta(aSO, pda, tda);
  if (gifti_get_verb() > 1) gifti_disp_gifti_image("ornu_surf_to_gifti_surf :", gim, gifti_get_verb() > 3);
  return gim;
}

}  // namespace

bool ornu_is_gifti_surf(const char *fname) {
  if (fname == nullptr) return false;
  auto hold = gifti_library_lock();
  return is_gifti_surface(fname);
}

NI_group *ornu_open_gifti_surf(const char *fname, int read_data) {
  auto hold = gifti_library_lock();
  gifti_globs_from_env();
  if (fname == nullptr) {
    if (gifti_globs.verb > 0) std::fprintf(stderr, "** ornu_open_gifti_surf: null filename\n");
    return nullptr;
  }
  if (gifti_globs.verb > 2) std::fprintf(stderr, "-- NI_read_gifti from '%s'\n", fname);
  gifti_set_verb(gifti_globs.gverb);
  // The file is read twice: this check loads headers alone and rejects other GIFTI files before
  // the second read may load the data.
  if (!is_gifti_surface(fname)) {
    if (gifti_globs.verb > 0) std::fprintf(stderr, "** ornu_open_gifti_surf: %s is not a surface\n", fname);
    return nullptr;
  }
  gifti_image *gim = gifti_read_checked(fname, read_data);
  if (gim == nullptr) {
    if (gifti_globs.verb > 1) std::fprintf(stderr, "-- NI_read_gifti: failed to read '%s'\n", fname);
    return nullptr;
  }
  gifti_globs_from_env();
  NI_group *ngr = gifti_surf_to_ornu_surf(gim, fname);
  // Released whether or not the conversion gave a group; a null result is simply passed on.
  gifti_free_image(gim);
  return ngr;
}

int ornu_write_gifti_surf(NI_group *aSO, const char *fname, int write_data, int encoding) {
  auto hold = gifti_library_lock();
  gifti_globs_from_env();
  if (fname == nullptr) {
    std::fprintf(stderr, "** gifti_write_image: missing filename\n");
    std::fprintf(stderr, "** Failed to write_image\n");
    return 0;
  }
  // Refuses before any image is built, so nothing needs releasing on this path.
  if (THD_name_exists(fname) && !THD_overwrite_allowed()) {
    std::fprintf(stderr, "** ornu_write_gifti_surf: %s exists, not overwriting\n", fname);
    return 0;
  }
  gifti_image *gim = ornu_surf_to_gifti_surf(aSO);
  if (gim == nullptr) {
    std::fprintf(stderr, "** Failed to gimate\n");
    return 0;
  }
  // Applies one encoding to all arrays. A value outside 1 to 3, such as 0, leaves what add_array
  // chose.
  if (encoding >= GIFTI_ENCODING_ASCII && encoding <= GIFTI_ENCODING_B64GZ)
    for (int i = 0; i < gim->numDA; ++i) gim->darray[i]->encoding = encoding;
  if (gifti_write_checked(gim, fname, write_data, THD_overwrite_allowed() != 0) != 0) {
    std::fprintf(stderr, "** Failed to write_image\n");
    gifti_free_image(gim);
    return 0;
  }
  gifti_free_image(gim);
  return 1;
}
