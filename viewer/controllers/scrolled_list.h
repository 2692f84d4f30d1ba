// The scrolled selection-list record of the viewer and object controllers,
// the draw-ROI window and the colour-map lists: what the list window will
// offer and how it behaves.  The window itself is made the first time the
// list is shown; this record needs no display.
//
// Field names as other descriptions give them: PLIV_ScrolledList =
// PLIV_SCROLLED_LIST = PLIV_LIST_WIDGET, Hidden = hidden, Entries =
// contents, LastPosition = last_position.
#pragma once

#include "viewer/controllers/table_field.h"
#include "viewer/objects/assemble_lists.h"

typedef void (*PLIV_ListCallback)(PLIV_TableWidget w, void *client_data, void *call_data);

typedef struct PLIV_SCROLL_LIST {
  PLIV_TableWidget ListShell;  // made when first shown (the list's TopLevel shell)
  PLIV_TableWidget RowCol;     // "Tonka"
  PLIV_TableWidget ListWidget;
  PLIV_TableWidget PlaceRef;
  int PlaceMode;
  int Policy;                  // 0 single, 1 browse, 2 multiple, 3 extended
  unsigned char Sorted;
  unsigned char NoDuplicates;
  PLIV_ListCallback OnDefault;
  void *OnDefaultData;
  PLIV_ListCallback OnSelect;
  void *OnSelectData;
  PLIV_ListCallback OnClose;
  void *OnCloseData;
  char *Label;                 // owned; the list window's name and title
  unsigned char Hidden;        // 1 while not shown
  PLIV_ASSEMBLE_LIST_STRUCT *Entries;  // owned
  int LastPosition;            // -1: none
  int WidthPixels;
} PLIV_ScrolledList;

// A new record holding the arguments, Hidden 1, LastPosition -1 and the
// width (125 when width is not positive).  Null after "Null Label" (also
// logged with a pop-up) when label is null, or after "Failed to allocate".
PLIV_ScrolledList *PLIV_AllocateScrolledList(const char *label, int policy, bool no_duplicates, bool sorted,
                                             PLIV_TableWidget place_ref, int place_mode, int width,
                                             PLIV_ListCallback on_default, void *on_default_data,
                                             PLIV_ListCallback on_select, void *on_select_data,
                                             PLIV_ListCallback on_close, void *on_close_data);
// Releases the label, the entries and the record, never the widgets.  Null
// accepted; returns null.
PLIV_ScrolledList *PLIV_FreeScrolledList(PLIV_ScrolledList *SL);
// Points the list's default-action, selection and close callbacks at new
// client data; a null datum leaves that callback's data as it was.  False
// for a null list.
bool PLIV_UpdateScrolledListData(PLIV_ScrolledList *SL, void *default_data, void *select_data, void *close_data);
