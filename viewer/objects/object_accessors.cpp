/*
 * Gives the viewer one set of questions to ask of a displayable object passed as an untyped
 * pointer. Each accessor switches on the object's type code, casts accordingly and reads the
 * answer from the object or from its auxiliary record, which also leads to overlays, controller
 * and pick result. A graph link carries no such data itself: it is resolved to its dataset first,
 * and a link without one usually gets an error message. Questions about controller windows go
 * through a replaceable record of queries whose defaults answer for a viewer without windows.
 */
#include "viewer/objects/object_accessors.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "runtime/string_fields.h"
#include "runtime/upcall_defaults.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_dimensions.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/drawn_rois.h"
#include "surface/objects/sphere_point_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/volume_voxels.h"
#include "viewer/records/pick_result.h"

namespace {

// Passes a dataset through only when it is a graph and already has its auxiliary record. Callers
// rely on this to read d->Aux->Saux with no further test.
PLIV_DSET *displayable(PLIV_DSET *d) {
  return d != nullptr && d->Aux != nullptr && d->Aux->Saux != nullptr && PLIV_isGraphDset(d) ? d : nullptr;
}

const char *link_label(void *ado) { return PLIV_ADO_sLabel(ado); }

// True when the graph link finds its dataset, else false after the error.
bool link_has_dset(const char *FuncName, void *ado) {
  if (PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado)) != nullptr) return true;
  PLIV_S_Err("Failed to find dset for gldo %s!!!\n", link_label(ado));
  return false;
}

}  // namespace

// Datasets and graph links end in the same filter, so a null result can mean a wrong type, an
// unresolved link, a dataset that is not a graph or one whose auxiliary record has not been made.
PLIV_DSET *PLIV_ADO_GraphDset(void *ado) {
  switch (PLIV_ADO_type(ado)) {
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type: return displayable(static_cast<PLIV_DSET *>(ado));
    case GRAPH_LINK_type: return displayable(PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado)));
    default: return nullptr;
  }
}

// The result is untyped because the record's layout depends on the object's type. The typed
// variants below test the type before they cast, so a volume passed to the surface variant yields
// null and not a misread record.
void *PLIV_ADO_Saux(void *ado) {
  switch (PLIV_ADO_type(ado)) {
    case SO_type: return static_cast<PLIV_SurfaceObject *>(ado)->Saux;
    case VO_type: return static_cast<PLIV_VolumeObject *>(ado)->Saux;
    case TRACT_type: return static_cast<PLIV_TractDO *>(ado)->Saux;
    case MASK_type: return static_cast<PLIV_MaskDO *>(ado)->Saux;
    case CDOM_type: return static_cast<PLIV_CIFTI_DO *>(ado)->Saux;
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type:
    case GRAPH_LINK_type: {
      PLIV_DSET *d = PLIV_ADO_GraphDset(ado);
      return d ? d->Aux->Saux : nullptr;
    }
    default: return nullptr;
  }
}

PLIV_SURF_AUX *PLIV_ADO_SSaux(void *ado) {
  return PLIV_ADO_type(ado) == SO_type ? static_cast<PLIV_SURF_AUX *>(PLIV_ADO_Saux(ado)) : nullptr;
}
PLIV_VOL_AUX *PLIV_ADO_VSaux(void *ado) {
  return PLIV_ADO_type(ado) == VO_type ? static_cast<PLIV_VOL_AUX *>(PLIV_ADO_Saux(ado)) : nullptr;
}
PLIV_TRACT_AUX *PLIV_ADO_TSaux(void *ado) {
  return PLIV_ADO_type(ado) == TRACT_type ? static_cast<PLIV_TRACT_AUX *>(PLIV_ADO_Saux(ado)) : nullptr;
}
PLIV_MASK_SAUX *PLIV_ADO_MSaux(void *ado) {
  return PLIV_ADO_type(ado) == MASK_type ? static_cast<PLIV_MASK_SAUX *>(PLIV_ADO_Saux(ado)) : nullptr;
}
PLIV_CIFTI_SAUX *PLIV_ADO_CSaux(void *ado) {
  return PLIV_ADO_type(ado) == CDOM_type ? static_cast<PLIV_CIFTI_SAUX *>(PLIV_ADO_Saux(ado)) : nullptr;
}
// No type test is needed before the cast: PLIV_ADO_GraphDset returns non-null only for graph
// datasets, given directly or through a link.
PLIV_GRAPH_AUX *PLIV_ADO_GSaux(void *ado) {
  PLIV_DSET *d = PLIV_ADO_GraphDset(ado);
  return d ? static_cast<PLIV_GRAPH_AUX *>(d->Aux->Saux) : nullptr;
}

// Null can mean that the type has no controller, that the auxiliary record is missing or that no
// controller was made. Only a link without its dataset is reported.
PLIV_X_SurfCont *PLIV_ADO_Cont(void *ado) {
  static const char FuncName[] = "PLIV_ADO_Cont";
  switch (PLIV_ADO_type(ado)) {
    case SO_type: return reinterpret_cast<PLIV_X_SurfCont *>(static_cast<PLIV_SurfaceObject *>(ado)->SurfCont);
    case VO_type: { auto *VSaux = PLIV_ADO_VSaux(ado); return VSaux ? VSaux->DOCont : nullptr; }
    case TRACT_type: { auto *TSaux = PLIV_ADO_TSaux(ado); return TSaux ? TSaux->DOCont : nullptr; }
    case MASK_type: { auto *MSaux = PLIV_ADO_MSaux(ado); return MSaux ? static_cast<PLIV_X_SurfCont *>(MSaux->DOCont) : nullptr; }
    case CDOM_type: { auto *CSaux = PLIV_ADO_CSaux(ado); return CSaux ? CSaux->DOCont : nullptr; }
    case GDSET_type: { auto *GSaux = PLIV_ADO_GSaux(ado); return GSaux ? GSaux->DOCont : nullptr; }
    case GRAPH_LINK_type: {
      // PLIV_ADO_GSaux gives null both for a lost dataset and for a missing auxiliary record, so
      // the link is looked up here first to report just the former.
      if (PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado)) == nullptr) {
        PLIV_S_Err("No graph dset for GLDO???");
        return nullptr;
      }
      auto *S = PLIV_ADO_GSaux(ado);
      return S ? S->DOCont : nullptr;
    }
    default: return nullptr;
  }
}

PLIV_OVERLAYS **PLIV_ADO_Overlays(void *ado, int *N) {
  static const char FuncName[] = "PLIV_ADO_Overlays";
  // The count starts at -1 and is overwritten only along with a non-null array, so callers can
  // rely on -1 whenever the result is null. N itself may be null.
  if (N != nullptr) *N = -1;
  auto give = [N](PLIV_OVERLAYS **o, int n) {
    if (o != nullptr && N != nullptr) *N = n;
    return o;
  };
  switch (PLIV_ADO_type(ado)) {
    case SO_type: { auto *SO = static_cast<PLIV_SurfaceObject *>(ado); return give(SO->Overlays, SO->N_Overlays); }
    case VO_type: { auto *VSaux = PLIV_ADO_VSaux(ado); return VSaux ? give(VSaux->Overlays, VSaux->N_Overlays) : nullptr; }
    case TRACT_type: { auto *TSaux = PLIV_ADO_TSaux(ado); return TSaux ? give(TSaux->Overlays, TSaux->N_Overlays) : nullptr; }
    case MASK_type: { auto *MSaux = PLIV_ADO_MSaux(ado); return MSaux ? give(MSaux->Overlays, MSaux->N_Overlays) : nullptr; }
    case CDOM_type: { auto *CSaux = PLIV_ADO_CSaux(ado); return CSaux ? give(CSaux->Overlays, CSaux->N_Overlays) : nullptr; }
    case GRAPH_LINK_type:
      if (PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado)) == nullptr) {
        PLIV_S_Err("Failed to find dset for gldo %s!!!\n", link_label(ado));
        return nullptr;
      }
      [[fallthrough]];
    case GDSET_type: {
      auto *S = PLIV_ADO_GSaux(ado);
      // A graph has a single overlay field and no array. Its address is returned as an array of
      // length 1, so writing to element 0 changes the field itself. An empty field gives null.
      return S && S->Overlay ? give(&S->Overlay, 1) : nullptr;
    }
    default: return nullptr;
  }
}

int PLIV_ADO_N_Overlays(void *ado) {
  static const char FuncName[] = "PLIV_ADO_N_Overlays";
  const int tp = PLIV_ADO_type(ado);
  if (tp == GRAPH_LINK_type && PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado)) == nullptr) {
    PLIV_S_Err("Failed to find dset for gldo %s!!!\n", link_label(ado));
    return -1;
  }
  // For graphs this counts the overlay field, not a plane in it: the answer is 1 as soon as the
  // auxiliary record exists, even while PLIV_ADO_Overlays returns null because the field is empty.
  if (tp == GDSET_type || tp == GRAPH_LINK_type) return PLIV_ADO_GSaux(ado) ? 1 : -1;
  int n = -1;
  return PLIV_ADO_Overlays(ado, &n) ? n : -1;
}

PLIV_OVERLAYS *PLIV_ADO_Overlay(void *ado, int i) {
  int n = -1;
  PLIV_OVERLAYS **o = PLIV_ADO_Overlays(ado, &n);
  // Valid indices run from 0 to n - 1; when there is no array the function returns null before o
  // is read.
  return o != nullptr && i >= 0 && i < n ? o[i] : nullptr;
}

PLIV_OVERLAYS *PLIV_ADO_Overlay0(void *ado) { return PLIV_ADO_Overlay(ado, 0); }

namespace {

// A missing dataset or data element gives -1, which keeps it apart from an element with 0 rows.
int dset_rows(PLIV_DSET *d) { return d && d->dnel ? d->dnel->vec_len : -1; }

// Counts tracts at level 1, bundles at level 2 and points at any other level. With max set the
// answer is the highest index, one less than the count: 5 bundles give 5, or 4 with max. A missing
// network at level 2 follows the same step, -1 and -2.
int tract_count(PLIV_TractDO *TDO, int lev, bool max) {
  if (lev == 1) {
    const int n = Network_N_tracts(TDO->net, false);
    return max ? n - 1 : n;
  }
  if (lev == 2) {
    if (TDO->net == nullptr) return max ? -2 : -1;
    const int n = Network_N_bundles(TDO->net);
    return max ? n - 1 : n;
  }
  // An N_datum of -2 marks points not counted yet. The count is stored in the object, so later
  // calls skip the walk; code that changes the network has to set -2 again for a fresh count.
  if (TDO->N_datum == -2) TDO->N_datum = Network_N_points(TDO->net, false);
  return max ? TDO->N_datum - 1 : TDO->N_datum;
}

bool shaped(const char *t) {
  for (const char *s : {"surf", "box", "cube", "ball", "sphere"})
    if (strcasecmp(t, s) == 0) return true;
  return false;
}

}  // namespace

// The level matters only for tracts, and CIFTI domains accept level 0 alone; other types ignore
// it. An answer of -1 means the count is not available, so test for it before using the result as
// a size.
int PLIV_ADO_N_Datum_Lev(void *ado, int lev) {
  static const char FuncName[] = "PLIV_ADO_N_Datum_Lev";
  switch (PLIV_ADO_type(ado)) {
    case SO_type: return static_cast<PLIV_SurfaceObject *>(ado)->N_Node;
    case VO_type: {
      auto *VO = static_cast<PLIV_VolumeObject *>(ado);
      // The dataset of volume element 0 stands for the whole object.
      return VO->VE ? dset_rows(PLIV_VE_dset(VO->VE, 0)) : -1;
    }
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type: return dset_rows(static_cast<PLIV_DSET *>(ado));
    case TRACT_type: return tract_count(static_cast<PLIV_TractDO *>(ado), lev, false);
    case MASK_type: {
      auto *m = static_cast<PLIV_MaskDO *>(ado);
      const bool box = strcasecmp(m->mtype, "box") == 0 || strcasecmp(m->mtype, "cube") == 0;
      const bool ball = strcasecmp(m->mtype, "ball") == 0 || strcasecmp(m->mtype, "sphere") == 0;
      // A mask that has a surface is counted by that surface's nodes, so this test must come
      // before the shape rules below, which cover masks without one.
      if (m->SO != nullptr && (strcasecmp(m->mtype, "surf") == 0 || box || ball)) return m->SO->N_Node;
      // Without a surface a box counts its 8 corners, so 3 boxes give 24.
      if (box) return 8 * m->N_obj;
      if (ball) {
        PLIV_S_Err("No SO on spheres mask. Need to create your surfs");
        return -1;
      }
      if (std::strcmp(m->mtype, "VURAZO") == 0) return 0;
      PLIV_S_Err("Not ready for this combo type >%s<", m->mtype);
      return -1;
    }
    case CDOM_type: {
      if (lev != 0) {
        PLIV_S_Err("Should not be here, not yet at least (dtlvl = %d)", lev);
        return -1;
      }
      auto *CO = static_cast<PLIV_CIFTI_DO *>(ado);
      int n = 0;
      for (int i = 0; i < CO->N_subdoms; ++i) {
        void *sub = PLIV_CIFTI_subdom_ado(CO, i);
        n += sub ? PLIV_ADO_N_Datum_Lev(sub, 0) : -1;
      }
      return n;
    }
    case GRAPH_LINK_type: {
      PLIV_DSET *d = PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado));
      if (d == nullptr) {
        PLIV_S_Err("Failed to find dset for gldo %s!!!\n", link_label(ado));
        return -1;
      }
      // Level 0 is enough here, since the dataset cases ignore the level.
      return PLIV_ADO_N_Datum_Lev(d, 0);
    }
    default: return -1;
  }
}

int PLIV_ADO_N_Datum(void *ado) { return PLIV_ADO_N_Datum_Lev(ado, 0); }

// The highest usable datum index, which is not always the count less one; use this function, not
// PLIV_ADO_N_Datum, to bound an index.
int PLIV_ADO_Max_Datum_Index_Lev(void *ado, int lev) {
  static const char FuncName[] = "PLIV_ADO_Max_Datum_Index_Lev";
  switch (PLIV_ADO_type(ado)) {
    case SO_type: return static_cast<PLIV_SurfaceObject *>(ado)->N_Node - 1;
    case VO_type: {
      auto *VO = static_cast<PLIV_VolumeObject *>(ado);
      PLIV_DSET *d = VO->VE ? PLIV_VE_dset(VO->VE, 0) : nullptr;
      if (d == nullptr) return -1;
      // A missing dataset gives -1 but a dataset without its data element gives -2, so test for a
      // negative value and not for -1 alone.
      return d->dnel ? d->dnel->vec_len - 1 : -2;
    }
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type: {
      auto *d = static_cast<PLIV_DSET *>(ado);
      // Rows of a graph dataset are named by an index column that may have gaps, so the limit is
      // the top of that column's range. Indices 0, 4 and 9 make 3 rows but a highest index of 9.
      if (PLIV_isGraphDset(d)) {
        double range[2];
        int loc[2];
        return PLIV_GetDsetNodeIndexColRange(d, range, loc, 0) ? static_cast<int>(range[1]) : -1;
      }
      return d->dnel ? d->dnel->vec_len - 1 : -2;
    }
    case TRACT_type: return tract_count(static_cast<PLIV_TractDO *>(ado), lev, true);
    case MASK_type: {
      auto *m = static_cast<PLIV_MaskDO *>(ado);
      // Unlike the count, which can work from the number of boxes, the highest index needs the
      // mask's surface.
      if (shaped(m->mtype)) {
        if (m->SO == nullptr) {
          PLIV_S_Err("Need my SO baby");
          return -1;
        }
        return m->SO->N_Node - 1;
      }
      PLIV_S_Warn("Not ready");
      return -1;
    }
    case CDOM_type: PLIV_S_Err("Riddle me this"); return -1;
    case GRAPH_LINK_type: {
      PLIV_DSET *d = PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado));
      if (d == nullptr) {
        PLIV_S_Err("Failed to find dset for gldo %s!!!\n", link_label(ado));
        return -1;
      }
      return PLIV_ADO_Max_Datum_Index_Lev(d, lev);
    }
    default: return -1;
  }
}

int PLIV_ADO_Max_Datum_Index(void *ado) { return ado ? PLIV_ADO_Max_Datum_Index_Lev(ado, 0) : -1; }

// Surfaces name their local domain parent, while volumes, datasets and CIFTI domains act as their
// own parent and return their own id. The remaining types return the id stored in them, uncopied,
// so the string lives no longer than the object.
const char *PLIV_ADO_Parent_idcode(void *ado) {
  static const char FuncName[] = "PLIV_ADO_Parent_idcode";
  const int tp = PLIV_ADO_type(ado);
  switch (tp) {
    // Type -1 is answered quietly here; otherwise it would reach the default case and its error.
    case -1: return nullptr;
    case SO_type: return static_cast<PLIV_SurfaceObject *>(ado)->LocalDomainParentID;
    case AO_type:
    case PL_type:
    case VO_type:
    case CDOM_type: return PLIV_ADO_idcode(ado);
    case ROIdO_type: return static_cast<PLIV_DrawnROI *>(ado)->Parent_idcode_str;
    case NBLS_type:
    case NBOLS_type:
    case NBV_type:
    case ONBV_type: return static_cast<PLIV_SegmentDO *>(ado)->Parent_idcode_str;
    case SP_type:
    case NBSP_type: return static_cast<PLIV_SphereDO *>(ado)->Parent_idcode_str;
    case NIDO_type: {
      auto *n = static_cast<PLIV_NIDO *>(ado);
      return n->ngr ? NI_get_attribute(n->ngr, "Parent_idcode_str") : nullptr;
    }
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type: return PLIV_ADO_idcode(ado);
    case TRACT_type: return static_cast<PLIV_TractDO *>(ado)->Parent_idcode_str;
    case MASK_type: return static_cast<PLIV_MaskDO *>(ado)->Parent_idcode_str;
    case GRAPH_LINK_type: return static_cast<PLIV_GraphLinkDO *>(ado)->Parent_idcode_str;
    default: PLIV_S_Err("Not ready for parent of %s\n", PLIV_ObjectTypeCode2ObjectTypeName(tp)); return nullptr;
  }
}

// A link is answered with the id of its dataset here, whereas PLIV_ADO_Parent_idcode returns the
// parent id stored in the link itself.
const char *PLIV_ADO_LDP(void *ado) {
  static const char FuncName[] = "PLIV_ADO_LDP";
  switch (PLIV_ADO_type(ado)) {
    case SO_type: return static_cast<PLIV_SurfaceObject *>(ado)->LocalDomainParentID;
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type: return PLIV_ADO_idcode(ado);
    case GRAPH_LINK_type: {
      PLIV_DSET *d = PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado));
      if (d == nullptr) {
        PLIV_S_Err("Failed to find dset for gldo %s!!!\n", link_label(ado));
        return nullptr;
      }
      return PLIV_ADO_idcode(d);
    }
    case CDOM_type: PLIV_S_Warn("Not sure if this will apply yet."); return nullptr;
    default: return nullptr;
  }
}

// The dataset comes back unfiltered: it need not be a graph nor have an auxiliary record. Use
// PLIV_ADO_GraphDset where d->Aux->Saux will be read.
PLIV_DSET *PLIV_ADO_Dset(void *ado) {
  static const char FuncName[] = "PLIV_ADO_Dset";
  switch (PLIV_ADO_type(ado)) {
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type: return static_cast<PLIV_DSET *>(ado);
    case GRAPH_LINK_type: return PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado));
    case CDOM_type:
      PLIV_S_Note("Decide what should be done here. A CDOM is created from a certain CIFTI dataset that one could "
                  "return. However it is envisioned that multiple CIFTI datasets can share the same CIFTI domain so "
                  "then which dset to return in that instance. For now, let us return NULL");
      return nullptr;
    default: return nullptr;
  }
}

// The result is never null; a missing object or label gives an empty string. It points into static
// storage that the caller must not free.
const char *PLIV_ADO_CropLabel(void *ado, int length) {
  static const char FuncName[] = "PLIV_ADO_CropLabel";
  static char bufs[10][130];
  static int next = -1;
  // Ten buffers are used in turn, so up to ten labels can appear in one print call. A label stays
  // intact for nine further calls and the tenth overwrites it; keep a copy if it is needed longer.
  // The shared counter is not guarded against use from several threads.
  next = (next + 1) % 10;
  char *out = bufs[next];
  out[0] = '\0';
  if (ado == nullptr) {
    PLIV_S_Err("NULL input");
    return out;
  }
  if (length > 127) {
    PLIV_S_Warn("Label max length is 128, will truncate");
    length = 128;
  }
  const char *label = PLIV_ADO_Label(ado);
  if (label == nullptr) return out;
  if (char *cut = PLIV_truncate_string(label, length)) {
    // The shortened text is a separate allocation, copied into the buffer and then released. The
    // bound of 130 matches the buffer's size, terminator included.
    std::snprintf(out, 130, "%s", cut);
    std::free(cut);
  }
  return out;
}

PLIV_OVERLAYS *PLIV_ADO_CurColPlane(void *ado) {
  static const char FuncName[] = "PLIV_ADO_CurColPlane";
  const int tp = PLIV_ADO_type(ado);
  if (tp == GRAPH_LINK_type && PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado)) == nullptr) {
    PLIV_S_Err("Failed to find dset for gldo %s!!!\n", link_label(ado));
    return nullptr;
  }
  // A graph has one overlay at most, so its current plane is read straight from the auxiliary
  // record and exists without a controller. Other types keep the choice in their controller and
  // have no current plane until one is made.
  if (tp == GDSET_type || tp == GRAPH_LINK_type || tp == ANY_DSET_type) {
    auto *G = PLIV_ADO_GSaux(ado);
    return G ? G->Overlay : nullptr;
  }
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  return c ? static_cast<PLIV_OVERLAYS *>(c->curColPlane) : nullptr;
}

bool PLIV_ADO_isCurColPlane(const PLIV_OVERLAYS *cp, void *ado) {
  // The null test on cp matters: an object with no current plane also returns null and would
  // otherwise match a null cp.
  return cp != nullptr && ado != nullptr && PLIV_ADO_CurColPlane(ado) == cp;
}

bool PLIV_ADO_Cont_has_Shell(void *ado) {
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  return c != nullptr && c->TLS != nullptr;
}

namespace {

// Answers for a viewer without windows: no controller is on screen and there is no last page.
bool never_on_screen(const PLIV_X_SurfCont *) { return false; }
int no_last_page(void) { return -1; }

constexpr PLIV_ControllerWindowQueries kHeadlessControllerWindows = {never_on_screen, no_last_page};
PLIV_ControllerWindowQueries g_controller_windows = kHeadlessControllerWindows;

}  // namespace

const PLIV_ControllerWindowQueries &PLIV_controller_window_queries(void) { return g_controller_windows; }

void PLIV_install_controller_window_queries(const PLIV_ControllerWindowQueries &queries) {
  // Callers use the stored members without a null test, so the record is merged with the headless
  // defaults before it is stored.
  g_controller_windows = ORNU_with_defaults(queries, kHeadlessControllerWindows);
}

bool PLIV_ADO_Cont_Window(void *ado) {
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  // The shell is tested first, so the installed query is asked only about a controller that has
  // one. With the headless queries the answer is false.
  return c != nullptr && c->TLS != nullptr && g_controller_windows.controller_on_screen(c);
}

bool PLIV_ADO_Cont_ShowOneOnly(void *ado) {
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  return c != nullptr && c->ShowOneOnly;
}

bool PLIV_ADO_Cont_RemixFlag(void *ado) { return PLIV_ADO_Cont_Window(ado); }

// On success the plane's pointer moves into the object's list and *plane becomes null, so the
// caller no longer holds it. On failure *plane is left as it was and remains the caller's to
// release.
bool PLIV_ADO_Append_Overlay(void *ado, PLIV_OVERLAYS **plane) {
  static const char FuncName[] = "PLIV_ADO_Append_Overlay";
  if (plane == nullptr || *plane == nullptr) {
    PLIV_S_Err("No overlay to add !");
    return false;
  }
  int N = -1;
  PLIV_OVERLAYS **o = PLIV_ADO_Overlays(ado, &N);
  const int tp = PLIV_ADO_type(ado);
  if (o == nullptr || N < 0) {
    PLIV_S_Err("No overlays (%p) or N_over (%d)", static_cast<void *>(o), N);
    return false;
  }
  // The limit is 49 planes: with 48 present the new one goes into slot 48 and the count becomes
  // 49, and the next call is refused.
  if (N >= 49) {
    PLIV_S_Crit("Too many color overlays.");
    PLIV_RegisterMessage(PLIV_message_log(), "Too many color overlays.", FuncName, MLK_Critical, MLA_Log);
    return false;
  }
  switch (tp) {
    case SO_type: {
      PLIV_S_Warn("Case not tested yet");
      auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
      SO->Overlays[SO->N_Overlays++] = *plane;
      break;
    }
    // The auxiliary record is used without a test here and in the next three cases because a
    // non-null overlay array was already obtained through it above.
    case VO_type: { auto *VSaux = PLIV_ADO_VSaux(ado); VSaux->Overlays[VSaux->N_Overlays++] = *plane; break; }
    case TRACT_type: { auto *TSaux = PLIV_ADO_TSaux(ado); TSaux->Overlays[TSaux->N_Overlays++] = *plane; break; }
    case MASK_type: { auto *MSaux = PLIV_ADO_MSaux(ado); MSaux->Overlays[MSaux->N_Overlays++] = *plane; break; }
    case CDOM_type: { auto *CSaux = PLIV_ADO_CSaux(ado); CSaux->Overlays[CSaux->N_Overlays++] = *plane; break; }
    case GDSET_type: {
      PLIV_S_Warn("Case not tested yet");
      auto *GSaux = PLIV_ADO_GSaux(ado);
      if (GSaux == nullptr) {
        PLIV_S_Err("NULL GSaux");
        return false;
      }
      if (N >= 1) {
        PLIV_S_Err("Not ready or shouldn't add more than one overlay \nfor dsets");
        return false;
      }
      GSaux->Overlay = *plane;
      break;
    }
    case GRAPH_LINK_type: {
      PLIV_S_Warn("Case not tested yet");
      PLIV_DSET *d = PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado));
      if (d == nullptr) {
        PLIV_S_Err("Failed to find dset for gldo %s!!!\n", link_label(ado));
        return false;
      }
      return PLIV_ADO_Append_Overlay(d, plane);
    }
    default: PLIV_S_Err("Not ready for %d\n", tp); return false;
  }
  *plane = nullptr;
  return true;
}

// Returns the selected datum, or -1 when there is no pick record. The optional arrays need room
// for 4 values. Volumes fill both, tracts only ivsel, and other types leave them untouched, so
// initialise them before the call.
int PLIV_ADO_SelectedDatum(void *ado, int *ivsel, float *fvsel) {
  static const char FuncName[] = "PLIV_ADO_SelectedDatum";
  auto pick = [&](PLIV_PICK_RESULT *PR, bool alt_i, bool alt_f) -> int {
    if (PR == nullptr) return -1;
    for (int k = 0; k < 4; ++k) {
      if (alt_i && ivsel) ivsel[k] = static_cast<int>(PR->iAltSel[k]);
      if (alt_f && fvsel) fvsel[k] = static_cast<float>(PR->dAltSel[k]);
    }
    return static_cast<int>(PR->datum);
  };
  switch (PLIV_ADO_type(ado)) {
    case SO_type: return static_cast<PLIV_SurfaceObject *>(ado)->SelectedNode;
    case VO_type: { auto *VSaux = PLIV_ADO_VSaux(ado); return VSaux ? pick(VSaux->PR, true, true) : -1; }
    case TRACT_type: { auto *TSaux = PLIV_ADO_TSaux(ado); return TSaux ? pick(TSaux->PR, true, false) : -1; }
    case MASK_type: {
      static bool warned = false;
      // The flag is static, so the warning appears once per run although this may be called for
      // many redraws.
      if (!warned) PLIV_S_Warn("Not ready for mask objects, returning 0");
      warned = true;
      return 0;
    }
    case CDOM_type: { auto *CSaux = PLIV_ADO_CSaux(ado); return CSaux ? pick(CSaux->PR, false, false) : -1; }
    case GRAPH_LINK_type:
      // Reports a link without a dataset before falling through; from there PLIV_ADO_GSaux
      // resolves the link by itself.
      if (!link_has_dset(FuncName, ado)) return -1;
      [[fallthrough]];
    case ANY_DSET_type:
    case GDSET_type: { auto *GSaux = PLIV_ADO_GSaux(ado); return GSaux ? pick(GSaux->PR, false, false) : -1; }
    default: return -1;
  }
}

int PLIV_ADO_SelectedSecondary(void *ado) {
  static const char FuncName[] = "PLIV_ADO_SelectedSecondary";
  switch (PLIV_ADO_type(ado)) {
    case SO_type: return static_cast<PLIV_SurfaceObject *>(ado)->SelectedFaceSet;
    case CDOM_type:
      PLIV_S_Err("What gets set will depend on  PR->primitive. \nConsider PLIV_ADO_SelectedSecondary() and ponder away.");
      return -1;
    case GRAPH_LINK_type:
      if (!link_has_dset(FuncName, ado)) return -1;
      [[fallthrough]];
    case ANY_DSET_type:
    case GDSET_type: {
      auto *G = PLIV_ADO_GSaux(ado);
      // Graphs keep the secondary selection in the first of the pick record's four integer slots;
      // surfaces above use their selected face.
      return G && G->PR ? static_cast<int>(G->PR->iAltSel[0]) : -1;
    }
    default: return -1;
  }
}

// Stores a selection in the object. A result of 1 comes only from surfaces and graphs; volumes,
// tracts and CIFTI domains return 0 even after storing the datum, so 0 alone does not tell that
// nothing changed.
int PLIV_ADO_Set_SelectedDatum(void *ado, int datum, const int *ivsel, const float *fvsel) {
  static const char FuncName[] = "PLIV_ADO_Set_SelectedDatum";
  switch (PLIV_ADO_type(ado)) {
    case SO_type: {
      auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
      // A surface without a controller keeps its old selection.
      if (SO->SurfCont == nullptr) return 0;
      SO->SelectedNode = datum;
      return 1;
    }
    case GRAPH_LINK_type:
      if (!link_has_dset(FuncName, ado)) return 0;
      [[fallthrough]];
    case ANY_DSET_type:
    case GDSET_type: {
      auto *G = PLIV_ADO_GSaux(ado);
      if (G == nullptr || G->PR == nullptr) return 0;
      G->PR->datum = datum;
      return 1;
    }
    case VO_type: {
      auto *S = PLIV_ADO_VSaux(ado);
      if (S == nullptr || S->PR == nullptr) return 0;
      PLIV_PICK_RESULT *PR = S->PR;
      PR->datum = datum;
      if (ivsel != nullptr) {
        for (int k = 0; k < 4; ++k) PR->iAltSel[k] = ivsel[k];
        if (fvsel == nullptr) return 0;
        // The first three values are the normal of a plane and the fourth its offset. A non-zero
        // normal replaces the stored plane; an all-zero one means no new plane was given, and the
        // stored one is shifted further down.
        if (fvsel[0] != 0 || fvsel[1] != 0 || fvsel[2] != 0) {
          for (int k = 0; k < 4; ++k) PR->dAltSel[k] = fvsel[k];
          return 0;
        }
      } else {
        // With a datum alone the old voxel and plane are cleared first, so the indices stay -1 if
        // the dimensions cannot be had.
        for (int k = 0; k < 4; ++k) {
          PR->iAltSel[k] = -1;
          PR->dAltSel[k] = 0;
        }
        auto *VO = static_cast<PLIV_VolumeObject *>(ado);
        PLIV_DSET *d = PLIV_VO_dset(VO);
        const int *dims = d ? PLIV_GetDatasetDimensions(d) : nullptr;
        // The product is tested because it becomes the divisor below.
        if (dims != nullptr && dims[0] * dims[1] > 0) {
          // The first index runs fastest. With dimensions 10 by 20 a slice has 200 voxels, so
          // datum 431 lies in slice 2 with remainder 31, which gives indices 1, 3, 2.
          const long nxy = static_cast<long>(dims[0]) * dims[1];
          PR->iAltSel[0] = (datum % nxy) % dims[0];
          PR->iAltSel[1] = (datum % nxy) / dims[0];
          PR->iAltSel[2] = datum / nxy;
          PR->iAltSel[3] = datum;
        }
        return 0;
      }
      // the stored plane moves through the selected voxel
      if (PR->dAltSel[0] == 0 && PR->dAltSel[1] == 0 && PR->dAltSel[2] == 0) return 0;
      const int ijk[3] = {static_cast<int>(PR->iAltSel[0]), static_cast<int>(PR->iAltSel[1]),
                          static_cast<int>(PR->iAltSel[2])};
      float xyz[3];
      PLIV_VO_PointXYZ(static_cast<PLIV_VolumeObject *>(ado), -1, ijk, xyz);
      // Keeps the normal and solves for the offset that makes the plane equation zero at the
      // voxel. Normal 0, 0, 1 and position 4, 5, 12 give an offset of -12.
      PR->dAltSel[3] = -(PR->dAltSel[0] * xyz[0] + PR->dAltSel[1] * xyz[1] + PR->dAltSel[2] * xyz[2]);
      return 0;
    }
    case TRACT_type: {
      auto *S = PLIV_ADO_TSaux(ado);
      if (S == nullptr || S->PR == nullptr) return 0;
      PLIV_PICK_RESULT *PR = S->PR;
      PR->datum = datum;
      if (ivsel != nullptr) {
        for (int k = 0; k < 4; ++k) PR->iAltSel[k] = ivsel[k];
        return 0;
      }
      // Clearing first leaves -1 in the four slots when there is no network or the lookup fails.
      // Otherwise they hold b, t, p and T in that order, which differs from the order of the
      // lookup's arguments; readers of ivsel in PLIV_ADO_SelectedDatum get the same order.
      for (int k = 0; k < 4; ++k) PR->iAltSel[k] = -1;
      auto *TDO = static_cast<PLIV_TractDO *>(ado);
      int p = -1, t = -1, b = -1, T = -1;
      if (TDO->net != nullptr && Network_1P_to_PTB(TDO->net, datum, &p, &t, &b, &T)) {
        PR->iAltSel[0] = b;
        PR->iAltSel[1] = t;
        PR->iAltSel[2] = p;
        PR->iAltSel[3] = T;
      }
      return 0;
    }
    case CDOM_type: {
      auto *S = PLIV_ADO_CSaux(ado);
      if (S == nullptr || S->PR == nullptr) return 0;
      S->PR->datum = datum;
      // Only the datum is kept for a CIFTI domain; extra indices are reported and dropped.
      if (ivsel != nullptr) PLIV_S_Err("Not ready for extra");
      return 0;
    }
    case MASK_type: PLIV_S_Warn("Not ready for mask type"); return 0;
    default: return 0;
  }
}

bool PLIV_is_ADO_Datum_Primitive(void *ado, const PLIV_PICK_RESULT *PR) {
  static const char FuncName[] = "PLIV_is_ADO_Datum_Primitive";
  if (ado == nullptr || PR == nullptr || PR->primitive == nullptr) return false;
  const int tp = PLIV_ADO_type(ado);
  switch (tp) {
    case SO_type:
    case VO_type:
    case CDOM_type: PLIV_S_Err("Function not ready to handle colid selection modeson surfaces or volumes"); return false;
    case GDSET_type:
    // In a graph only a pick on the primitive named "segments" counts as a datum; a pick on
    // another primitive gives false without a message.
    case GRAPH_LINK_type: return std::strcmp(PR->primitive, "segments") == 0;
    default: PLIV_S_Err("Not ready to deal with type %s\n", PLIV_ObjectTypeCode2ObjectTypeName(tp)); return false;
  }
}

void *PLIV_SurfCont_curADO(const PLIV_X_SurfCont *cont) { return cont ? PLIV_SurfCont_GetcurDOp(cont) : nullptr; }

PLIV_SurfaceObject *PLIV_SurfCont_curDO(const PLIV_X_SurfCont *cont) {
  void *ado = PLIV_SurfCont_curADO(cont);
  // A controller whose current object is not a surface gives null here; use PLIV_SurfCont_curADO
  // to get an object of another type.
  return PLIV_ADO_type(ado) == SO_type ? static_cast<PLIV_SurfaceObject *>(ado) : nullptr;
}
