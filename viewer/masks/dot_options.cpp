/*
 * Changes the options of a "Dot" transform, saves its preprocessed parents and runs it again. The
 * settings live as text attributes in the "dotopts" element, which the functions reach through
 * PLIV_DotXform_Options. A setter stores the new value, rebuilds the regressors if they depend on
 * it and marks the parents pending; it does not run the transform itself. PLIV_DotXform_Apply does
 * that, by finding the callback the transform created and replaying its last event.
 */
#include "viewer/masks/dot_options.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/file_extensions.h"
#include "surface/datasets/file_format_codes.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_markup.h"
#include "surface/gifti/surface_dataset_files.h"
#include "surface/log/plain_report.h"
#include "surface/stats/seed_correlation.h"
#include "viewer/callbacks.h"
#include "viewer/common_fields.h"

namespace {

// A missing attribute counts as 0, and so does text that does not start with a number.
float attr_f(const NI_element *el, const char *name) {
  const char *v = NI_get_attribute(el, name);
  return v ? static_cast<float>(std::atof(v)) : 0.0f;
}

// Called last by the setters, once the new options are complete, so that a failed change marks
// nothing.
void mark_parents(PLIV_Xform *xf, NI_element *opts) {
  for (int i = 0; i < xf->N_parents; ++i) PLIV_DotXform_SetPending(opts, 1, xf->parents[i]);
}

// The time points of the first parent, or -1 when it is not loaded.
int series_length(PLIV_Xform *xf) {
  // Only the first parent is asked, so its length stands for all of them when the regressors are
  // made.
  PLIV_DSET *d = nullptr;
  if (xf->N_parents < 1 || !PLIV_is_ID_4_DSET(xf->parents[0], &d) || d == nullptr || d->dnel == nullptr) return -1;
  return d->dnel->vec_num;
}

// A field of the transform's window, when it has one, takes value and shows
// it.
void show_in_window(PLIV_ARROW_TEXT_FIELD *field, float value, bool integer) {
  // The value is stored before the hook runs because the hook is given only the field and the
  // number style.
  if (field == nullptr) return;
  field->value = value;
  PLIV_transform_hooks().xform_show_field(field, integer);
}

bool is_dot(const PLIV_Xform *xf) { return xf != nullptr && std::strcmp(xf->name, "Dot") == 0; }

// One file-name component from a label: letters, digits, '_', '-', '.';
// other characters become '_', leading dots are dropped, at most 100 kept.
std::string safe_component(const char *label) {
  // For example "../a b/c.1D" becomes "_a_b_c.1D": the two leading dots are dropped, and each
  // slash and the space turn into '_'. No slash survives, so a label cannot add a directory to the
  // name.
  std::string out;
  for (const char *p = label ? label : ""; *p && out.size() < 100; ++p) {
    // The cast is needed because isalnum is undefined for negative char values.
    const unsigned char c = static_cast<unsigned char>(*p);
    const bool ok = std::isalnum(c) || c == '_' || c == '-' || c == '.';
    if (out.empty() && c == '.') continue;
    out += ok ? static_cast<char>(c) : '_';
  }
  // Reached with a null or empty label, or one made of dots only.
  return out.empty() ? "dset" : out;
}

}  // namespace

// Null stands for a null transform, one of another kind, or one without the element; callers
// report these alike.
NI_element *PLIV_DotXform_Options(PLIV_Xform *xf) {
  if (!is_dot(xf) || xf->XformOpts == nullptr) return nullptr;
  return PLIV_FindNgrNamedElement(xf->XformOpts, "dotopts");
}

// True means that the band changed and the parents are pending. False covers both errors and an
// unchanged band, told apart only by the message.
bool PLIV_DotXform_NewBandPass(PLIV_Xform *xf, int keep_window, float low, float high) {
  static const char FuncName[] = {"PLIV_DotXform_NewBandPass"};
  if (low > high) {
    PLR_Err("Bad range");
    return false;
  }
  NI_element *opts = PLIV_DotXform_Options(xf);
  if (opts == nullptr) {
    PLR_Err("Failed to find dotopts");
    return false;
  }
  // The stored text is parsed back to float before comparing, so 0.01, kept as "0.010000", is
  // recognised as unchanged.
  if (low == attr_f(opts, "filter_below") && high == attr_f(opts, "filter_above")) return false;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", low);
  NI_set_attribute(opts, "filter_below", buf);
  std::snprintf(buf, sizeof buf, "%f", high);
  NI_set_attribute(opts, "filter_above", buf);
  // A nonzero keep_window leaves the fields as they are; without a window there is nothing to
  // update.
  if (keep_window == 0 && xf->gui != nullptr) {
    show_in_window(xf->gui->AF0, low, false);
    show_in_window(xf->gui->AF1, high, false);
  }
  mark_parents(xf, opts);
  return true;
}

// Unlike the band, the polort shapes the regressors, so they are rebuilt here for the length of
// the series. The smallest value accepted is -1.
bool PLIV_DotXform_NewPolort(PLIV_Xform *xf, int polort, int keep_window) {
  static const char FuncName[] = {"PLIV_DotXform_NewPolort"};
  if (polort < -1) {
    PLR_Err("Bad val");
    return false;
  }
  NI_element *opts = PLIV_DotXform_Options(xf);
  if (opts == nullptr) {
    PLR_Err("Failed to find dotopts");
    return false;
  }
  const char *stored = NI_get_attribute(opts, "polort");
  // Without a stored polort the current one counts as 0.
  if (polort == (stored ? std::atoi(stored) : 0)) return false;
  NI_set_attribute(opts, "polort", std::to_string(polort).c_str());
  if (keep_window == 0 && xf->gui != nullptr) show_in_window(xf->gui->AF2, static_cast<float>(polort), true);
  const int n = series_length(xf);
  if (n < 0) {
    PLR_Err("Could not find ts dset");
    return false;
  }
  const char *ort = NI_get_attribute(opts, "ortname");
  // The stored name is passed along so that a new polort keeps the regressors from the file. An
  // empty name means no file and is passed as null.
  if (!PLIV_DotXform_MakeOrts(opts, n, polort, ort && *ort ? ort : nullptr)) {
    PLR_Err("Failed to make orts");
    return false;
  }
  mark_parents(xf, opts);
  return true;
}

// There is no comparison with the stored name, so giving the same name again rebuilds the
// regressors.
bool PLIV_DotXform_NewOrtName(PLIV_Xform *xf, const char *ortname) {
  static const char FuncName[] = {"PLIV_DotXform_NewOrtName"};
  NI_element *opts = PLIV_DotXform_Options(xf);
  if (opts == nullptr) {
    PLR_Err("Failed to find dotopts");
    return false;
  }
  // A null name is stored as empty text, the form PLIV_DotXform_NewPolort reads back as no file.
  NI_set_attribute(opts, "ortname", ortname ? ortname : "");
  const int n = series_length(xf);
  if (n < 0) {
    PLR_Err("Could not find ts dset");
    return false;
  }
  const char *stored = NI_get_attribute(opts, "polort");
  // The current polort goes into the rebuild, with 0 when none is stored, as in
  // PLIV_DotXform_NewPolort.
  const int polort = stored ? std::atoi(stored) : 0;
  if (!PLIV_DotXform_MakeOrts(opts, n, polort, ortname && *ortname ? ortname : nullptr)) {
    PLR_Err("Failed to make orts");
    return false;
  }
  mark_parents(xf, opts);
  return true;
}

bool PLIV_SaveXformPreProcDsets(PLIV_Xform *xf, const char *prefix) {
  static const char FuncName[] = {"PLIV_SaveXformPreProcDsets"};
  if (!is_dot(xf)) {
    PLR_Err("Can't do %s\n", xf ? xf->name : "NULL");
    return false;
  }
  NI_element *opts = PLIV_DotXform_Options(xf);
  if (opts == nullptr) {
    PLR_Err("dotopt not found");
    return false;
  }
  // Parents are handled in order and a missing one ends the loop, so files already written for
  // earlier parents stay.
  for (int i = 0; i < xf->N_parents; ++i) {
    PLIV_DSET *d = nullptr;
    if (!PLIV_is_ID_4_DSET(xf->parents[i], &d) || d == nullptr) {
      PLR_Err("No parent");
      return false;
    }
    PLIV_DSET *pp = PLIV_GetDotPreprocessedDset(d, opts);
    if (pp == nullptr) {
      PLR_Err("PreProcParent not found");
      return false;
    }
    // Only the label is cleaned; the prefix is used as given and may hold a directory. With prefix
    // "out_" and label "run 1" the name is "out_run_1".
    const std::string name = std::string(prefix ? prefix : "") + safe_component(NI_get_attribute(d->ngr, "label"));
    // Written without replacing an existing file (the overwrite rule of all
    // writers).
    char *written = PLIV_WriteDset_PreserveID(name.c_str(), pp, PLIV_BINARY_ZARL, 0, 1);
    if (written) {
      std::fprintf(stderr, "Saved %s\n", written);
      // The returned name is allocated for the caller and is freed after printing.
      std::free(written);
    } else {
      std::fprintf(stderr, "Failed to save %s\n", name.c_str());
    }
  }
  return true;
}

bool PLIV_DotXform_Apply(PLIV_Xform *xf) {
  static const char FuncName[] = {"PLIV_DotXform_Apply"};
  if (!is_dot(xf)) {
    PLR_Err("Don't know what to do for this %s xform", xf ? xf->name : "NULL");
    return false;
  }
  if (PLIVg_CF == nullptr || PLIVg_CF->CallbackList == nullptr) return false;
  PLIV_Callback *cb = nullptr;
  // The callback is tied to the transform by idcode, and the first match in the list is taken.
  for (DListElmt *e = PLIVg_CF->CallbackList->head; e && cb == nullptr; e = e->next) {
    auto *c = static_cast<PLIV_Callback *>(e->data);
    if (c && std::strcmp(c->creator_xform_id, xf->idcode_str) == 0) cb = c;
  }
  if (cb == nullptr) return false;
  // Set before the callback is executed, which comes last, after its input is filled in.
  PLIV_SetCallbackPending(cb, true, 2);
  NI_element *ev = cb->function_input ? PLIV_FindNgrNamedElement(cb->function_input, "event_parameters") : nullptr;
  if (ev == nullptr) return false;
  // Copies the last event over the current one, so the callback runs for the same node, surface
  // and overlay as before. A field with no last value is set to empty text, so no older value
  // remains in it.
  for (const char *k : {"new_node", "SO_idcode", "overlay_name"}) {
    const std::string last = std::string("last_event.") + k, now = std::string("event.") + k;
    const char *v = NI_get_attribute(ev, last.c_str());
    NI_set_attribute(ev, now.c_str(), v ? v : "");
  }
  if (!PLIV_ExecuteCallback(cb, 1, nullptr, 1)) {
    PLR_Err("Failed executing callback");
    return false;
  }
  return true;
}
