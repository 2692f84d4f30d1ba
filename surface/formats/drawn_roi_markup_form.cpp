/*
 * Turns a drawn ROI into a flat form whose strokes are an array of rows, and back again. The way
 * out copies texts and node paths, while the way back copies the texts but moves the paths, so a
 * form can give its strokes away only once. For display, strokes go one at a time to the replay
 * hook of the format upcalls, and a last call with a null datum finishes the ROI; otherwise they
 * are just appended. The side-name lookups and the row-type demo stand apart from that path.
 */
#include "surface/formats/drawn_roi_markup_form.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_read.h"
#include "markup/ni_rowtype.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "surface/formats/drawn_roi_files.h"
#include "surface/formats/format_upcalls.h"
#include "surface/geometry/roi_fill.h"
#include "surface/log/report.h"
#include "surface/objects/object_registry.h"

namespace {

char *copy_text(const char *s) { return s ? strdup(s) : nullptr; }

// The old text is freed before the copy is made, so s must not point into *dst; a null s leaves
// *dst null.
void replace_text(char **dst, const char *s) {
  free(*dst);
  *dst = copy_text(s);
}

}  // namespace

int PLIV_ZARL_ROI_DatumCode(void) {
  // Looks the name up first, so a repeated call reuses the code instead of defining the type
  // again. In the definition #3 ties the array length to the third member, N_n.
  int code = NI_rowtype_name_to_code("PLIV_ZARL_ROI_DATUM");
  if (code < 0) code = NI_rowtype_define("PLIV_ZARL_ROI_DATUM", "int,int,int,int[#3]");
  return code;
}

const char *PLIV_ROI_SideName(int side) {
  switch (side) {
    case -1: return "side_error";
    case 0: return "no_side";
    case 1: return "LR";
    case 2: return "L";
    case 3: return "R";
    default: return "side_error";
  }
}

int PLIV_ROI_SideCode(const char *name) {
  if (name == nullptr) return 0;
  static const char *const names[] = {"side_error", "no_side", "LR", "L", "R"};
  // The table starts at code -1, so the code is the index less one: "LR" at index 2 gives 1.
  for (int i = 0; i < 5; ++i)
    if (strcmp(name, names[i]) == 0) return i - 1;
  return 0;
}

PLIV_ZARL_DRAWN_ROI *PLIV_DrawnROI_to_ZARLDrawnROI(const PLIV_DrawnROI *roi) {
  static const char FuncName[] = {"PLIV_DrawnROI_to_ZARLDrawnROI"};
  if (roi == nullptr) {
    PLIV_SL_Err("Null ROI");
    return nullptr;
  }
  // The form holds copies of the texts and node lists, so that it may
  // outlive the ROI or element it was made from.
  auto *z = static_cast<PLIV_ZARL_DRAWN_ROI *>(calloc(1, sizeof(PLIV_ZARL_DRAWN_ROI)));
  if (z == nullptr) return nullptr;
  z->Type = roi->Type;
  z->idcode_str = copy_text(roi->idcode_str);
  z->Parent_idcode_str = copy_text(roi->Parent_idcode_str);
  z->Parent_side = roi->Parent_side;
  z->Label = copy_text(roi->Label);
  z->ColPlaneName = copy_text(roi->ColPlaneName);
  memcpy(z->FillColor, roi->FillColor, sizeof z->FillColor);
  memcpy(z->EdgeColor, roi->EdgeColor, sizeof z->EdgeColor);
  z->EdgeThickness = roi->EdgeThickness;
  z->iLabel = roi->iLabel;
  const int n = roi->ROIstrokelist ? roi->ROIstrokelist->size : 0;
  if (n > 0) {
    z->ROI_datum = static_cast<PLIV_ZARL_ROI_DATUM *>(calloc(n, sizeof(PLIV_ZARL_ROI_DATUM)));
    if (z->ROI_datum == nullptr) {
      PLIV_Free_ZARLDrawnROI(z);
      return nullptr;
    }
  }
  // Set before the rows are filled: they start zeroed, so if a path cannot be allocated halfway,
  // PLIV_Free_ZARLDrawnROI can walk all n rows and meets null in the unfilled ones.
  z->N_ROI_datum = n;
  int i = 0;
  for (DListElmt *el = roi->ROIstrokelist ? roi->ROIstrokelist->head : nullptr; el && i < n; el = el->next, ++i) {
    const auto *d = static_cast<const PLIV_ROI_DATUM *>(el->data);
    PLIV_ZARL_ROI_DATUM &r = z->ROI_datum[i];
    r.action = d->action;
    r.Type = d->Type;
    // A stroke without a path gets a count of 0 whatever its N_n says, so count and pointer agree
    // in the row.
    r.N_n = (d->nPath != nullptr && d->N_n > 0) ? d->N_n : 0;
    if (r.N_n > 0) {
      r.nPath = static_cast<int *>(malloc(sizeof(int) * r.N_n));
      if (r.nPath == nullptr) {
        PLIV_Free_ZARLDrawnROI(z);
        return nullptr;
      }
      memcpy(r.nPath, d->nPath, sizeof(int) * r.N_n);
    }
  }
  return z;
}

PLIV_DrawnROI *PLIV_ZARLDrawnROI_to_DrawnROI(PLIV_ZARL_DRAWN_ROI *z, bool ForDisplay, PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = {"PLIV_ZARLDrawnROI_to_DrawnROI"};
  if (z == nullptr) return nullptr;
  if (z->Parent_idcode_str == nullptr) {
    PLIV_SL_Err("NULL input");
    return nullptr;
  }
  // paths (0), closed paths (1) and filled areas (2) start as paths: their
  // strokes make them closed or filled again when replayed
  const int type = z->Type >= 3 ? z->Type : 0;
  PLIV_DrawnROI *roi = PLIV_AllocateDrawnROI(z->Parent_idcode_str, 1, type, z->Label, z->iLabel);
  if (roi == nullptr) return nullptr;
  roi->ColorByLabel = 0;  // the saved fill colour holds
  if (z->idcode_str) replace_text(&roi->idcode_str, z->idcode_str);
  if (z->ColPlaneName) replace_text(&roi->ColPlaneName, z->ColPlaneName);
  roi->Parent_side = z->Parent_side;
  memcpy(roi->FillColor, z->FillColor, sizeof roi->FillColor);
  memcpy(roi->EdgeColor, z->EdgeColor, sizeof roi->EdgeColor);
  roi->EdgeThickness = z->EdgeThickness;
  // An ROI made without ForDisplay is returned with this -1, since no contour is computed for it.
  roi->N_CE = -1;
  const auto replay = PLIV_format_upcalls().drawn_roi_display.replay_action;
  for (int i = 0; i < z->N_ROI_datum; ++i) {
    PLIV_ROI_DATUM *d = PLIV_AllocROIDatum();
    if (d == nullptr) {
      PLIV_SL_Crit("Failed to allocate");
      PLIV_freeDrawnROI(roi);
      return nullptr;
    }
    PLIV_ZARL_ROI_DATUM &r = z->ROI_datum[i];
    d->action = r.action;
    d->Type = r.Type;
    d->N_n = r.nPath ? r.N_n : 0;
    // The path changes owner here, and clearing the row keeps the form's release from freeing it a
    // second time. Converting the same form again would give strokes with no nodes.
    d->nPath = r.nPath;
    r.nPath = nullptr;
    r.N_n = 0;
    if (!ForDisplay) {
      dlist_ins_next(roi->ROIstrokelist, roi->ROIstrokelist->tail, d);
      continue;
    }
    // After PLIV_ROI_REPLAY_DONE the stroke belongs to the ROI; after another answer it is freed
    // here and the loop goes on, so one bad stroke does not end the conversion.
    switch (replay(roi, d, dov, N_dov)) {
      case PLIV_ROI_REPLAY_DONE:
        break;
      case PLIV_ROI_REPLAY_UNKNOWN_ACTION:
        std::fprintf(stderr, "Error %s: Not ready to deal with this action (%d).\n", FuncName, d->action);
        PLIV_FreeROIDatum(d);
        break;
      default:
        std::fprintf(stderr, "Error %s: Failed in PLIV_PushActionStack.\n", FuncName);
        PLIV_FreeROIDatum(d);
    }
  }
  if (!ForDisplay) return roi;
  const int finished = replay(roi, nullptr, dov, N_dov);
  if (finished == PLIV_ROI_REPLAY_DONE) return roi;
  // PLIV_ROI_REPLAY_REPORTED means the hook has given its message, so only other failures are
  // logged here. The form does not get its paths back when the ROI is freed.
  if (finished != PLIV_ROI_REPLAY_REPORTED) PLIV_SL_Err("Failed in PLIV_PushActionStack.\n");
  PLIV_freeDrawnROI(roi);
  return nullptr;
}

int PLIV_ReplayDrawnROIStroke(PLIV_DrawnROI *roi, PLIV_ROI_DATUM *datum, PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = {"PLIV_ZARLDrawnROI_to_DrawnROI"};
  if (datum != nullptr) {
    dlist_ins_next(roi->ROIstrokelist, roi->ROIstrokelist->tail, datum);
    return PLIV_ROI_REPLAY_DONE;
  }
  // the finished ROI gets its contour here
  const PLIV_SurfaceObject *SO =
      dov ? PLIV_object_registry().find_surface(dov, N_dov, roi->Parent_idcode_str) : nullptr;
  if (SO == nullptr) {
    PLIV_SLP_Err("No surface found");
    return PLIV_ROI_REPLAY_REPORTED;
  }
  std::vector<int> all;
  for (DListElmt *el = roi->ROIstrokelist->head; el; el = el->next) {
    const auto *d = static_cast<const PLIV_ROI_DATUM *>(el->data);
    for (int k = 0; k < d->N_n; ++k) {
      // Valid nodes run from 0 to N_Node - 1, so with N_Node 100 node 100 is refused. One bad node
      // fails the whole ROI before the contour code sees the list.
      if (d->nPath[k] < 0 || d->nPath[k] >= SO->N_Node) {
        PLIV_SLP_Err("Nodes in ROI negative, or >= SO->N_Node");
        return PLIV_ROI_REPLAY_REPORTED;
      }
      all.push_back(d->nPath[k]);
    }
  }
  // With no nodes at all the finish still succeeds, and CE and N_CE keep the values they had.
  if (!all.empty()) roi->CE = PLIV_DrawnROI_Contour(SO, all.data(), static_cast<int>(all.size()), &roi->N_CE);
  return PLIV_ROI_REPLAY_DONE;
}

int PLIV_ZarlROIDatumDemo(int flag) {
  const int code = PLIV_ZARL_ROI_DatumCode();
  if (code < 0) return 1;
  int path0[3] = {1, 2, 3}, path1[2] = {7, 8};
  // The third number of a row must equal the length of its path, as the row type takes that many
  // nodes: 3 for path0, 2 for path1.
  PLIV_ZARL_ROI_DATUM rows[2] = {{1, 0, 3, path0}, {4, 2, 2, path1}};
  NI_stream out = NI_stream_open("stdout:", "w");
  if (out == nullptr) return 1;
  NI_element *nel = NI_new_data_element("A_drawn_ROI", 2);
  NI_set_attribute(nel, "self_idcode", "ROI_DEMO_ID");
  NI_set_attribute(nel, "domain_parent_idcode", "SURF_DEMO_ID");
  NI_set_attribute(nel, "Label", "demo");
  NI_set_attribute(nel, "iLabel", "20");
  NI_set_attribute(nel, "Type", "4");
  NI_add_column(nel, code, rows);
  NI_write_element(out, nel, NI_TEXT_MODE);
  NI_free_element(nel);
  int rc = 0;
  if (flag == 0) {
    // the program's caller decides to stop: failures return 1 instead of ending the program
    int seg = NI_rowtype_name_to_code("ROI_seg");
    // Here the length is the first member, so a row is a count and then its nodes, the layout that
    // struct Seg below repeats.
    if (seg < 0) seg = NI_rowtype_define("ROI_seg", "int,int[#1]");
    std::printf("roi_type code = %d\n", seg);
    NI_stream in = NI_stream_open("file:qroi.dat", "r");
    if (in == nullptr) {
      std::fprintf(stderr, "Can't open qroi.dat!\n");
      NI_stream_close(out);
      return 1;
    }
    auto *got = static_cast<NI_element *>(NI_read_element(in, 1));
    NI_stream_close(in);
    if (got == nullptr) {
      std::fprintf(stderr, "Can't read element from qroi.dat!\n");
      rc = 1;
    } else if (NI_element_type(got) != NI_ELEMENT_TYPE || got->name == nullptr || strcmp(got->name, "ROI") != 0) {
      rc = 1;
    } else {
      struct Seg {
        int n;
        int *nodes;
      };
      for (int c = 0; c < got->vec_num; ++c) {
        if (got->vec_type[c] != seg) continue;
        const Seg *segs = static_cast<const Seg *>(got->vec[c]);
        for (int r = 0; r < got->vec_len; ++r) {
          std::printf("segment %d:", r);
          for (int k = 0; k < segs[r].n; ++k) std::printf(" %d", segs[r].nodes[k]);
          std::printf("\n");
        }
      }
      // Pushes the printed segments out before the stream writes the element to the same output,
      // which keeps their order.
      std::fflush(stdout);
      NI_write_element(out, got, NI_TEXT_MODE);
    }
    if (got != nullptr) NI_free_element(got);
  }
  NI_stream_close(out);
  return rc;
}

// Also takes a form that is partly filled or has had its paths moved away, since free ignores null
// pointers.
void PLIV_Free_ZARLDrawnROI(PLIV_ZARL_DRAWN_ROI *z) {
  if (z == nullptr) return;
  free(z->idcode_str);
  free(z->Parent_idcode_str);
  free(z->Label);
  free(z->ColPlaneName);
  if (z->ROI_datum)
    for (int i = 0; i < z->N_ROI_datum; ++i) free(z->ROI_datum[i].nPath);
  free(z->ROI_datum);
  free(z);
}
