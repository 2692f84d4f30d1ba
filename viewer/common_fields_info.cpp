/*
 * Builds one long text in a std::string and returns it as a heap copy. Sections follow a fixed
 * order: formatted lines go through add, while most sections made by other modules arrive as heap
 * texts that take appends and frees. Null members such as cwd or X are written as NULL rather than
 * followed, so a partly filled record can still be reported. Much of the text describes
 * process-wide state, such as the link table, the object vector and the colour database, and so
 * does not depend on which record is passed.
 */
#include "viewer/common_fields_info.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "runtime/pliv_env.h"
#include "runtime/trace.h"
#include "runtime/upcall_defaults.h"
#include "surface/colour/colour_database.h"
#include "surface/colour/colour_listings.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_info.h"
#include "surface/link/group_correlation_link.h"
#include "surface/link/link_streams.h"
#include "surface/log/report.h"
#include "viewer/callbacks.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/display_objects_info.h"
#include "viewer/view/transforms.h"

namespace {

// vasprintf sizes its own buffer, so long paths are not cut, and a line that cannot be formatted
// is left out. The attribute has the compiler check the arguments against the format.
__attribute__((format(printf, 2, 3))) void add(std::string &s, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  char *buf = nullptr;
  if (::vasprintf(&buf, fmt, ap) >= 0 && buf != nullptr) s += buf;
  va_end(ap);
  std::free(buf);
}

// Appends a heap text and frees it.
void take(std::string &s, char *text) {
  // text must come from malloc and must not be used after the call; null adds nothing.
  if (text != nullptr) s += text;
  std::free(text);
}

// Creation leaves SaveList null, which counts as 0 here.
int list_size(const DList *l) { return l != nullptr ? l->size : 0; }

// Stands in for the drawing library so that the report can call the hook without testing it.
char *no_widget_help(void) { return nullptr; }

constexpr PLIV_CommonFieldsInfoHooks kHeadlessInfo = {no_widget_help};
PLIV_CommonFieldsInfoHooks g_info_hooks = kHeadlessInfo;

}  // namespace

const PLIV_CommonFieldsInfoHooks &PLIV_common_fields_info_hooks(void) { return g_info_hooks; }

void PLIV_install_common_fields_info_hooks(const PLIV_CommonFieldsInfoHooks &hooks) {
  g_info_hooks = ORNU_with_defaults(hooks, kHeadlessInfo);
}

char *PLIV_CommonFieldsInfo(const PLIV_CommonFields *cf, int detail) {
  static const char FuncName[] = "PLIV_CommonFieldsInfo";
  if (cf == nullptr) return ::strdup(" NULL cf structure.\n");
  std::string s;
  add(s, "   CWD: %s\n", cf->cwd != nullptr ? cf->cwd : "NULL");
  const PLIV_LinkFields *links = PLIV_link_fields();
  for (int i = 0; i < PLIV_N_LINKS; ++i) {
    add(s, "   HostName: %s\n", links->HostName[i]);
    add(s, "   ZarlStream: %s\n", links->ZarlStream[i]);
  }
  if (const PLIV_X_Shared *X = cf->X) {
    add(s, "   X struct\n");
    add(s,
        "   NumForeSmoothing %d, NumFinalSmmothing %d\n   WarnClose %d, UseSameSurfCont %d, \n"
        "   SameSurfContOpen %d ButtonDown %d, WinOffsets %d %d\n",
        X->NumForeSmoothing, X->NumFinalSmoothing, X->WarnClose, X->UseSameSurfCont, X->SameSurfContOpen,
        X->ButtonDown, X->WinOffsets[0], X->WinOffsets[1]);
  } else {
    add(s, "   NULL X struct\n");
  }
  // Before the first registration this prints -1, and the loop below runs zero times.
  add(s, "   Available Groups: %d\n", cf->N_Group);
  for (int i = 0; cf->GroupList != nullptr && i < cf->N_Group; ++i)
    add(s, "      Group[%d]: %s\n", i, cf->GroupList[i] != nullptr ? cf->GroupList[i] : "NULL");
  add(s, "   DBG_trace = %d\n", DBG_trace);
  add(s, "   InOut_Notify = %d\n", cf->InOut_Notify);
  add(s, "   Echo_KeyPress = %d\n", cf->Echo_KeyPress);
  add(s, "   MemTrace = %d\n", cf->MemTrace);
  add(s, "   PointerSize = %d\n", cf->PointerSize);
  // Objects come from the global vector, not from cf, and at detail 0 whatever detail the caller
  // asked for.
  take(s, PLIV_DOv_Info(PLIVg_DOv, PLIVg_N_DOv, 0));
  s += "\n";
  if (cf->DsetList != nullptr) {
    add(s, "DsetList (Allow Replacement = %d):\n", cf->AllowDsetReplacement);
    // Every element is reached through its neighbour's link, so no "Unexpected nullness" case can arise.
    for (const DListElmt *el = cf->DsetList->head; el != nullptr; el = el->next) {
      const auto *dset = static_cast<const PLIV_DSET *>(el->data);
      if (dset == nullptr) {
        PLIV_SL_Err(
            "Unexpected NULL dset element in list!\nPlease report this occurrence to the maintainers of this "
            "program.");
        continue;
      }
      // The info function takes a non-const pointer, hence the cast; its text is freed here once
      // it has been copied into the report.
      char *info = PLIV_DsetInfo(const_cast<PLIV_DSET *>(dset), 0);
      add(s, "\n%s\n", info != nullptr ? info : "");
      std::free(info);
    }
  } else {
    add(s, "NULL DsetList\n");
  }
  s += "PLIV's list of environment variables:\n";
  take(s, PLIV_env_list_help(0, 2));
  s += "\n";
  // Read through the getter because record creation leaves cf->ColorDatabase null.
  if (const PLIV_ORNU_COLORS *db = PLIV_ColorDb_Get()) {
    s += "   Colormaps:\n";
    take(s, PLIV_ColorMapVec_Info(db->CMv, db->N_maps, detail));
    s += "\n";
  } else {
    s += "   No Colormaps.\n";
  }
  take(s, PLIV_Xforms_Info(cf->XformList, detail));
  s += "\n";
  take(s, PLIV_Callbacks_Info(cf->CallbackList, detail));
  s += "\n";
  add(s, "Pointer last seen in viewer: %d\n", cf->PointerLastInViewer);
  // The group-correlation set-up is kept by its link, not by this record.
  take(s, PLIV_GAVSET_Info(PLIV_GAVCOR_set(), 0));
  s += "\n";
  add(s, "autorecord: %s\n",
      cf->autorecord != nullptr && cf->autorecord->FullName != nullptr ? cf->autorecord->FullName : "NULL");
  add(s, "SaveList: %d elements\n", list_size(cf->SaveList));
  // The widget-help registry belongs to the drawing library, which hands
  // its text up.
  char *widgets = g_info_hooks.widget_help_text();
  s += "Documented Widgets:\n";
  s += widgets != nullptr ? widgets : "NULL";
  std::free(widgets);
  (void)detail;
  return ::strdup(s.c_str());
}

void PLIV_Show_CommonFields(const PLIV_CommonFields *cf, FILE *out) {
  char *s = PLIV_CommonFieldsInfo(cf, 1);
  if (out == nullptr) out = stderr;
  // Printed through %s because the report may itself hold percent signs, for instance in a path.
  std::fprintf(out, "%s", s != nullptr ? s : "");
  std::free(s);
}
