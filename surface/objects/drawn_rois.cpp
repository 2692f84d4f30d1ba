/*
 * Creates, joins, prints and frees regions drawn on a surface. Data inserted in a drawn ROI's
 * stroke list belong to the ROI, because the list is set up with PLIV_FreeROIDatum as its
 * destructor. The action stack refers to such data too, so the release has to tell done actions
 * from undone ones to free each datum once. Both joins run through join_data, which rewrites ROId2
 * and only reads ROId1. The two allocators make their main blocks first, test them together and
 * free them all when one is missing.
 */
#include "surface/objects/drawn_rois.h"

#include <cstdlib>
#include <cstring>

#include "runtime/ni_uniq.h"
#include "runtime/parsed_names.h"
#include "surface/log/action_stack.h"
#include "surface/log/command_lists.h"
#include "surface/log/plain_report.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/objects/object_registry.h"

namespace {

// Both counters rise with every successful allocation, labelled or not, so automatic numbers can
// skip: after a first drawn ROI with its own label, the next one without a label is "auto label
// 2".
int drawn_roi_counter = 1;
int plain_roi_counter = 0;

char side_letter(int side) {
  switch (side) {
    case -1: return 'E';
    case 0: return '-';
    case 1: return 'B';
    case 2: return 'L';
    case 3: return 'R';
    // Printed with %c this ends the text early, so a surface with an unknown side gets the plane
    // name "ROI." without its state.
    default: return '\0';
  }
}

const char *side_name(int side) {
  switch (side) {
    case -1: return "side_error";
    case 0: return "no_side";
    case 1: return "LR";
    case 2: return "L";
    case 3: return "R";
    default: return "BadNewsCandidate";
  }
}

// Finds the surface in the object vector as it stands at the call. The caller reads side, state
// and label at once and keeps no pointer, so a drawn ROI does not depend on the surface staying
// registered. Null, for a null code or no registry vector, leads to the default colour plane.
const PLIV_SurfaceObject *registered_surface(const char *idcode) {
  if (!idcode) return nullptr;
  int *N_dov = nullptr;
  PLIV_DO *dov = PLIV_object_registry().common(&N_dov);
  if (!dov || !N_dov) return nullptr;
  return PLIV_object_registry().find_surface(dov, *N_dov, idcode);
}

void print_list(FILE *out, const int *v, int n) {
  for (int i = 0; i < n; ++i) fprintf(out, "%d: %d\t", i, v[i]);
  fprintf(out, "\n");
}

}  // namespace

PLIV_DrawnROI *PLIV_AllocateDrawnROI(const char *Parent_idcode_str, int DrawStatus, int Type, const char *Label,
                                     int iLabel) {
  static const char FuncName[] = {"PLIV_AllocateDrawnROI"};
  auto *D = static_cast<PLIV_DrawnROI *>(calloc(1, sizeof(PLIV_DrawnROI)));
  if (!D) {
    fprintf(stderr, "Error %s: Failed allocating.\n", FuncName);
    return nullptr;
  }
  D->idcode_str = static_cast<char *>(calloc(50, 1));
  D->Parent_idcode_str = Parent_idcode_str ? PLIV_copy_string(Parent_idcode_str) : nullptr;
  // The 20 bytes for a missing label hold "auto label " (11 characters), up to 8 digits and the
  // end byte.
  D->Label = static_cast<char *>(calloc(Label ? strlen(Label) + 1 : 20, 1));
  D->ROIstrokelist = static_cast<DList *>(calloc(1, sizeof(DList)));
  // A null parent code also ends here, since its copy stays null. The list header has no elements
  // and is not initialised yet, so a plain free is enough for it.
  if (!D->idcode_str || !D->Parent_idcode_str || !D->Label || !D->ROIstrokelist) {
    fprintf(stderr, "Error %s: Failed allocating.\n", FuncName);
    free(D->idcode_str);
    free(D->Parent_idcode_str);
    free(D->Label);
    free(D->ROIstrokelist);
    free(D);
    return nullptr;
  }
  UNIQ_idcode_fill(D->idcode_str);
  const PLIV_SurfaceObject *SO = registered_surface(Parent_idcode_str);
  if (SO && SO->Label) {
    char stmp[12];
    // Three characters go to the dots and the side letter, which leaves 8 for the state: side 2
    // with state "smoothwm" just fits as ".L.smoothwm", and anything longer is cut.
    snprintf(stmp, sizeof stmp, ".%c.%s", side_letter(SO->Side), SO->State ? SO->State : "");
    D->ColPlaneName = PLIV_append_string("ROI", stmp);
    D->Parent_side = SO->Side;
  } else {
    D->ColPlaneName = PLIV_copy_string("DefROIpl");
    D->Parent_side = 0;
  }
  const float fill[4] = {1, 0, 0, 1}, edge[4] = {0, 0, 1, 1};
  memcpy(D->FillColor, fill, sizeof fill);
  memcpy(D->EdgeColor, edge, sizeof edge);
  D->EdgeThickness = 2;
  // Must come before the first stroke is inserted: it empties the header and names the destructor
  // that later frees each datum with its paths.
  dlist_init(D->ROIstrokelist, PLIV_FreeROIDatum);
  D->CE = nullptr;
  D->N_CE = -1;
  if (Label)
    strcpy(D->Label, Label);
  else
    snprintf(D->Label, 20, "auto label %d", drawn_roi_counter);
  D->DrawStatus = DrawStatus;
  D->Type = Type;
  D->iLabel = iLabel;
  D->ActionStack = PLIV_CreateActionStack();
  D->StackPos = nullptr;
  D->ColorByLabel = 1;
  ++drawn_roi_counter;
  return D;
}

bool PLIV_freeDrawnROI(PLIV_DrawnROI *D) {
  if (!D) return true;
  free(D->Parent_idcode_str);
  free(D->idcode_str);
  free(D->Label);
  free(D->ColPlaneName);
  if (D->ROIstrokelist) PLIV_EmptyDestroyList(D->ROIstrokelist);
  if (D->ActionStack) {
    // Undone actions (those after the position) hold data that are no
    // longer in the stroke list: their own release frees them.  The data
    // of done actions went with the stroke list.
    while (D->ActionStack->tail != nullptr && D->ActionStack->tail != D->StackPos) {
      // With actions A, B, C and the position at A, C and then B are taken off here, and A is left
      // for PLIV_DestroyActionStack. A null position means that everything was undone, so the loop
      // empties the whole stack.
      void *record = nullptr;
      dlist_remove(D->ActionStack, D->ActionStack->tail, &record);
      PLIV_FreeActionStackData(record);
    }
    PLIV_DestroyActionStack(D->ActionStack);
  }
  free(D->CE);
  free(D);
  return true;
}

PLIV_ROI *PLIV_AllocateROI(const char *Parent_idcode_str, int Type, const char *Label, int N_ElInd, const int *ElInd) {
  static const char FuncName[] = {"PLIV_AllocateROI"};
  auto *R = static_cast<PLIV_ROI *>(calloc(1, sizeof(PLIV_ROI)));
  // A negative count skips these allocations and falls into the failure branch below, where the
  // zero-filled record makes each free a call on null.
  if (R && N_ElInd >= 0) {
    R->idcode_str = static_cast<char *>(calloc(50, 1));
    R->Parent_idcode_str = Parent_idcode_str ? PLIV_copy_string(Parent_idcode_str) : nullptr;
    R->Label = static_cast<char *>(calloc(Label ? strlen(Label) + 1 : 20, 1));
    // A count of 0 still gets one element, so that a null ElInd can only mean a failed allocation.
    R->ElInd = static_cast<int *>(calloc(N_ElInd > 0 ? N_ElInd : 1, sizeof(int)));
  }
  if (!R || N_ElInd < 0 || !R->idcode_str || !R->Parent_idcode_str || !R->Label || !R->ElInd) {
    fprintf(stderr, "Error %s: Failed allocating.\n", FuncName);
    if (R) {
      free(R->idcode_str);
      free(R->Parent_idcode_str);
      free(R->Label);
      free(R->ElInd);
      free(R);
    }
    return nullptr;
  }
  UNIQ_idcode_fill(R->idcode_str);
  R->N_ElInd = N_ElInd;
  if (ElInd && N_ElInd > 0) memcpy(R->ElInd, ElInd, sizeof(int) * (size_t)N_ElInd);
  if (Label)
    strcpy(R->Label, Label);
  else
    snprintf(R->Label, 20, "auto label %d", plain_roi_counter);
  R->Type = Type;
  ++plain_roi_counter;
  return R;
}

bool PLIV_freeROI(PLIV_ROI *R) {
  if (!R) return true;
  free(R->Parent_idcode_str);
  free(R->idcode_str);
  free(R->Label);
  free(R->ElInd);
  free(R);
  return true;
}

PLIV_ROI_DATUM *PLIV_AllocROIDatum(void) { return static_cast<PLIV_ROI_DATUM *>(calloc(1, sizeof(PLIV_ROI_DATUM))); }

void PLIV_FreeROIDatum(void *data) {
  auto *d = static_cast<PLIV_ROI_DATUM *>(data);
  if (!d) return;
  free(d->nPath);
  free(d->tPath);
  free(d);
}

// Compares node paths in order, so 1 2 3 and 3 2 1 differ; type, action and triangles play no
// part. Two data without a node array are not equal, even when both counts are 0.
bool PLIV_isROIdequal(const PLIV_ROI_DATUM *a, const PLIV_ROI_DATUM *b) {
  if (!a || !b || a->N_n != b->N_n || !a->nPath || !b->nPath) return false;
  for (int i = 0; i < a->N_n; ++i)
    if (a->nPath[i] != b->nPath[i]) return false;
  return true;
}

namespace {

// Joins head then tail (dropping tail's first entry when drop_first) into a
// new array; null when memory runs out.
int *joined(const int *head, int nh, const int *tail, int nt, bool drop_first, int *n_out) {
  // An empty tail has no entry to drop; without the nt test the length would come out one short.
  int skip = (drop_first && nt > 0) ? 1 : 0;
  int n = nh + nt - skip;
  // At least one element is requested because malloc(0) may return null, which would read as a
  // lack of memory.
  int *v = static_cast<int *>(malloc(sizeof(int) * (size_t)(n > 0 ? n : 1)));
  if (!v) return nullptr;
  if (nh > 0) memcpy(v, head, sizeof(int) * (size_t)nh);
  if (nt - skip > 0) memcpy(v + nh, tail + skip, sizeof(int) * (size_t)(nt - skip));
  *n_out = n;
  return v;
}

// Shared body of the two joins: `front` puts ROId1 before ROId2.
bool join_data(const char *FuncName, const PLIV_ROI_DATUM *d1, PLIV_ROI_DATUM *d2, bool front) {
  // Nothing to join counts as success, and this is tested before ROId2, so an empty ROId1 with a
  // null ROId2 gives true.
  if (!d1 || d1->N_n <= 0 || !d1->nPath) return true;
  if (!d2) {
    fprintf(stderr, "Error %s: NULL ROId2.\n", FuncName);
    return false;
  }
  if (d2->N_n > 0 && d2->nPath) {
    // The two paths must share the node where they meet. Appending 3 4 to 1 2 3 compares 3 with 3
    // and gives 1 2 3 4; appending 4 5 is refused.
    bool match = front ? d1->nPath[d1->N_n - 1] == d2->nPath[0] : d1->nPath[0] == d2->nPath[d2->N_n - 1];
    if (!match) {
      if (front)
        fprintf(stderr, "Error %s: Last node of ROId1 is not the same \nas the first node of ROId2.\n", FuncName);
      else
        fprintf(stderr, "Error %s: Last node of ROId2 is not the same as the first node of ROId1.\n", FuncName);
      return false;
    }
  }
  int n2 = d2->nPath ? d2->N_n : 0, n = 0;
  // On an empty ROId2 both joins make all N1 nodes of ROId1: a prepend
  // sized N1 - 1 would write past its array, and an append from ROId1's
  // second node on would lose the stroke's first node.
  int *np = front ? joined(d1->nPath, d1->N_n, d2->nPath, n2, true, &n)
                  : joined(d2->nPath, n2, d1->nPath, d1->N_n, n2 > 0, &n);
  if (!np) {
    fprintf(stderr, "Error %s: Failed to allocate. \n", FuncName);
    return false;
  }
  // The old array is released only after its nodes have been copied, so the failure above leaves
  // ROId2 as it was. Only the two paths and their counts change in a join; Type, action and
  // PathLength keep their values.
  free(d2->nPath);
  d2->nPath = np;
  d2->N_n = n;
  if (d1->tPath && d1->N_t > 0) {
    int t2 = d2->tPath ? d2->N_t : 0, t = 0;
    // Unlike nodes, triangles need not meet: 7 8 before 8 9 becomes 7 8 9, while 7 8 before 9 10
    // keeps all four.
    bool shared = t2 > 0 && (front ? d1->tPath[d1->N_t - 1] == d2->tPath[0] : d1->tPath[0] == d2->tPath[t2 - 1]);
    int *tp = front ? joined(d1->tPath, d1->N_t, d2->tPath, t2, shared, &t)
                    : joined(d2->tPath, t2, d1->tPath, d1->N_t, shared, &t);
    if (!tp) {
      fprintf(stderr, "Error %s: Failed to allocate. \n", FuncName);
      return false;
    }
    free(d2->tPath);
    d2->tPath = tp;
    d2->N_t = t;
  } else {
    // Without triangles from ROId1 the joined path would have them for only part of its nodes, so
    // those of ROId2 are dropped as well.
    free(d2->tPath);
    d2->tPath = nullptr;
    d2->N_t = 0;
  }
  return true;
}

}  // namespace

bool PLIV_AppendToROIdatum(const PLIV_ROI_DATUM *ROId1, PLIV_ROI_DATUM *ROId2) {
  return join_data("PLIV_AppendToROIdatum", ROId1, ROId2, false);
}

bool PLIV_PrependToROIdatum(const PLIV_ROI_DATUM *ROId1, PLIV_ROI_DATUM *ROId2) {
  return join_data("PLIV_PrependToROIdatum", ROId1, ROId2, true);
}

void PLIV_ShowDrawnROIDatum(const PLIV_ROI_DATUM *d, FILE *out, int ShortVersion) {
  static const char FuncName[] = {"PLIV_ShowDrawnROIDatum"};
  if (!out) out = stderr;
  if (!d) {
    fprintf(out, "%s: NULL ROId\n", FuncName);
    return;
  }
  // The tests run from count to pointer because the lines below read the first and last entries. A
  // datum without nodes ends the report here, and its triangles are not mentioned.
  if (d->N_n == 0) {
    fprintf(out, "%s: Empty ROId. (N_n = 0)\n", FuncName);
    return;
  }
  if (!d->nPath) {
    fprintf(out, "Error %s: nPath is NULL with N_n != 0.\n", FuncName);
    return;
  }
  if (d->N_n == 1) {
    fprintf(out, "%s: ROId (type %d) has 1 node (%d) in nPath.\n", FuncName, d->Type, d->nPath[0]);
  } else {
    fprintf(out, "%s: ROId (type %d) has %d nodes in nPath [%d..%d].\n", FuncName, d->Type, d->N_n, d->nPath[0],
            d->nPath[d->N_n - 1]);
    if (!ShortVersion) print_list(out, d->nPath, d->N_n);
  }
  if (d->N_t == 0) {
    fprintf(out, "%s: Empty ROId->tPath. (N_t = 0)\n", FuncName);
  } else if (!d->tPath) {
    fprintf(out, "Error %s: tPath is NULL with N_t != 0.\n", FuncName);
  } else if (d->N_t == 1) {
    fprintf(out, "%s: ROId (type %d) has 1 triangle (%d) in tPath.\n", FuncName, d->Type, d->tPath[0]);
  } else {
    fprintf(out, "%s: ROId (type %d) has %d triangles in tPath [%d..%d].\n", FuncName, d->Type, d->N_t, d->tPath[0],
            d->tPath[d->N_t - 1]);
    if (!ShortVersion) print_list(out, d->tPath, d->N_t);
  }
}

void PLIV_ShowDrawnROI(const PLIV_DrawnROI *D, FILE *out, int ShortVersion) {
  static const char FuncName[] = {"PLIV_ShowDrawnROI"};
  static const char sep[] = "--------------------------------------------\n";
  if (!out) out = stderr;
  fputs(sep, out);
  if (!D) {
    fprintf(out, "%s: NULL D_ROI\n", FuncName);
    return;
  }
  fprintf(out, "%s: ROI Label %s, Type %d, DrawStatus %d\n Idcode %s, Parent Idcode %s, Side %s\n", FuncName,
          D->Label ? D->Label : "(null)", D->Type, D->DrawStatus, D->idcode_str ? D->idcode_str : "(null)",
          D->Parent_idcode_str ? D->Parent_idcode_str : "(null)", side_name(D->Parent_side));
  if (D->ActionStack)
    fprintf(out, "%s: There are %d actions in the ActionStack.\n", FuncName, D->ActionStack->size);
  else
    fprintf(out, "%s: ActionStack is NULL.\n", FuncName);
  if (!D->ROIstrokelist) {
    fprintf(out, "%s: NULL ROIstrokelist.\n", FuncName);
    return;
  }
  if (D->ROIstrokelist->size == 0) {
    fprintf(out, "%s: ROIstrokelist is empty.\n", FuncName);
  } else {
    fprintf(out, "%s: ROIstrokelist has %d elements.\n", FuncName, D->ROIstrokelist->size);
    int i = 1;
    // The number i is only for the reader and starts at 1; the order is that of the list from its
    // head.
    for (DListElmt *e = D->ROIstrokelist->head; e; e = e->next, ++i) {
      fprintf(out, "%d\t+++++++++++\n", i);
      PLIV_ShowDrawnROIDatum(static_cast<const PLIV_ROI_DATUM *>(e->data), out, ShortVersion);
    }
  }
  fputs(sep, out);
}
