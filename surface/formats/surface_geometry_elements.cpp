/*
 * Turns a surface's triangles, node coordinates and volume parent into NIML elements and back.
 * Each writer checks the type code, starts an element through new_element with the surface's id as
 * parent and the part's own id as self, then adds attributes and, for the two lists, one column of
 * numbers. Each reader checks the element's type and that its parent id fits the surface, then
 * copies the contents into memory held by the surface. Empty text travels as "~", which the
 * readers take as absent. Object labels are written but not read back.
 */
#include "surface/formats/surface_geometry_elements.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_columns.h"
#include "runtime/ni_uniq.h"
#include "runtime/number_strings.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_parent.h"

namespace {

// An attribute that is present and not the empty marker "~".
const char *given(const NI_element *nel, const char *name) {
  const char *v = NI_get_attribute(nel, name);
  return (v && std::strcmp(v, "~") != 0) ? v : nullptr;
}

// The writing side of given(): null and empty text both become "~", so the reader sees no value
// and leaves its field alone.
const char *or_tilde(const char *s) { return (s && s[0]) ? s : "~"; }

// Prints twice: the first snprintf only counts the characters, the second fills a string with room
// for the closing zero, which resize then drops. For "FaceSetList for surface %s" and the label
// "lh", n is 26 and the buffer 27. The format must take exactly one string.
std::string labelled(const char *fmt, const char *label) {
  if (!label || !label[0]) return "~";
  const int n = std::snprintf(nullptr, 0, fmt, label);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(s.data(), s.size(), fmt, label);
  s.resize(static_cast<size_t>(n));
  return s;
}

char *copy_text(const char *s) {
  if (!s) return nullptr;
  const size_t n = std::strlen(s) + 1;
  char *c = static_cast<char *>(std::malloc(n));
  if (c) std::memcpy(c, s, n);
  return c;
}

// *dst must be null or a malloc block, and s must not point into it, because the old text is freed
// before s is copied. If the copy cannot be allocated, *dst ends up null.
void replace_text(char **dst, const char *s) {
  std::free(*dst);
  *dst = copy_text(s);
}

// FuncName is the calling writer's name, so the message names the routine that was asked for the
// element. A null return is passed on by the writers as their own failure.
NI_element *new_element(const char *FuncName, int type, const PLIV_SurfaceObject *SO, int rows, const char *self) {
  PLIV_set_dset_quiet(1);
  NI_element *nel = PLIV_NewNel(type, SO->idcode_str, nullptr, rows, nullptr, self);
  if (!nel) std::fprintf(stderr, "Error  %s:\nFailed in PLIV_NewNel", FuncName);
  return nel;
}

// The single column of rows values of column type typ, or a message.
bool one_column(const char *FuncName, const NI_element *nel, int typ) {
  // The tests go from the column count to the pointers to the type, so nothing is read through a
  // null pointer. The type must match exactly, because the readers copy the column byte for byte
  // into an int or float array.
  if (nel->vec_num < 1 || !nel->vec || !nel->vec[0] || nel->vec_type[0] != typ) {
    PLIV_SL_Err("Element %s must hold one %s column.", nel->name ? nel->name : "(unnamed)",
                typ == NI_INT ? "int" : "float");
    return false;
  }
  // Rows count single numbers, not triangles or nodes: 12 rows are 4 triples, while 13 would leave
  // a broken one and are refused.
  if (nel->vec_len % 3 != 0) {
    PLIV_SL_Err("Element %s has %d rows, not a multiple of 3.", nel->name ? nel->name : "(unnamed)", nel->vec_len);
    return false;
  }
  return true;
}

}  // namespace

NI_element *PLIV_Mesh_IJK2Mesh_IJK_nel(PLIV_SurfaceObject *SO, const int *list, unsigned char skip, int type) {
  static const char FuncName[] = {"PLIV_Mesh_IJK2Mesh_IJK_nel"};
  if (type != PLIV_NEW_MESH_IJK && type != PLIV_MESH_IJK) {
    PLIV_SL_Err("Bad dtype for this function!");
    return nullptr;
  }
  // A skipped element also gives null, but with no message, so null alone does not tell a caller
  // that something failed. The type is tested first and is reported even when skip is set.
  if (skip) return nullptr;
  if (!SO || !list || SO->FaceSetDim != 3) {
    PLIV_SL_Err("FaceSetDim must be 3!");
    return nullptr;
  }
  // The row count comes from SO while the values come from list, so list must hold 3 * N_FaceSet
  // ints.
  NI_element *nel = new_element(FuncName, type, SO, 3 * SO->N_FaceSet, SO->facesetlist_idcode_str);
  if (!nel) return nullptr;
  NI_set_attribute(nel, "Mesh_Dim", "3");
  NI_set_attribute(nel, "Object_Label", labelled("FaceSetList for surface %s", SO->Label).c_str());
  NI_add_column_stride(nel, NI_INT, list, 1);
  return nel;
}

bool PLIV_Mesh_IJK_nel2Mesh_IJK(PLIV_SurfaceObject *SO, const NI_element *nel) {
  static const char FuncName[] = {"PLIV_Mesh_IJK_nel2Mesh_IJK"};
  if (!SO || !nel) return false;
  const int tp = PLIV_Dset_Type(nel->name);
  if (tp != PLIV_NEW_MESH_IJK && tp != PLIV_MESH_IJK) {
    PLIV_SL_Err("Bad dtype for this function!");
    return false;
  }
  const char *dp = given(nel, "domain_parent_idcode");
  // An element with no parent id is taken for any surface; one that has an id must match SO's, and
  // a surface without an id then matches nothing. The test stands before the first change to SO.
  if (dp && (!SO->idcode_str || std::strcmp(dp, SO->idcode_str) != 0)) {
    PLIV_SL_Err("idcode mismatch.");
    return false;
  }
  if (const char *s = given(nel, "self_idcode")) replace_text(&SO->facesetlist_idcode_str, s);
  const char *md = given(nel, "Mesh_Dim");
  // A missing Mesh_Dim counts as 0 and is refused just below, unlike Node_Dim in the node reader,
  // which may be left out.
  SO->FaceSetDim = md ? std::atoi(md) : 0;
  if (SO->FaceSetDim != 3) {
    PLIV_SL_Err("FaceSetDim must be 3!");
    return false;
  }
  if (!one_column(FuncName, nel, NI_INT)) return false;
  const int R = nel->vec_len;
  // The count and the list must agree on entry. With 10 triangles in SO, an element of 30 rows is
  // copied into the present list, while one of 36 rows frees it so that a list for 12 is allocated
  // below. A count without a list, when the sizes match, or a list without a count is refused.
  if (SO->N_FaceSet != 0) {
    if (SO->N_FaceSet == R / 3) {
      if (!SO->FaceSetList) {
        PLIV_SL_Err("Bad init variables. SO->N_FaceSet == nel->vec_len/SO->FaceSetDim && !SO->FaceSetList");
        return false;
      }
    } else {
      std::free(SO->FaceSetList);
      SO->FaceSetList = nullptr;
    }
  } else if (SO->FaceSetList) {
    PLIV_SL_Err("SO->FaceSetList should be null here!");
    return false;
  }
  if (!SO->FaceSetList) {
    SO->N_FaceSet = R / 3;
    // The extra byte keeps the request above zero for an element with no rows; malloc(0) may
    // return null, which would be taken for a failed allocation.
    SO->FaceSetList = static_cast<int *>(std::malloc(static_cast<size_t>(R) * sizeof(int) + 1));
    if (!SO->FaceSetList) {
      SO->N_FaceSet = 0;
      PLIV_SL_Crit("Failed to allocate for FaceSetList");
      return false;
    }
  }
  // The values are copied, so SO's list does not depend on how long the element lives.
  std::memcpy(SO->FaceSetList, nel->vec[0], static_cast<size_t>(R) * sizeof(int));
  return true;
}

NI_element *PLIV_NodeXYZ2NodeXYZ_nel(PLIV_SurfaceObject *SO, const float *list, unsigned char skip, int type) {
  static const char FuncName[] = {"PLIV_NodeXYZ2NodeXYZ_nel"};
  if (type != PLIV_NODE_XYZ && type != PLIV_NEW_NODE_XYZ) {
    PLIV_SL_Err("Bad dtype for this function!");
    return nullptr;
  }
  if (skip) return nullptr;
  // NodeDim must already be 3 here; only the reader fills in a NodeDim of 0.
  if (!SO || !list || SO->NodeDim != 3) {
    PLIV_SL_Err("NodeDim must be 3!");
    return nullptr;
  }
  NI_element *nel = new_element(FuncName, type, SO, 3 * SO->N_Node, SO->nodelist_idcode_str);
  if (!nel) return nullptr;
  NI_set_attribute(nel, "Node_Dim", "3");
  NI_set_attribute(nel, "Object_Label", labelled("NodeList for surface %s", SO->Label).c_str());
  NI_set_attribute(nel, "Target_Object_Label", or_tilde(SO->Label));
  NI_add_column_stride(nel, NI_FLOAT, list, 1);
  return nel;
}

bool PLIV_NodeXYZ_nel2NodeXYZ(PLIV_SurfaceObject *SO, const NI_element *nel) {
  static const char FuncName[] = {"PLIV_NodeXYZ_nel2NodeXYZ"};
  if (!SO || !nel) return false;
  const int tp = PLIV_Dset_Type(nel->name);
  if (tp != PLIV_NODE_XYZ && tp != PLIV_NEW_NODE_XYZ) {
    PLIV_SL_Err("Bad nel for this function");
    return false;
  }
  // Node_Dim is optional: when it is absent, SO's own value stands, and a 0 there becomes 3.
  // Whichever way it is reached, the result must be 3, since the row arithmetic below divides by
  // 3.
  if (const char *nd = given(nel, "Node_Dim")) {
    SO->NodeDim = std::atoi(nd);
    if (SO->NodeDim != 3) {
      PLIV_SL_Err("Not willing to deal with SO->NodeDim != 3");
      return false;
    }
  }
  if (SO->NodeDim == 0) SO->NodeDim = 3;
  if (SO->NodeDim != 3) {
    PLIV_SL_Err("Not willing to deal with SO->NodeDim != 3");
    return false;
  }
  if (const char *s = given(nel, "self_idcode")) replace_text(&SO->nodelist_idcode_str, s);
  const char *dp = given(nel, "domain_parent_idcode");
  if (dp && (!SO->idcode_str || std::strcmp(dp, SO->idcode_str) != 0)) {
    PLIV_SL_Err("idcode of parent mismatch");
    return false;
  }
  if (!one_column(FuncName, nel, NI_FLOAT)) return false;
  const int R = nel->vec_len;
  // The same agreement of count and list as for triangles: an equal count reuses the buffer,
  // another count drops it, and a list with a count of 0 is refused.
  if (SO->N_Node != 0) {
    if (SO->N_Node == R / 3) {
      if (!SO->NodeList) {
        PLIV_SL_Err("Bad initial values in SO.\nSO->N_Node == nel->vec_len/3 \nbut NULL SO->NodeList");
        return false;
      }
    } else {
      std::free(SO->NodeList);
      SO->NodeList = nullptr;
      // Zeroed together with the pointer so that the two still agree until the new list is in
      // place.
      SO->N_Node = 0;
    }
  } else if (SO->NodeList) {
    PLIV_SL_Err("Should not have a NodeList here");
    return false;
  }
  if (!SO->NodeList) {
    SO->N_Node = R / 3;
    SO->NodeList = static_cast<float *>(std::malloc(static_cast<size_t>(R) * sizeof(float) + 1));
    if (!SO->NodeList) {
      SO->N_Node = 0;
      PLIV_SL_Crit("Failed to allocate");
      return false;
    }
  }
  std::memcpy(SO->NodeList, nel->vec[0], static_cast<size_t>(R) * sizeof(float));
  return true;
}

namespace {

std::string numbers(const char *fmt, const float *v, int n) {
  std::string s;
  char buf[64];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, fmt, static_cast<double>(v[i]));
    if (i) s += ' ';
    s += buf;
  }
  return s;
}

// Unlike numbers(), puts a blank before the first value too: 1 and 2.5 give " 1.000000 2.500000".
std::string blank_led(const double *v, int n) {
  std::string s;
  char buf[64];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, " %f", v[i]);
    s += buf;
  }
  return s;
}

// The numbers of an attribute's text through PLIV_StringToNum, which
// cleans the text it reads: it is given a copy.  prec 1 float, 2 double.
int read_numbers(const char *text, void *out, int n, int prec) {
  std::string copy = text;
  return PLIV_StringToNum(copy.data(), out, n, prec);
}

}  // namespace

NI_element *PLIV_SOVolPar2VolPar_nel(PLIV_SurfaceObject *SO, PLIV_VolPar *VP, int type) {
  static const char FuncName[] = {"PLIV_SOVolPar2VolPar_nel"};
  if (type != PLIV_SURFACE_VOLUME_PARENT) {
    PLIV_SL_Err("Bad dtype for this function!");
    return nullptr;
  }
  if (!VP || !SO) {
    PLIV_SL_Err("NULL VolPar");
    return nullptr;
  }
  // A volume parent without an id gets one here, and it is stored in VP itself, so writing the
  // same parent again gives the same self id. This is why VP is not const.
  if (!VP->idcode_str) {
    VP->idcode_str = static_cast<char *>(std::calloc(50, 1));
    if (!VP->idcode_str) {
      PLIV_SL_Crit("Failed to allocate");
      return nullptr;
    }
    UNIQ_idcode_fill(VP->idcode_str);
  }
  // Zero rows: the volume parent is carried by attributes alone, with no column.
  NI_element *nel = new_element(FuncName, type, SO, 0, VP->idcode_str);
  if (!nel) return nullptr;
  char buf[128];
  NI_set_attribute(nel, "Object_Label", labelled("Volume parent of %s", SO->Label).c_str());
  NI_set_attribute(nel, "Target_Object_Label", or_tilde(SO->Label));
  std::snprintf(buf, sizeof buf, "%d", VP->isanat);
  NI_set_attribute(nel, "isanat", buf);
  std::snprintf(buf, sizeof buf, "%d", VP->Hand);
  NI_set_attribute(nel, "axis_hand", buf);
  NI_set_attribute(nel, "prefix", or_tilde(VP->prefix));
  NI_set_attribute(nel, "filecode", or_tilde(VP->filecode));
  NI_set_attribute(nel, "headname", or_tilde(VP->headname));
  NI_set_attribute(nel, "dirname", or_tilde(VP->dirname));
  NI_set_attribute(nel, "vol_idcode_str", or_tilde(VP->vol_idcode_str));
  NI_set_attribute(nel, "vol_idcode_date", or_tilde(VP->vol_idcode_date));
  std::snprintf(buf, sizeof buf, "%d %d %d", VP->nx, VP->ny, VP->nz);
  NI_set_attribute(nel, "nxyz", buf);
  std::snprintf(buf, sizeof buf, "%d %d %d", VP->xxorient, VP->yyorient, VP->zzorient);
  NI_set_attribute(nel, "xyzorient", buf);
  const float d[3] = {VP->dx, VP->dy, VP->dz}, o[3] = {VP->xorg, VP->yorg, VP->zorg};
  NI_set_attribute(nel, "dxyz", numbers("%f", d, 3).c_str());
  NI_set_attribute(nel, "xyzorg", numbers("%f", o, 3).c_str());
  // These three arrays may be null in VP; their attributes are then left out, and the reader skips
  // them. MATVEC must hold 12 doubles, the two centers 3 each.
  if (VP->CENTER_OLD) NI_set_attribute(nel, "CENTER_OLD", blank_led(VP->CENTER_OLD, 3).c_str());
  if (VP->CENTER_BASE) NI_set_attribute(nel, "CENTER_BASE", blank_led(VP->CENTER_BASE, 3).c_str());
  if (VP->MATVEC) NI_set_attribute(nel, "MATVEC", blank_led(VP->MATVEC, 12).c_str());
  std::snprintf(buf, sizeof buf, "%d", VP->MATVEC_source);
  NI_set_attribute(nel, "MATVEC_source", buf);
  return nel;
}

bool PLIV_VolPar_nel2SOVolPar(PLIV_SurfaceObject *SO, const NI_element *nel) {
  static const char FuncName[] = {"PLIV_VolPar_nel2SOVolPar"};
  if (!SO || !nel) return false;
  if (PLIV_Dset_Type(nel->name) != PLIV_SURFACE_VOLUME_PARENT) {
    PLIV_SL_Err("Bad dtype for this function!");
    return false;
  }
  // An existing volume parent is never replaced; a caller who wants a new one must first remove
  // the old and set the pointer to null.
  if (SO->VolPar) {
    PLIV_SL_Err("SO->VolPar must be NULL here");
    return false;
  }
  // The record hangs on SO from here on, so the failing returns below do not free it.
  SO->VolPar = PLIV_Alloc_VolPar();
  if (!SO->VolPar) return false;
  PLIV_VolPar *VP = SO->VolPar;
  if (const char *s = given(nel, "self_idcode")) replace_text(&VP->idcode_str, s);
  const char *dp = given(nel, "domain_parent_idcode");
  if (dp && (!SO->idcode_str || std::strcmp(dp, SO->idcode_str) != 0)) {
    PLIV_SL_Err("idcode of parent mismatch");
    return false;
  }
  if (const char *s = given(nel, "isanat")) VP->isanat = std::atoi(s);
  if (const char *s = given(nel, "axis_hand")) VP->Hand = std::atoi(s);
  // Pairs each attribute with the address of its field, so one loop replaces the texts that are
  // given and leaves the others as allocated. A further text field needs a row here and a matching
  // attribute in the writer.
  struct {
    const char *name;
    char **dst;
  } texts[] = {{"prefix", &VP->prefix},
               {"filecode", &VP->filecode},
               {"headname", &VP->headname},
               {"dirname", &VP->dirname},
               {"vol_idcode_str", &VP->vol_idcode_str},
               {"vol_idcode_date", &VP->vol_idcode_date}};
  for (const auto &t : texts)
    if (const char *s = given(nel, t.name)) replace_text(t.dst, s);
  float v[3];
  // The three numbers are taken together or not at all: "256 256 170" sets nx, ny and nz, while
  // "256 256" changes none of them. The integers pass through the float buffer v and are cast
  // back, and the groups below reuse v in the same way.
  if (const char *s = given(nel, "nxyz"); s && read_numbers(s, v, 3, 1) >= 3) {
    VP->nx = static_cast<int>(v[0]);
    VP->ny = static_cast<int>(v[1]);
    VP->nz = static_cast<int>(v[2]);
  }
  if (const char *s = given(nel, "xyzorient"); s && read_numbers(s, v, 3, 1) >= 3) {
    VP->xxorient = static_cast<int>(v[0]);
    VP->yyorient = static_cast<int>(v[1]);
    VP->zzorient = static_cast<int>(v[2]);
  }
  if (const char *s = given(nel, "dxyz"); s && read_numbers(s, v, 3, 1) >= 3) {
    VP->dx = v[0];
    VP->dy = v[1];
    VP->dz = v[2];
  }
  if (const char *s = given(nel, "xyzorg"); s && read_numbers(s, v, 3, 1) >= 3) {
    VP->xorg = v[0];
    VP->yorg = v[1];
    VP->zorg = v[2];
  }
  // The lengths here must match those the writer prints: 3, 3 and 12.
  struct {
    const char *name;
    double **dst;
    int n;
  } arrays[] = {{"CENTER_OLD", &VP->CENTER_OLD, 3}, {"CENTER_BASE", &VP->CENTER_BASE, 3}, {"MATVEC", &VP->MATVEC, 12}};
  for (const auto &a : arrays) {
    const char *s = given(nel, a.name);
    if (!s) continue;
    // Zeroed because the count read is not asked for, unlike in the triples above: places the text
    // does not fill stay 0.
    double *arr = static_cast<double *>(std::calloc(a.n, sizeof(double)));
    if (!arr) {
      PLIV_SL_Crit("Failed to allocate");
      return false;
    }
    (void)read_numbers(s, arr, a.n, 2);
    // The old array goes only once the new one is ready, so a failed allocation leaves the field
    // as it was.
    std::free(*a.dst);
    *a.dst = arr;
  }
  if (const char *s = given(nel, "MATVEC_source")) VP->MATVEC_source = std::atoi(s);
  return true;
}
