// The menu-widget record of viewer and controller windows: the widgets of
// one menu (slot 0 the pull-down, slot k the k-th item of the menu's
// table), their count and an optional chooser list.  Without a window the
// slots stay null.
#pragma once

// A widget of the window system (the toolkit's widget record), declared
// here without the toolkit so that the headless viewer needs no X.
struct _WidgetRec;
typedef struct _WidgetRec *PLIV_Widget;

typedef struct {
  PLIV_Widget *mw;    // N_mw widget slots; null when the record has none
  int N_mw;
  void *lw;           // chooser list (a scrolled-list record), or null
  int mw_type;        // written by the menu builder: 2 pull-down, 3 pop-up, 4 option menu, -123 arrow field
  void *af;           // the arrow field of a menu built as one (owned; plain storage), or null
} PLIV_MENU_WIDGET;

// A new record; with N above 0 it holds N null slots and N_mw is N, with N
// 0 both are empty.  Null (after an error message) for a negative N or
// when memory runs out.  Released with PLIV_Free_MenuWidget.
PLIV_MENU_WIDGET *PLIV_Alloc_MenuWidget(int N);
// Releases the record: the chooser list's window, the menu widget (slot 0)
// and the chooser list go through the window hooks in that order (nothing
// happens to them without a window), then the slots and the record.  Returns null so that callers write the
// result back into their field; null is accepted.
PLIV_MENU_WIDGET *PLIV_Free_MenuWidget(PLIV_MENU_WIDGET *mw);
