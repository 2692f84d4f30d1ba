/*
 * Looks up, turns and removes pages of the Motif notebook that holds the object controllers. A
 * page is known by its widget, which its controller keeps in NotebookPage; its number is looked up
 * when needed, because removing a page renumbers the others. The walks over page numbers start at
 * 1 and stop at the first number without a single page, so removal has to close the gap it makes.
 * A turn from the "Switch" field runs through PLIV_cb_SurfCont_SwitchPage to
 * PLIV_SetSurfContPageNumber, which writes the number back into the controllers' fields, and ends
 * with the surface toggles. Objects are reached through the global table PLIVg_DOv.
 */
#include "viewer_gl/controllers/controller_pages.h"

#include <Xm/Notebook.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "surface/log/printed_reports.h"
#include "viewer/colour_bar/option_toggles.h"
#include "viewer/controllers/table_field.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer_gl/controllers/controller_parts.h"
#include "viewer_gl/controllers/controller_windows_internal.h"

using namespace controller_windows_internal;

namespace controller_windows_internal {

// Pairs of page number and widget in ascending number order, without skip; a null skip leaves
// nothing out. The order among pages with equal numbers is unspecified, as std::sort is not
// stable.
std::vector<std::pair<int, Widget>> notebook_pages(Widget notebook, Widget skip) {
  WidgetList kids = nullptr;
  Cardinal n = 0;
  XtVaGetValues(notebook, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  std::vector<std::pair<int, Widget>> pages;
  for (Cardinal i = 0; i < n; ++i) {
    if (kids[i] == skip) continue;
    unsigned char type = 0;
    int number = 0;
    XtVaGetValues(kids[i], XmNnotebookChildType, &type, XmNpageNumber, &number, nullptr);
    // A notebook's children also include tabs and its page scroller, which must not be counted or
    // numbered as pages.
    if (type == XmPAGE) pages.emplace_back(number, kids[i]);
  }
  std::sort(pages.begin(), pages.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  return pages;
}

}  // namespace controller_windows_internal

// Pages form the outer loop, so the objects come out in page order and not in the order of
// PLIVg_DOv.
void **PLIV_DOsInSurfContNotebook(Widget notebook) {
  static const char FuncName[] = {"PLIV_DOsInSurfContNotebook"};
  static void *list[1000];
  int n = 0;
  list[0] = nullptr;
  if (notebook == nullptr) return list;
  const int pages = PLIV_Notebook_PageCount(notebook);
  for (int pg = 1; pg <= pages; ++pg) {
    XmNotebookPageInfo info{};
    // Anything but exactly one page at this number ends the walk, and the objects found so far are
    // returned.
    if (XmNotebookGetPageInfo(notebook, pg, &info) != XmPAGE_FOUND) return list;
    for (int i = 0; i < PLIVg_N_DOv && PLIVg_DOv != nullptr; ++i) {
      const int t = PLIVg_DOv[i].ObjectType;
      // The mask controller has its page too: without it, it would not
      // open and close with the other pages.
      if (t != SO_type && t != VO_type && t != GDSET_type && t != TRACT_type && t != MASK_type) continue;
      PLIV_X_SurfCont *c = PLIVg_DOv[i].OP != nullptr ? PLIV_ADO_Cont(PLIVg_DOv[i].OP) : nullptr;
      // Several objects may share one controller; taking the controller's current object makes
      // them all yield the same entry.
      void *cur = c != nullptr ? PLIV_SurfCont_curADO(c) : nullptr;
      if (cur == nullptr) continue;
      const char *id = PLIV_ADO_idcode(cur);
      bool listed = false;
      for (int k = 0; k < n && !listed; ++k) {
        const char *other = PLIV_ADO_idcode(list[k]);
        // The same object counts as listed by pointer or by equal id; a null id on either side
        // leaves just the pointer test.
        listed = list[k] == cur || (id != nullptr && other != nullptr && std::strcmp(id, other) == 0);
      }
      if (listed || c->NotebookPage != info.page_widget) continue;
      // Slot 999 is kept for the terminating null: with n at 998 the last object goes into 998 and
      // the null into 999.
      if (n >= 999) {
        PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__,
                            "Too many surface controllers (%d)\nWill need to increase limit", n);
        return list;
      }
      list[n++] = cur;
      list[n] = nullptr;
    }
  }
  return list;
}

int PLIV_Notebook_PageCount(Widget notebook) {
  if (notebook == nullptr) return 0;
  int last = 0;
  XtVaGetValues(notebook, XmNlastPageNumber, &last, nullptr);
  return last;
}

int PLIV_PageWidgetToNumber(Widget notebook, Widget page) {
  if (notebook == nullptr || page == nullptr) return 0;
  const int last = PLIV_Notebook_PageCount(notebook);
  for (int pg = 1; pg <= last; ++pg) {
    XmNotebookPageInfo info{};
    if (XmNotebookGetPageInfo(notebook, pg, &info) != XmPAGE_FOUND) return 0;
    if (info.page_widget == page) return pg;
  }
  return 0;
}

void PLIV_RemoveContPage(Widget notebook, Widget page) {
  if (notebook == nullptr || page == nullptr) return;
  int current = 0;
  XtVaGetValues(notebook, XmNcurrentPageNumber, &current, nullptr);
  // Both the current and the removed number must be read before the renumbering below changes
  // them.
  const int removed = PLIV_PageWidgetToNumber(notebook, page);
  // The other pages in their order, numbered again from 1.
  const std::vector<std::pair<int, Widget>> pages = notebook_pages(notebook, page);
  XtUnmanageChild(page);
  // The leaving page gets a number past those of the remaining ones, so it cannot share a number
  // with them. Xt may put off the actual destruction until the running callback returns, and the
  // widget is still a child until then.
  XtVaSetValues(page, XmNpageNumber, static_cast<int>(pages.size()) + 1, nullptr);
  for (size_t k = 0; k < pages.size(); ++k)
    XtVaSetValues(pages[k].second, XmNpageNumber, static_cast<int>(k) + 1, nullptr);
  const int last = pages.empty() ? 1 : static_cast<int>(pages.size());
  // Keeps the same page in front when an earlier one goes. With 4 pages, page 3 in front and page
  // 2 removed, old page 3 becomes 2 and current drops to 2. If the front page 4 is itself removed,
  // current is cut to the new last number, 3.
  if (removed > 0 && current > removed) --current;
  if (current > last) current = last;
  if (current < 1) current = 1;
  XtDestroyWidget(page);
  // An emptied notebook still gets last and current page 1, not 0.
  XtVaSetValues(notebook, XmNlastPageNumber, last, XmNcurrentPageNumber, current, nullptr);
}

int PLIV_isCurrentContPage(Widget notebook, Widget page) {
  if (notebook == nullptr) return 0;
  int current = 0;
  XtVaGetValues(notebook, XmNcurrentPageNumber, &current, nullptr);
  XmNotebookPageInfo info{};
  if (XmNotebookGetPageInfo(notebook, current, &info) != XmPAGE_FOUND) return 0;
  return info.page_widget == page ? 1 : 0;
}

bool PLIV_ADO_isCurColPlane_Shown(const PLIV_OVERLAYS *cp, void *ado) {
  const PLIV_X_Shared *X = PLIVg_CF != nullptr ? PLIVg_CF->X : nullptr;
  // With separate controller windows there is no page to be hidden behind another, so the plane
  // test alone decides.
  if (X == nullptr || !X->UseSameSurfCont) return PLIV_ADO_isCurColPlane(cp, ado);
  const PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
  if (c == nullptr || X->SharedContNotebook == nullptr) return false;
  return PLIV_ADO_isCurColPlane(cp, ado) && PLIV_isCurrentContPage(X->SharedContNotebook, c->NotebookPage) == 1;
}

int PLIV_SetSurfContPageNumber(Widget notebook, int page) {
  static const char FuncName[] = {"PLIV_SetSurfContPageNumber"};
  if (notebook == nullptr || page < 1) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__, "NULL widget or bad page number %d", page);
    return 0;
  }
  const int last = PLIV_Notebook_PageCount(notebook);
  if (page > last) {
    PLIV_report_printed(MLK_Error, FuncName, kModule, __LINE__,
                        "Request to switch to page %d, but have %d pages total.", page, last);
    return 0;
  }
  XtVaSetValues(notebook, XmNcurrentPageNumber, page, nullptr);
  // The page has already been turned, so having no objects to update still counts as success.
  if (PLIVg_DOv == nullptr || PLIVg_N_DOv <= 0) return 1;
  // Receives indices into PLIVg_DOv, at most one per object, hence the size.
  std::vector<int> list(static_cast<size_t>(PLIVg_N_DOv));
  const int n = PLIV_ADOs_WithSurfCont(PLIVg_DOv, PLIVg_N_DOv, list.data());
  for (int k = 0; k < n; ++k) {
    void *ado = PLIVg_DOv[list[k]].OP;
    PLIV_X_SurfCont *c = PLIV_ADO_Cont(ado);
    PLIV_ARROW_TEXT_FIELD *AF = c != nullptr ? c->ArrowFields[PLIV_CONT_ARROW_SWITCH_PAGE] : nullptr;
    // A field without its rc widget has not been built yet and is passed over.
    if (AF == nullptr || AF->rc == nullptr) continue;
    PLIV_ArrowField_SetMax(AF, static_cast<float>(last));
    PLIV_ArrowField_SetValue(AF, static_cast<float>(page));
    if (c->SwitchObjLabel != nullptr) {
      // The object the controller shows: objects that share a controller
      // (a surface and its domain parent) would each write their own name
      // there, the last one listed winning.
      void *shown = PLIV_SurfCont_GetcurDOp(c);
      XmString s = XmStringCreateLocalized(const_cast<char *>(PLIV_ADO_CropLabel(shown != nullptr ? shown : ado, 40)));
      XtVaSetValues(c->SwitchObjLabel, XmNlabelString, s, nullptr);
      // The label widget keeps its own copy of the string, so this one is freed here.
      XmStringFree(s);
    }
  }
  return 1;
}

void PLIV_cb_SurfCont_SwitchPage(void *ado) {
  static const char FuncName[] = {"PLIV_cb_SurfCont_SwitchPage"};
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  PLIV_ARROW_TEXT_FIELD *AF = c != nullptr ? c->ArrowFields[PLIV_CONT_ARROW_SWITCH_PAGE] : nullptr;
  if (AF == nullptr) return;
  PLIV_OVERLAYS *cp = PLIV_ADO_CurColPlane(ado);
  if (!same_window()) {
    std::fprintf(stderr, "Error %s: UseSameSurfCont is not set\n", FuncName);
    return;
  }
  Widget nb = shared()->SharedContNotebook;
  // The cast drops any fraction, so 2.7 asks for page 2. When the turn is refused, the field goes
  // back to the number of this controller's own page, so it does not go on showing a page that
  // does not exist.
  if (!PLIV_SetSurfContPageNumber(nb, static_cast<int>(AF->value)))
    PLIV_ArrowField_SetValue(AF, static_cast<float>(PLIV_PageWidgetToNumber(nb, c->NotebookPage)));
  PLIV_SurfCont_SyncPlaneToggles(ado, cp);
}

void PLIV_SurfCont_SyncPlaneToggles(void *ado, PLIV_OVERLAYS *cp) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  // A null cp is an ordinary case: the "Switch" callback passes on the current plane without
  // testing it, and objects other than surfaces come through here too.
  if (c == nullptr || cp == nullptr || !PLIV_ADO_isSO(ado)) return;
  if (c->AlphaOpacityFalloffToggle != nullptr)
    XmToggleButtonSetState(static_cast<Widget>(c->AlphaOpacityFalloffToggle), cp->AlphaOpacityFalloff ? True : False,
                           True);
  if (c->BoxOutlineThreshToggle != nullptr)
    XmToggleButtonSetState(static_cast<Widget>(c->BoxOutlineThreshToggle), cp->BoxOutlineThresh ? True : False, False);
}
