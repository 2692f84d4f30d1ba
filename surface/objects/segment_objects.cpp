/*
 * Builds, releases and queries the segment record that several displayable kinds share.
 * PLIV_Alloc_SegmentDO settles the node mode, makes the zeroed arrays that mode needs and sets the
 * defaults; PLIV_CreateSegmentDO starts from such a record and swaps its arrays for copies of the
 * caller's. Records start zero-filled, so PLIV_free_SegmentDO can also release one whose
 * construction stopped halfway. The two node counts are kept in the record and worked out on
 * request: -1 is still to be counted, -2 is final, 0 or more is the stored answer.
 */
#include "surface/objects/segment_objects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_rowtype.h"
#include "runtime/ni_uniq.h"
#include "surface/datasets/surface_dataset_copies.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/int_vectors.h"
#include "surface/objects/object_upcalls.h"

void *PLIV_new_quadric(void) { return PLIV_object_upcalls().quadric.new_quadric(); }

void PLIV_delete_quadric(void *quadric) {
  if (quadric) PLIV_object_upcalls().quadric.delete_quadric(quadric);
}

namespace {

char *copy_text(const char *s) {
  if (!s) return nullptr;
  const size_t n = strlen(s) + 1;
  char *c = static_cast<char *>(malloc(n));
  if (c) memcpy(c, s, n);
  return c;
}

template <typename T>
T *zeroed(size_t n) {
  return static_cast<T *>(calloc(n, sizeof(T)));
}

// A new copy of n values of the kind (NI_INT, NI_FLOAT); null for no array.
template <typename T>
T *copied(const T *src, int n, int kind) {
  if (!src) return nullptr;
  int n_cpy = 0;
  // T and kind must describe the same type, because the untyped result is simply cast. n counts
  // values, not segments: callers pass 3 N_n for coordinates and 4 N_n for colours.
  return static_cast<T *>(PLIV_Copy_Part_Column(src, NI_rowtype_by_code(kind), n, nullptr, 0, &n_cpy));
}

// Nulls the pointers as well as freeing them, so PLIV_CreateSegmentDO can refill the fields and a
// later PLIV_free_SegmentDO does not free them twice.
void free_arrays(PLIV_SegmentDO *SDO) {
  free(SDO->NodeID);
  free(SDO->NodeID1);
  free(SDO->n0);
  free(SDO->n1);
  SDO->NodeID = SDO->NodeID1 = nullptr;
  SDO->n0 = SDO->n1 = nullptr;
}

}  // namespace

PLIV_SegmentDO *PLIV_Alloc_SegmentDO(int N_n, const char *Label, int oriented, const char *Parent_idcode_str,
                                     int NodeBased, int do_type, int Parent_do_type, const char *DrawnDO_variant) {
  static const char FuncName[] = {"PLIV_Alloc_SegmentDO"};
  auto *SDO = static_cast<PLIV_SegmentDO *>(calloc(1, sizeof(PLIV_SegmentDO)));
  if (!SDO) {
    fprintf(stderr, "Error %s: Failed to allocate for SDO\n", FuncName);
    return nullptr;
  }
  SDO->do_type = do_type;
  SDO->Parent_do_type = Parent_do_type;
  SDO->DrawnDO_variant = copy_text(DrawnDO_variant ? DrawnDO_variant : "");

  // Must come before the mode tests below: with a parent and segments, an unresolved -1 would
  // match no known mode and end in the failure branch.
  if (NodeBased == -1) NodeBased = Parent_idcode_str ? 1 : 0;
  if (!Parent_idcode_str && NodeBased > 0) {
    PLR_Warn("Bad combination! Parent_idcode_str is NULL and NodeBased = %d\n", NodeBased);
  }

  bool arrays_ok = true;
  // An empty record keeps neither the requested mode nor the parent identifier. Its counts start
  // at -1, and the count functions turn them into -2 once they find no node indices.
  if (N_n <= 0) {
    SDO->NodeBased = 0;
    SDO->N_SegNodes = SDO->N_AllNodes = -1;
  } else if (!Parent_idcode_str || NodeBased == 0) {
    // Free segments; a parent given with mode 0 is kept as the surface the
    // segments are drawn with.
    SDO->NodeBased = 0;
    if (Parent_idcode_str) SDO->Parent_idcode_str = copy_text(Parent_idcode_str);
    // The widening to size_t comes before the multiplication, so 3 N_n cannot overflow an int:
    // 800,000,000 segments need 2,400,000,000 floats, more than a 32-bit int holds.
    SDO->n0 = zeroed<float>(3 * static_cast<size_t>(N_n));
    SDO->n1 = zeroed<float>(3 * static_cast<size_t>(N_n));
    // Free coordinates refer to no nodes, so -2 makes both count functions return at once.
    SDO->N_SegNodes = SDO->N_AllNodes = -2;
    arrays_ok = SDO->n0 && SDO->n1;
  } else if (NodeBased == 2) {
    SDO->NodeBased = 2;
    SDO->Parent_idcode_str = copy_text(Parent_idcode_str);
    SDO->NodeID = zeroed<int>(static_cast<size_t>(N_n));
    SDO->NodeID1 = zeroed<int>(static_cast<size_t>(N_n));
    SDO->N_SegNodes = SDO->N_AllNodes = -1;
    arrays_ok = SDO->NodeID && SDO->NodeID1;
  } else if (NodeBased == 1) {
    SDO->NodeBased = 1;
    SDO->Parent_idcode_str = copy_text(Parent_idcode_str);
    SDO->NodeID = zeroed<int>(static_cast<size_t>(N_n));
    SDO->n1 = zeroed<float>(3 * static_cast<size_t>(N_n));
    SDO->N_SegNodes = SDO->N_AllNodes = -1;
    arrays_ok = SDO->NodeID && SDO->n1;
  } else {
    // Any other mode with a parent has no arrays of its own.
    SDO->NodeBased = NodeBased;
    // Takes the same exit as an allocation failure, so mode 3 with a parent yields null. The
    // message prints NodeBased, which tells the two cases apart.
    arrays_ok = false;
  }
  if (!arrays_ok) {
    fprintf(stderr,
            "Error %s: Failed to allocate for SDO->n1 or SDO->n0\n"
            "Have NodeBased = %d, n0=%p, n1=%p, NodeID=%p, NodeID1=%p\n",
            FuncName, SDO->NodeBased, static_cast<void *>(SDO->n0), static_cast<void *>(SDO->n1),
            static_cast<void *>(SDO->NodeID), static_cast<void *>(SDO->NodeID1));
    PLIV_free_SegmentDO(SDO);
    return nullptr;
  }

  // Label "my.seg" without a parent gives "my.segNULL", and with parent "AB" it gives "my.seg_AB".
  // Without a label the same parent gives "NULL__AB", with two underscores. Records with equal
  // label and parent therefore hash the same text.
  std::string idtext = Label ? Label : "NULL_";
  if (Parent_idcode_str) {
    idtext += "_";
    idtext += Parent_idcode_str;
  } else {
    idtext += "NULL";
  }
  SDO->idcode_str = UNIQ_hashcode(idtext.c_str());
  SDO->Label = copy_text(Label);
  SDO->N_n = N_n;
  SDO->LineWidth = 4.0f;
  SDO->LineCol[0] = 1.0f;
  SDO->LineCol[1] = 0.3f;
  SDO->LineCol[2] = 1.0f;
  SDO->LineCol[3] = 1.0f;
  SDO->Stipple = 0;
  SDO->StipFactor = 1;
  SDO->StipPattern = 0xAAAA;
  // topobj stays null when no quadric hook is installed, which is why PLIV_SDO_is_oriented also
  // looks at do_type.
  if (oriented) SDO->topobj = PLIV_new_quadric();
  return SDO;
}

PLIV_SegmentDO *PLIV_CreateSegmentDO(int N_n, int oriented, int NodeBased, int Stipple, const char *Label,
                                     const char *idcode_str, float LineWidth, const char *Parent_idcode_str,
                                     int Parent_do_type, const char *DrawnDO_variant, const float *LineCol,
                                     const int *NodeID, const int *NodeID1, const float *n0, const float *n1,
                                     const float *colv, const float *thickv) {
  PLIV_SegmentDO *SDO = PLIV_Alloc_SegmentDO(N_n, Label, oriented, Parent_idcode_str, NodeBased,
                                             oriented ? OLS_type : LS_type, Parent_do_type, DrawnDO_variant);
  if (!SDO) return nullptr;
  // The hashed identifier is owned by the record, so it is freed before the caller's text is
  // copied over it.
  if (idcode_str) {
    free(SDO->idcode_str);
    SDO->idcode_str = copy_text(idcode_str);
  }
  // Replaces the mode that allocation settled on: 2 without a parent is stored there as 0, and
  // this puts 2 back.
  SDO->NodeBased = NodeBased;
  SDO->Stipple = Stipple;
  SDO->LineWidth = LineWidth;
  static const float create_col[4] = {0.4f, 0.8f, 0.1f, 1.0f};
  memcpy(SDO->LineCol, LineCol ? LineCol : create_col, sizeof SDO->LineCol);
  // Drops the zeroed arrays made for the mode. Overwriting them would leak them, and keeping them
  // would leave zeros where the caller gave no array, while a null field has to mean "not given".
  free_arrays(SDO);
  SDO->NodeID = copied(NodeID, N_n, NI_INT);
  SDO->NodeID1 = copied(NodeID1, N_n, NI_INT);
  SDO->n0 = copied(n0, 3 * N_n, NI_FLOAT);
  SDO->n1 = copied(n1, 3 * N_n, NI_FLOAT);
  SDO->colv = copied(colv, 4 * N_n, NI_FLOAT);
  SDO->thickv = copied(thickv, N_n, NI_FLOAT);
  return SDO;
}

void PLIV_free_SegmentDO(PLIV_SegmentDO *SDO) {
  if (!SDO) return;
  free(SDO->Parent_idcode_str);
  free_arrays(SDO);
  free(SDO->idcode_str);
  free(SDO->Label);
  free(SDO->DrawnDO_variant);
  free(SDO->thickv);
  free(SDO->stipv);
  // A record with a graph link parent only borrows colv, so freeing it here would pull the colours
  // from under their owner.
  if (SDO->Parent_do_type != GRAPH_LINK_type) free(SDO->colv);
  PLIV_delete_quadric(SDO->topobj);
  PLIV_delete_quadric(SDO->botobj);
  free(SDO);
}

bool PLIV_SDO_is_oriented(const PLIV_SegmentDO *SDO) {
  if (!SDO) return false;
  if (SDO->topobj) return true;
  switch (SDO->do_type) {
    case OLS_type:
    case NBOLS_type:
    case ONBV_type:
    case ONDIR_type: return true;
    default: return false;
  }
}

bool PLIV_is_SDO_kind(int do_type) {
  switch (do_type) {
    case LS_type:
    case NBLS_type:
    case OLS_type:
    case NBOLS_type:
    case NBV_type:
    case ONBV_type:
    case DIR_type:
    case ONDIR_type: return true;
    default: return false;
  }
}

// The order of the tests matters: -2 wins over everything, even a given N of 0 or more, then
// missing node indices, then the given N, then a stored count, and only then is the count made.
int PLIV_Set_N_SegNodes_SegmentDO(PLIV_SegmentDO *SDO, int N) {
  static const char FuncName[] = {"PLIV_Set_N_SegNodes_SegmentDO"};
  if (!SDO) return -2;
  if (SDO->N_SegNodes < -1) return SDO->N_SegNodes;
  if (!SDO->NodeID && !SDO->NodeID1) return SDO->N_SegNodes = -2;
  if (N >= 0) return SDO->N_SegNodes = N;
  if (SDO->N_SegNodes >= 0) return SDO->N_SegNodes;
  if (SDO->N_n <= 0) return SDO->N_SegNodes = 0;
  int count = 0;
  int *uniq = nullptr;
  // Both ends go into one list so that a node used as first and second end counts once: NodeID 4 4
  // 7 with NodeID1 7 9 4 gives six entries and the count 3 (4, 7, 9).
  if (SDO->NodeID && SDO->NodeID1) {
    int *both = static_cast<int *>(malloc(2 * static_cast<size_t>(SDO->N_n) * sizeof(int)));
    if (!both) {
      PLR_Crit("Failed to allocate");
      return SDO->N_SegNodes = -2;
    }
    memcpy(both, SDO->NodeID, static_cast<size_t>(SDO->N_n) * sizeof(int));
    memcpy(both + SDO->N_n, SDO->NodeID1, static_cast<size_t>(SDO->N_n) * sizeof(int));
    uniq = PLIV_UniqueInt(both, 2 * SDO->N_n, &count, 0);
    free(both);
  } else {
    uniq = PLIV_UniqueInt(SDO->NodeID ? SDO->NodeID : SDO->NodeID1, SDO->N_n, &count, 0);
  }
  if (!uniq) {
    PLR_Crit("Failed to allocate");
    return SDO->N_SegNodes = -2;
  }
  // Only the number of distinct values is wanted, so the list itself is released at once.
  free(uniq);
  return SDO->N_SegNodes = count;
}

// Tests in the same order as PLIV_Set_N_SegNodes_SegmentDO, but the number comes from the parent
// graph and may exceed the nodes the segments use. A failed lookup is stored as -2, so later calls
// do not ask again.
int PLIV_Set_N_AllNodes_SegmentDO(PLIV_SegmentDO *SDO, int N) {
  static const char FuncName[] = {"PLIV_Set_N_AllNodes_SegmentDO"};
  if (!SDO) return -2;
  if (SDO->N_AllNodes < -1) return SDO->N_AllNodes;
  if (!SDO->NodeID && !SDO->NodeID1) return SDO->N_AllNodes = -2;
  if (N >= 0) return SDO->N_AllNodes = N;
  if (SDO->N_AllNodes >= 0) return SDO->N_AllNodes;
  const int points = SDO->Parent_idcode_str ? PLIV_object_upcalls().segment_graph_points(SDO->Parent_idcode_str) : -1;
  // Only -1, which also stands for a record without a parent identifier, is reported; other
  // negative answers become -2 silently.
  if (points == -1) {
    PLR_Err("Could not find dset for GLDO!");
    return SDO->N_AllNodes = -2;
  }
  if (points < 0) return SDO->N_AllNodes = -2;
  return SDO->N_AllNodes = points;
}

float *PLIV_SDO_XYZ_Range(const PLIV_SurfaceObject *SO, float *buf) {
  static float ring[10][6];
  static int next = 0;
  // The ring is shared by all callers, and only calls without a buffer advance it. Copy the six
  // values if they must outlive later calls.
  if (!buf) {
    buf = ring[next];
    next = (next + 1) % 10;
  }
  // Minimum and maximum alternate, so axis a uses slots 2a and 2a+1; z is in 4 and 5. The defaults
  // go in first and a surface overwrites all six.
  for (int a = 0; a < 3; ++a) {
    buf[2 * a] = -20.0f;
    buf[2 * a + 1] = 20.0f;
  }
  if (SO) {
    for (int a = 0; a < 3; ++a) {
      buf[2 * a] = SO->MinDims[a];
      buf[2 * a + 1] = SO->MaxDims[a];
    }
  }
  return buf;
}

// NodeID is checked completely before NodeID1, so the error names the first bad entry in that
// order, with the segment counted from 0.
bool PLIV_SDO_nodes_in_range(const PLIV_SegmentDO *SDO, int N_Node, const char *source) {
  static const char FuncName[] = {"PLIV_SDO_nodes_in_range"};
  if (!SDO) return true;
  const int *lists[2] = {SDO->NodeID, SDO->NodeID1};
  for (int l = 0; l < 2; ++l) {
    if (!lists[l]) continue;
    for (int i = 0; i < SDO->N_n; ++i) {
      const int k = lists[l][i];
      // With 100 nodes, 0 to 99 pass and 100 is refused.
      if (k < 0 || k >= N_Node) {
        PLIV_SLP_Err("Node index %d of segment %d in %s is outside the %d nodes of the surface", k, i,
                     source ? source : "(no name)", N_Node);
        return false;
      }
    }
  }
  return true;
}
