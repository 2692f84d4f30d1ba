#include "viewer/link/link_incoming_handlers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_markup.h"
#include "surface/formats/surface_markup_group.h"
#include "surface/link/link_incoming.h"
#include "surface/link/link_streams.h"
#include "surface/link/link_upcalls.h"
#include "surface/log/command_lists.h"
#include "surface/log/engine_hook.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/mask_object_parameters.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/segment_object_markup.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/surface_normals.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/objects/volume_parent.h"
#include "surface/tracts/network_markup.h"
#include "surface/tracts/tract_records.h"
#include "viewer/common_fields.h"
#include "viewer/engine/driver_commands.h"
#include "viewer/engine/mapping_reference.h"
#include "viewer/link/link_window_hooks.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/objects/surface_relations.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/visual_transform_chain.h"

namespace {
// A command list that queues commands and runs them through the engine.
struct Commands {
  DList *list = nullptr;
  const char *FuncName;
  explicit Commands(const char *fn) : FuncName(fn) {}
  ~Commands() {
    if (list != nullptr) PLIV_EmptyDestroyList(list);
  }
  // Queues code with one field; null on failure (the record is released).
  DListElmt *add(int code, int fld, void *val, int src, void *srcp, int where) {
    if (list == nullptr) list = PLIV_CreateList();
    if (list == nullptr) return nullptr;
    EngineData *ed = PLIV_InitializeEngineListData(code);
    if (ed == nullptr) return nullptr;
    DListElmt *el = PLIV_RegisterEngineListCommand(list, ed, fld, val, src, srcp, false, where, nullptr);
    if (el == nullptr) PLIV_FreeEngineListData(ed);
    return el;
  }
  bool fill(DListElmt *el, int fld, void *val, int src) {
    EngineData *ed = static_cast<EngineData *>(el->data);
    return PLIV_RegisterEngineListCommand(list, ed, fld, val, src, ed->Srcp, false, SEI_In, el) != nullptr;
  }
  bool run() {
    if (list == nullptr) return true;
    return PLIV_run_engine(&list);
  }
};

PLIV_SurfaceViewer *first_viewer(void *sv) {
  if (sv != nullptr) return static_cast<PLIV_SurfaceViewer *>(sv);
  return (PLIVg_SVv != nullptr && PLIVg_N_SVv > 0) ? &PLIVg_SVv[0] : nullptr;
}

// The object indices of the surfaces of the viewer's group registered in
// it, in order.
std::vector<int> registered_surfaces(const PLIV_SurfaceViewer *sv) {
  std::vector<int> out(static_cast<size_t>(PLIVg_N_DOv > 0 ? PLIVg_N_DOv : 0));
  out.resize(static_cast<size_t>(out.empty() ? 0 : PLIV_RegisteredSOs(sv, PLIVg_DOv, out.data())));
  return out;
}

void bell(PLIV_SurfaceViewer *w) { PLIV_link_window_hooks().bell(w); }

// Moves the mask of a viewer in mask-moving mode to the received position;
// false when its command could not be queued.
bool move_mask(const char *FuncName, PLIV_SurfaceViewer *w, const NI_element *nel, void *sv) {
  void *ado = PLIV_whichADOg(w->MouseMode_ado_idcode_str, PLIVg_DOv, PLIVg_N_DOv);
  if (ado == nullptr || *static_cast<int *>(ado) != MASK_type) return true;
  if (nel->vec_num < 1 || nel->vec_len != 3 || nel->vec_type[0] != NI_FLOAT) return true;
  PLIV_MaskDO *m = static_cast<PLIV_MaskDO *>(ado);
  if (PLIVg_CF != nullptr && PLIVg_CF->X != nullptr) ++PLIVg_CF->X->MaskChangeCount;
  const float *pos = static_cast<const float *>(nel->vec[0]);
  PLIV_MDO_New_Params(m, pos, nullptr, nullptr, nullptr, nullptr, -1.0f, -1.0f, -1);
  w->ResetGLStateVariables = 1;
  // The mask no longer sits where it was dropped or picked.
  PLIV_MDO_SetDropXYZ(m, nullptr);
  Commands cmd(FuncName);
  float cen[3] = {m->cen ? m->cen[0] : pos[0], m->cen ? m->cen[1] : pos[1], m->cen ? m->cen[2] : pos[2]};
  DListElmt *el = cmd.add(SE_SetOrnuMask, SEF_fv3, cen, SES_Pliv, sv, SEI_AtTail);
  if (el == nullptr) {
    PLIV_S_Err("Failed to register element\n");
    return false;
  }
  cmd.fill(el, SEF_s, const_cast<char *>(PLIV_ADO_idcode(m)), SES_Pliv);
  if (cmd.add(SE_Redisplay, SEF_Empty, nullptr, SES_PlivFromOrnu, w, SEI_AtTail) == nullptr)
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
  if (!cmd.run()) std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
  return true;
}

// Adds an object to the vector, registers it with the viewer and redraws.
bool add_and_show(const char *FuncName, void *op, int kind, void *sv) {
  if (!PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, op, kind, 2)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_AddDO.\n", FuncName);
    return false;
  }
  PLIV_SurfaceViewer *w = first_viewer(sv);
  if (w != nullptr) {
    if (!PLIV_RegisterDO(PLIVg_N_DOv - 1, w)) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_RegisterDO.\n", FuncName);
      return false;
    }
    w->ResetGLStateVariables = 1;
    PLIV_link_window_hooks().redisplay_now(w);
  }
  return true;
}
// Whether text is a whole decimal number within an int, blanks around it
// allowed (as a peer writes a node with "%d"); *out gets it.
bool whole_node_index(const char *text, int *out) {
  errno = 0;
  char *end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  const char *digits = text;
  while (std::isspace(static_cast<unsigned char>(*digits))) ++digits;
  if (*digits == '+' || *digits == '-') ++digits;
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
  while (std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (*end != '\0') return false;
  *out = static_cast<int>(v);
  return true;
}

// Whether point P lies within reach of node n of SO: no farther from it
// than the longest edge of the triangles that hold it (the node itself
// when no triangle does).
bool within_reach(const PLIV_SurfaceObject *S, int n, const float P[3]) {
  if (S->NodeList == nullptr || n < 0 || n >= S->N_Node || S->NodeDim < 3) return true;
  const float *x = S->NodeList + static_cast<size_t>(S->NodeDim) * n;
  auto squared = [](const float *a, const float *b) {
    double d = 0;
    for (int c = 0; c < 3; ++c) d += (static_cast<double>(a[c]) - b[c]) * (static_cast<double>(a[c]) - b[c]);
    return d;
  };
  double reach = 0;
  const int dim = S->FaceSetDim;
  for (long long f = 0; S->FaceSetList != nullptr && dim > 0 && f < S->N_FaceSet; ++f) {
    const int *t = S->FaceSetList + f * dim;
    bool holds = false;
    for (int k = 0; k < dim; ++k) holds = holds || t[k] == n;
    if (!holds) continue;
    for (int k = 0; k < dim; ++k)
      if (t[k] >= 0 && t[k] < S->N_Node) reach = std::max(reach, squared(x, S->NodeList + static_cast<size_t>(S->NodeDim) * t[k]));
  }
  return squared(x, P) <= reach;
}

}  // namespace

bool PLIV_zarl_crosshair(void *nini, void *sv) {
  static const char FuncName[] = {"PLIV_zarl_crosshair"};
  NI_group *ngr = static_cast<NI_group *>(nini);
  NI_element *nel = PLIV_FindNgrNamedElement(ngr, "PLIV_crosshair_xyz");
  if (nel == nullptr) {
    PLIV_S_Err("Missing bare minimum of crosshair group");
    return false;
  }
  const char *id = PLIV_zarl_surface_idcode(nel);
  const char *nodeid = NI_get_attribute(nel, "surface_nodeid");
  // Departs from the integer part of strtod: a node that is not a whole
  // decimal number, or lies beyond an int, is refused with the element
  // ("abc" was node 0, "0x20" node 32, "12abc" node 12, "1e30" any node).
  int node = -1;  // the node named, -1 for none
  if (nodeid != nullptr && nodeid[0] != '\0' && !whole_node_index(nodeid, &node)) {
    PLIV_S_Err("PLIV_crosshair_xyz: surface_nodeid \"%s\" is not a node index; the element is refused.", nodeid);
    return false;
  }
  if (nel->vec_num >= 1 && nel->vec_type[0] == NI_FLOAT && nel->vec[0] != nullptr) {
    const float *v = static_cast<const float *>(nel->vec[0]);
    for (int k = 0; k < nel->vec_len && k < nel->vec_filled; k++)
      if (!std::isfinite(v[k])) {
        PLIV_S_Err("PLIV_crosshair_xyz: coordinate %d is not a finite number; the element is refused.", k);
        return false;
      }
  }
  int last = -1;
  bool ok = true;
  // Only the viewers that are open follow the cross hair: a record of a
  // window not yet opened has nothing in focus to move it on.
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; i++)
    if (PLIVg_SVv[i].Open) last = i;
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; i++) {
    PLIV_SurfaceViewer *w = &PLIVg_SVv[i];
    if (!w->Open || !w->LinkVolumeViewerCrossHair) continue;
    if (w->MouseMode == 2) {
      if (!move_mask(FuncName, w, nel, sv)) ok = false;
      continue;
    }
    int iS = -1, match = 0;
    if (id == nullptr) {
      if (PLIV_SV_Focus_SO_or_any(w, &iS) == nullptr) return false;
    } else {
      const PLIV_SurfaceObject *S0 =
          static_cast<const PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(id, PLIVg_DOv, PLIVg_N_DOv));
      if (S0 == nullptr) {
        PLIV_S_Warn("ORNU sending unknown id %s, taking default for viewer", id);
        S0 = PLIV_SV_Focus_SO_or_any(w, nullptr);
        if (S0 == nullptr) {
          PLIV_S_Err("No surface I can work with");
          return false;
        }
      }
      const std::vector<int> reg = registered_surfaces(w);
      for (int r : reg) {
        const PLIV_SurfaceObject *s = static_cast<const PLIV_SurfaceObject *>(PLIVg_DOv[r].OP);
        if (s->idcode_str != nullptr && std::strcmp(s->idcode_str, id) == 0) {
          iS = r;
          match = 1;
          break;
        }
      }
      if (iS < 0)
        for (int r : reg)
          if (PLIV_isRelated_SO(S0, static_cast<const PLIV_SurfaceObject *>(PLIVg_DOv[r].OP), 1)) {
            iS = r;
            match = 2;
            break;
          }
      if (iS < 0) {
        match = 3;
        iS = PLIV_findSO_inDOv(id, PLIVg_DOv, PLIVg_N_DOv);
        if (iS < 0) PLIV_SV_Focus_SO_or_any(w, &iS);
      }
    }
    if (iS < 0 || iS >= PLIVg_N_DOv) {
      PLIV_S_Err("No surface could be found at all for the crosshair.");
      return false;
    }
    PLIV_SurfaceObject *S = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[iS].OP);
    int n = node;
    if (nel->vec_len < 1 || nel->vec_filled < 1) {
      PLIV_SLP_Warn("Empty crosshair xyz.\n");
      return true;
    }
    if (nel->vec_len != 3 || nel->vec_num != 1 || nel->vec_type[0] != NI_FLOAT) {
      PLIV_SLP_Err("PLIV_crosshair_xyz requires\n3 floats in one vector.\n");
      return false;
    }
    const float *xyz = static_cast<const float *>(nel->vec[0]);
    float P[3];
    if (n >= 0) {
      float *m = S->AnatCorrect ? nullptr : PLIV_XYZmap_XYZ(xyz, S, PLIVg_DOv, PLIVg_N_DOv, &n, 1);
      // A node beyond the surface is refused on an anatomically correct
      // surface too: taken, the cross hair was bound to a node the surface
      // does not have and drawn at the peer's point, wherever that lay.
      if ((!S->AnatCorrect && m == nullptr) || (S->AnatCorrect && n >= S->N_Node)) {
        bell(w);
        PLIV_SL_Warn("XYZ could not be determined\nNo action taken.");
        return true;
      }
      for (int c = 0; c < 3; c++) P[c] = m != nullptr ? m[c] : xyz[c];
      std::free(m);
      // Departs from keeping the received point on an anatomically correct
      // surface whatever it is: a point beyond the reach of the named node
      // gives way to the node's own place (kept, the cross hair was drawn
      // by another node, 70 mm off, while the Xhair Info named this one).
      if (S->AnatCorrect && !within_reach(S, n, P))
        std::memcpy(P, S->NodeList + static_cast<size_t>(S->NodeDim) * n, sizeof P);
    } else {
      float *m = PLIV_XYZmap_XYZ(xyz, S, PLIVg_DOv, PLIVg_N_DOv, &n, 0);
      if (m == nullptr || n < 0) {
        PLIV_SL_Warn("ORNU cross hair too\nfar from surface.\nNo node id from ORNU.\nNo action taken.");
        bell(w);
        std::free(m);
        return true;
      }
      for (int c = 0; c < 3; c++) P[c] = m[c];
      std::free(m);
    }
    if (i == 0 || i == last) {
      const char *lab = id ? PLIV_find_SOLabel_from_idcode(id, PLIVg_DOv, PLIVg_N_DOv) : nullptr;
      if (i == 0)
        std::fprintf(stdout,
                     "***********************\nORNU cross hair notice:\nFrom Ornu: \n  Surface: %s\n  Node: %s, XYZ: "
                     "%3.2f %3.2f %3.2f\n",
                     lab ? lab : "(none named)", nodeid ? nodeid : "(NULL)", xyz[0], xyz[1], xyz[2]);
    }
    std::fprintf(stdout, "In Controller [%c]:\n  Surface: %s, adopted: %s\n  Node: %d, XYZ: %3.2f %3.2f %3.2f\n",
                 'A' + i, (match == 1 || match == 2) && S->Label ? S->Label : "NULL", S->Label ? S->Label : "NULL",
                 n, P[0], P[1], P[2]);
    if (i == last) std::fprintf(stdout, "\n");
    // A surface this viewer does not show (nor a relative of it) leaves
    // the viewer's cross hair where it is: bound there, the cross hair sat
    // on a surface the viewer did not draw, away from the one in focus.
    if (match == 3 && !PLIV_isRegisteredADO(w, S)) continue;
    Commands cmd(FuncName);
    if (match == 1 || match == 2) {
      if (cmd.add(SE_SetSOinFocus, SEF_i, &iS, SES_PlivFromOrnu, w, SEI_AtHead) == nullptr) {
        std::fprintf(stderr, "Error %s: Failed to register element\n", FuncName);
        return false;
      }
    }
    DListElmt *el = cmd.add(SE_SetSelectedNode, SEF_i, &n, SES_PlivFromOrnu, w, SEI_AtTail);
    if (el == nullptr || !cmd.fill(el, SEF_ngr, ngr, SES_PlivFromOrnu)) {
      std::fprintf(stderr, "Error %s: Failed to register element\n", FuncName);
      return false;
    }
    int iv3[3] = {iS, n, -1};
    if (cmd.add(SE_BindCrossHair, SEF_iv3, iv3, SES_PlivFromOrnu, w, SEI_AtTail) == nullptr) {
      std::fprintf(stderr, "Error %s: Failed to register element\n", FuncName);
      return false;
    }
    if (S->VisX.Xchain != nullptr && S->VisX.Xchain->size > 0) PLIV_Apply_VisX_Chain(P, 1, S->VisX.Xchain, 0);
    el = cmd.add(SE_SetCrossHair, SEF_fv3, P, SES_PlivFromOrnu, w, SEI_AtTail);
    if (el == nullptr || !cmd.fill(el, SEF_vp, S, SES_PlivFromOrnu)) {
      std::fprintf(stderr, "Error %s: Failed to register element\n", FuncName);
      return false;
    }
    w->ResetGLStateVariables = 1;
    if (cmd.add(SE_Redisplay, SEF_Empty, nullptr, SES_PlivFromOrnu, w, SEI_AtTail) == nullptr)
      std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
    if (!cmd.run()) std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
  }
  return ok;
}

bool PLIV_zarl_surface_object(void *nini, void *sv) {
  static const char FuncName[] = {"PLIV_zarl_surface_object"};
  PLIV_SurfaceObject *S = PLIV_zarlSO2SO(static_cast<NI_group *>(nini));
  if (S == nullptr) {
    PLIV_SL_Err("Failed to interpret SO");
    return false;
  }
  // The record is a surface: a group that leaves its kind out (read as 0)
  // gets the surface kind; one that names another kind is refused, since
  // every routine that asks the record its kind would take it for that.
  if (S->do_type == 0) S->do_type = SO_type;
  if (S->do_type != SO_type) {
    PLIV_SL_Err("SurfaceObject group gives do_type %d; a surface is of kind %d.\nSurface not taken.", S->do_type,
                SO_type);
    PLIV_Free_Surface_Object(S);
    return false;
  }
  // Coordinates that are not finite would replace a shown mesh (or add
  // one) that nothing can draw or pick: the group is refused, as Node_XYZ
  // elements are.
  if (S->NodeList != nullptr)
    for (long long k = 0; k < (long long)S->N_Node * S->NodeDim; k++)
      if (!std::isfinite(S->NodeList[k])) {
        PLIV_S_Err("SurfaceObject: coordinate %lld (node %lld) is not a finite number; the surface is refused.", k,
                   S->NodeDim > 0 ? k / S->NodeDim : k);
        PLIV_Free_Surface_Object(S);
        return false;
      }
  PLIV_SurfaceObject *E = static_cast<PLIV_SurfaceObject *>(
      S->idcode_str ? PLIV_findSOp_inDOv(S->idcode_str, PLIVg_DOv, PLIVg_N_DOv) : nullptr);
  if (E == nullptr) {
    if (PLIVg_DOv == nullptr || !PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, S, SO_type, 2)) {
      std::fprintf(stderr, "Error %s: Error Adding DO\n", FuncName);
      PLIV_Free_Surface_Object(S);
      return false;
    }
    return true;
  }
  std::fprintf(stderr, "Warning %s: nel idcode was found in DOv.\nChecking for mesh compatibility\n", FuncName);
  // A refused surface is released: nothing else holds it.
  if ((long long)E->N_FaceSet * E->FaceSetDim != (long long)S->N_FaceSet * S->FaceSetDim) {
    std::fprintf(stderr, "Error %s: Mesh dimensions mismatch.\n", FuncName);
    PLIV_Free_Surface_Object(S);
    return false;
  }
  std::fprintf(stderr, "Note %s: Mesh dimensions match. \nNew mesh will be adopted.\n", FuncName);
  if (E->N_Node != S->N_Node || E->NodeDim != S->NodeDim) {
    std::fprintf(stderr, "Error %s: Mismatch in number of nodes\nbetween new mesh and pre-existing one\n(%d vs %d)\n",
                 FuncName, S->N_Node, E->N_Node);
    PLIV_Free_Surface_Object(S);
    return false;
  }
  std::memcpy(E->FaceSetList, S->FaceSetList, sizeof(int) * (size_t)S->N_FaceSet * (size_t)S->FaceSetDim);
  std::memcpy(E->NodeList, S->NodeList, sizeof(float) * (size_t)S->N_Node * (size_t)S->NodeDim);
  if (S->VolPar != nullptr) {
    PLIV_Free_VolPar(E->VolPar);
    E->VolPar = S->VolPar;
    S->VolPar = nullptr;
  }
  PLIV_Free_Surface_Object(S);
  return true;
}

bool PLIV_zarl_node_xyz(void *nini, void *sv) {
  static const char FuncName[] = {"PLIV_zarl_node_xyz"};
  NI_element *nel = static_cast<NI_element *>(nini);
  if (nel->vec_len < 1 || nel->vec_filled < 1) {
    std::fprintf(stderr, "%s: Empty Node_XYZ\n", FuncName);
    return false;
  }
  if (nel->vec_num != 1 || nel->vec_type[0] != NI_FLOAT) {
    std::fprintf(stderr, "%s: Node_XYZ Bad format\n", FuncName);
    return false;
  }
  const char *id = PLIV_zarl_surface_idcode(nel);
  if (id == nullptr) {
    std::fprintf(stderr, "Error %s: surface_idcode missing in nel (%s).\n", FuncName, nel->name);
    return false;
  }
  PLIV_SurfaceObject *S = static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(id, PLIVg_DOv, PLIVg_N_DOv));
  if (S == nullptr) {
    const char *tl = NI_get_attribute(nel, "Target_Object_Label");
    const char *id2 = tl ? PLIV_find_SOidcode_from_label(tl, PLIVg_DOv, PLIVg_N_DOv) : nullptr;
    if (id2 != nullptr) S = static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(id2, PLIVg_DOv, PLIVg_N_DOv));
  }
  if (S == nullptr) {
    const char *ol = NI_get_attribute(nel, "Object_Label"), *tl = NI_get_attribute(nel, "Target_Object_Label");
    PLIV_S_Err("%s: nel idcode (%s) is not found in DOv. Object Label %s, Target Object Label %s.\n", nel->name, id,
               ol ? ol : "(null)", tl ? tl : "(null)");
    return false;
  }
  if (nel->vec_len != 3 * S->N_Node || S->NodeDim != 3) {
    PLIV_S_Err("Expected %d * 3 = %d values, found %d (%f * 3)\n", S->N_Node, 3 * S->N_Node, nel->vec_len,
               (double)nel->vec_len / 3.0);
    return false;
  }
  const float *xyz = static_cast<const float *>(nel->vec[0]);
  for (int k = 0; k < nel->vec_len; k++)
    if (!std::isfinite(xyz[k])) {
      PLIV_S_Err("Node_XYZ: value %d (node %d) is not a finite number; the element is refused and the surface kept.",
                 k, k / 3);
      return false;
    }
  std::memcpy(S->NodeList, nel->vec[0], sizeof(float) * 3 * (size_t)S->N_Node);
  PLIV_SurfNorm_set_warned(1);
  PLIV_SO_recompute_normals(S);
  S->glar_NodeNormList = S->NodeNormList;
  S->glar_FaceNormList = S->FaceNormList;
  Commands cmd(FuncName);
  if (cmd.add(SE_Redisplay_AllVisible, SEF_Empty, nullptr, SES_PlivFromAny, sv, SEI_AtHead) == nullptr)
    std::fprintf(stderr, "Error %s: Failed to register command.\n", FuncName);
  if (NI_get_attribute(nel, "Send2Ornu") != nullptr && PLIV_link_fields()->Connected[0]) {
    DListElmt *el = cmd.add(SE_SetOrnuThisSurf, SEF_cp, S->idcode_str, SES_Pliv, nullptr, SEI_AtTail);
    int zero = 0;
    char what[] = "NodeList, NodeNormList";
    if (el == nullptr || !cmd.fill(el, SEF_s, what, SES_Pliv) || !cmd.fill(el, SEF_i, &zero, SES_Pliv)) {
      std::fprintf(stderr, "Error %s: Failed to register command\n", FuncName);
      return false;
    }
  }
  if (!cmd.run()) {
    std::fprintf(stderr, "Error %s: PLIV_Engine call failed.\n", FuncName);
    return false;
  }
  return true;
}

bool PLIV_zarl_segment_object(void *nini, void *sv) {
  static const char FuncName[] = {"PLIV_zarl_segment_object"};
  PLIV_SegmentDO *D = PLIV_niSDO2SDO(static_cast<NI_group *>(nini));
  if (D == nullptr) return false;
  // The record is added as the kind it names, and every routine that meets
  // it (the releasers above all) takes it for that kind: a segment record
  // named a surface, volume or mask would be read as one.
  if (!PLIV_is_SDO_kind(D->do_type)) {
    PLIV_S_Err("Segment_DO: do_type %d is not a segment kind; the object is refused.", D->do_type);
    PLIV_free_SegmentDO(D);
    return false;
  }
  if (!PLIVg_DOv || !add_and_show(FuncName, D, D->do_type, sv)) {
    if (PLIV_whichDO(D->idcode_str, PLIVg_DOv, PLIVg_N_DOv) < 0) PLIV_free_SegmentDO(D);
    return false;
  }
  return true;
}

bool PLIV_zarl_network(void *nini, void *sv) {
  static const char FuncName[] = {"PLIV_zarl_network"};
  VANDREL_NETWORK *N = NIgr_2_Network(static_cast<NI_group *>(nini));
  if (N == nullptr) {
    PLIV_S_Err("Failed to turn group element to network\n");
    return false;
  }
  PLIV_TractDO *T = PLIV_Net2TractDO(N, "VimboTract", nullptr);
  if (T == nullptr) {
    PLIV_S_Err("Failed to turn net to TDO\n");
    Free_Network(N);
    return false;
  }
  if (!PLIVg_DOv || !add_and_show(FuncName, T, TRACT_type, sv)) {
    if (PLIV_whichDO(PLIV_ADO_idcode(T), PLIVg_DOv, PLIVg_N_DOv) < 0) PLIV_free_TractDO(T);
    return false;
  }
  return true;
}

namespace {
// Peers' engine commands reach this only when PLIV_AllowEngineCommand is on.
bool zarl_engine_command(void *nini, void *) {
  PLIV_zarlEngine2Engine(static_cast<NI_group *>(nini));
  return true;
}
}  // namespace

void PLIV_install_link_handlers(void) {
  PLIV_LinkUpcalls u = PLIV_link_upcalls();
  PLIV_ZarlViewerHandlers &h = u.zarl_handlers;
  h = {};
  h.EngineCommand = zarl_engine_command;
  h.CrossHair = PLIV_zarl_crosshair;
  h.SurfaceObject = PLIV_zarl_surface_object;
  h.Node_XYZ = PLIV_zarl_node_xyz;
  h.Segment_DO = PLIV_zarl_segment_object;
  h.Network = PLIV_zarl_network;
  PLIV_install_link_upcalls(u);
}
