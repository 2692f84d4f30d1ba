// The Surface Controller's "Switch Dset" list worked as a user works it:
// its rows, a double click on one (real events, XTest), and a dataset
// chosen through the list.
//
// Include it after two_hemispheres.h.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "surface/colour/overlay_record.h"
#include "viewer/controllers/scrolled_list.h"

#include <Xm/List.h>

namespace two_hemispheres {

// The texts of the list's rows, top first.
inline std::vector<std::string> list_rows(Widget list) {
  XmStringTable items = nullptr;
  int n = 0;
  XtVaGetValues(list, XmNitems, &items, XmNitemCount, &n, nullptr);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    char *t = static_cast<char *>(
        XmStringUnparse(items[i], nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    out.push_back(t != nullptr ? t : "");
    XtFree(t);
  }
  return out;
}

// The start of a row's text that fits in the list's width, as a user sees
// it (the list's fonts, its margins and shadow left out of its width).
inline std::string row_as_seen(Widget list, const std::string &row) {
  XmRenderTable fonts = nullptr;
  Dimension width = 0, margin = 0, highlight = 0, shadow = 0;
  XtVaGetValues(list, XmNrenderTable, &fonts, XmNwidth, &width, XmNlistMarginWidth, &margin, XmNhighlightThickness,
                &highlight, XmNshadowThickness, &shadow, nullptr);
  const int room = static_cast<int>(width) - 2 * (margin + highlight + shadow);
  size_t n = 0;
  while (n < row.size()) {
    XmString s = XmStringCreateLocalized(const_cast<char *>(row.substr(0, n + 1).c_str()));
    const int w = XmStringWidth(fonts, s);
    XmStringFree(s);
    if (w > room) break;
    ++n;
  }
  return row.substr(0, n);
}

// The 1-based row of the list whose text holds `stem`, 0 when none.
inline int row_of(Widget list, const char *stem) {
  const std::vector<std::string> rows = list_rows(list);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].find(stem) != std::string::npos) return static_cast<int>(i) + 1;
  return 0;
}

// A double click of button 1 on row `row` of the list (real events).
inline void double_click_row(Widget list, int row) {
  Position x = 0, y = 0;
  Dimension w = 0, h = 0;
  XmListPosToBounds(list, row, &x, &y, &w, &h);
  Position rx = 0, ry = 0;
  XtTranslateCoords(list, static_cast<Position>(x + w / 2), static_cast<Position>(y + h / 2), &rx, &ry);
  Display *dpy = XtDisplay(list);
  raise_shells(list);
  XTestFakeMotionEvent(dpy, -1, rx, ry, CurrentTime);
  for (int k = 0; k < 2; ++k) {
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  }
  XFlush(dpy);
}

// The list of controller c, opened by a click on its "Switch Dset"
// button; null when it does not come up.
inline PLIV_ScrolledList *open_dataset_list(PLIV_X_SurfCont *c, std::string *said) {
  Widget button = on_page(c, "*Switch Dset");
  if (button == nullptr) return nullptr;
  Printed printed;
  click(button, XtGetMultiClickTime(XtDisplayOfObject(button)) + 100);
  auto *SL = static_cast<PLIV_ScrolledList *>(c->ChooserList);
  const bool open = SL != nullptr && ornu_test::wait_until(
                                         [&] { return SL->ListShell != nullptr && mapped(static_cast<Widget>(SL->ListShell)); },
                                         10000, nullptr, settle);
  *said += printed.take();
  return open ? SL : nullptr;
}

// The row of the open list naming `stem` double-clicked; true once the
// controller shows a dataset whose name holds `stem` and the list is closed,
// without a word of failure.
inline bool choose_row(PLIV_X_SurfCont *c, PLIV_ScrolledList *SL, const char *stem, std::string *said) {
  const int row = row_of(static_cast<Widget>(SL->ListWidget), stem);
  if (row == 0) return false;
  Printed printed;
  double_click_row(static_cast<Widget>(SL->ListWidget), row);
  const bool chosen = ornu_test::wait_until(
      [&] {
        auto *plane = static_cast<PLIV_OVERLAYS *>(c->curColPlane);
        return plane != nullptr && plane->Name != nullptr && std::strstr(plane->Name, stem) != nullptr &&
               !mapped(static_cast<Widget>(SL->ListShell));
      },
      10000, nullptr, settle);
  const std::string out = printed.take();
  *said += out;
  return chosen && out.find("I guess failure was an option.") == std::string::npos;
}

// "Switch Dset" pressed and the row naming `stem` double-clicked.
inline bool choose_dataset(PLIV_X_SurfCont *c, const char *stem, std::string *said) {
  PLIV_ScrolledList *SL = open_dataset_list(c, said);
  return SL != nullptr && choose_row(c, SL, stem, said);
}

}  // namespace two_hemispheres
