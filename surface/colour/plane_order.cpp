/*
 * Keeps the stacking order of an object's colour planes. The order is stored as a PlaneOrder
 * number in each plane; for every operation a temporary sorted list is built from the plane array,
 * changed if need be, and its positions are written back as new numbers. Building a list already
 * renumbers the planes it holds, so even producing the order text writes to them. Moving a plane
 * swaps list neighbours, and adding one uses the size of its stack as the next free number.
 */
#include "surface/colour/plane_order.h"

#include <cstdlib>
#include <cstring>

#include "runtime/text_buffer.h"
#include "runtime/trace.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_labels.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"

namespace {

// The object's plane array and count (surfaces directly, other kinds
// through the viewer's hook).
PLIV_OVERLAYS **planes_of(void *ado, int *N) {
  *N = 0;
  if (ado == nullptr) return nullptr;
  if (*static_cast<int *>(ado) == SO_type) {
    auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
    *N = SO->N_Overlays;
    return SO->Overlays;
  }
  PLIV_OVERLAYS **p = PLIV_colour_upcalls().object_overlays(ado, N);
  // A null array must not come with a count left over from the hook, since PLIV_AddNewPlane reads
  // the count alone.
  if (p == nullptr) *N = 0;
  return p;
}

PLIV_OVERLAYS *datum_plane(const DListElmt *el) { return static_cast<PLIV_OVERLAY_LIST_DATUM *>(el->data)->Overlay; }

// Shifts backgrounds below all foregrounds as long as orders stay under N. With 4 planes a
// background of order 2 gets key -2 and a foreground of order 0 keeps key 0.
int sort_key(const PLIV_OVERLAYS *S, int N) { return S->isBackGrnd ? S->PlaneOrder - N : S->PlaneOrder; }

DList *new_list() {
  auto *list = static_cast<DList *>(std::malloc(sizeof(DList)));
  // The list is given the datum destructor, so dlist_destroy frees the small wrappers and leaves
  // the planes alone.
  if (list) dlist_init(list, PLIV_FreeOverlayListDatum);
  return list;
}

void free_list(DList *list) {
  if (list == nullptr) return;
  dlist_destroy(list);
  std::free(list);
}

PLIV_OVERLAY_LIST_DATUM *new_datum(PLIV_OVERLAYS *S) {
  auto *d = static_cast<PLIV_OVERLAY_LIST_DATUM *>(std::malloc(sizeof(PLIV_OVERLAY_LIST_DATUM)));
  if (d) d->Overlay = S;
  return d;
}

// Swaps the plane's element with its neighbour above (up) or below.
bool move_plane(void *ado, const char *Name, bool up, const char *FuncName) {
  int ind = -1;
  PLIV_OVERLAYS *S = PLIV_Fetch_OverlayPointer(ado, Name, &ind);
  if (S == nullptr) {
    PLIV_S_Err(up ? "Plane does not exist in SO->Overlays. (identified by name)"
                   : "Plane does not exist in Object's Overlays. (identified by name)");
    return false;
  }
  // Only the plane's own stack is listed, so a move can't carry a foreground plane below a
  // background one or the reverse.
  DList *list = PLIV_OverlaysToOrderedList(ado, S->isBackGrnd ? -1 : 1);
  DListElmt *el = list->head;
  while (el != nullptr && datum_plane(el) != S) el = el->next;
  if (el == nullptr) {
    PLIV_S_Err("Strange, real strange.");
    free_list(list);
    return false;
  }
  if (up && el != list->tail) {
    void *data = nullptr;
    // The neighbour is noted before el leaves the list, and the datum is reinserted beyond it:
    // moving A up in A, B, C gives B, A, C. For the top plane this branch is skipped and the call
    // still succeeds.
    DListElmt *next = el->next;
    (void)dlist_remove(list, el, &data);
    (void)dlist_ins_next(list, next, data);
  } else if (!up && el != list->head) {
    void *data = nullptr;
    DListElmt *prev = el->prev;
    (void)dlist_remove(list, el, &data);
    (void)dlist_ins_prev(list, prev, data);
  }
  (void)PLIV_ListOrderToPlaneOrder(list);
  // Frees the list and its wrappers; the new order survives in the PlaneOrder fields.
  free_list(list);
  return true;
}

}  // namespace

void PLIV_FreeOverlayListDatum(void *ODv) { std::free(ODv); }

DList *PLIV_OverlaysToOrderedList(void *ado, int Opt) {
  ENTRY("PLIV_OverlaysToOrderedList");
  DList *list = new_list();
  if (list == nullptr) PLIV_alloc_problem("PLIV_OverlaysToOrderedList");
  int N = 0;
  PLIV_OVERLAYS **planes = planes_of(ado, &N);
  for (int i = 0; planes != nullptr && i < N; ++i) {
    PLIV_OVERLAYS *S = planes[i];
    if (S == nullptr) continue;
    // Any selector other than 1 and -1 passes both tests and lists all planes.
    if ((Opt == 1 && S->isBackGrnd) || (Opt == -1 && !S->isBackGrnd)) continue;
    PLIV_OVERLAY_LIST_DATUM *d = new_datum(S);
    if (d == nullptr) PLIV_alloc_problem("PLIV_OverlaysToOrderedList");
    if (list->size == 0) {
      (void)dlist_ins_next(list, nullptr, d);
      continue;
    }
    const int key = sort_key(S, N);
    // Insertion sort: the new plane goes before the first one whose key is not smaller. On equal
    // keys the plane later in the array therefore ends up below the earlier one, and the
    // renumbering that follows makes this permanent.
    DListElmt *el = list->head;
    while (el != nullptr && sort_key(datum_plane(el), N) < key) el = el->next;
    if (el != nullptr)
      (void)dlist_ins_prev(list, el, d);
    else
      (void)dlist_ins_next(list, list->tail, d);
  }
  (void)PLIV_ListOrderToPlaneOrder(list);
  RETURN(list);
}

bool PLIV_ListOrderToPlaneOrder(DList *listop) {
  ENTRY("PLIV_ListOrderToPlaneOrder");
  if (listop == nullptr) RETURN(true);
  // Each stack has its own count, so a list of two backgrounds and three foregrounds is numbered
  // 0, 1 and then 0, 1, 2. Planes missing from the list keep their numbers.
  int k = 0;
  for (DListElmt *el = listop->head; el; el = el->next)
    if (datum_plane(el)->isBackGrnd) datum_plane(el)->PlaneOrder = k++;
  k = 0;
  for (DListElmt *el = listop->head; el; el = el->next)
    if (!datum_plane(el)->isBackGrnd) datum_plane(el)->PlaneOrder = k++;
  RETURN(true);
}

int PLIV_GetLargestBackroundOrder(DList *listop) {
  ENTRY("PLIV_GetLargestBackroundOrder");
  // A result of 0 can mean no background plane or a lone one at order 0.
  int best = 0;
  for (DListElmt *el = listop ? listop->head : nullptr; el; el = el->next)
    if (datum_plane(el)->isBackGrnd && datum_plane(el)->PlaneOrder > best) best = datum_plane(el)->PlaneOrder;
  RETURN(best);
}

int PLIV_GetSmallestForegroundOrder(DList *listop) {
  ENTRY("PLIV_GetSmallestForegroundOrder");
  if (listop == nullptr) RETURN(-1);
  // An empty list gives -1, the same as a null one.
  int best = listop->size - 1;
  for (DListElmt *el = listop->head; el; el = el->next)
    if (!datum_plane(el)->isBackGrnd && datum_plane(el)->PlaneOrder < best) best = datum_plane(el)->PlaneOrder;
  RETURN(best);
}

char *PLIV_PlaneOrder_Info(void *ado) {
  ENTRY("PLIV_PlaneOrder_Info");
  PLIV_STRING *SS = PLIV_StringAppend(nullptr, nullptr);
  const struct {
    int sel;
    const char *tag, *empty;
  } stacks[2] = {{-1, "BK", "Empty Background list\n"}, {1, "FG", "Empty Foreground list\n"}};
  for (const auto &st : stacks) {
    // The ordered list is never null (running out of memory ends in
    // PLIV_alloc_problem), so "NULL Background list" and "NULL Foreground list" have no case.
    DList *list = PLIV_OverlaysToOrderedList(ado, st.sel);
    // Each stack is listed separately, so the orders printed below are the freshly renumbered
    // ones, bottom plane first.
    if (list->size == 0) SS = PLIV_StringAppend(SS, st.empty);
    for (DListElmt *el = list->head; el; el = el->next) {
      const PLIV_OVERLAYS *S = datum_plane(el);
      SS = PLIV_StringAppend_va(SS, "%s: %s o%d (%s)\n", st.tag, S->Label ? S->Label : "NULL", S->PlaneOrder,
                                S->Name ? S->Name : "NULL");
    }
    free_list(list);
  }
  SS = PLIV_StringAppend(SS, nullptr);
  if (SS == nullptr) RETURN(nullptr);
  // The text outlives its wrapper: only the PLIV_STRING struct is freed, and the characters pass
  // to the caller.
  char *s = SS->s;
  std::free(SS);
  RETURN(s);
}

void PLIV_Print_PlaneOrder(void *ado, FILE *Out) {
  static const char FuncName[] = {"PLIV_Print_PlaneOrder"};
  ENTRY("PLIV_Print_PlaneOrder");
  char *s = PLIV_PlaneOrder_Info(ado);
  if (s == nullptr) {
    PLIV_S_Err("Failed in PLIV_PlaneOrder_Info.");
    EXRETURN;
  }
  std::fprintf(Out ? Out : stdout, "%s", s);
  std::free(s);
  EXRETURN;
}

bool PLIV_MovePlaneUp(void *ado, const char *Name) {
  static const char FuncName[] = {"PLIV_MovePlaneUp"};
  ENTRY("PLIV_MovePlaneUp");
  RETURN(move_plane(ado, Name, true, FuncName));
}

bool PLIV_MovePlaneDown(void *ado, const char *Name) {
  static const char FuncName[] = {"PLIV_MovePlaneDown"};
  ENTRY("PLIV_MovePlaneDown");
  RETURN(move_plane(ado, Name, false, FuncName));
}

PLIV_OVERLAYS *PLIV_NewPlaneSearch(void *ado, PLIV_OVERLAYS *Overlay) {
  static const char FuncName[] = {"PLIV_NewPlaneSearch"};
  ENTRY("PLIV_NewPlaneSearch");
  if (ado == nullptr || Overlay == nullptr) {
    PLIV_S_Err("You sent me NULLS!");
    RETURN(nullptr);
  }
  int N = 0;
  PLIV_OVERLAYS **planes = planes_of(ado, &N);
  // Identity is tested before the name, so a plane already held is returned itself even if another
  // plane shares its name.
  for (int i = 0; planes != nullptr && i < N; ++i)
    if (planes[i] == Overlay) RETURN(Overlay);
  int ind = -1;
  RETURN(PLIV_Fetch_OverlayPointer(ado, Overlay->Name, &ind));
}

bool PLIV_AddNewPlane(void *ado, PLIV_OVERLAYS *Overlay, void *dov, int N_dov, int DuplicateFlag) {
  static const char FuncName[] = {"PLIV_AddNewPlane"};
  ENTRY("PLIV_AddNewPlane");
  if (ado == nullptr || Overlay == nullptr) {
    PLIV_S_Err("You sent me NULLS!");
    RETURN(false);
  }
  if (PLIV_NewPlaneSearch(ado, Overlay) != nullptr) {
    if (DuplicateFlag) {
      // True here does not mean that Overlay was attached. If the match was by name, the object
      // keeps its own record and the one passed in stays with the caller.
      PLIV_S_Note("Plane exists in Overlays. Preserving old one.");
      RETURN(true);
    }
    PLIV_S_Err(
        "Plane exists in Overlays either \nby pointer %p or by name (%s).\nBoth of these must be unique "
        "because DuplicateFlag=%d\n",
        static_cast<void *>(Overlay), Overlay->Name ? Overlay->Name : "NULL", DuplicateFlag);
    PLIV_S_Note("Allora");
    DBG_print_stack(stderr);
    RETURN(false);
  }
  if (Overlay->OptScl != nullptr && Overlay->OptScl->BiasVect != nullptr) {
    PLIV_SL_Err("New overlay plane cannot have coordinate bias.\nNot yet at least.\n");
    RETURN(false);
  }
  const int kind = *static_cast<int *>(ado);
  int N = 0;
  (void)planes_of(ado, &N);
  // Tested before the addition: an object with 48 planes accepts one more, and one with 49 is
  // refused.
  if (N >= PLIV_MAX_PLANES_PER_OBJECT) {
    PLIV_SL_Crit("Too many color overlays.");
    RETURN(false);
  }
  // Never null (see PLIV_PlaneOrder_Info): "NULL ForeList" and "NULL BackList" have no case.
  DList *fore = PLIV_OverlaysToOrderedList(ado, 1);
  // Building the two lists closes gaps in the numbering, which is what makes the stack size the
  // next free order. Foregrounds at 0, 5 and 9 become 0, 1 and 2, and the new foreground gets 3.
  DList *back = PLIV_OverlaysToOrderedList(ado, -1);
  DList *own = Overlay->isBackGrnd ? back : fore;
  // Kept so that a failed attachment can put the number back.
  const int old_order = Overlay->PlaneOrder;
  Overlay->PlaneOrder = own->size;  // on top of its stack
  bool attached = false;
  switch (kind) {
    case SO_type: {
      auto *SO = static_cast<PLIV_SurfaceObject *>(ado);
      if (SO->Overlays == nullptr) {
        PLIV_S_Err("Surface has no colour-plane slots");
        break;
      }
      // The slot array is not enlarged here; it must already have room at index N_Overlays.
      SO->Overlays[SO->N_Overlays++] = Overlay;
      attached = true;
      // Related surfaces are offered the plane only once this surface holds it, and only when a
      // list of objects was given.
      if (dov != nullptr && N_dov > 0) PLIV_colour_upcalls().share_surface_overlay(SO, Overlay, dov, N_dov);
      break;
    }
    case VO_type:
    case TRACT_type:
    case CDOM_type:
      attached = PLIV_colour_upcalls().append_object_overlay(ado, Overlay);
      if (!attached) PLIV_S_Err("Failed to append Overlay");
      break;
    case GDSET_type: PLIV_S_Warn("Should not have multiple planes for graph dsets"); break;
    default: PLIV_S_Err("Not ready for type %s\n", PLIV_ObjectTypeCode2ObjectTypeName(kind)); break;
  }
  // A plane that was not attached is reported as not added, its order as it was.
  if (!attached) Overlay->PlaneOrder = old_order;
  // The lists served only for numbering and are freed whether or not the plane was attached.
  free_list(fore);
  free_list(back);
  RETURN(attached);
}

bool PLIV_isDsetColumn_inferred(const PLIV_DSET *dset, int icol) {
  ENTRY("PLIV_isDsetColumn_inferred");
  // The label is a copy to be freed here. A null label counts as not inferred, and free accepts
  // null.
  char *lbl = PLIV_DsetColLabelCopy(dset, icol, 0);
  const bool inferred = lbl != nullptr && std::strstr(lbl, "(inferred)") != nullptr;
  std::free(lbl);
  RETURN(inferred);
}
