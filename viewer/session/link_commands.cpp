#include "viewer/session/link_commands.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "markup/ni_element.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/ni_memory.h"
#include "surface/colour/colour_hex_text.h"
#include "surface/colour/colour_map_record.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/link/group_correlation_link.h"
#include "surface/link/link_listener.h"
#include "surface/link/link_streams.h"
#include "surface/link/link_writes.h"
#include "surface/link/volume_viewer_elements.h"
#include "surface/link/work_procedures.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/word_tests.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/volume_parent.h"
#include "surface/tracts/tract_records.h"
#include "viewer/common_fields.h"
#include "viewer/engine/engine.h"
#include "viewer/engine/volume_viewer_surfaces.h"
#include "viewer/link/group_correlation_services.h"
#include "viewer/link/volume_viewer_crosshair.h"
#include "viewer/link/volume_viewer_link.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/objects/object_states.h"
#include "viewer/setup/viewer_lookups.h"

namespace {

const char kName[] = "PLIV_Engine";
std::string g_last_underlay = "nuda";

bool queue(DList *list, int code, int where, EngineData **made = nullptr) {
  EngineData *ED = PLIV_InitializeEngineListData(code);
  DListElmt *el = ED != nullptr ? PLIV_RegisterEngineListCommand(list, ED, SEF_Empty, nullptr, SES_Pliv, nullptr, false,
                                                                 where, nullptr)
                                : nullptr;
  if (el == nullptr) {
    if (ED != nullptr) PLIV_FreeEngineListData(ED);
    std::fprintf(stderr, "Error %s: Failed to register element\n", kName);
    return false;
  }
  if (made != nullptr) *made = ED;
  return true;
}

void clear_slot(PLIV_LinkFields *lf, int k) {
  lf->OpenStream[k] = nullptr;
  lf->StreamFlags[k] = 0;
  lf->TrackingId[k] = 0;
}

// Closes link k and forgets what went over it: for link 0 every surface
// (a mask's own surface too) is sent again over the next link.
void close_link(int k) {
  PLIV_LinkFields *lf = PLIV_link_fields();
  PLIV_forget_link_sends(k);
  if (lf->OpenStream[k] != nullptr) NI_stream_close(lf->OpenStream[k]);
  clear_slot(lf, k);
}

// Runs a link command under one write deadline for all its writes, to
// whichever link (see surface/link/link_writes.h).
template <PLIV_EngineStep (*Step)(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *, const char *)>
PLIV_EngineStep link_command(DList *list, DListElmt *el, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  const PLIV_LinkWriteDeadline deadline;
  return Step(list, el, ED, sv, name);
}

// Writes an element to link `slot`; false when the write failed.  A peer
// that took none of the bytes for the write wait, or not all of the link
// command's bytes within it, has had its link closed (link_lost tells), so
// the viewer goes on, and the next connection starts afresh.
bool write_to(int slot, void *nel, int mode) {
  return PLIV_link_write(PLIV_link_fields()->OpenStream[slot], nel, mode, "PLIV_Engine");
}

bool link_lost(int slot) { return PLIV_link_fields()->OpenStream[slot] == nullptr; }

// Sends one driving command text to the volume viewer; false when the
// write failed.
bool drive_ornu(const std::string &command, int mode) {
  NI_element *nel = NI_new_data_element("ni_do", 0);
  NI_set_attribute(nel, "ni_verb", "DRIVE_ORNU");
  NI_set_attribute(nel, "ni_object", command.c_str());
  const bool ok = write_to(0, nel, mode);
  NI_free_element(nel);
  return ok;
}

// The volume viewer's drawing controls of a node element: shown, no node
// markers, outlines in colour, no plus-minus markers.
void add_controls(NI_element *nel, const char *colour) {
  NI_set_attribute(nel, "ornu_surface_controls_toggle", "on");
  NI_set_attribute(nel, "ornu_surface_controls_nodes", "none");
  NI_set_attribute(nel, "ornu_surface_controls_lines", colour);
  NI_set_attribute(nel, "ornu_surface_controls_plusminus", "none");
}

// The viewer records whose window exists (the record array is allocated
// at its full length, whatever the number of windows made).
int viewers_with_window() {
  int n = 0;
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i)
    n += PLIVg_SVv[i].X != nullptr && PLIVg_SVv[i].X->TOPLEVEL != nullptr;
  return n;
}

PLIV_EngineStep toggle_connected(DList *list, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  static const char FuncName[] = "PLIV_Engine";
  PLIV_LinkFields *lf = PLIV_link_fields();
  if (!PLIV_CanTalkToOrnu(PLIVg_DOv, PLIVg_N_DOv)) {
    std::printf(
        "%s: Cannot connect to ORNU.\n\tNot one of the surfaces is mappable and has a Surface Volume.\n"
        "\tDid you use the -sv option when launching PLIV ?\n",
        kName);
    return PLIV_ENGINE_NEXT;
  }
  if (!lf->Connected[0]) {
    // Connected only once the connection is made.
    lf->Connected[0] = 1;  // the call turns it back when it fails
    const bool ok = PLIV_zarl_call(lf, 0, 1);
    lf->Connected[0] = ok ? 1 : 0;
    if (!ok) return PLIV_ENGINE_NEXT;
    // Without the reset a new link never gets SWITCH_UNDERLAY for a prefix sent before: surfaces over another anatomy.
    g_last_underlay = "nuda";
    if (!lf->WorkProcOn) {
      PLIV_register_workproc(PLIV_zarl_workproc, sv);
      lf->WorkProcOn = 1;
    }
    EngineData *ED = nullptr;
    queue(list, SE_SetOrnuSurf, SEI_AtHead, &ED);
    if (ED != nullptr) ED->Srcp = sv, ED->Src = SES_Pliv;
    return PLIV_ENGINE_NEXT;
  }
  lf->Connected[0] = 0;
  std::printf("%s: Disconnecting from ornu.\n", kName);
  if (lf->OpenStream[0] == nullptr) {
    PLIV_S_Warn("sv->ns is null, stream must have gotten closed.\nCleaning up ...\n");
    EngineData *ED = PLIV_InitializeEngineListData(SE_CloseStream4All);
    int zero = 0;
    if (ED == nullptr || PLIV_RegisterEngineListCommand(list, ED, SEF_i, &zero, SES_Pliv, nullptr, false, SEI_AtHead,
                                                        nullptr) == nullptr) {
      if (ED != nullptr) PLIV_FreeEngineListData(ED);
      std::fprintf(stderr, "Error %s: Failed to register element\n", kName);
    }
  } else if (viewers_with_window() == 1) {
    PLIV_S_Note("Nobody wants to talk to ORNU anymore\nclosing stream ...\n");
    NI_stream_close(lf->OpenStream[0]);
    clear_slot(lf, 0);
  }
  return PLIV_ENGINE_NEXT;
}

// Queues at the list's tail the sending of the n surfaces of ids, with
// the parts named in what; verbose tells of each surface sent.
void queue_surface_list(DList *list, int *ids, int n, char *what, int verbose) {
  EngineData *ED = PLIV_InitializeEngineListData(SE_SetOrnuSurfList);
  PLIV_IntVector vec{n, ids};
  DListElmt *el = ED != nullptr ? PLIV_RegisterEngineListCommand(list, ED, SEF_ivec, &vec, SES_Pliv, nullptr, false,
                                                                 SEI_AtTail, nullptr)
                                : nullptr;
  if (el == nullptr || !PLIV_RegisterEngineListCommand(list, ED, SEF_s, what, SES_Pliv, nullptr, false, SEI_In, el) ||
      !PLIV_RegisterEngineListCommand(list, ED, SEF_i, &verbose, SES_Pliv, nullptr, false, SEI_In, el)) {
    if (el == nullptr && ED != nullptr) PLIV_FreeEngineListData(ED);
    std::fprintf(stderr, "Error %s: Failed to register element\n", kName);
  }
}

PLIV_EngineStep send_surfaces(DList *list, DListElmt *, EngineData *, PLIV_SurfaceViewer *, const char *) {
  int n = 0;
  int *ids = PLIV_FormSOListToSendToORNU(PLIVg_DOv, PLIVg_N_DOv, &n);
  if (n >= 1 && ids != nullptr) {
    char what[] = "NodeList, FaceSetList, NodeNormList";
    queue_surface_list(list, ids, n, what, 1);
  } else if (n < 0 && PLIV_N_AnatCorrect_DOs(PLIVg_DOv, PLIVg_N_DOv, nullptr) == 0) {
    static const char FuncName[] = "PLIV_Engine";
    PLIV_SLP_Warn(
        "None of the surfaces were marked as 'Anatomical'\nSo none were sent to ORNU. You can label a surface\n"
        "as Anatomical by adding 'Anatomical = Y' where the \nsurface is declared in the .spec file.");
  }
  std::free(ids);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep send_surface_list(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  static const char FuncName[] = "PLIV_Engine";
  if (!PLIV_Engine_Destined(ED, ED->ivec_destination, name) || !PLIV_Engine_Destined(ED, ED->s_destination, name) ||
      !PLIV_Engine_Destined(ED, ED->i_destination, name) || ED->ivec == nullptr)
    return PLIV_ENGINE_NEXT;
  const int mode = PLIV_Engine_TalkMode();
  const int n = ED->ivec->n;
  for (int k = 0; k < n; ++k) {
    const int id = ED->ivec->v[k];
    if (id < 0 || id >= PLIVg_N_DOv || PLIVg_DOv[id].ObjectType != SO_type) {
      std::fprintf(stderr, "Error %s: Object %d is not a surface.\n", kName, id);
      continue;
    }
    auto *SO = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[id].OP);
    if (ED->i && SO->Label != nullptr)
      std::fprintf(stderr, "%s: Sending surface %s (%s)...\n", kName, SO->Label, ED->s);
    const bool nodes = PLIV_iswordin(ED->s, "NodeList") == 1;
    const bool norms = PLIV_iswordin(ED->s, "NodeNormList") == 1;
    const bool faces = PLIV_iswordin(ED->s, "FaceSetList") == 1;
    if (nodes) {
      NI_element *nel = PLIV_makeNI_SurfIXYZ(SO);
      if (nel == nullptr) {
        std::fprintf(stderr, "Error %s: PLIV_makeNI_SurfIXYZ failed\n", kName);
        break;
      }
      add_controls(nel, PLIV_volume_viewer_line_colour(k));
      if (!write_to(0, nel, mode)) PLIV_S_Err("NI_write_element failed\n");
      NI_free_element(nel);
      if (link_lost(0)) return PLIV_ENGINE_NEXT;
    }
    bool error = false;
    using Maker = NI_element *(*)(const PLIV_SurfaceObject *);
    struct Part {
      bool wanted;
      Maker maker;
      const char *what;
    };
    const Part parts[] = {{norms, PLIV_makeNI_SurfINORM, "PLIV_makeNI_SurfINORM failed"},
                          {faces, PLIV_makeNI_SurfIJK, "PLIV_makeNI_SurfIJK failed"}};
    for (const Part &p : parts) {
      if (!p.wanted) continue;
      const char *what = p.what;
      NI_element *nel = p.maker(SO);
      if (nel == nullptr) {
        PLIV_S_Err("%s", what);
        error = true;
        break;
      }
      if (!write_to(0, nel, mode)) PLIV_S_Err("NI_write_element failed");
      NI_free_element(nel);
      if (link_lost(0)) return PLIV_ENGINE_NEXT;
    }
    if (error) break;
    if (nodes || norms || faces) {
      SO->SentToOrnu = 1;
    } else {
      PLIV_S_Warn("Nothing sent dude, what's happening?");
      if (PLIVg_CF != nullptr)
        PLIV_RegisterMessage(PLIVg_CF->MessageList, "Nothing sent dude, what's happening?", FuncName, 2, 1);
    }
  }
  // The underlay of the list's last entry, also after the loop was left early.
  const int id = n > 0 ? ED->ivec->v[n - 1] : -1;
  const PLIV_SurfaceObject *last = id >= 0 && id < PLIVg_N_DOv && PLIVg_DOv[id].ObjectType == SO_type
                                       ? static_cast<const PLIV_SurfaceObject *>(PLIVg_DOv[id].OP)
                                       : nullptr;
  if (last != nullptr && last->VolPar != nullptr && last->VolPar->filecode != nullptr &&
      last->VolPar->prefix != nullptr && g_last_underlay != last->VolPar->prefix) {
    const std::string text = std::string("SWITCH_UNDERLAY A.") + last->VolPar->prefix + " 0";
    std::fprintf(stderr, "%s: Sending switch underlay command to (%s)...\n", kName, text.c_str());
    if (!drive_ornu(text, mode)) PLIV_SLP_Err("Failed to send SWITCH_ANATOMY to ornu");
    g_last_underlay = last->VolPar->prefix;
  }
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep send_this_surface(DList *list, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  static const char FuncName[] = "PLIV_Engine";
  if (!PLIV_Engine_Destined(ED, ED->s_destination, name) || !PLIV_Engine_Destined(ED, ED->cp_destination, name) ||
      !PLIV_Engine_Destined(ED, ED->i_destination, name))
    return PLIV_ENGINE_NEXT;
  const int id = PLIV_findSO_inDOv(ED->cp, PLIVg_DOv, PLIVg_N_DOv);
  if (id < 0) {
    PLIV_S_Err("Surface Not Found!");
    if (PLIVg_CF != nullptr) PLIV_RegisterMessage(PLIVg_CF->MessageList, "Surface Not Found!", FuncName, 3, 1);
    return PLIV_ENGINE_NEXT;
  }
  int one_id = id;
  queue_surface_list(list, &one_id, 1, ED->s, ED->i);
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep force_surfaces(DList *list, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  for (int i = 0; i < PLIVg_N_DOv; ++i) {
    if (PLIVg_DOv[i].ObjectType != SO_type) continue;
    auto *SO = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
    if (SO->AnatCorrect && SO->SentToOrnu) SO->SentToOrnu = 0;
  }
  EngineData *ED = nullptr;
  if (queue(list, SE_SetOrnuSurf, SEI_AtHead, &ED)) ED->Srcp = sv;
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep close_stream(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  static const char FuncName[] = "PLIV_Engine";
  if (!PLIV_Engine_Destined(ED, ED->i_destination, name)) return PLIV_ENGINE_NEXT;
  const int k = ED->i;
  if (k < 0 || k >= PLIV_N_LINKS) {
    std::fprintf(stderr, "Error %s: No link %d.\n", kName, k);
    return PLIV_ENGINE_NEXT;
  }
  PLIV_LinkFields *lf = PLIV_link_fields();
  if (lf->OpenStream[k] != nullptr && NI_stream_goodcheck(lf->OpenStream[k], 1) >= 0)
    PLIV_S_Err("Stream still alive, this should not be. Closing anyway.");
  close_link(k);
  if (k != 0) lf->Connected[k] = 0;
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep start_listening(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  PLIV_LinkFields *lf = PLIV_link_fields();
  if (!lf->Listening) {
    lf->Listening = 1;
    std::fprintf(stderr, "%s: Starting to listen ...\n", kName);
    (void)NI_tract_type();  // the row type of tract elements a peer may send
    if (!lf->WorkProcOn) {
      PLIV_register_workproc(PLIV_zarl_workproc, sv);
      lf->WorkProcOn = 1;
    }
    return PLIV_ENGINE_NEXT;
  }
  std::fprintf(stderr, "Closing streams, but still listening ...");
  for (int k = 1; k < PLIV_N_LINKS; ++k) {
    if (lf->OpenStream[k] != nullptr) NI_stream_close(lf->OpenStream[k]);
    clear_slot(lf, k);
  }
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep send_colour_map(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  static const char FuncName[] = "PLIV_Engine";
  if (!PLIV_Engine_Destined(ED, ED->i_destination, name)) return PLIV_ENGINE_NEXT;
  auto refuse = [&](const char *text) {
    PLIV_S_Err("%s", text);
    if (PLIVg_CF != nullptr) PLIV_RegisterMessage(PLIVg_CF->MessageList, text, FuncName, 3, 2);
    return PLIV_ENGINE_NEXT;
  };
  const PLIV_COLOR_MAP *cm = PLIV_FindCodedColMap(ED->i);
  if (cm == nullptr || cm->M == nullptr) return refuse("Failed to get colormap");
  if (cm->N_Col > 256) return refuse("Cannot send more\nthan 256 colors to\nORNU.");
  const std::string map = cm->Name != nullptr ? cm->Name : "unnamed";
  std::string define = "DEFINE_COLORSCALE " + map;
  char rgb[96];
  for (int k = cm->N_Col - 1; k >= 0; --k) {
    std::snprintf(rgb, sizeof rgb, " rgbi:%f/%f/%f", static_cast<double>(cm->M[k][0]), static_cast<double>(cm->M[k][1]),
                  static_cast<double>(cm->M[k][2]));
    define += rgb;
  }
  char range[64];
  std::snprintf(range, sizeof range, "SET_FUNC_RANGE A. %d", cm->N_Col);
  const int mode = PLIV_Engine_TalkMode();
  for (const std::string &command :
       {define, "SET_PBAR_ALL A.+99 1 " + map, std::string("SET_FUNC_AUTORANGE A.-"), std::string(range)})
    if (!drive_ornu(command, mode)) return refuse("Failed to send CMAP to ornu");
  return PLIV_ENGINE_NEXT;
}

PLIV_EngineStep send_crosshair(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *sv, const char *name) {
  static const char FuncName[] = "PLIV_Engine";
  if (!PLIV_Engine_Destined(ED, ED->i_destination, name)) return PLIV_ENGINE_NEXT;
  PLIV_LinkFields *lf = PLIV_link_fields();
  // The volume viewer, when linked and following the cross hair.
  if (lf->Connected[0] && sv != nullptr && sv->LinkVolumeViewerCrossHair) {
    NI_element *nel = PLIV_makeNI_CrossHair(sv);
    if (nel == nullptr) {
      PLIV_S_Err("PLIV_makeNI_CrossHair failed");
      return PLIV_ENGINE_NEXT;
    }
    if (ED->i != 0) NI_set_attribute(nel, "Do_icor", "y");
    if (!write_to(0, nel, NI_TEXT_MODE)) PLIV_S_Err("NI_write_element failed");
    NI_free_element(nel);
  }
  // The other program listening for cross hairs.
  if (lf->Connected[8]) {
    NI_element *nel = PLIV_makeNI_CrossHair(sv);
    if (nel == nullptr) {
      PLIV_S_Err("PLIV_makeNI_CrossHair failed");
      return PLIV_ENGINE_NEXT;
    }
    if (!write_to(8, nel, NI_TEXT_MODE)) PLIV_S_Err("NI_write_element failed");
    NI_free_element(nel);
  }
  // The tracking program: a query when one can be made.
  if (lf->Connected[9]) {
    if (NI_group *ngr = PLIV_makeNI_VimboTract_Query(sv)) {
      if (!write_to(9, ngr, NI_BINARY_MODE)) PLIV_S_Err("NI_write_element failed");
      NI_free_element(ngr);
    }
  }
  return PLIV_ENGINE_NEXT;
}

// " %f" for each of the three values of a centre.
std::string centre_text(const float *c) {
  char buf[160];
  std::snprintf(buf, sizeof buf, " %f %f %f", static_cast<double>(c[0]), static_cast<double>(c[1]),
                static_cast<double>(c[2]));
  return buf;
}

// Writes an element to the volume viewer (link 0) in the engine's write
// mode and frees it; false when the write failed (reported).
bool send_and_free(const char *FuncName, NI_element *nel, int mode) {
  const bool ok = write_to(0, nel, mode);
  if (!ok) PLIV_S_Err("NI_write_element failed");
  NI_free_element(nel);
  return ok;
}

// The mask's geometry: its surface's nodes moved by (centre - new centre)
// with the drawing controls in the mask's colour, then its normals and
// triangles, each naming the mask as its parent.  An element that cannot
// be built ends the sending (reported); a failed write is reported and the
// rest still goes.
enum class MaskSend { Sent, WriteFailed, NotBuilt };
MaskSend send_mask_geometry(const char *FuncName, const PLIV_MaskDO *m, const float *new_cen, int mode) {
  const PLIV_SurfaceObject *MS = m->SO;
  NI_element *nel = PLIV_makeNI_SurfIXYZ(MS);
  const float offset[3] = {m->cen[0] - new_cen[0], m->cen[1] - new_cen[1], m->cen[2] - new_cen[2]};
  if (nel == nullptr || !PLIV_offset_NI_SurfIXYZ(nel, offset)) {
    if (nel != nullptr) NI_free_element(nel);
    std::fprintf(stderr, "Error %s: PLIV_makeNI_SurfIXYZ failed\n", FuncName);
    return MaskSend::NotBuilt;
  }
  NI_set_attribute(nel, "parent_type", "PLIV_mask");
  NI_set_attribute(nel, "parent_idcode", m->idcode_str);
  static const float kWhite[3] = {1.0f, 1.0f, 1.0f};
  const float *col = m->init_col != nullptr ? m->init_col : m->dcolv != nullptr ? m->dcolv : kWhite;
  char hex[32];
  add_controls(nel, PLIV_RGB_to_hexstr(col, hex));
  NI_set_attribute(nel, "ornu_surface_controls_linewidth", "10");
  bool all = send_and_free(FuncName, nel, mode);
  using Maker = NI_element *(*)(const PLIV_SurfaceObject *);
  const std::pair<Maker, const char *> parts[] = {{PLIV_makeNI_SurfINORM, "PLIV_makeNI_SurfINORM failed"},
                                                  {PLIV_makeNI_SurfIJK, "PLIV_makeNI_SurfIJK failed"}};
  for (const auto &[maker, failure] : parts) {
    NI_element *el = maker(MS);
    if (el == nullptr) {
      PLIV_S_Err("%s", failure);
      return MaskSend::NotBuilt;
    }
    NI_set_attribute(el, "parent_type", "PLIV_mask");
    NI_set_attribute(el, "parent_idcode", m->idcode_str);
    all = send_and_free(FuncName, el, mode) && all;
  }
  return all ? MaskSend::Sent : MaskSend::WriteFailed;
}

// Sends a mask to the volume viewer at a new centre: the first time (or
// after link 0 was closed) with its geometry, later only the move.  Only
// in developer mode.
PLIV_EngineStep send_mask(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  static const char FuncName[] = "PLIV_Engine";
  if (PLIVg_CF == nullptr || !PLIVg_CF->DeveloperMode) return PLIV_ENGINE_NEXT;
  if (!PLIV_Engine_Destined(ED, ED->s_destination, name) || !PLIV_Engine_Destined(ED, ED->fv3_destination, name))
    return PLIV_ENGINE_NEXT;
  void *ado = PLIV_whichADOg(ED->s, PLIVg_DOv, PLIVg_N_DOv);
  if (ado == nullptr || *static_cast<const int *>(ado) != MASK_type) {
    PLIV_S_Warn("Mask not found or ado of wrong type");
    return PLIV_ENGINE_NEXT;
  }
  auto *m = static_cast<PLIV_MaskDO *>(ado);
  if (m->SO == nullptr || m->cen == nullptr || m->idcode_str == nullptr) {
    PLIV_S_Warn("No mask SO");
    return PLIV_ENGINE_NEXT;
  }
  const int mode = PLIV_Engine_TalkMode();
  const std::string new_cen = centre_text(ED->fv3);
  if (!m->SO->SentToOrnu) {
    NI_element *nel = NI_new_data_element("PLIV_mask", 0);
    NI_set_attribute(nel, "idcode", m->idcode_str);
    NI_set_attribute(nel, "init_cen", centre_text(m->cen).c_str());
    NI_set_attribute(nel, "new_cen", new_cen.c_str());
    (void)send_and_free(FuncName, nel, mode);
    // Marked sent once built and sent, whatever the writes gave (each failure was reported).
    if (send_mask_geometry(FuncName, m, ED->fv3, mode) == MaskSend::NotBuilt) return PLIV_ENGINE_NEXT;
    m->SO->SentToOrnu = 1;
  }
  NI_element *nel = NI_new_data_element("PLIV_mask", 0);
  NI_set_attribute(nel, "idcode", m->idcode_str);
  NI_set_attribute(nel, "new_cen", new_cen.c_str());
  send_and_free(FuncName, nel, mode);
  return PLIV_ENGINE_NEXT;
}

// Tells the group-correlation program the node selected on the surface in
// focus, when its set-up is ready, its link connected and clicks not held.
PLIV_EngineStep send_group_correlation_node(DList *, DListElmt *, EngineData *, PLIV_SurfaceViewer *sv, const char *) {
  static const char FuncName[] = "PLIV_Engine";
  if (sv == nullptr || !PLIV_GAVCOR_TakesNodes()) return PLIV_ENGINE_NEXT;
  PLIV_SurfaceObject *SO = PLIV_SV_Focus_SO(sv);
  if (SO == nullptr) return PLIV_ENGINE_NEXT;
  // The message names the routine called, under the name it has here.
  if (PLIV_ORNU_gavcor_setref(SO, SO->SelectedNode) < 0) PLIV_S_Err("Failed in PLIV_ORNU_gavcor_setref");
  return PLIV_ENGINE_NEXT;
}

}  // namespace

const char *PLIV_volume_viewer_line_colour(int k) {
  static const char *const colours[] = {"#00ff00", "#0000ff", "#ffff00", "#ff69b4", "#ff0000"};
  return k >= 0 && k < 5 ? colours[k] : "#ff69b4";
}

void PLIV_forget_sent_underlay(void) { g_last_underlay = "nuda"; }

void PLIV_install_link_commands(void) {
  PLIV_EngineHandlers commands = PLIV_engine_handlers();
  // Each command that writes to a link is one link command, bounded as a whole.
  commands.by_code[SE_ToggleConnected] = toggle_connected;
  commands.by_code[SE_SetOrnuSurf] = send_surfaces;
  commands.by_code[SE_SetOrnuSurfList] = link_command<send_surface_list>;
  commands.by_code[SE_SetOrnuThisSurf] = send_this_surface;
  commands.by_code[SE_SetForceOrnuSurf] = force_surfaces;
  commands.by_code[SE_CloseStream4All] = close_stream;
  commands.by_code[SE_StartListening] = start_listening;
  commands.by_code[SE_SendColorMapToOrnu] = link_command<send_colour_map>;
  commands.by_code[SE_SetOrnuCrossHair] = link_command<send_crosshair>;
  commands.by_code[SE_SetOrnuMask] = link_command<send_mask>;
  commands.by_code[SE_SetGICORnode] = link_command<send_group_correlation_node>;
  PLIV_install_engine_handlers(commands);
}
