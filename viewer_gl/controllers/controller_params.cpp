// Bringing a controller's title, summary, drawing-mode menu and notebook
// page up to date for the object it shows.
#include "viewer_gl/controllers/controller_windows.h"

#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/string_fields.h"
#include "runtime/trace.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/view/standard_views.h"
#include "viewer_gl/controllers/controller_menus.h"

namespace {

const char *const kModule = "PLIV_display";
// Null as long as there is no PLIVg_CF; callers test the result before reading UseSameSurfCont.
PLIV_X_Shared *shared() { return PLIVg_CF != nullptr ? PLIVg_CF->X : nullptr; }

// The title as a shown object's label gives it; false when the cut fails.
bool set_title(PLIV_X_SurfCont *c, void *ado, const char *kind_word) {
  // A null label gives empty brackets, as in "[] Surface Controller".
  const char *label = PLIV_ADO_Label(ado);
  std::string shown = label != nullptr ? label : "";
  if (shown.size() > 40) {
    char *cut = PLIV_truncate_string(shown.c_str(), 40);
    // The shortened copy is on the heap and is freed once it has been copied into shown. On
    // failure the window keeps its former title.
    if (cut == nullptr) return false;
    shown = cut;
    std::free(cut);
  }
  const std::string title = "[" + shown + "] " + kind_word + " Controller";
  XtVaSetValues(c->TLS, XtNtitle, title.c_str(), nullptr);
  return true;
}

std::string summary_text(void *ado) {
  const char *label = PLIV_ADO_Label(ado);
  char *L = label != nullptr ? PLIV_set_string_length(label, ' ', 27) : nullptr;
  char buf[512];
  const int N = PLIV_ADO_N_Datum(ado);
  switch (PLIV_ADO_type(ado)) {
    case SO_type: {
      auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
      std::snprintf(buf, sizeof buf, "%s\n%d nodes: %d tri.", L ? L : "???", SO->N_Node, SO->N_FaceSet);
      break;
    }
    case TRACT_type: {
      auto *TDO = static_cast<PLIV_TractDO *>(ado);
      // Without a network both counts read -1, which tells a missing network from an empty one
      // with 0 bundles.
      const int B = TDO->net != nullptr ? TDO->net->N_bundles : -1;
      const int T = TDO->net != nullptr ? Network_N_tracts(TDO->net, false) : -1;
      std::snprintf(buf, sizeof buf, L ? "%s \n%d bnd. %d trc. %d pts." : "%s\n%d bnd. %d trc. %d pts.",
                    L ? L : "???", B, T, N);
      break;
    }
    // The lone blank after the newline keeps this summary two lines high, like the others.
    case MASK_type: std::snprintf(buf, sizeof buf, "Current: %s\n ", L ? L : "???"); break;
    case GRAPH_LINK_type: {
      const char *variant = PLIV_ADO_variant(ado);
      if (L != nullptr)
        std::snprintf(buf, sizeof buf, "%s\n%d edges, variant %s.", L, N, variant ? variant : "");
      else
        std::snprintf(buf, sizeof buf, "???\n%d edges.", N);
      break;
    }
    default: std::snprintf(buf, sizeof buf, "%s\n%d data vals.", L ? L : "???", N); break;
  }
  std::free(L);
  return buf;
}

void set_summary(PLIV_X_SurfCont *c, void *ado) {
  if (c->SummaryLabel == nullptr) return;
  const std::string text = summary_text(ado);
  // XmStringCreateLtoR turns the newline in the text into a line break of the label.
  XmString s = XmStringCreateLtoR(const_cast<char *>(text.c_str()), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
  XtVaSetValues(c->SummaryLabel, XmNlabelString, s, nullptr);
  XmStringFree(s);
}

void turn_to_page(PLIV_X_SurfCont *c, void *ado) {
  PLIV_X_Shared *X = shared();
  if (X == nullptr || !X->UseSameSurfCont) return;
  const int n = PLIV_PageWidgetToNumber(X->SharedContNotebook, c->NotebookPage);
  // Page numbers start at 1, so 0 means that the controller's widget is not among the notebook's
  // pages.
  if (n == 0) {
    const char *label = PLIV_ADO_Label(ado);
    PLIV_report_printed(MLK_Error, "PLIV_Init_SurfCont_SurfParam", kModule, __LINE__,
                        "Failed to find controller page for surface %s", label ? label : "(nil)");
  } else if (!X->ButtonDown) {
    PLIV_SetSurfContPageNumber(X->SharedContNotebook, n);
  }
}

// Nothing to refresh: the same object, and its page in front (or no pages).
bool up_to_date(PLIV_X_SurfCont *c, void *previous, void *ado) {
  // previous has to be the current object read before PLIV_SurfCont_SetcurDOp, otherwise the two
  // would be equal on every call and a change of object would go unseen.
  if (previous != ado) return false;
  PLIV_X_Shared *X = shared();
  if (X == nullptr || !X->UseSameSurfCont) return true;
  return PLIV_isCurrentContPage(X->SharedContNotebook, c->NotebookPage) == 1;
}

}  // namespace

// Chooses the routine by object type: surfaces have their own because they also carry the render
// mode menu, the other accepted types share one. Returns 1 on success and 0 on failure; a null
// object gives 0 without a message.
int PLIV_Init_SurfCont_SurfParam(void *ado) {
  static const char FuncName[] = {"PLIV_Init_SurfCont_SurfParam"};
  if (ado == nullptr) return 0;
  const int t = PLIV_ADO_type(ado);
  switch (t) {
    case SO_type: return PLIV_Init_SurfCont_SurfParam_SO(static_cast<PLIV_SurfaceObject *>(ado));
    case VO_type:
    case TRACT_type:
    case MASK_type:
    case CDOM_type: return PLIV_Init_SurfCont_SurfParam_ADO(ado);
    case GRAPH_LINK_type:
      // A graph link is shown on behalf of a dataset, so one whose dataset cannot be found is
      // refused before its controller is touched.
      if (PLIV_find_GLDO_Dset(static_cast<PLIV_GraphLinkDO *>(ado)) == nullptr) {
        PLIV_S_Err("Failed to find dset for gldo %s!!!", PLIV_ADO_Label(ado) ? PLIV_ADO_Label(ado) : "NULL");
        return 0;
      }
      return PLIV_Init_SurfCont_SurfParam_ADO(ado);
    // A bare graph dataset does not say which variant to show; the caller has to pass the graph
    // link instead.
    case GDSET_type:
      PLIV_S_Err("Should not send me DOs that can't be displayed \nwithout variant info");
      return 0;
    default: PLIV_S_Err("Rien de rien for %s", PLIV_ObjectTypeCode2ObjectTypeName(t)); return 0;
  }
}

int PLIV_Init_SurfCont_SurfParam_SO(PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_Init_SurfCont_SurfParam_SO"};
  PLIV_X_SurfCont *c = SO != nullptr ? PLIV_ADO_Cont(SO) : nullptr;
  // The controller must already have a current object: a null one is an error here, not a first
  // use.
  void *previous = c != nullptr ? PLIV_SurfCont_GetcurDOp(c) : nullptr;
  if (previous == nullptr) {
    PLIV_S_Err("Failed to retrieve DO");
    return 0;
  }
  if (PLIV_ADO_type(previous) != SO_type) {
    PLIV_S_Err("Did not expect type mismatch here.");
    return 0;
  }
  if (!PLIV_SurfCont_SetcurDOp(c, SO)) {
    PLIV_S_Err("Failed to set current pointer");
    return 0;
  }
  // The new current object is recorded before this test, so a controller whose window is not built
  // yet still remembers it and the call succeeds. With the same object and its page in front
  // nothing is rewritten, the render menu included.
  if (c->TLS == nullptr || up_to_date(c, previous, SO)) return 1;
  set_title(c, SO, "Surface");
  set_summary(c, SO);
  PLIV_MENU_WIDGET *menu = c->ModeMenus[PLIV_CONT_MODE_RENDER];
  // Just modes 0 to 4 have a menu entry. Another value is reported and leaves the menu as it was,
  // but the page is still turned.
  if (SO->PolyMode < 0 || SO->PolyMode > 4) {
    std::fprintf(stderr, "Error %s: Unexpected something.\n", FuncName);
  } else if (menu != nullptr && menu->mw != nullptr && menu->mw[0] != nullptr) {
    // The label of the "Drw" table's entry of that value.
    const char *want = nullptr;
    for (const PLIV_MENU_ITEM *item = PLIV_RenderModeMenu; item->label != nullptr && want == nullptr; ++item)
      if (item->callback_data == SO->PolyMode + 1) want = item->label;
    // mw[0] is the option menu itself and the entries start at mw[1]; five modes make 5 the last
    // index tried. An entry is matched by its widget name against the table label, so the two must
    // stay the same text.
    for (int i = 1; want != nullptr && i < menu->N_mw && i < 6; ++i)
      if (menu->mw[i] != nullptr && std::strcmp(XtName(menu->mw[i]), want) == 0) {
        // Makes the option menu show the matching entry as its current choice.
        XtVaSetValues(menu->mw[0], XmNmenuHistory, menu->mw[i], nullptr);
        break;
      }
  }
  turn_to_page(c, SO);
  return 1;
}

// Stricter than the surface routine: a missing window is an error here, and it is found before the
// current object changes.
int PLIV_Init_SurfCont_SurfParam_ADO(void *ado) {
  static const char FuncName[] = {"PLIV_Init_SurfCont_SurfParam_ADO"};
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (c == nullptr || c->TLS == nullptr) {
    const char *label = ado != nullptr ? PLIV_ADO_sLabel(ado) : nullptr;
    // Either ado or c may be null on this path, so each argument is guarded on its own.
    PLIV_S_Err("NULL input on ADO %s type %s (%p, TLS %p)", label ? label : "NULL",
               ado != nullptr ? PLIV_ObjectTypeCode2ObjectTypeName(PLIV_ADO_type(ado)) : "NULL ADO!",
               static_cast<void *>(c), c != nullptr ? c->TLS : nullptr);
    PLIV_S_Note("NULL input on ADO");
    DBG_traceback();
    return 0;
  }
  void *previous = PLIV_SurfCont_GetcurDOp(c);
  if (previous == nullptr) {
    PLIV_S_Err("Failed to retrieve DO");
    return 0;
  }
  const int pt = PLIV_ADO_type(previous), t = PLIV_ADO_type(ado);
  // A graph controller's current object is the graph link that shows the
  // dataset: compare the kinds of what is shown.
  if (pt != t && !(t == GRAPH_LINK_type && pt == GDSET_type)) {
    PLIV_S_Err("Type mismatch: oado is %d (%s), ado is %d (%s)", pt, PLIV_ObjectTypeCode2ObjectTypeName(pt), t,
               PLIV_ObjectTypeCode2ObjectTypeName(t));
    PLIV_S_Note("DO type mismatch");
    DBG_traceback();
    return 0;
  }
  if (!PLIV_SurfCont_SetcurDOp(c, ado)) {
    PLIV_S_Err("Failed to set curDOp");
    return 0;
  }
  // From here on the work is for the display alone; the current object is already set. The page is
  // turned last, after title and summary have been written.
  if (up_to_date(c, previous, ado)) return 1;
  set_title(c, ado, PLIV_ObjectKind_Label(ado));
  set_summary(c, ado);
  turn_to_page(c, ado);
  return 1;
}
