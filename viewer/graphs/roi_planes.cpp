/*
 * Groups the drawn ROIs of a surface by colour plane name, sums their colours node by node, and
 * hands the result to the surface's overlay planes. PLIV_Paint_SO_ROIplanes does the work and,
 * with the link on, builds one element per plane; PLIV_Paint_SO_ROIplanes_w calls it with the
 * process's objects, then writes and frees the elements. The plane list holds positions in the
 * object vector rather than pointers, so that vector must keep its order while a list is in use.
 * The ROI colour map is looked up when first needed and kept in PLIVg_CF for later calls.
 */
#include "viewer/graphs/roi_planes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_rowtype.h"
#include "markup/ni_write.h"
#include "surface/colour/colour_map_names.h"
#include "surface/colour/colour_map_record.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_bare_columns.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/link/link_streams.h"
#include "surface/link/link_writes.h"
#include "surface/log/command_lists.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/drawn_rois.h"
#include "surface/objects/volume_parent.h"
#include "viewer/colour/explicit_colour_planes.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/graphs/roi_nodes.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/surface_bound_objects.h"
#include "viewer/surface_viewer.h"

namespace {

// Releases the list's elements through the destructor given to dlist_init, then the separately
// allocated list head.
void free_plane_list(DList *dl) {
  if (dl == nullptr) return;
  dlist_destroy(dl);
  std::free(dl);
}

// The ROI colour map name from PLIV_ROIColorMap, with the notice for the
// renamed maps shown once in the life of the program.
const char *roi_map_name(const char *FuncName) {
  static int noticed = 0;
  // Static because callers get a pointer into it; the text holds until the next call sets the name
  // again.
  static std::string name;
  const char *v = std::getenv("PLIV_ROIColorMap");
  struct Renamed {
    const char *old_name, *new_name, *old_map;
  };
  static const Renamed renamed[] = {
      {"roi256", "ROI_i256", "ygbrp256"}, {"roi128", "ROI_i128", "ygbrp128"}, {"roi64", "ROI_i64", "ygbrp64"}};
  name = "ROI_i64";
  if (v == nullptr) return name.c_str();
  for (const Renamed &r : renamed)
    if (std::strcmp(v, r.old_name) == 0) {
      // One counter serves all three old names, so a second old name gives no further notice.
      if (!noticed++)
        PLIV_S_Note("%s colormap is now %s\nTo use old %s, use %s", r.old_name, r.new_name, r.old_name, r.old_map);
      name = r.new_name;
      return name.c_str();
    }
  // A value that is neither an old name nor a standard map is passed over without a message, and
  // ROI_i64 stays.
  if (PLIV_StandardMapIndex(v) >= 0) name = v;
  return name.c_str();
}

}  // namespace

void PLIV_Free_ROI_PlaneData(void *data) {
  auto *p = static_cast<PLIV_ROIPlane *>(data);
  if (p == nullptr) return;
  // The inner list was set up with no destructor, as its data are numbers stored in the pointers
  // and must not be freed.
  free_plane_list(p->ROIs);
  std::free(p->name);
  std::free(p);
}

DList *PLIV_Addto_ROIplane_List(DList *ROIplaneListIn, PLIV_DO *dov, int i) {
  static const char FuncName[] = "PLIV_Addto_ROIplane_List";
  // Creation comes before dov is looked at, so a caller may pass null and 0 for the other
  // arguments.
  if (ROIplaneListIn == nullptr) {
    auto *dl = static_cast<DList *>(std::malloc(sizeof(DList)));
    if (dl != nullptr) dlist_init(dl, PLIV_Free_ROI_PlaneData);
    return dl;
  }
  if (dov == nullptr || dov[i].ObjectType != ROIdO_type) {
    PLIV_SLP_Crit("Only planning to deal\nwith ROIdO_type type");
    // The list is gone after this, so the caller must drop its own pointer and not free it again.
    free_plane_list(ROIplaneListIn);
    return nullptr;
  }
  const auto *roi = static_cast<const PLIV_DrawnROI *>(dov[i].OP);
  const char *name = roi->ColPlaneName ? roi->ColPlaneName : "DefROIpl";
  PLIV_ROIPlane *plane = nullptr;
  // Planes are matched by exact name and new ones go to the tail, so they keep the order in which
  // their names first appear in dov.
  for (DListElmt *el = ROIplaneListIn->head; el; el = el->next) {
    auto *p = static_cast<PLIV_ROIPlane *>(el->data);
    if (std::strcmp(p->name, name) == 0) {
      plane = p;
      break;
    }
  }
  if (plane == nullptr) {
    plane = static_cast<PLIV_ROIPlane *>(std::calloc(1, sizeof(PLIV_ROIPlane)));
    plane->name = strdup(name);
    plane->ROIs = static_cast<DList *>(std::malloc(sizeof(DList)));
    dlist_init(plane->ROIs, nullptr);
    dlist_ins_next(ROIplaneListIn, ROIplaneListIn->tail, plane);
  }
  // Position 3, for example, is stored as the pointer value 3; the painter casts it back to index
  // dov.
  dlist_ins_next(plane->ROIs, plane->ROIs->tail, reinterpret_cast<void *>(static_cast<intptr_t>(i)));
  return ROIplaneListIn;
}

bool PLIV_Paint_SO_ROIplanes(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_do, unsigned char *link,
                             NI_element ***nelvp, int *N_nelv) {
  static const char FuncName[] = "PLIV_Paint_SO_ROIplanes";
  static int map_error_shown = 0;
  if (SO == nullptr || dov == nullptr || link == nullptr) return false;
  const char *map_name = roi_map_name(FuncName);
  DList *planes = PLIV_Addto_ROIplane_List(nullptr, nullptr, 0);
  if (planes == nullptr) return false;
  for (int i = 0; i < N_do; ++i) {
    // Entries of other types must be filtered out here, because PLIV_Addto_ROIplane_List would
    // destroy the whole list on meeting one.
    if (dov[i].ObjectType != ROIdO_type || dov[i].OP == nullptr) continue;
    const auto *roi = static_cast<const PLIV_DrawnROI *>(dov[i].OP);
    if (roi->ROIstrokelist == nullptr || !PLIV_isdROIrelated(roi, SO)) continue;
    planes = PLIV_Addto_ROIplane_List(planes, dov, i);
    // The failed call has already freed the list.
    if (planes == nullptr) return false;
  }
  PLIV_LinkFields *lf = PLIV_link_fields();
  const bool connected = lf != nullptr && lf->Connected[0] && lf->OpenStream[0] != nullptr;
  // The link is settled before painting starts, since *link decides below which arrays are sized
  // and whether elements are built. Once the first test clears it, the second gives no further
  // message.
  if (*link && nelvp == nullptr) {
    PLIV_SLP_Err("nelvp is null!\nTurning ROIlink Off.");
    *link = 0;
  }
  if (*link && !connected) {
    PLIV_SLP_Err("You are not connected\nto ORNU. Turning \nROIlink Off.");
    *link = 0;
  }
  std::vector<NI_element *> nelv;
  // One slot per plane, null until its element is complete, so an early exit can tell built
  // elements from the rest.
  if (*link) nelv.assign(planes->size, nullptr);
  const int N_Node = SO->N_Node;
  bool ok = true;
  int iplane = 0;
  for (DListElmt *pel = planes->head; ok && pel; pel = pel->next, ++iplane) {
    const auto *plane = static_cast<const PLIV_ROIPlane *>(pel->data);
    // count holds how many ROIs have covered each node so far in this plane; label is left empty
    // when there is no element to fill.
    std::vector<int> count(N_Node, 0), label(*link ? N_Node : 0, 0);
    std::vector<float> r(N_Node, 0), g(N_Node, 0), b(N_Node, 0);
    int painted = 0;
    for (DListElmt *rel = plane->ROIs->head; ok && rel; rel = rel->next) {
      auto *roi = static_cast<PLIV_DrawnROI *>(dov[static_cast<int>(reinterpret_cast<intptr_t>(rel->data))].OP);
      // The look-up runs while no map is kept. If it fails, this ROI drops to its fill colour, and
      // the next ROI coloured by label tries again without repeating the message.
      if (roi->ColorByLabel && PLIVg_CF->ROI_ColorMap == nullptr) {
        PLIVg_CF->ROI_ColorMap = PLIV_FindNamedColMap(map_name);
        if (PLIVg_CF->ROI_ColorMap == nullptr) {
          if (!map_error_shown++)
            PLIV_SLP_Err("Failed to create\ncolor map. Reverting\nto FillColors\n This message is shown once.");
          roi->ColorByLabel = 0;
        }
        // The volume viewer paints with the same map.
        if (connected && PLIVg_CF->ROI_LinkToOrnu) {
          DList *list = PLIV_CreateList();
          EngineData *ed = PLIV_InitializeEngineListData(SE_SendColorMapToOrnu);
          int map_index = PLIV_StandardMapIndex(map_name);
          if (list == nullptr || ed == nullptr ||
              PLIV_RegisterEngineListCommand(list, ed, SEF_i, &map_index, SES_PlivWidget, nullptr, false, SEI_AtHead,
                                             nullptr) == nullptr) {
            std::fprintf(stderr, "Error %s: Failed to register command\n", FuncName);
            if (list != nullptr) {
              dlist_destroy(list);
              // Without a registered command the list never reaches PLIV_Engine, so it is released
              // here.
              std::free(list);
            }
            ok = false;
            // Leaves the ROI loop with ok false, which also stops the plane loop before this
            // plane's overlay is touched.
            break;
          }
          if (!PLIV_Engine(&list)) {
            std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
            ok = false;
            break;
          }
        }
      }
      // The map cannot be null here: a failed look-up above has cleared ColorByLabel.
      if (roi->ColorByLabel) {
        const PLIV_COLOR_MAP *cm = PLIVg_CF->ROI_ColorMap;
        // With 64 colours the labels 0 to 63 are valid. Clearing ColorByLabel changes the ROI
        // itself, so later repaints use its fill colour too.
        if (roi->iLabel < 0 || roi->iLabel >= cm->N_Col) {
          PLIV_SLP_Err("ROI iLabel < 0 or \nhigher than the number\nof colors in the map.\nReverting to FillColors");
          roi->ColorByLabel = 0;
        } else {
          // The map colour is written into the ROI's own FillColor, replacing what was there. A
          // map without a fourth component counts as opaque.
          for (int k = 0; k < 3; ++k) roi->FillColor[k] = cm->M[roi->iLabel][k];
          roi->FillColor[3] = cm->N_Comp == 4 ? cm->M[roi->iLabel][3] : 1.0f;
        }
      }
      int N = 0;
      // Distinct nodes are asked for because a node listed twice would add this ROI's colour twice
      // and raise its count. An empty ROI gives null and 0, so the loop below does not run.
      int *nodes = PLIV_NodesInROI(roi, &N, true);
      const float *F = roi->FillColor;
      for (int k = 0; k < N; ++k) {
        const int n = nodes[k];
        if (n < 0 || n >= N_Node) {
          PLIV_S_Err("Have node %d, SO->N_Node = %d\nMake sure ROI loaded belongs to this surface.\n", n, N_Node);
          ok = false;
          // This leaves just the node loop, so the node array is still freed below; ok then ends
          // the outer loops.
          break;
        }
        // Red and green, both with alpha 0.5, sum to (0.5, 0.5, 0) where they overlap. The node
        // keeps the label of the first ROI that reached it, and painted rises once per node, not
        // once per ROI.
        if (count[n] > 0) {
          r[n] += F[0] * F[3], g[n] += F[1] * F[3], b[n] += F[2] * F[3];
        } else {
          r[n] = F[0] * F[3], g[n] = F[1] * F[3], b[n] = F[2] * F[3];
          if (*link) label[n] = roi->iLabel;
          ++painted;
        }
        ++count[n];
      }
      std::free(nodes);
    }
    if (!ok) break;
    // The full-size arrays are packed down to the covered nodes in increasing order. All the
    // packed arrays end up painted long, which is the length passed on with them.
    std::vector<int> ind, lab;
    std::vector<float> vr, vg, vb;
    ind.reserve(painted);
    for (int n = 0; n < N_Node; ++n) {
      if (count[n] == 0) continue;
      ind.push_back(n);
      vr.push_back(r[n]), vg.push_back(g[n]), vb.push_back(b[n]);
      if (*link) lab.push_back(label[n]);
    }
    // The fields are filled by position, and the pointers lead into vectors that last only for
    // this pass of the loop.
    PLIV_COLOR_PLANE_DATA cpd = {1,         2,         0,       ind.data(), vr.data(), vg.data(), vb.data(),
                                 nullptr,   painted,   0.5f,    1,          0.3f,      0};
    int PlaneInd = -1;
    if (!PLIV_iRGB_to_SO_OverlayPointer(SO, plane->name, &cpd, &PlaneInd, dov, N_do, PLIVg_CF->DsetList)) {
      PLIV_SLP_Err("Failed to fetch or create overlay pointer.");
      ok = false;
      break;
    }
    if (*link) {
      PLIV_set_dset_quiet(1);
      NI_element *nel = PLIV_NewNel(PLIV_NODE_ROI, SO->LocalDomainParentID, nullptr, painted, nullptr, nullptr);
      if (nel == nullptr) {
        PLIV_SLP_Err("Failed in PLIV_NewNel");
        ok = false;
        break;
      }
      // A plane whose ROIs cover no nodes still gets an element, with its attributes but no
      // columns.
      if (painted > 0) {
        PLIV_set_dset_quiet(1);
        const bool c1 = PLIV_AddNelCol(nel, "node index", Node_Index, ind.data(), nullptr, 1) != 0;
        PLIV_set_dset_quiet(1);
        const bool c2 = c1 && PLIV_AddNelCol(nel, "integer label", Node_Index_Label, lab.data(), nullptr, 1) != 0;
        if (!c2) {
          PLIV_SL_Err("Failed in PLIV_AddNelCol");
          // The element is not yet in nelv, so the clean-up at the end would miss it.
          NI_free_element(nel);
          ok = false;
          break;
        }
      }
      // Group "sub1" with the default plane gives "sub1-DefROIpl"; without a group the name starts
      // with the dash.
      const std::string target = std::string(SO->Group ? SO->Group : "") + "-" + plane->name;
      NI_set_attribute(nel, "target_volume", target.c_str());
      // The map kept for the ROIs; the chosen name while none is known.
      const PLIV_COLOR_MAP *kept = PLIVg_CF->ROI_ColorMap;
      NI_set_attribute(nel, "color_map", kept != nullptr && kept->Name != nullptr ? kept->Name : map_name);
      const PLIV_VolPar *vp = SO->VolPar;
      // Missing volume details become empty strings, so the four volume attributes are set on the
      // element in either case.
      NI_set_attribute(nel, "volume_idcode", vp && vp->vol_idcode_str ? vp->vol_idcode_str : "");
      NI_set_attribute(nel, "volume_filecode", vp && vp->filecode ? vp->filecode : "");
      NI_set_attribute(nel, "volume_headname", vp && vp->headname ? vp->headname : "");
      NI_set_attribute(nel, "volume_dirname", vp && vp->dirname ? vp->dirname : "");
      nelv[iplane] = nel;
    }
  }
  // Reached after a full run and after a break alike, so the list is freed once on both paths.
  free_plane_list(planes);
  // Without viewers there is nothing to remix.
  if (ok && PLIVg_SVv != nullptr && PLIVg_N_SVv > 0 && !PLIV_SetRemixFlag(SO->idcode_str, PLIVg_SVv, PLIVg_N_SVv)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_SetRemixFlag.\n", FuncName);
    ok = false;
  }
  // Elements finished before a failure are dropped here, and *nelvp and *N_nelv are left as the
  // caller set them.
  if (!ok || !*link) {
    for (NI_element *e : nelv) NI_free_element(e);
    return ok;
  }
  // The extra place keeps the size above zero when there are no planes; calloc of zero bytes may
  // return null, which would look like a failure.
  auto **out = static_cast<NI_element **>(std::calloc(nelv.size() + 1, sizeof(NI_element *)));
  // Reported and refused, not written through a null array.
  if (out == nullptr) {
    for (NI_element *e : nelv) NI_free_element(e);
    PLIV_SLP_Err("Failed to allocate\nfor nelv.");
    return false;
  }
  *N_nelv = static_cast<int>(nelv.size());
  *nelvp = out;
  // From here the caller owns the elements as well as the array.
  for (size_t k = 0; k < nelv.size(); ++k) (*nelvp)[k] = nelv[k];
  return true;
}

bool PLIV_Paint_SO_ROIplanes_w(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_do) {
  static const char FuncName[] = "PLIV_Paint_SO_ROIplanes_w";
  // A local copy, so that a link switched off during painting can be told from the common flag
  // afterwards and the toggle redrawn.
  unsigned char link = PLIVg_CF->ROI_LinkToOrnu;
  NI_element **nelv = nullptr;
  int N_nelv = 0;
  if (!PLIV_Paint_SO_ROIplanes(SO, PLIVg_DOv, PLIVg_N_DOv, &link, &nelv, &N_nelv)) {
    PLIV_SLP_Err("Failed in PLIV_Paint_SO_ROIplanes.");
    return false;
  }
  if (link != PLIVg_CF->ROI_LinkToOrnu) {
    PLIVg_CF->ROI_LinkToOrnu = link;
    PLIV_draw_roi_window_hooks().show_link_toggle(link);
  }
  if (link && nelv != nullptr) {
    // The planes go as one action: all of them within one write wait.
    PLIV_LinkWriteDeadline deadline;
    // Points at the stream slot rather than copying the stream, so the loop sees it become null
    // when a write closes the link.
    NI_stream *ns = &PLIV_link_fields()->OpenStream[0];
    for (int k = 0; k < N_nelv; ++k) {
      if (nelv[k] == nullptr) continue;
      // A link closed by a stalled write takes no more planes.
      if (*ns != nullptr && !PLIV_link_write(*ns, nelv[k], NI_BINARY_MODE, FuncName))
        PLIV_SLP_Err("NI_write_element failed.");
      // Freed whether or not it was written, as no one else holds it.
      NI_free_element(nelv[k]);
    }
  }
  // Frees the array alone; it is null when the link was off.
  std::free(nelv);
  return true;
}
