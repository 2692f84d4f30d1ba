// Answers of the jump and coordinate prompts: typed numbers become engine
// commands for the viewer.
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/number_strings.h"
#include "surface/datasets/object_type_names.h"
#include "surface/link/link_streams.h"
#include "surface/log/message_log.h"
#include "viewer/input/index_jumps.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/keys/key_window.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/contralateral_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/domain_parents.h"
#include "viewer/objects/graph_links.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/surface_relations.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/view/view_point.h"

namespace {

// The prompts carry their viewer as untyped data, so whoever registers one of these answers must
// pass a PLIV_SurfaceViewer pointer; the cast can't detect anything else.
PLIV_SurfaceViewer *viewer_of(void *data) { return static_cast<PLIV_SurfaceViewer *>(data); }

// Reads exactly n numbers (any other count rings the bell); false then.
// A number beyond the float range reads as an infinity: unreadable too.
bool read_numbers(char *text, PLIV_SurfaceViewer *sv, float *v, int n, bool at_least = false) {
  // The parser takes a writable string, so it works on a copy and the caller's text stays as
  // typed.
  std::string copy(text);
  const int got = PLIV_StringToNum(copy.data(), v, n, 1);
  // With at_least a count above n passes too, otherwise it must equal n. Only the first n values
  // are tested for being finite, and those are the ones the callers use.
  if ((at_least ? got >= n : got == n) && PLIV_finite_numbers(v, n)) return true;
  PLIV_Key_Bell(sv);
  return false;
}

// A typed index as an int; one beyond the int range (or not a number)
// rings the bell and gives false, so the engine never sees a wrapped index.
bool typed_index(float v, PLIV_SurfaceViewer *sv, int *index) {
  if (PLIV_typed_int(v, index)) return true;
  PLIV_Key_Bell(sv);
  return false;
}

// The flag is set first so that it is already in force during the immediate redraw. Callers come
// here only after their command list ran, so a failed jump causes no redraw.
void redraw_now(PLIV_SurfaceViewer *sv) {
  sv->ResetGLStateVariables = 1;
  PLIV_Key_RedisplayNow(sv);
}

}  // namespace

// Hands the typed text to the jump routine for the type of object in focus. The object arrives as
// an untyped pointer, so its type is read from the focus entry of the global object list, and each
// cast below depends on the two agreeing.
void PLIV_JumpIndex(char *text, void *data) {
  static const char FuncName[] = "PLIV_JumpIndex";
  PLIV_SurfaceViewer *sv = viewer_of(data);
  if (text == nullptr || sv == nullptr) return;
  int kind = 0;
  void *ado = PLIV_SV_Focus_ADO(sv);
  if (ado == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "No ado in focus");
    return;
  }
  // The range test guards the array access; when it fails, kind stays 0 from its initialisation.
  if (sv->Focus_DO_ID >= 0 && sv->Focus_DO_ID < PLIVg_N_DOv) kind = PLIVg_DOv[sv->Focus_DO_ID].ObjectType;
  switch (kind) {
    case SO_type:
      PLIV_JumpIndex_SO(text, sv, static_cast<PLIV_SurfaceObject *>(ado));
      return;
    case VO_type:
      PLIV_JumpIndex_VO(text, sv, static_cast<PLIV_VolumeObject *>(ado));
      return;
    case GDSET_type:
      PLIV_JumpIndex_GDSET(text, sv, static_cast<PLIV_DSET *>(ado), nullptr);
      return;
    case TRACT_type:
      PLIV_JumpIndex_TDO(text, sv, static_cast<PLIV_TractDO *>(ado));
      return;
    case GRAPH_LINK_type: {
      auto *gldo = static_cast<PLIV_GraphLinkDO *>(ado);
      // A graph link is jumped on through its dataset, so that is looked up first. The link's
      // variant goes along to the same routine that plain datasets use with a null variant.
      PLIV_DSET *dset = PLIV_find_GLDO_Dset(gldo);
      if (dset == nullptr) {
        char msg[256];
        std::snprintf(msg, sizeof msg, "Failed to find dset for gldo %s!!!\n", PLIV_ADO_Label(ado) ? PLIV_ADO_Label(ado) : "");
        PLIV_KeyError(FuncName, __LINE__, msg);
        return;
      }
      PLIV_JumpIndex_GDSET(text, sv, dset, gldo->variant);
      return;
    }
    // The mask routine gets the text and viewer but not the object, and the CDOM_type one below
    // gets nothing at all, so the typed text has no effect there.
    case MASK_type:
      PLIV_JumpIndex_MDO(text, sv);
      return;
    case CDOM_type:
      PLIV_JumpIndex_CO();
      return;
    default:
      break;
  }
  char msg[128];
  std::snprintf(msg, sizeof msg, "For %s nothing my dear\n", PLIV_ObjectTypeCode2ObjectTypeName(kind));
  PLIV_KeyError(FuncName, __LINE__, msg);
}

// Works in two steps: one command list sets the crosshair, and a second one locks it. The second
// is built only after the first ran, and the redraw waits for both. Numbers after the third are
// ignored.
void PLIV_JumpXYZ(char *text, void *data) {
  static const char FuncName[] = "PLIV_JumpXYZ";
  PLIV_SurfaceViewer *sv = viewer_of(data);
  float xyz[3];
  if (text == nullptr || sv == nullptr || !read_numbers(text, sv, xyz, 3, true)) return;
  PLIV_KeyCommands cmds(FuncName, sv);
  cmds.on_failure("Failed to register element");
  DListElmt *el = cmds.at_head(SE_SetCrossHair, SEF_fv3, xyz);
  if (el == nullptr) return;
  cmds.add(el, SEF_vp, nullptr);
  // Only with the link to the volume viewer open.
  if (PLIV_link_fields()->Connected[0] && sv->LinkVolumeViewerCrossHair) {
    int zero = 0;
    if (cmds.at_tail(SE_SetOrnuCrossHair, SEF_i, &zero) == nullptr) return;
  }
  if (!cmds.run()) return;
  PLIV_KeyCommands lock(FuncName, sv);
  // The command object gets no failure text here, because a failure is reported below both as an
  // error and as a pop-up log entry.
  lock.on_failure(nullptr);
  if (lock.at_tail(SE_LockCrossHair) == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Failed to register element");
    PLIV_KeyLog(FuncName, "Failed to register element", MLK_Error, MLA_PopUp);
    return;
  }
  if (lock.run()) redraw_now(sv);
}

// Accepts one node index, optionally with a side marker. A marker for the other side moves the
// viewer's focus to the contralateral surface before the node is selected, and the focus stays
// there afterwards.
void PLIV_JumpFocusNode(char *text, void *data) {
  static const char FuncName[] = "PLIV_JumpFocusNode";
  PLIV_SurfaceViewer *sv = viewer_of(data);
  if (text == nullptr || sv == nullptr) return;
  PLIV_SurfaceObject *so = PLIV_SV_Focus_SO(sv);
  if (so == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "No SO in focus");
    return;
  }
  float v = 0;
  int side = 0;
  std::string copy(text);
  // Exactly one number is accepted. The side marker comes back separately in side, which stays 0
  // unless the parser sets it.
  if (PLIV_StringToNumSide(copy.data(), &v, 1, 1, &side) != 1) {
    PLIV_Key_Bell(sv);
    return;
  }
  int node = 0;
  if (!typed_index(v, sv, &node)) return;
  // The focus moves only when marker and surface both have side 2 or 3 and the two differ. Marker
  // 3 on a surface of side 2 looks for the twin; marker 2 there, or no marker, keeps the surface.
  if ((side == 2 || side == 3) && (so->Side == 2 || so->Side == 3) && side != so->Side) {
    PLIV_SurfaceObject *other = PLIV_Contralateral_SO(so, PLIVg_DOv, PLIVg_N_DOv);
    if (other != nullptr) {
      // SE_SetSelectedNode below is given a node index but no surface, so the surface is chosen
      // through the focus, and that has to change before the list runs.
      sv->Focus_DO_ID = PLIV_findSO_inDOv(other->idcode_str, PLIVg_DOv, PLIVg_N_DOv);
    } else {
      char msg[256];
      std::snprintf(msg, sizeof msg,
                    "Failed to find contralateral surface to %s\nIgnoring jump to node's side marker\n",
                    so->Label ? so->Label : "");
      // Not fatal: the jump goes on with the same node index on the surface already in focus.
      PLIV_KeyError(FuncName, __LINE__, msg);
    }
  }
  PLIV_KeyCommands cmds(FuncName, sv);
  cmds.on_failure(nullptr);
  DListElmt *el = cmds.at_head(SE_SetSelectedNode, SEF_i, &node);
  if (el == nullptr) {
    PLIV_KeyError(FuncName, __LINE__, "Failed to register element");
    PLIV_KeyLog(FuncName, "Failed to register element", MLK_Error, MLA_PopUp);
    return;
  }
  cmds.add(el, SEF_ngr, nullptr);
  if (cmds.run()) redraw_now(sv);
}

void PLIV_JumpFocusFace(char *text, void *data) {
  static const char FuncName[] = "PLIV_JumpFocusFace";
  PLIV_SurfaceViewer *sv = viewer_of(data);
  float v = 0;
  int face = 0;
  // The order of the tests matters: read_numbers builds a std::string from text, which must not be
  // null, and rings the bell on sv. The conversion to an index comes last, once v holds a finite
  // number. Two numbers, such as "12 13", are refused.
  if (text == nullptr || sv == nullptr || !read_numbers(text, sv, &v, 1) || !typed_index(v, sv, &face)) return;
  PLIV_KeyCommands cmds(FuncName, sv);
  cmds.on_failure("Failed to register element");
  if (cmds.at_head(SE_SetSelectedFaceSet, SEF_i, &face) == nullptr) return;
  if (cmds.run()) redraw_now(sv);
}

void PLIV_HighlightBox(char *text, void *data) {
  static const char FuncName[] = "PLIV_HighlightBox";
  PLIV_SurfaceViewer *sv = viewer_of(data);
  // The engine field SEF_fv15 stands for 15 floats, so the array has that size although only six
  // are required; the zero initialisation gives the rest a defined value.
  float box[15] = {0};
  if (text == nullptr || sv == nullptr || !read_numbers(text, sv, box, 6, true)) return;
  PLIV_KeyCommands cmds(FuncName, sv);
  cmds.on_failure("Failed to register element");
  if (cmds.at_head(SE_HighlightNodes, SEF_fv15, box) == nullptr) return;
  cmds.on_failure("Failed to register command.");
  cmds.at_head(SE_Redisplay);
  cmds.run();
}

void PLIV_NearestNodeToBox(char *text, void *data) {
  static const char FuncName[] = "PLIV_N_Key";
  PLIV_SurfaceViewer *sv = viewer_of(data);
  float box[15] = {0};
  // Stricter than PLIV_HighlightBox: exactly six numbers, the centre and then the box size, so a
  // seventh is refused with the bell.
  if (text == nullptr || sv == nullptr || !read_numbers(text, sv, box, 6)) return;
  std::printf("Parsed Input:\n\tCenter %f, %f, %f.\n\tBox Size %f, %f, %f\n", box[0], box[1], box[2], box[3], box[4],
              box[5]);
  PLIV_KeyCommands cmds(FuncName, sv);
  cmds.on_failure("Failed to register command");
  if (cmds.at_head(SE_GetNearestNode, SEF_fv15, box) == nullptr) return;
  cmds.on_failure("Failed to register command.");
  cmds.at_head(SE_Redisplay);
  cmds.run();
}

void PLIV_LookAtCoordinates(char *text, void *data) {
  static const char FuncName[] = "PLIV_LookAtCoordinates";
  PLIV_SurfaceViewer *sv = viewer_of(data);
  float xyz[3];
  if (text == nullptr || sv == nullptr || !read_numbers(text, sv, xyz, 3, true)) return;
  PLIV_KeyCommands cmds(FuncName, sv);
  cmds.on_failure("Failed to register command");
  // Only the look-at command is queued; unlike the light and box answers, this one adds no
  // redisplay of its own.
  if (cmds.at_head(SE_SetLookAt, SEF_fv3, xyz) == nullptr) return;
  cmds.run();
}

void PLIV_SetLight0(char *text, void *data) {
  static const char FuncName[] = "PLIV_SetLight0";
  PLIV_SurfaceViewer *sv = viewer_of(data);
  float xyz[3];
  if (text == nullptr || sv == nullptr || !read_numbers(text, sv, xyz, 3, true)) return;
  PLIV_KeyCommands cmds(FuncName, sv);
  cmds.on_failure("Failed to register command");
  // Both commands go to the tail, so the new light position stands before the redisplay in the
  // list.
  if (cmds.at_tail(SE_SetLight0Pos, SEF_fv3, xyz) == nullptr) return;
  cmds.on_failure("Failed to register command.");
  cmds.at_tail(SE_Redisplay);
  cmds.run();
}

void PLIV_SetRotCenter(char *text, void *data) {
  static const char FuncName[] = "PLIV_SetRotCenter";
  PLIV_SurfaceViewer *sv = viewer_of(data);
  if (sv == nullptr) return;
  // A null text is a request here, not an error: the centre is computed anew from the displayed
  // objects. That is why sv is tested first and on its own.
  if (text == nullptr) {
    if (!PLIV_UpdateRotaCenter(sv, PLIVg_DOv, PLIVg_N_DOv)) {
      std::fprintf(stderr, "Error %s: Failed to update center of rotation", FuncName);
      PLIV_Key_Bell(sv);
    }
    return;
  }
  float xyz[3];
  if (!read_numbers(text, sv, xyz, 3, true)) return;
  // Written straight into the viewer, with no engine command and no redraw. Only the view state
  // numbered StdView changes; the centres of the others stay.
  if (sv->GVS != nullptr) std::memcpy(sv->GVS[sv->StdView].RotaCenter, xyz, sizeof xyz);
}

// Adds the typed offset to the node coordinates in place, so repeated shifts add up: "5 0 -2"
// entered twice moves a node by 10, 0 and -4.
void PLIV_ShiftAllSurfaces(char *text, void *data) {
  static const char FuncName[] = "PLIV_M_Key";
  PLIV_SurfaceViewer *sv = viewer_of(data);
  if (sv == nullptr || text == nullptr) return;
  float d[3];
  if (!read_numbers(text, sv, d, 3, true)) return;
  for (int i = 0; PLIVg_DOv != nullptr && i < PLIVg_N_DOv; ++i) {
    // Limits the shift to surfaces of the viewer's current group. The next test drops those that
    // aren't local domain parents or have no nodes.
    if (!PLIV_isSO_G(PLIVg_DOv[i], sv->CurGroupName)) continue;
    auto *SO = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
    if (!PLIV_isLocalDomainParent(SO) || SO->NodeList == nullptr) continue;
    std::fprintf(stderr, "%s: Shifting %s by %f %f %f mm RAI.\n", FuncName, SO->Label ? SO->Label : "", d[0], d[1],
                 d[2]);
    // Nodes are stored one after another with NodeDim values each, so with NodeDim 3 node 2 takes
    // entries 6, 7 and 8.
    for (int n = 0; n < SO->N_Node; ++n)
      for (int k = 0; k < 3; ++k) SO->NodeList[SO->NodeDim * n + k] += d[k];
  }
  // Posted once after the loop, so one redraw covers all shifted surfaces.
  PLIV_Key_PostRedisplay(sv);
}
