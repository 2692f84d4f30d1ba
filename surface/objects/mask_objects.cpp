/*
 * Creates, changes, measures and frees mask records. A mask owns its geometry, colours, strings,
 * auxiliary record and surface, and PLIV_free_MaskDO releases them together. The setters for size,
 * centre and colour edit only the record; the surface follows when PLIV_AccessorizeMDO discards
 * the old one and builds another from the current values. Colours are held twice, as given and
 * multiplied by the dimming factor, and the setters keep both in step. Work that belongs to the
 * viewer, such as controllers, pick results and overlays, goes through the upcall table.
 */
#include "surface/objects/mask_objects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/object_kind_queries.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/plain_report.h"
#include "surface/mesh/word_tests.h"
#include "surface/objects/box_ball_surfaces.h"
#include "surface/objects/object_kind_installers.h"
#include "surface/objects/object_upcalls.h"

// Half-dimensions come before centres, the order in which PLIV_AccessorizeMDO calls a builder.
// Both are plain float pointers, so the compiler would not notice a swap.
PLIV_SurfaceObject *PLIV_mask_box_builder(float *hdim, float *cen, float *col, int n) {
  return PLIV_box_surface(hdim, cen, col, n);
}
PLIV_SurfaceObject *PLIV_mask_ball_builder(float *hdim, float *cen, float *col, int n) {
  return PLIV_ball_surface(hdim, cen, col, n);
}

namespace {

// Zeroed memory or null; the caller has to test the result.
float *zeroed_floats(int n) { return static_cast<float *>(calloc(static_cast<size_t>(n), sizeof(float))); }

bool type_is(const char *mtype, const char *a, const char *b) {
  return PLIV_iswordsame_ci(mtype, a) == 1 || PLIV_iswordsame_ci(mtype, b) == 1;
}

// Needs both colour arrays, which the caller checks. With dim 0.5, an initial (1, 0.5, 0, 0.8)
// gives (0.5, 0.25, 0, 0.8): alpha is copied, not dimmed.
void recompute_dcolv(PLIV_MaskDO *mdo) {
  for (int i = 0; i < mdo->N_obj; ++i) {
    for (int k = 0; k < 3; ++k) mdo->dcolv[4 * i + k] = mdo->init_col[4 * i + k] * mdo->dim;
    mdo->dcolv[4 * i + 3] = mdo->init_col[4 * i + 3];
  }
}

// Gives all shapes the same three values. Used on centres it stacks them on one point, which is
// why PLIV_MDO_New_Params moves a mask by adding offsets itself. A null field, as in a mask with
// no shapes, returns false.
bool set_every_shape(PLIV_MaskDO *mdo, float *field, const float *v) {
  if (mdo == nullptr || v == nullptr || field == nullptr) return false;
  for (int i = 0; i < mdo->N_obj; ++i)
    for (int k = 0; k < 3; ++k) field[3 * i + k] = v[k];
  return true;
}

// Allocates the full fixed number of empty slots although the count in use starts at 0.
void make_overlay_slots(PLIV_MASK_SAUX *saux) {
  saux->Overlays = static_cast<PLIV_OVERLAYS **>(calloc(PLIV_MASK_SAUX_OVERLAYS, sizeof(PLIV_OVERLAYS *)));
  saux->N_Overlays = 0;
}

DList *new_update_list() {
  DList *list = static_cast<DList *>(malloc(sizeof(DList)));
  // free is registered as the destructor of the entries, so what is put on this list must come
  // from malloc.
  if (list != nullptr) dlist_init(list, free);
  return list;
}

// Hands out ten buffers in turn, so a result stays intact through the next nine requests on the
// same ring; the eleventh call overwrites what the first one returned.
template <int N>
float *next_result_buffer(float (&ring)[10][N], int &next) {
  float *out = ring[next];
  next = (next + 1) % 10;
  return out;
}

}  // namespace

PLIV_MaskDO *PLIV_Alloc_MaskDO(int N_obj, const char *label, const char *hash_name, const char *parent_idcode,
                               int with_colour) {
  static const char FuncName[] = "PLIV_Alloc_MaskDO";
  // Works at any stage because the record starts zeroed: parts not yet allocated are null, and
  // PLIV_free_MaskDO accepts them.
  auto fail = [&](PLIV_MaskDO *mdo) -> PLIV_MaskDO * {
    fprintf(stderr, "Error %s: Failed to allocate for MDO\n", FuncName);
    PLIV_free_MaskDO(mdo);
    return nullptr;
  };
  PLIV_MaskDO *mdo = static_cast<PLIV_MaskDO *>(calloc(1, sizeof(PLIV_MaskDO)));
  if (mdo == nullptr) return fail(nullptr);
  mdo->do_type = MASK_type;
  mdo->dim = 0.5f;
  // A negative count becomes 0. A mask without shapes keeps null geometry and colour pointers, so
  // code that reads them must look at N_obj or the pointer first.
  mdo->N_obj = N_obj < 0 ? 0 : N_obj;
  mdo->trans = 9;
  mdo->Parent_datum_index = -1;
  if (parent_idcode != nullptr && (mdo->Parent_idcode_str = PLIV_copy_string(parent_idcode)) == nullptr)
    return fail(mdo);
  if (mdo->N_obj > 0) {
    const int n3 = 3 * mdo->N_obj;
    mdo->cen = zeroed_floats(n3);
    mdo->hdim = zeroed_floats(n3);
    mdo->init_cen = zeroed_floats(n3);
    mdo->init_hdim = zeroed_floats(n3);
    if (!mdo->cen || !mdo->hdim || !mdo->init_cen || !mdo->init_hdim) return fail(mdo);
    // The colours start as zeros, so a caller asking for them has to fill both arrays.
    if (with_colour) {
      mdo->init_col = zeroed_floats(4 * mdo->N_obj);
      mdo->dcolv = zeroed_floats(4 * mdo->N_obj);
      if (!mdo->init_col || !mdo->dcolv) return fail(mdo);
    }
  }
  // The identifier is hashed from hash_name, else the label, else a fixed word, plus the parent
  // code. "A" with parent "P" gives "A_P"; without a parent it gives "ANULL".
  std::string seed = hash_name != nullptr ? hash_name : (label != nullptr ? label : "NULL_");
  if (parent_idcode != nullptr)
    seed += std::string("_") + parent_idcode;
  else
    seed += "NULL";
  mdo->idcode_str = UNIQ_hashcode(seed.c_str());
  if (mdo->idcode_str == nullptr) return fail(mdo);
  if (label != nullptr && (mdo->Label = PLIV_copy_string(label)) == nullptr) return fail(mdo);
  return mdo;
}

// Accepts null and partly built masks. The surface goes too, so a pointer taken from mdo->SO is
// dead afterwards.
void PLIV_free_MaskDO(PLIV_MaskDO *mdo) {
  if (mdo == nullptr) return;
  free(mdo->cen);
  free(mdo->hdim);
  free(mdo->init_cen);
  free(mdo->init_hdim);
  free(mdo->Label);
  free(mdo->Parent_idcode_str);
  free(mdo->idcode_str);
  if (mdo->SO != nullptr) (void)PLIV_Free_Surface_Object(mdo->SO);
  free(mdo->init_col);
  free(mdo->dcolv);
  // Released through the function stored beside it, since Saux is an untyped pointer whose
  // contents only that function knows.
  if (mdo->Saux != nullptr && mdo->FreeSaux != nullptr) mdo->FreeSaux(mdo->Saux);
  free(mdo);
}

// The same release behind an untyped pointer, for callers that handle objects of several kinds;
// the result is true in any case.
bool PLIV_free_MaskDO_object(void *OP) {
  PLIV_free_MaskDO(static_cast<PLIV_MaskDO *>(OP));
  return true;
}

void PLIV_Free_Saux(void *vsaux) {
  PLIV_MASK_SAUX *saux = static_cast<PLIV_MASK_SAUX *>(vsaux);
  if (saux == nullptr) return;
  if (saux->DisplayUpdates != nullptr) {
    // dlist_destroy releases the entries but not the list structure, which was allocated
    // separately and needs its own free.
    dlist_destroy(saux->DisplayUpdates);
    free(saux->DisplayUpdates);
  }
  if (saux->Overlays != nullptr) {
    // Walks all slots and not just N_Overlays of them, so an overlay is released whatever the
    // count says.
    for (int i = 0; i < PLIV_MASK_SAUX_OVERLAYS; ++i)
      if (saux->Overlays[i] != nullptr) PLIV_object_upcalls().release.overlay(saux->Overlays[i]);
    free(saux->Overlays);
  }
  if (saux->DOCont != nullptr) PLIV_object_upcalls().mask_saux.free_controller(saux->DOCont);
  if (saux->PR != nullptr) PLIV_object_upcalls().mask_saux.free_pick_result(saux->PR);
  free(saux);
}

bool PLIV_AddMaskSaux(PLIV_MaskDO *mdo) {
  static const char FuncName[] = "PLIV_AddMaskSaux";
  if (mdo == nullptr) {
    PLR_Err("NULL input");
    return false;
  }
  const PLIV_MaskSauxParts &parts = PLIV_object_upcalls().mask_saux;
  PLIV_MASK_SAUX *saux = static_cast<PLIV_MASK_SAUX *>(mdo->Saux);
  // The first call builds the record. A later call empties the pending updates, keeps overlays,
  // controller and pick result, and creates only what is absent.
  if (saux == nullptr) {
    saux = static_cast<PLIV_MASK_SAUX *>(calloc(1, sizeof(PLIV_MASK_SAUX)));
    if (saux == nullptr) {
      PLR_Crit("Failed to allocate");
      return false;
    }
    // Attached before its parts are made, so that after a failure below PLIV_free_MaskDO still
    // finds and releases the incomplete record.
    mdo->FreeSaux = PLIV_Free_Saux;
    mdo->Saux = saux;
    saux->DisplayUpdates = new_update_list();
    make_overlay_slots(saux);
    // The controller is made from the identifier code, so the mask must have its code by now.
    saux->DOCont = parts.new_controller(mdo->idcode_str);
    saux->PR = parts.new_pick_result();
    // Only the update list and the overlay slots decide success; a null controller or pick result
    // is not reported.
    return saux->DisplayUpdates != nullptr && saux->Overlays != nullptr;
  }
  if (saux->DisplayUpdates != nullptr)
    (void)parts.empty_update_list(saux->DisplayUpdates, nullptr);
  else
    saux->DisplayUpdates = new_update_list();
  if (saux->Overlays != nullptr) {
    PLR_Warn("Have overlay already, leaving them.");
  } else {
    PLR_Note(
        "Hmm, this should not be necessary.Check logic before approving. Also check!DOCont and !PR in same block");
    make_overlay_slots(saux);
  }
  if (saux->DOCont != nullptr)
    PLR_Warn("Have controller already. Keep it.");
  else
    saux->DOCont = parts.new_controller(mdo->idcode_str);
  if (saux->PR == nullptr) saux->PR = parts.new_pick_result();
  return saux->DisplayUpdates != nullptr && saux->Overlays != nullptr;
}

// The mask records report on standard error only: their messages are not entered in the message log.
bool PLIV_AccessorizeMDO(PLIV_MaskDO *mdo) {
  static const char FuncName[] = "PLIV_AccessorizeMDO";
  if (mdo == nullptr) {
    PLR_Err("No mdo");
    return false;
  }
  // Both names of a shape are accepted in any letter case. Another type is refused before the
  // existing surface is touched.
  const bool box = type_is(mdo->mtype, "box", "cube");
  const bool ball = !box && type_is(mdo->mtype, "ball", "sphere");
  if (!box && !ball) {
    PLR_Err("Type %s not ready for prime time", mdo->mtype);
    return false;
  }
  if (ball && mdo->N_obj > 1) PLR_Warn("Not ready for multi obj, or spheroidal objects.\nThis needs implementing");
  // The old surface is gone before the new one is tried, so a failure leaves the mask with none.
  // PLIV_MDO_New_Params handles that by restoring the former values and calling this again.
  if (mdo->SO != nullptr) (void)PLIV_Free_Surface_Object(mdo->SO);
  mdo->SO = nullptr;
  auto build = box ? PLIV_object_upcalls().mask_surfaces.box : PLIV_object_upcalls().mask_surfaces.ball;
  // The dimmed colours are passed, and they are null for a mask without colour arrays. With no
  // shapes nothing is built, and the null surface is reported as a failure below.
  if (mdo->N_obj > 0) mdo->SO = build(mdo->hdim, mdo->cen, mdo->dcolv, mdo->N_obj);
  if (mdo->SO == nullptr) {
    if (box)
      PLR_Err("Failed to create box SO!");
    else
      PLR_Err("Failed to create sphere SO!");
    return false;
  }
  // The mode is kept in the mask as well, so it has to be copied to each new surface or a rebuild
  // would lose it.
  mdo->SO->TransMode = mdo->trans;
  return true;
}

// A null col changes only the dimming, and a negative dim_fac keeps the present factor; both
// together are refused. Colour (1, 0, 0, 1) with a kept factor of 0.5 is drawn as (0.5, 0, 0, 1).
bool PLIV_Set_MaskDO_Color(PLIV_MaskDO *mdo, const float *col, float dim_fac) {
  if (mdo == nullptr || (col == nullptr && dim_fac < 0.0f)) return false;
  if (mdo->init_col == nullptr || mdo->dcolv == nullptr || mdo->N_obj < 1) return false;
  if (dim_fac >= 0.0f) mdo->dim = dim_fac;
  // A local copy is needed because, with a null col, the source is the first shape's entry in the
  // very array written below, and memcpy must not be given overlapping memory.
  float c[4];
  memcpy(c, col != nullptr ? col : mdo->init_col, sizeof c);
  for (int i = 0; i < mdo->N_obj; ++i) memcpy(mdo->init_col + 4 * i, c, sizeof c);
  recompute_dcolv(mdo);
  return true;
}

bool PLIV_Set_MaskDO_Alpha(PLIV_MaskDO *mdo, float alpha) {
  if (mdo == nullptr || mdo->init_col == nullptr || mdo->dcolv == nullptr) return false;
  // Written to both arrays, since a later recompute_dcolv takes alpha from init_col and would
  // otherwise bring the old value back.
  for (int i = 0; i < mdo->N_obj; ++i) mdo->init_col[4 * i + 3] = mdo->dcolv[4 * i + 3] = alpha;
  return true;
}

bool PLIV_Set_MaskDO_Trans(PLIV_MaskDO *mdo, int trans) {
  // Without a surface the call fails and mdo->trans keeps its former value too.
  if (mdo == nullptr || mdo->SO == nullptr) return false;
  mdo->trans = trans;
  mdo->SO->TransMode = trans;
  return true;
}

// The null test comes first because mdo->hdim is read to form the argument. The drawn surface
// keeps its old size until the next rebuild.
bool PLIV_Set_MaskDO_Dim(PLIV_MaskDO *mdo, const float *hdim) {
  return mdo != nullptr && set_every_shape(mdo, mdo->hdim, hdim);
}
// Changes the reference size only. PLIV_MDO_New_Params uses it when a mask becomes a ball, to make
// the three initial half-dimensions equal.
bool PLIV_Set_MaskDO_InitDim(PLIV_MaskDO *mdo, const float *hdim) {
  return mdo != nullptr && set_every_shape(mdo, mdo->init_hdim, hdim);
}
bool PLIV_Set_MaskDO_Cen(PLIV_MaskDO *mdo, const float *cen) {
  return mdo != nullptr && set_every_shape(mdo, mdo->cen, cen);
}

bool PLIV_Set_MaskDO_Label(PLIV_MaskDO *mdo, const char *label) {
  if (mdo == nullptr || label == nullptr) return false;
  // Copied before the old label is freed, so the mask's own label may be passed in and a failed
  // copy leaves the old one in place.
  char *copy = PLIV_copy_string(label);
  if (copy == nullptr) return false;
  free(mdo->Label);
  mdo->Label = copy;
  return true;
}

bool PLIV_Set_MaskDO_Type(PLIV_MaskDO *mdo, const char *mtype) {
  if (mdo == nullptr || mtype == nullptr) return false;
  // Holds at most 62 characters and the terminator; a longer name is cut and true is still
  // returned. The name itself is not checked here.
  snprintf(mdo->mtype, 63, "%s", mtype);
  return true;
}

bool PLIV_MDO_SetParent(PLIV_MaskDO *mdo, const char *parent_idcode, int datum_index) {
  if (mdo == nullptr) return false;
  // The copy is taken before the free, so passing the mask's present parent code works. The datum
  // index is stored only along with a code and is -1 otherwise.
  char *copy = parent_idcode != nullptr ? PLIV_copy_string(parent_idcode) : nullptr;
  free(mdo->Parent_idcode_str);
  mdo->Parent_idcode_str = copy;
  mdo->Parent_datum_index = copy != nullptr ? datum_index : -1;
  return true;
}

bool PLIV_MDO_SetDropXYZ(PLIV_MaskDO *mdo, const float *xyz) {
  if (mdo == nullptr) return false;
  for (int k = 0; k < 3; ++k) mdo->drop_xyz[k] = xyz != nullptr ? xyz[k] : 0.0f;
  // The flag tells a drop at the origin from no drop, as both leave zeros in drop_xyz.
  mdo->has_drop_xyz = xyz != nullptr ? 1 : 0;
  return true;
}

// Averages the shape centres: (0, 0, 0) and (10, 0, 4) give (5, 0, 2). With a null out the result
// sits in a shared ring, so copy it if it must last.
float *PLIV_MDO_Center(const PLIV_MaskDO *mdo, float *out) {
  static float ring[10][3];
  static int next = 0;
  if (out == nullptr) out = next_result_buffer(ring, next);
  out[0] = out[1] = out[2] = 0.0f;
  if (mdo == nullptr || (mdo->N_obj >= 1 && mdo->cen == nullptr)) return out;
  double sum[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < mdo->N_obj; ++i)
    for (int k = 0; k < 3; ++k) sum[k] += mdo->cen[3 * i + k];
  for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(sum[k] / mdo->N_obj);
  return out;
}

// Writes low and high per axis in turn: x, x, y, y, z, z. A null mask gets -20 to 20 on each axis.
float *PLIV_MDO_XYZ_Range(const PLIV_MaskDO *mdo, float *out) {
  static const char FuncName[] = "PLIV_MDO_XYZ_Range";
  static float ring[10][6];
  static int next = 0;
  if (out == nullptr) out = next_result_buffer(ring, next);
  for (int k = 0; k < 3; ++k) {
    out[2 * k] = -20.0f;
    out[2 * k + 1] = 20.0f;
  }
  if (mdo == nullptr) return out;
  for (int k = 0; k < 3; ++k) {
    // Starts inverted so that the first shape sets both ends. If no shape or surface supplies
    // bounds, low stays above high, which a caller can test for.
    out[2 * k] = 1e24f;
    out[2 * k + 1] = -1e24f;
  }
  // The first letter selects the method and only lower case matches: 'b' covers "box" and "ball",
  // 'c' covers "cube", and 's' covers "sphere" and "surf", which take their bounds from the
  // surface.
  const char t = mdo->mtype[0];
  if (t == 'b' || t == 'c') {
    for (int i = 0; i < mdo->N_obj; ++i)
      for (int k = 0; k < 3; ++k) {
        // A centre of 10 with half-dimension 20 spans -10 to 30.
        const float lo = mdo->cen[3 * i + k] - mdo->hdim[3 * i + k];
        const float hi = mdo->cen[3 * i + k] + mdo->hdim[3 * i + k];
        if (lo < out[2 * k]) out[2 * k] = lo;
        if (hi > out[2 * k + 1]) out[2 * k + 1] = hi;
      }
  } else if (t == 's') {
    if (mdo->SO == nullptr) {
      PLR_Err("Surface not present");
      return out;
    }
    for (int k = 0; k < 3; ++k) {
      out[2 * k] = mdo->SO->MinDims[k];
      out[2 * k + 1] = mdo->SO->MaxDims[k];
    }
  } else {
    PLR_Err("Not ready for MDO->type=%s", mdo->mtype);
  }
  return out;
}

namespace {

// Adapters from the untyped object pointer of the query table; the pointer must refer to a mask.
float *mask_centre(const void *ado, float *cen) { return PLIV_MDO_Center(static_cast<const PLIV_MaskDO *>(ado), cen); }
float *mask_range(const void *ado, float *mM) { return PLIV_MDO_XYZ_Range(static_cast<const PLIV_MaskDO *>(ado), mM); }

}  // namespace

// The report of a mask is the viewer's (it adds it at start-up).
void PLIV_install_mask_queries(void) {
  // The whole table is fetched, altered in the mask entry and installed again, which keeps the
  // entries of the other kinds. An entry changed after the install call would stay in this local
  // table.
  PLIV_KindQueryTable t = PLIV_kind_query_table();
  PLIV_ADO_KindQueries &q = t.kind[MASK_type];
  q.center = mask_centre;
  q.range = mask_range;
  PLIV_install_kind_query_table(t);
}
