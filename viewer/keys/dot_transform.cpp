// The D key's seed-correlation transform: its outputs, planes and callback.
#include "viewer/keys/dot_transform.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "markup/ni_columns.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/stats/seed_correlation.h"
#include "viewer/callbacks.h"
#include "viewer/colour/colour_plane_controls.h"
#include "viewer/controllers/dataset_load_hooks.h"
#include "viewer/controllers/remix.h"
#include "viewer/keys/key_press.h"
#include "viewer/keys/key_window.h"
#include "viewer/objects/contralateral_objects.h"
#include "viewer/objects/domain_parents.h"
#include "viewer/objects/mappable_surface.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/view/transforms.h"

namespace {

const char kKey[] = "PLIV_D_Key";

// A message of the D key under the head of its kind; an interactive call
// also logs it with a pop-up.
void say(int kind, int line, const char *text, const char *callmode) {
  PLIV_report_head(kind, kKey, "PLIV_input", line);
  std::fprintf(stderr, "%s\n", text);
  if (PLIV_KeyIsInteractive(callmode)) PLIV_KeyLog(kKey, text, kind, MLA_PopUp);
}

int columns(const PLIV_DSET *d) { return d != nullptr && d->dnel != nullptr ? d->dnel->vec_num : 0; }

// An "ORNU_atr" element named atr_name holding the codes joined by ";".
NI_element *code_list(const char *atr_name, const char (*codes)[PLIV_XFORM_CODE_LENGTH], int n) {
  std::string joined;
  for (int i = 0; i < n; ++i) joined += (i ? ";" : "") + std::string(codes[i]);
  NI_element *el = NI_new_data_element("ORNU_atr", 1);
  if (el == nullptr) return nullptr;
  NI_set_attribute(el, "atr_name", atr_name);
  const char *text[1] = {joined.c_str()};
  NI_add_column(el, NI_STRING, text);
  return el;
}

// Output i of the transform on its surface: computed, listed, recorded as
// a child, shown as a new current plane with the symmetric correlation
// range.  False after the message of the failing step.
bool make_output(PLIV_Xform *xf, int i, const double *seed, NI_element *opts) {
  static const char FuncName[] = "PLIV_D_Key";
  PLIV_DSET *parent = nullptr;
  if (!PLIV_is_ID_4_DSET(xf->parents[i], &parent) || parent == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "You've really done it this time!");
    return false;
  }
  PLIV_SurfaceObject *so = nullptr;
  if (!PLIV_is_ID_4_SO(xf->parent_domains[i], &so) || so == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "You've really really done it this time!");
    return false;
  }
  PLIV_DSET *out = nullptr;
  if (!PLIV_dot_product(parent, seed, &out, opts) || out == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Failed to create dot product");
    PLIV_FreeDset(out);
    return false;
  }
  for (const char *atr : {"domain_parent_idcode", "geometry_parent_idcode"})
    if (const char *v = NI_get_attribute(parent->ngr, atr)) NI_set_attribute(out->ngr, atr, v);
  if (PLIV_InsertDsetPointer(&out, PLIVg_CF->DsetList, 0) != 1) {
    const char *label = out != nullptr ? NI_get_attribute(out->ngr, "label") : nullptr;
    PLIV_report_head(MLK_Error, FuncName, "PLIV_input", __LINE__);
    std::fprintf(stderr, "Failed to insert pointer for %s\n", label != nullptr ? label : "(NULL)");
    PLIV_FreeDset(out);
    return false;
  }
  // The list owns the output from here on.
  if (!PLIV_AddXformChild(xf, PLIV_sdset_id(out))) {
    PLIV_KeyError(FuncName, __LINE__, "Failed to add child");
    return false;
  }
  if (NI_get_attribute(out->ngr, "label") == nullptr) PLIV_LabelDset(out, nullptr);
  const std::string name = std::string("overlay.") + PLIV_sdset_id(out);
  PLIV_OVERLAYS *ov = PLIV_CreateOverlayPointer(name.c_str(), out, so->idcode_str, nullptr);
  if (ov == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in CreateOverlayPointer.\n", FuncName);
    return false;
  }
  if (!PLIV_AddNewPlane(so, ov, PLIVg_DOv, PLIVg_N_DOv, 0)) {
    PLIV_report_head(MLK_Critical, FuncName, "PLIV_input", __LINE__);
    std::fprintf(stderr, "Failed in PLIV_AddNewPlane\n");
    PLIV_KeyLog(FuncName, "Failed in PLIV_AddNewPlane", MLK_Critical, MLA_Log);
    PLIV_FreeOverlayPointer(ov);
    return false;
  }
  ov->GlobalOpacity = 1.0f;
  ov->ShowMode = 1;
  ov->SymIrange = 1;
  // Colours from the correlation itself, clipped to the fixed range and
  // drawn a little darker than the map, nothing thresholded away.
  ov->OptScl->BrightFact = 0.8f;
  ov->OptScl->ThreshRange[0] = ov->OptScl->ThreshRange[1] = 0.0;
  ov->OptScl->ThreshStats[0] = 0.0f;
  ov->OptScl->ApplyClip = true;
  ov->OptScl->find = 0;
  ov->OptScl->AutoIntRange = 0;
  ov->OptScl->IntRange[0] = -0.5;
  ov->OptScl->IntRange[1] = 0.5;
  PLIV_X_SurfCont *cont = PLIV_SO_SurfCont(so);
  if (cont != nullptr) cont->curColPlane = ov;
  if (so->N_Overlays > 0) PLIV_colour_plane_controls().init_colour_plane_window(so, so->Overlays[so->N_Overlays - 1]);
  PLIV_key_window().plane_fields(so, ov);
  if (!PLIV_ColorizePlane(ov) || !PLIV_Remixedisplay(so)) return false;
  PLIV_RefreshShownDsetList(so);
  return true;
}

// The callback of the transform's outputs, with the codes the callback
// input names.
bool make_callback(PLIV_Xform *xf) {
  static const char FuncName[] = "PLIV_D_Key";
  PLIV_Callback *cb = PLIV_NewCallback("PLIV_dot_product_CB", 1, PLIV_dot_product_CB, xf->children[0],
                                       xf->parent_domains[0], xf->idcode_str);
  if (cb == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Failed to create callback");
    return false;
  }
  for (int i = 1; i < xf->N_children; ++i)
    if (!PLIV_AddCallbackParent(cb, xf->children[i], xf->parent_domains[i])) {
      PLIV_KeyError(FuncName, __LINE__, "Failed to add parent");
      return false;
    }
  NI_element *ts = code_list("ts_dsets_idcode", xf->parents, xf->N_parents);
  if (ts == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Failed to add ts_dsets_idcode");
    return false;
  }
  NI_add_to_group(cb->function_input, ts);
  NI_element *dots = code_list("dot_dsets_idcode", xf->children, xf->N_children);
  if (dots == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Failed to add dot_dsets_idcode");
    return false;
  }
  NI_add_to_group(cb->function_input, dots);
  PLIV_FlushCallbackEventParameters(cb);
  if (NI_element *data = NI_new_data_element("callback.data", 0)) {
    NI_set_attribute(data, "data_type", "ts_vec");
    NI_add_to_group(cb->function_input, data);
  }
  cb->active = 1;
  PLIV_SetCallbackPending(cb, false, 0);
  return true;
}

}  // namespace

int PLIV_DotKey_Transform(PLIV_SurfaceViewer *sv, const char *callmode) {
  static const char FuncName[] = "PLIV_D_Key";
  PLIV_SurfaceObject *so = PLIV_SV_Focus_SO(sv);
  if (so == nullptr) {
    say(MLK_Error, __LINE__, "No surface in focus.\nCannot dot.", callmode);
    return 0;
  }
  PLIV_X_SurfCont *cont = PLIV_SO_SurfCont(so);
  auto *plane = cont != nullptr ? static_cast<PLIV_OVERLAYS *>(cont->curColPlane) : nullptr;
  PLIV_DSET *dset = plane != nullptr ? plane->dset_link : nullptr;
  if (dset == nullptr || PLIVg_CF == nullptr || PLIVg_CF->DsetList == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Nothing to dot");
    PLIV_KeyLog(FuncName, "Nothing to dot", MLK_Error, MLA_Log);
    return 0;
  }
  if (so->SelectedNode < 0) {
    say(MLK_Warning, __LINE__, "No selected node.\nNothing to dot.", callmode);
    return 1;
  }
  // A transform made for this dataset is switched off and on.
  const char *id = PLIV_sdset_id(dset);
  PLIV_Xform *made = PLIV_Find_XformByParent("Dot", id, nullptr);
  if (made != nullptr && PLIV_Find_CallbackByCreatorXformID(made->idcode_str) == nullptr) {
    // An earlier build stopped before its callback was made: there is
    // nothing that could be switched on.
    say(MLK_Error, __LINE__, "The dot product transform of this dataset is incomplete.\nCannot dot.", callmode);
    return 0;
  }
  if (made != nullptr) {
    // An inactive transform (0 or negative) comes back on.
    PLIV_SetXformActive(made, made->active > 0 ? -1 : 1, 0);
    say(MLK_Notice, __LINE__, made->active > 0 ? "Dot product callback active" : "Dot product callback inactive",
        callmode);
    return 1;
  }
  if (columns(dset) < 3) {
    say(MLK_Warning, __LINE__, "Need more than 3 values per node.\nNothing to dot.", callmode);
    return 1;
  }
  PLIV_Xform *xf = PLIV_NewXform("Dot", id, so->idcode_str);
  if (xf == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Failed to create transform");
    return 0;
  }
  PLIV_SurfaceObject *other = nullptr;
  // The twin takes the same seed, so it must have as many values per node.
  if (PLIV_DSET *twin = PLIV_Contralateral_dset(dset, so, &other);
      twin != nullptr && other != nullptr && columns(twin) == columns(dset)) {
    if (!PLIV_AddXformParent(xf, PLIV_sdset_id(twin), other->idcode_str)) {
      PLIV_KeyError(FuncName, __LINE__, "Failed to add parent");
      return 0;
    }
  } else {
    PLIV_KeyNotice(FuncName, __LINE__, "No contralateral dset ", false);
  }
  // The options belong to the transform from the start, so that a failed
  // step below leaves nothing unowned.
  NI_element *opts = PLIV_set_dotopts(nullptr, columns(dset), 1, 1, 2, nullptr, 0.1f, 0.01f);
  if (opts == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Failed to make dot product options");
    return 0;
  }
  NI_add_to_group(xf->XformOpts, opts);
  int n = 0;
  // Seed from the preprocessed rows: the raw series preprocessed alone gives the seed node itself r far below 1.
  std::unique_ptr<double, decltype(&std::free)> seed(PLIV_DotSeedSeries(dset, so->SelectedNode, opts, &n), std::free);
  if (seed == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Failed to preprocess time series.");
    return 0;
  }
  for (int i = 0; i < xf->N_parents; ++i)
    if (!make_output(xf, i, seed.get(), opts)) return 0;
  seed.reset();
  PLIV_SetXformActive(xf, 1, 0);
  if (!make_callback(xf)) return 0;
  say(MLK_Notice, __LINE__, "Dot product callback active", callmode);
  PLIV_transform_hooks().xform_initialize_window(xf);
  return 1;
}
