/*
 * Turns the data columns of an overlay plane into the node list and colours that are drawn.
 * PLIV_ColorizePlane either copies red, green and blue columns straight in, when the map name is
 * "explicit", or hands over to PLIV_Huemark_Interactive. That function passes one PlaneColouring
 * record through its steps: threshold, intensity and clusters, colour mapping, brightness, then
 * packing of the kept rows, alpha and contours. The steps communicate through the mask in the
 * scaled colour vector, which is indexed by row until packing, so their order matters. The list of
 * rows to outline is kept at file level and reused between calls.
 */
#include "surface/colour/interactive_colouring.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "markup/ni_element.h"
#include "runtime/trace.h"
#include "surface/colour/cluster_reports.h"
#include "surface/colour/colour_database.h"
#include "surface/colour/colour_map_linearise.h"
#include "surface/colour/colour_upcalls.h"
#include "surface/colour/coordinate_bias.h"
#include "surface/colour/default_colour_database.h"
#include "surface/colour/overlay_value_vectors.h"
#include "surface/colour/plane_contours.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/colour/value_colour_mapping.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/dataset_content_tests.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_column_tests.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_records.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/geometry/surface_clusters.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "surface/colour/cluster_reports.h"
#include "surface/geometry/surface_clusters.h"

const PLIV_COLOR_MAP *PLIV_find_colour_map_in_database(const char *name) { return PLIV_FindNamedColMap(name); }

namespace {

// Rows that failed the threshold in the current colouring (grows only).
std::vector<int> box_mask;
// Never set back to false, so the notice appears once in the whole run, whichever plane causes it.
bool contour_notice_shown = false;

// True when the row fails the threshold test; mode checked by the caller.
bool fails_threshold(double t, int mode, const double *r) {
  // A NaN compares false in each test and so passes the threshold. With r[0] = 2, the absolute
  // test fails -1.5 but passes -2 and 2, while the inside-range test also fails values equal to
  // either limit.
  switch (mode) {
    case PLIV_LESS_THAN: return t < r[0];
    case PLIV_ABS_LESS_THAN: return t < r[0] && t > -r[0];
    case PLIV_THRESH_INSIDE_RANGE: return t >= r[0] && t <= r[1];
    case PLIV_THRESH_OUTSIDE_RANGE: return t < r[0] || t > r[1];
    default: return false;
  }
}

// Byte of x placed in [lo, hi].
unsigned char range_byte(double x, double lo, double hi) {
  // A range of zero width would divide by zero; with a width of 1 instead, a value equal to both
  // limits gives byte 0.
  const double w = hi - lo == 0.0 ? 1.0 : hi - lo;
  float a = static_cast<float>((x - lo) / w);
  // Written as a negated test so that NaN also becomes 0 before the cast. Within 0 to 10, a value
  // of 5 gives 0.5 and then byte 127, as the cast cuts off the fraction.
  if (!(a > 0.0f)) a = 0.0f;
  if (a > 1.0f) a = 1.0f;
  return static_cast<unsigned char>(a * 255.0f);
}

// The list and the node map describe the same clustering, so they go together. Both pointers are
// cleared, which makes a repeated call harmless and lets later code test them for null.
void drop_clusters(PLIV_OVERLAYS *Sover) {
  if (Sover->ClustList != nullptr) {
    dlist_destroy(Sover->ClustList);
    std::free(Sover->ClustList);
    Sover->ClustList = nullptr;
  }
  std::free(Sover->ClustOfNode);
  Sover->ClustOfNode = nullptr;
}

}  // namespace

// Works in two stages: clusters are rebuilt only when RecomputeClust is set, then rows outside the
// clusters are masked on each call. Rows masked on entry stay masked and take no part in the
// clustering, so the threshold has to be applied first. Returns false only when the cluster
// options cannot be allocated; other failures leave no node map, and the remaining rows are then
// masked.
bool PLIV_ClusterizePlaneRows(PLIV_OVERLAYS *Sover, int N, const int *ind, unsigned char *isMasked) {
  static const char FuncName[] = {"PLIV_ClusterizePlaneRows"};
  PLIV_HUEMARK_OPT *O = Sover->OptScl;
  if (O->RecomputeClust) {
    drop_clusters(Sover);
    std::vector<int> ni;
    std::vector<float> nv;
    for (int g = 0; g < N; ++g) {
      if (isMasked[g]) continue;
      // Clusters are formed over nodes, not rows, so the row number is translated when the dataset
      // has an index list.
      ni.push_back(ind ? ind[g] : g);
      nv.push_back(Sover->V[g]);
    }
    PLIV_SurfaceObject *S = PLIV_SO_of_ColPlane(Sover);
    if (S == nullptr) {
      const char *lb = Sover->dset_link ? NI_get_attribute(Sover->dset_link->ngr, "label") : nullptr;
      PLIV_SL_Err("Can't find dset's domain parent(%s, %s).\n No cluster for you!\n",
                  Sover->dset_link ? PLIV_sdset_idmdom(Sover->dset_link) : "(null)", lb ? lb : "(null)");
    } else {
      if (O->ClustOpt == nullptr) O->ClustOpt = PLIV_create_Brenlow_Opt("InteractiveClust");
      if (O->ClustOpt == nullptr) {
        PLR_Crit("Failed to allocate!");
        return false;
      }
      // With no surviving rows there is nothing to search; the null list leads to no node map, and
      // so to an empty plane.
      Sover->ClustList = ni.empty() ? nullptr
                                    : PLIV_FindClusters(S, ni.data(), nv.data(), static_cast<int>(ni.size()), -1,
                                                        O->ClustOpt, nullptr);
      if (Sover->ClustList != nullptr && Sover->ClustList->size > 0) {
        // Sorting comes before the mask is made, because the mask takes its numbers from the list
        // as it then stands.
        if (!PLIV_Sort_ClustersList(Sover->ClustList, O->ClustOpt->SortBy)) PLR_Err("Failed to sort cluster list");
        int *rank = PLIV_ClustList2Mask(Sover->ClustList, S->N_Node);
        if (rank == nullptr) {
          PLR_Err("No masks. Mille milliards de mille sabords");
        } else {
          Sover->ClustOfNode = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(S->N_Node)));
          // one byte per node: ranks past 255 stay non-zero (255), so no
          // clustered node reads as outside every cluster
          for (int i = 0; Sover->ClustOfNode != nullptr && i < S->N_Node; ++i)
            Sover->ClustOfNode[i] = static_cast<unsigned char>(rank[i] > 255 ? 255 : rank[i]);
          std::free(rank);
        }
      }
      // The options are brought up to date with the plane's present columns and threshold so that
      // the command line printed below describes this clustering.
      PLIV_Brenlow_Opt *C = O->ClustOpt;
      C->DataColumn = O->find;
      C->InputName =
          Sover->dset_link ? const_cast<char *>(NI_get_attribute(Sover->dset_link->ngr, "filename")) : nullptr;
      C->ThresholdColumn = O->tind;
      C->ThresholdMode = O->ThrMode;
      // Modes 0 to 2 use one limit, and modes 3 and 4 use two. Other modes are recorded as -1,
      // with the old limits left in place.
      if (O->ThrMode >= 0 && O->ThrMode <= 2) {
        C->ThresholdRange[0] = static_cast<float>(O->ThreshRange[0]);
      } else if (O->ThrMode == 3 || O->ThrMode == 4) {
        C->ThresholdRange[0] = static_cast<float>(O->ThreshRange[0]);
        C->ThresholdRange[1] = static_cast<float>(O->ThreshRange[1]);
      } else {
        C->ThresholdMode = -1;
      }
      char *cmd = PLIV_ClustCommandLineFromOpt("Brenlow", S, C, nullptr);
      if (cmd != nullptr) {
        std::fprintf(stdout, "\nInteractive Clustering Output:\n");
        (void)PLIV_Show_Brenlow_list(Sover->ClustList, stdout, 0, cmd, "No1DColHead");
        std::free(cmd);
      }
    }
    // From here on, calls reuse the stored node map. Code that changes the threshold, the data or
    // the cluster options must set the flag again, or the old clusters go on masking rows.
    O->RecomputeClust = 0;
  }
  // The surface is looked up again because the map may come from an earlier call; its node count
  // bounds the reads below.
  const PLIV_SurfaceObject *S = Sover->ClustOfNode ? PLIV_SO_of_ColPlane(Sover) : nullptr;
  const int n_node = S ? S->N_Node : 0;
  for (int g = 0; g < N; ++g) {
    if (isMasked[g]) continue;
    const int node = ind ? ind[g] : g;
    // Without a node map every row still unmasked is masked here. A node outside the surface is
    // treated like one that belongs to no cluster.
    if (Sover->ClustOfNode == nullptr || node < 0 || node >= n_node || Sover->ClustOfNode[node] == 0) isMasked[g] = 1;
  }
  return true;
}

// Gives the object a plane belongs to, or null when the plane is null, has no owner id, the id
// finds nothing, or the object is of a kind not listed below. Only the last case prints a warning
// and a stack trace, so callers must be ready for null without having seen a message.
void *PLIV_Overlay_OwnerADO(const PLIV_OVERLAYS *Sover) {
  static const char FuncName[] = {"PLIV_Overlay_OwnerADO"};
  ENTRY("PLIV_Overlay_OwnerADO");
  if (Sover == nullptr || Sover->owner_id[0] == '\0') RETURN(nullptr);
  int kind = -1;
  void *ado = PLIV_colour_upcalls().find_object(Sover->owner_id, &kind);
  if (ado == nullptr) RETURN(nullptr);
  switch (kind) {
    case SO_type:
    case VO_type:
    case GDSET_type:
    case TRACT_type:
    case 24:
    case CDOM_type: RETURN(ado);
    default:
      PLR_Warn(
          "Object type %d (%s) is not expected to have overlays.\nThis comes up for CIFTI at the moment, need "
          "to think\nramifications through...\n",
          kind, PLIV_ObjectTypeCode2ObjectTypeName(kind));
      PLR_Note("At Warning");
      DBG_print_stack(stderr);
      RETURN(nullptr);
  }
}

namespace {

// What the colouring of one plane carries from step to step.
struct PlaneColouring {
  // The first three members are filled by position in PLIV_Huemark_Interactive, so their order
  // must not change.
  PLIV_OVERLAYS *Sover;
  PLIV_HUEMARK_OPT *O;
  PLIV_DSET *D;
  int N = 0;                 // rows filled
  int n_alloc = 0;           // rows allocated
  const int *ind = nullptr;  // datum of each row; null when the row is the datum
  // Stays -1 when there is no usable owner; the node checks and the volume alpha are then skipped.
  int owner_kind = -1;
  // Indexed by dataset row throughout. Cleanup in PLIV_Huemark_Interactive releases it together
  // with B.
  PLIV_COLOR_SCALED_VECT *SV = nullptr;
  float *B = nullptr;  // brightness column
  // Set by apply_brightness when it reads a column, and used again by alpha_source_bytes when
  // AlphaVal is 6.
  double blo = 0.0, bhi = 0.0;
  int n_box = 0;  // rows of box_mask in use
};

// Contouring is asked for by the show mode; colour maps of unequal panes
// cannot give it.
int contour_mode(const PLIV_OVERLAYS *Sover, const PLIV_COLOR_MAP *M) {
  static const char FuncName[] = {"PLIV_Huemark_Interactive"};
  int contour = 0;
  if (Sover->ShowMode == 2 || Sover->ShowMode == 3) {
    contour = 1;
    if (PLIV_NeedsLinearizing(M)) {
      contour = 0;
      if (!contour_notice_shown) {
        PLIV_SLP_Note(
            "Cannot do contouring with colormaps\nthat panes of unequal sizes.\nNotice shown once per "
            "session.");
        contour_notice_shown = true;
      }
    }
  }
  return contour;
}

// Rows, and the datum each colours; every datum must lie on the owner.
bool rows_fit_owner(PlaneColouring &C) {
  static const char FuncName[] = {"PLIV_Huemark_Interactive"};
  PLIV_OVERLAYS *Sover = C.Sover;
  PLIV_DSET *D = C.D;
  // The filled length, not the allocated one, decides how many rows are coloured.
  const int N = C.N = D->dnel->vec_filled;
  C.n_alloc = D->dnel->vec_len;
  const int *ind = C.ind = PLIV_GetNodeDef(D);
  // The loops below and in fill_plane read one index per row, so a shorter index column would be
  // read past its filled part.
  if (ind != nullptr && (D->inel == nullptr || D->inel->vec_filled < N)) {
    PLIV_SL_Err("Dataset %s has fewer node indices than rows", Sover->Label ? Sover->Label : "(unnamed)");
    return false;
  }
  void *owner = PLIV_Overlay_OwnerADO(Sover);
  // Reads the int at the very start of the object, which works only while each kind of owner
  // begins with its type code.
  if (owner != nullptr) C.owner_kind = *static_cast<int *>(owner);
  if (C.owner_kind == SO_type) {
    const int n_node = static_cast<PLIV_SurfaceObject *>(owner)->N_Node;
    if (N > n_node) {
      PLIV_SL_Err("Dataset %s has %d rows, more than the %d nodes of its surface.\nIt cannot be shown there.",
                  Sover->Label ? Sover->Label : "(unnamed)", N, n_node);
      return false;
    }
    // One bad index refuses the whole plane, since fill_plane copies the indices into NodeDef
    // unchecked. Only surface owners are tested this way.
    for (int i = 0; ind != nullptr && i < N; ++i) {
      if (ind[i] < 0 || ind[i] >= n_node) {
        PLIV_SL_Err("Dataset %s names node %d at row %d; its surface has %d nodes.",
                    Sover->Label ? Sover->Label : "(unnamed)", ind[i], i, n_node);
        return false;
      }
    }
  }
  // The alpha array is allocated for n_alloc rows and written for up to N kept rows, so N must not
  // be the larger.
  if (N > C.n_alloc) {
    PLIV_SL_Err("Dataset %s has more filled rows than rows", Sover->Label ? Sover->Label : "(unnamed)");
    return false;
  }
  return true;
}

// Rows failing the threshold are masked (or only outlined), and listed for
// the box outline.
bool mask_by_threshold(PlaneColouring &C) {
  static const char FuncName[] = {"PLIV_Huemark_Interactive"};
  PLIV_OVERLAYS *Sover = C.Sover;
  PLIV_HUEMARK_OPT *O = C.O;
  const int N = C.N;
  // With no threshold column, or with the threshold switched off, no row is masked and n_box stays
  // 0.
  if (O->tind >= 0 && O->UseThr) {
    // The buffer has room for the case where all N rows fail. It is not cleared between calls, so
    // just its first n_box entries mean anything.
    if (N >= 1 && static_cast<size_t>(N) > box_mask.size()) box_mask.assign(N, 0);
    if (!PLIV_SetOverlay_Vecs(Sover, 'T', O->tind, "update", 0) || Sover->T == nullptr) {
      PLR_Err("Failed to get T");
      return false;
    }
    if (O->ThrMode < 0 || O->ThrMode > 4) {
      PLIV_SL_Err("Wrond threshold mode");
      return false;
    }
    // The threshold column may be shorter than the plane; rows beyond its end are not tested and
    // stay unmasked.
    const int nt = Sover->N_T < N ? Sover->N_T : N;
    for (int i = 0; i < nt; ++i) {
      if (!fails_threshold(Sover->T[i], O->ThrMode, O->ThreshRange)) continue;
      // With AlphaOpacityFalloff on, failing rows keep their place in the plane and are coloured
      // like the others, though they can still be listed for the outline.
      if (!Sover->AlphaOpacityFalloff) C.SV->isMasked[i] = 1;
      if (Sover->BoxOutlineThresh) box_mask[C.n_box++] = i;
    }
  }
  return true;
}

// The intensity column, the clusters of its rows and the range in values.
bool load_intensity(PlaneColouring &C) {
  static const char FuncName[] = {"PLIV_Huemark_Interactive"};
  PLIV_OVERLAYS *Sover = C.Sover;
  PLIV_HUEMARK_OPT *O = C.O;
  if (O->find < 0) {
    PLIV_SL_Crit("Bad column index.\n");
    return false;
  }
  if (!PLIV_SetOverlay_Vecs(Sover, 'V', O->find, "update", 0) || Sover->V == nullptr) {
    PLR_Err("Failed to get V");
    return false;
  }
  // Unlike the threshold column, this one must cover all the rows, because clustering and mapping
  // read V up to N.
  if (Sover->N_V < C.N) {
    PLIV_SL_Err("Intensity column of %s is shorter than its rows", Sover->Label ? Sover->Label : "(unnamed)");
    return false;
  }
  if (O->Clusterize) {
    if (!PLIV_ClusterizePlaneRows(Sover, C.N, C.ind, C.SV->isMasked)) return false;
  } else {
    // Clusters left from a time when clustering was on must not outlive the switch.
    drop_clusters(Sover);
  }
  // In this mode IntRange holds two percentages, such as 2 and 98. They are replaced by the data
  // values found at those points of the column, and the mapping below works on the values.
  if (O->IntRangeUnits == 4) {
    float P[2] = {static_cast<float>(O->IntRange[0]), static_cast<float>(O->IntRange[1])}, out[2];
    float *sorted = PLIV_PercRangeVol(Sover->V, nullptr, Sover->N_V, P, 2, out, nullptr, 1, nullptr);
    if (sorted != nullptr) {
      O->IntRange[0] = out[0];
      O->IntRange[1] = out[1];
      std::free(sorted);
    }
    // The range now counts as plain values; without this reset the next call would take them for
    // percentages and convert them again.
    O->IntRangeUnits = 0;
  } else if (O->IntRangeUnits != 0) {
    PLR_Warn("Units on IntRange ignored!");
  }
  return true;
}

// Colours of the rows through the map, in the plane's mapping mode.
bool map_colours(const PlaneColouring &C, const PLIV_COLOR_MAP *M, bool label_dset) {
  static const char FuncName[] = {"PLIV_Huemark_Interactive"};
  PLIV_OVERLAYS *Sover = C.Sover;
  PLIV_HUEMARK_OPT *O = C.O;
  const int N = C.N;
  bool ok;
  // Label data goes through the hash lookup only under direct mapping; with another interpmode it
  // is mapped by range like ordinary data.
  if (O->interpmode == PLIV_DIRECT && (label_dset || PLIV_is_Label_dset_col(C.D, O->find))) {
    ok = PLIV_Huemark_alaHASH(Sover->V, N, M, O, C.SV);
    if (!ok) PLIV_SL_Err("Failed in PLIV_Huemark_alaHASH");
  } else if (O->alaORNU) {
    // This mapping takes a range symmetric about zero, so the limit of larger size serves both
    // signs: -3 to 5 gives 5.
    const float r = static_cast<float>(std::fmax(std::fabs(O->IntRange[0]), std::fabs(O->IntRange[1])));
    ok = PLIV_Huemark_alaORNU(Sover->V, N, r, M, O, C.SV);
    if (!ok) PLIV_SL_Err("Failed in PLIV_Huemark_alaORNU");
  } else {
    ok = PLIV_Huemark(Sover->V, N, static_cast<float>(O->IntRange[0]), static_cast<float>(O->IntRange[1]), M, O, C.SV);
    if (!ok) PLIV_SL_Err("Failed in  PLIV_Huemark");
  }
  return ok;
}

// The brightness column, clipped to its range, scales the colours when
// brightness is in use; its range also serves the alpha of volume planes.
bool apply_brightness(PlaneColouring &C) {
  static const char FuncName[] = {"PLIV_Huemark_Interactive"};
  PLIV_HUEMARK_OPT *O = C.O;
  PLIV_COLOR_SCALED_VECT *SV = C.SV;
  const int N = C.N;
  // The column is loaded for either of two uses: scaling the colours, or supplying the alpha when
  // AlphaVal is 6.
  if (O->bind >= 0 && (O->UseBrt || C.Sover->AlphaVal == 6)) {
    float *B = C.B = PLIV_DsetCol2Float(C.D, O->bind, 0);
    if (B == nullptr) {
      PLIV_SL_Err("Failed to get B");
      return false;
    }
    // The set range is used only when both limits are non-zero. Otherwise the column's own
    // smallest and largest values are taken, and no clipping is needed.
    if (O->BrightRange[0] != 0.0 && O->BrightRange[1] != 0.0) {
      for (int i = 0; i < N; ++i) {
        if (SV->isMasked[i]) continue;
        if (B[i] < O->BrightRange[0])
          B[i] = static_cast<float>(O->BrightRange[0]);
        else if (B[i] > O->BrightRange[1])
          B[i] = static_cast<float>(O->BrightRange[1]);
      }
      C.blo = O->BrightRange[0];
      C.bhi = O->BrightRange[1];
    } else {
      double range[2];
      int loc[2];
      if (!PLIV_GetDsetColRange(C.D, O->bind, range, loc)) {
        PLIV_SL_Err("Failed to get ColRange!");
        return false;
      }
      C.blo = range[0];
      C.bhi = range[1];
    }
    // A column of one value gives no slope: every row takes the bottom factor.
    const double blo = C.blo, w = C.bhi - blo;
    const float dm = O->BrightMap[1] - O->BrightMap[0];
    for (int i = 0; i < N; ++i) {
      if (SV->isMasked[i]) continue;
      // Maps the brightness range linearly onto BrightMap. With a range of 0 to 10 and a map of
      // 0.2 to 1.0, a brightness of 5 gives 0.2 + 5 * 0.8 / 10 = 0.6, and the three channels are
      // multiplied by that.
      const double f = w != 0.0 ? O->BrightMap[0] + (B[i] - blo) * dm / w : O->BrightMap[0];
      for (int j = 0; j < 3; ++j) SV->cV[3 * i + j] = static_cast<float>(SV->cV[3 * i + j] * f);
    }
  }
  return true;
}

// Alpha source bytes of volume planes (left empty when there is no source).
bool alpha_source_bytes(const PlaneColouring &C, std::vector<unsigned char> &prep) {
  static const char FuncName[] = {"PLIV_Huemark_Interactive"};
  PLIV_OVERLAYS *Sover = C.Sover;
  PLIV_HUEMARK_OPT *O = C.O;
  const int N = C.N;
  if (C.owner_kind == VO_type && Sover->AlphaVal >= 4 && Sover->AlphaVal <= 6) {
    // These limits fit the intensity column of AlphaVal 4. The threshold and brightness sources
    // replace them with limits of their own, since their values are on other scales.
    double lo = O->IntRange[0], hi = O->IntRange[1];
    const float *src = nullptr;
    if (Sover->AlphaVal == 4 && O->find >= 0) src = Sover->V;
    double range[2];
    int loc[2];
    if (Sover->AlphaVal == 5 && O->tind >= 0 && Sover->T) {
      if (!PLIV_GetDsetColRange(C.D, O->tind, range, loc)) {
        PLIV_SL_Err("Failed to get ColRange!");
        return false;
      }
      src = Sover->T;
      lo = range[0];
      hi = range[1];
    }
    if (Sover->AlphaVal == 6 && O->bind >= 0 && C.B) {
      src = C.B;
      lo = C.blo;
      hi = C.bhi;
    }
    if (src != nullptr) {
      prep.assign(N, 0);
      // A short threshold column leaves the rows beyond its end at byte 0. The bytes are stored by
      // row here; fill_plane packs them later.
      const int ns = Sover->AlphaVal == 5 ? (Sover->N_T < N ? Sover->N_T : N) : N;
      for (int i = 0; i < ns; ++i)
        if (!C.SV->isMasked[i]) prep[i] = range_byte(src[i], lo, hi);
    }
  }
  return true;
}

// Plane fill: the unmasked rows, in row order; the bias amounts follow
// the node list. Gives the number of rows kept.
int fill_plane(const PlaneColouring &C, std::vector<unsigned char> &prep) {
  PLIV_OVERLAYS *Sover = C.Sover;
  PLIV_COLOR_SCALED_VECT *SV = C.SV;
  // k counts kept rows and never passes g, so the bias amounts and alpha bytes can be packed in
  // their own arrays without overwriting a row not yet read. If row 1 of four is masked, rows 2
  // and 3 move to 1 and 2.
  int k = 0;
  for (int g = 0; g < C.N; ++g) {
    if (SV->isMasked[g]) continue;
    Sover->NodeDef[k] = C.ind ? C.ind[g] : g;
    for (int j = 0; j < 3; ++j) Sover->ColVec[3 * k + j] = SV->cV[3 * g + j];
    if (SV->BiasCoordVec != nullptr) SV->BiasCoordVec[k] = SV->BiasCoordVec[g];
    if (!prep.empty()) prep[k] = prep[g];
    ++k;
  }
  // Zero is a valid count here and leaves an empty plane. Entries of NodeDef and ColVec past k are
  // leftovers and must not be read.
  Sover->N_NodeDef = k;
  Sover->FullList = 0;
  return k;
}

// The alpha of each of the k kept rows of a volume plane.
bool set_volume_alpha(const PlaneColouring &C, int k, const std::vector<unsigned char> &prep) {
  // Must run after fill_plane, because it reads the packed colours and the packed alpha bytes by
  // kept row.
  static const char FuncName[] = {"PLIV_Huemark_Interactive"};
  PLIV_OVERLAYS *Sover = C.Sover;
  const int n_alloc = C.n_alloc;
  // Allocated once and then kept by the plane, sized for all its rows so that a looser threshold
  // still fits. The minimum of one byte keeps an empty dataset from looking like a failed
  // allocation.
  if (Sover->ColAlpha == nullptr) {
    Sover->ColAlpha = static_cast<unsigned char *>(std::calloc(n_alloc > 0 ? n_alloc : 1, 1));
    if (Sover->ColAlpha == nullptr) {
      PLR_Crit("Failed to allocate");
      return false;
    }
  }
  if (Sover->AlphaVal == 7) {
    PLR_Note("All zeros!");
    std::memset(Sover->ColAlpha, 0, static_cast<size_t>(n_alloc));
  } else {
    for (int i = 0; i < k; ++i) {
      const float *c = Sover->ColVec + 3 * i;
      switch (Sover->AlphaVal) {
        // The factor 85 is 255 / 3, so this is the mean of the channels as a byte. For the colour
        // (1, 0.5, 0) it gives 127, the minimum in case 3 gives 0, and the maximum in the default
        // case gives 255.
        case 2: Sover->ColAlpha[i] = static_cast<unsigned char>((c[0] + c[1] + c[2]) * 85.0f); break;
        case 3: Sover->ColAlpha[i] = static_cast<unsigned char>(std::fmin(c[0], std::fmin(c[1], c[2])) * 255.0f); break;
        case 4:
        case 5:
        case 6:
          // With no source column prep is empty, and the bytes already in ColAlpha stay as they
          // are.
          if (!prep.empty()) Sover->ColAlpha[i] = prep[i];
          break;
        default: Sover->ColAlpha[i] = static_cast<unsigned char>(std::fmax(c[0], std::fmax(c[1], c[2])) * 255.0f);
      }
    }
  }
  return true;
}

// Contours of the plane, when its colouring asks for them.
bool draw_contours(const PlaneColouring &C, bool label_dset) {
  PLIV_OVERLAYS *Sover = C.Sover;
  PLIV_HUEMARK_OPT *O = C.O;
  if (O->ColsContMode) {
    // The box outline is drawn from the rows listed by mask_by_threshold, and its failure fails
    // the colouring. Direct mapping takes the other route, whose result is ignored.
    if (Sover->BoxOutlineThresh && O->interpmode != PLIV_DIRECT) {
      // An outline that needs no rebuilding stays as it is; that is not an
      // error of the colouring.
      if (Sover->BoxOutlineRecompute && !PLIV_ContourateDsetOverlay_Box(C.n_box, box_mask.data(), Sover)) {
        std::fprintf(stderr, "Error making contours\n");
        return false;
      }
    } else {
      (void)PLIV_ContourateDsetOverlay(Sover, label_dset ? nullptr : C.SV);
    }
  }
  return true;
}

}  // namespace

// Recolours a plane from its dataset and options, returning false at the first step that fails.
// Steps before fill_plane leave the plane's node list and colours alone, but they may already have
// changed its options, its loaded columns or its clusters. RemixID goes up only after a complete
// run.
bool PLIV_Huemark_Interactive(PLIV_OVERLAYS *Sover) {
  static const char FuncName[] = {"PLIV_Huemark_Interactive"};
  ENTRY("PLIV_Huemark_Interactive");
  if (Sover == nullptr) {
    PLIV_SL_Err("NULL Sover");
    RETURN(false);
  }
  if (Sover->cmapname == nullptr) {
    PLIV_SL_Err("NULL Colormap name");
    RETURN(false);
  }
  PLIV_HUEMARK_OPT *O = Sover->OptScl;
  PLIV_DSET *D = Sover->dset_link;
  if (O == nullptr || D == nullptr || D->dnel == nullptr || Sover->NodeDef == nullptr || Sover->ColVec == nullptr) {
    PLIV_SL_Err("Plane %s has no options, dataset or colour arrays", Sover->Name ? Sover->Name : "(unnamed)");
    RETURN(false);
  }
  const PLIV_COLOR_MAP *M = PLIV_colour_upcalls().find_colour_map(Sover->cmapname);
  // The database is asked for only to choose the message: no database at all, or a database
  // without this map.
  if (M == nullptr && PLIV_ColorDb_Get() == nullptr) {
    PLIV_SL_Err("Can't build color maps");
    RETURN(false);
  }
  if (M == nullptr) {
    PLIV_SL_Err("Failed to find ColMap");
    PLR_Err("Missing ColMap called %s\n", Sover->cmapname);
    RETURN(false);
  }
  const int contour = contour_mode(Sover, M);
  // Stored in the options because draw_contours decides from it; the same flag goes into the
  // creation of the colour vector.
  O->ColsContMode = contour;

  PlaneColouring C{Sover, O, D};
  if (!rows_fit_owner(C)) RETURN(false);
  // Made only after rows_fit_owner has set N, which gives its length.
  C.SV = PLIV_Create_ColorScaledVect(C.N, contour);
  if (C.SV == nullptr) {
    PLIV_SL_Err("Failed to create the colour vector");
    RETURN(false);
  }
  // Releases the colour vector and brightness column on each return below. It holds a reference to
  // C, not a copy, so it also sees B, which is loaded later.
  struct Cleanup {
    PlaneColouring &c;
    ~Cleanup() {
      PLIV_Free_ColorScaledVect(c.SV);
      std::free(c.B);
    }
  } cleanup{C};

  // The threshold comes before load_intensity because clustering takes only the rows still
  // unmasked.
  if (!mask_by_threshold(C)) RETURN(false);
  if (!load_intensity(C)) RETURN(false);
  const bool label_dset = PLIV_is_Label_dset(D, nullptr) != 0;
  if (!map_colours(C, M, label_dset)) RETURN(false);
  if (!apply_brightness(C)) RETURN(false);

  // The plane's present coordinate bias goes; the new amounts are set below.
  const int bias_mode = O->BiasMode;
  const bool biased = bias_mode >= PLIV_BIAS_X && bias_mode <= PLIV_BIAS_N;
  // Has to come before fill_plane, which overwrites the node list that the old bias was applied
  // with.
  if (biased) (void)PLIV_RemoveCoordBias(Sover);

  // The owner is looked up again here, its warning with it.
  void *owner = PLIV_Overlay_OwnerADO(Sover);
  C.owner_kind = owner != nullptr ? *static_cast<int *>(owner) : -1;
  std::vector<unsigned char> prep;
  if (!alpha_source_bytes(C, prep)) RETURN(false);
  const int k = fill_plane(C, prep);
  // Alpha is computed from the packed colours, so k and prep must already be in their final order.
  if (C.owner_kind == VO_type && !set_volume_alpha(C, k, prep)) RETURN(false);
  // The plane takes the new bias amounts over.
  if (biased) {
    (void)PLIV_SetCoordBias(Sover, C.SV->BiasCoordVec, bias_mode);
    // The plane now owns this array; clearing the pointer keeps Cleanup from freeing it as well.
    C.SV->BiasCoordVec = nullptr;
  }
  if (!draw_contours(C, label_dset)) RETURN(false);
  Sover->RemixID += 1;
  RETURN(true);
}

// Entry point for colouring a plane by whichever method its map name asks for. The explicit route
// needs a dataset of the node RGB type with an index column and exactly one column for each of
// red, green and blue. It applies no threshold, mask or colour map, and it does not advance
// RemixID.
bool PLIV_ColorizePlane(PLIV_OVERLAYS *cp) {
  static const char FuncName[] = {"PLIV_ColorizePlane"};
  ENTRY("PLIV_ColorizePlane");
  if (cp == nullptr) {
    PLIV_SL_Err("NULL cp");
    RETURN(false);
  }
  if (cp->dset_link == nullptr) {
    PLIV_SL_Err("Where's your dset_link?");
    RETURN(false);
  }
  if (cp->cmapname == nullptr) {
    PLIV_SL_Err("Where's your cmapname?");
    RETURN(false);
  }
  if (cp->ColVec == nullptr) {
    PLIV_SL_Err("NULL cV");
    RETURN(false);
  }
  if (std::strcmp(cp->cmapname, "explicit") != 0) {
    const bool ok = PLIV_Huemark_Interactive(cp);
    if (!ok) PLIV_SL_Err("Failed in PLIV_Huemark_Interactive.");
    RETURN(ok);
  }
  PLIV_DSET *D = cp->dset_link;
  const char *tp = D->ngr ? NI_get_attribute(D->ngr, "dset_type") : nullptr;
  if (tp == nullptr || PLIV_Dset_Type(tp) != PLIV_NODE_RGB || D->dnel == nullptr) {
    PLIV_SL_Err("Direct mapping is only supported for PLIV_NODE_RGB types");
    RETURN(false);
  }
  const int *ind = PLIV_GetNodeDef(D);
  if (ind == nullptr) {
    PLIV_SL_Err("Failed to find index column.");
    RETURN(false);
  }
  // This route copies the full allocated length, so the index column is checked against the same
  // length.
  const int n = D->dnel->vec_len;
  if (D->inel == nullptr || D->inel->vec_len < n || cp->NodeDef == nullptr) {
    PLIV_SL_Err("Index column of %s is shorter than its rows", cp->Label ? cp->Label : "(unnamed)");
    RETURN(false);
  }
  // The order matches the three floats stored per node in ColVec, so c serves as both the column
  // and the channel number.
  const int types[3] = {R_col, G_col, B_col};
  const char *what[3] = {"Failed to find red column.", "Failed to find green column.", "Failed to find blue column."};
  float *rgb[3] = {nullptr, nullptr, nullptr};
  bool ok = true;
  for (int c = 0; c < 3 && ok; ++c) {
    int count = 0;
    int *cols = PLIV_GetDsetColIndex(D, types[c], &count);
    // More than one column of a colour is refused as well, since nothing here could choose between
    // them.
    if (cols == nullptr || count != 1) {
      PLIV_SL_Err("%s", what[c]);
      ok = false;
    } else {
      rgb[c] = PLIV_DsetCol2Float(D, cols[0], 0);
      ok = rgb[c] != nullptr;
    }
    std::free(cols);
  }
  // The plane is written only once all three columns are loaded, so a missing colour leaves its
  // old contents intact.
  if (ok) {
    for (int i = 0; i < n; ++i) {
      cp->NodeDef[i] = ind[i];
      for (int c = 0; c < 3; ++c) cp->ColVec[3 * i + c] = cp->DimFact != 1.0f ? rgb[c][i] * cp->DimFact : rgb[c][i];
    }
    cp->N_NodeDef = n;
  }
  // Entries that were never loaded are still null, which free accepts, so success and failure
  // share this line.
  for (float *p : rgb) std::free(p);
  RETURN(ok);
}
