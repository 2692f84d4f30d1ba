/*
 * Draws one viewer's picture by sending each registered object to a table of drawing functions
 * that other code installs. PLIV_display_one checks the viewer and guards the pick pass, then
 * draw_objects prepares camera, colours, projection and clip planes. The registered objects are
 * sorted into one list that is walked twice: screen objects before the viewer transform is pushed,
 * world objects after it. A failed object is reported and the rest are still drawn. The installed
 * table is shared by all viewers.
 */
#include "viewer_gl/render/display_pass.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "runtime/pliv_env.h"
#include "runtime/upcall_defaults.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/stipple_masks.h"
#include "viewer/colour/colour_list_mixing.h"
#include "viewer/common_fields.h"
#include "viewer/records/colour_ids.h"
#include "viewer/graphs/graph_link_dispatch.h"
#include "viewer/objects/surface_bound_objects.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/render/gl_state_track.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/screen_coords.h"

namespace {

// The members of a record that nothing installed: nothing is drawn.
void draw_no_surface(PLIV_SurfaceObject *, PLIV_SurfaceViewer *) {}
// The result is true so that a kind without a drawing function counts as drawn and its caller
// prints no failure.
template <class Object>
bool draw_nothing(Object *, PLIV_SurfaceViewer *) {
  return true;
}
bool draw_no_crosshair(PLIV_SurfaceViewer *) { return true; }
bool no_view_setup(PLIV_DO *, int, PLIV_SurfaceViewer *) { return true; }
bool draw_no_volume_texture(NI_element *, PLIV_SurfaceObject *, int, const float *, void *, int,
                            PLIV_SurfaceViewer *) {
  return true;
}

const PLIV_ObjectDrawing kNoDrawing = {.surface = draw_no_surface,
                                       .surface_masked = draw_no_surface,
                                       .surface_attachments = draw_no_surface,
                                       .segments = draw_nothing<PLIV_SegmentDO>,
                                       .nido = draw_nothing<PLIV_NIDO>,
                                       .axis = draw_nothing<PLIV_Axis>,
                                       .spheres = draw_nothing<PLIV_SphereDO>,
                                       .points = draw_nothing<PLIV_SphereDO>,
                                       .plane = draw_nothing<PLIV_PlaneDO>,
                                       .mask = draw_nothing<PLIV_MaskDO>,
                                       .tract = draw_nothing<PLIV_TractDO>,
                                       .crosshair = draw_no_crosshair,
                                       .volume = draw_nothing<PLIV_VolumeObject>,
                                       .volume_texture = draw_no_volume_texture,
                                       .new_geometry = no_view_setup,
                                       .state_reset = no_view_setup};
// Starting from callable members lets a picture be drawn before anything is installed; the calls
// below do not test for null.
PLIV_ObjectDrawing g_drawing = kNoDrawing;

// Tells the sorter whether a kind has a place in the viewer's drawing order; the scan stops at the
// smaller of N_otseq and PLIV_MAX_OTSEQ.
bool kind_in_order(const PLIV_SurfaceViewer *sv, int kind) {
  for (int k = 0; k < sv->N_otseq && k < PLIV_MAX_OTSEQ; ++k)
    if (sv->otseq[k] == kind) return true;
  return false;
}

void draw_surface(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv) {
  if (!SO->Show || SO->PolyMode == PLIV_RM_HIDE) return;
  // A surface with no side, or with both, does not depend on the side switches; a left or right
  // one is drawn only while its own switch is on.
  const bool side_shown = SO->Side == PLIV_NO_SIDE || SO->Side == PLIV_LR || (SO->Side == PLIV_LEFT && sv->ShowLeft) ||
                          (SO->Side == PLIV_RIGHT && sv->ShowRight);
  if (!side_shown) return;
  // Drawing through the draw patches is a developer's option.
  const char *cmask = PLIV_EnvVal("PLIV_TEMP_NODE_CMASK_EXPR");
  // The masked drawing needs both developer mode and a non-empty expression; an empty value of the
  // variable counts as unset.
  if (PLIVg_CF != nullptr && PLIVg_CF->DeveloperMode && cmask != nullptr && *cmask != '\0')
    g_drawing.surface_masked(SO, sv);
  else
    g_drawing.surface(SO, sv);
}

}  // namespace

void PLIV_install_object_drawing(const PLIV_ObjectDrawing &drawing) {
  // Gaps are filled from kNoDrawing, not from the table in use, so a second install does not build
  // on the first.
  g_drawing = ORNU_with_defaults(drawing, kNoDrawing);
}
// The reference is to the live table, so a later install shows through it.
const PLIV_ObjectDrawing &PLIV_object_drawing(void) { return g_drawing; }

// Returns a new array of the viewer's registered entries in drawing order, which the caller frees;
// the viewer's own list is not reordered. Null is the sign of failure: N is -1 after bad input,
// but already holds N_DO if the allocation fails.
PLIV_DO_Ref *PLIV_SV_SortedRegistDO(const PLIV_SurfaceViewer *sv, int *N, const PLIV_DO *dov) {
  static const char FuncName[] = "PLIV_SV_SortedRegistDO";
  if (N != nullptr) *N = -1;
  if (sv == nullptr || sv->N_DO <= 0 || dov == nullptr || sv->RegistDO == nullptr || N == nullptr) {
    PLIV_S_Err("NULL or no DOs in input");
    return nullptr;
  }
  *N = sv->N_DO;
  auto *out = static_cast<PLIV_DO_Ref *>(std::calloc(static_cast<size_t>(sv->N_DO), sizeof(PLIV_DO_Ref)));
  if (out == nullptr) return nullptr;
  int n = 0;
  // Every registered entry is appended at most once, so the list never
  // passes N_DO entries, even when the order names a kind twice.
  auto append = [&](int coord, bool ordered, int kind) {
    for (int i = 0; i < sv->N_DO && n < sv->N_DO; ++i) {
      const PLIV_DO &d = dov[sv->RegistDO[i].iDO];
      if (d.CoordType != coord) continue;
      // The unordered pass leaves out the kinds named in the drawing order, and an ordered pass
      // takes just its own kind, so the passes do not overlap.
      if (ordered ? d.ObjectType != kind : kind_in_order(sv, d.ObjectType)) continue;
      out[n++] = sv->RegistDO[i];
    }
  };
  // Screen entries come before local ones. Within each group, kinds missing from the order come
  // first, then the named kinds in turn, and entries of a kind keep their registration order. With
  // the order B, A and local entries A1, C1, B1, A2 the result is C1, B1, A1, A2.
  for (int coord : {PLIV_SCREEN, PLIV_LOCAL}) {
    append(coord, false, 0);
    for (int k = 0; k < sv->N_otseq && k < PLIV_MAX_OTSEQ; ++k) {
      bool repeated = false;
      // A kind named a second time is skipped, since its entries would be appended again and use
      // up places that later kinds need.
      for (int j = 0; j < k; ++j) repeated = repeated || sv->otseq[j] == sv->otseq[k];
      if (!repeated) append(coord, true, sv->otseq[k]);
    }
  }
  // Entries whose CoordType is neither PLIV_SCREEN nor PLIV_LOCAL are in no pass, so n can fall
  // short. Lowering N keeps the caller from reading the zeroed tail as real entries.
  if (n != *N) {
    PLIV_S_Err("Mismatch, %d and %d. Adopting smaller number", n, *N);
    if (n < *N) *N = n;
  }
  return out;
}

// Only the first letter of action counts, in either case. 'a' and 'r' apply the viewer's BF_Cull
// setting, and 'a' also announces it. 'b', 'f', 'h' and 'o' change the GL state without touching
// BF_Cull, so a later 'r' can bring the viewer's setting back. Other letters do nothing.
void PLIV_CullOption(PLIV_SurfaceViewer *sv, const char *action) {
  static const char FuncName[] = "PLIV_CullOption";
  if (action == nullptr || sv == nullptr) {
    PLIV_S_Err("NULL action!");
    return;
  }
  switch (std::tolower(static_cast<unsigned char>(action[0]))) {
    case 'a':
    case 'r': {
      const bool announce = std::tolower(static_cast<unsigned char>(action[0])) == 'a';
      if (sv->BF_Cull == 2) {
        glCullFace(GL_FRONT);
        glEnable(GL_CULL_FACE);
        if (announce) PLIV_SLP_Note("FrontFace Culling enabled.");
      } else if (sv->BF_Cull == 1) {
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
        if (announce) PLIV_SLP_Note("BackFace Culling enabled.");
      } else if (sv->BF_Cull == 0) {
        glDisable(GL_CULL_FACE);
        if (announce) PLIV_SLP_Note("Culling disabled.");
      }
      break;
    }
    case 'b':
      glCullFace(GL_BACK);
      glEnable(GL_CULL_FACE);
      break;
    case 'f':
      glCullFace(GL_FRONT);
      glEnable(GL_CULL_FACE);
      break;
    case 'h':
    case 'o':
      glDisable(GL_CULL_FACE);
      break;
    default:
      break;
  }
}

// GL numbers its clip plane constants in sequence, so index 3 gives GL_CLIP_PLANE3. An index
// outside 0 to 5 is reported and answered with plane 0, so callers get a valid constant in that
// case too.
int PLIV_index_to_clip_plane(int i) {
  static const char FuncName[] = "PLIV_index_to_clip_plane";
  if (i >= 0 && i < 6) return GL_CLIP_PLANE0 + i;
  PLIV_SLP_Err("You are not to have more than 6 planes!!!");
  return GL_CLIP_PLANE0;
}

// Sets and enables the planes of one kind. glClipPlane transforms an equation by the modelview
// matrix current at the call, so where this is called decides the space in which the planes lie.
void PLIV_ApplyClipPlanes(int type) {
  if (PLIVg_CF == nullptr) return;
  const int n = PLIVg_CF->ClipPlaneCount;
  for (int i = 0; i < PLIV_MAX_CLIP_PLANES; ++i) {
    const GLenum plane = static_cast<GLenum>(PLIV_index_to_clip_plane(i));
    if (i >= n) {
      // Planes an earlier pass left enabled would still clip the picture.
      if (type == 1) glDisable(plane);
      continue;
    }
    // Planes of another kind are passed over without being disabled, so those set by an earlier
    // call in the same picture keep clipping.
    if (PLIVg_CF->ClipPlaneKind[i] != type) continue;
    glClipPlane(plane, PLIVg_CF->ClipPlaneEq[i]);
    glEnable(plane);
  }
}

namespace {
void draw_objects(PLIV_SurfaceViewer *sv, PLIV_DO *dov);
}  // namespace

void PLIV_display_one(PLIV_SurfaceViewer *sv, PLIV_DO *dov) {
  static const char FuncName[] = "PLIV_display_one";
  if (sv == nullptr || sv->iState < 0 || sv->FOV == nullptr) return;
  if (!sv->Open) {
    PLIV_S_Err("Very weird to be here with Open flag = %d", sv->Open);
    return;
  }
  // The list is made at the first pick pass and kept in the viewer for later ones.
  if (sv->DO_PickMode && sv->pick_colid_list == nullptr) sv->pick_colid_list = PLIV_New_Pick_Colid_list();
  // Colour identities must come back as drawn: no dithering or blending in
  // the pick pass (put back afterwards).
  const GLboolean dither = glIsEnabled(GL_DITHER), blend = glIsEnabled(GL_BLEND);
  if (sv->DO_PickMode) {
    glDisable(GL_DITHER);
    glDisable(GL_BLEND);
  }
  draw_objects(sv, dov);
  if (sv->DO_PickMode) {
    // Each capability is turned back on only if it was on before; otherwise the pick pass would
    // leave it changed for the next picture.
    if (dither) glEnable(GL_DITHER);
    if (blend) glEnable(GL_BLEND);
  }
}

namespace {

// Segment kinds drawn by the segment routine.
bool segment_kind(int kind) {
  return kind == LS_type || kind == NBLS_type || kind == OLS_type || kind == NBOLS_type || kind == NBV_type ||
         kind == ONBV_type || kind == DIR_type || kind == ONDIR_type;
}

bool draw_segments(const PLIV_DO &d, PLIV_SurfaceViewer *sv) {
  // The helpers carry the name of the public entry point, so their messages name PLIV_display_one.
  static const char FuncName[] = "PLIV_display_one";
  if (g_drawing.segments(static_cast<PLIV_SegmentDO *>(d.OP), sv)) return true;
  std::fprintf(stderr, "Error %s: Failed in PLIV_DrawSegmentDO.\n", FuncName);
  return false;
}

// Used for both screen and world objects. Both callers ignore the result, so a failure is printed
// and the next object is drawn.
bool draw_nido(const PLIV_DO &d, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_display_one";
  if (g_drawing.nido(static_cast<PLIV_NIDO *>(d.OP), sv)) return true;
  std::fprintf(stderr, "Error %s: Failed in PLIV_DrawNIDO.\n", FuncName);
  return false;
}

// Objects in screen coordinates: the eye axis, segments and text objects.
void draw_fixed(const PLIV_DO &d, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_display_one";
  const int kind = d.ObjectType;
  if (segment_kind(kind)) {
    draw_segments(d, sv);
    return;
  }
  switch (kind) {
    case NOT_SET_type: PLIV_SL_Err("Should not be doing this buidness"); break;
    case AO_type:
      // The switch is tested first, so a hidden axis is neither drawn nor reported as a failure.
      if (sv->ShowEyeAxis && !g_drawing.axis(static_cast<PLIV_Axis *>(d.OP), sv))
        std::fprintf(stderr, "Error %s: Could not display EYE AXIS\n", FuncName);
      break;
    case SP_type:
    case NBSP_type:
    case PL_type:
    // These kinds have a drawing only in world coordinates, in draw_mobile; registered as screen
    // objects they give just this warning.
    case PNT_type: PLIV_SL_Warn("Not ready yet!"); break;
    case NIDO_type: draw_nido(d, sv); break;
    case VO_type:
      if (!g_drawing.volume(static_cast<PLIV_VolumeObject *>(d.OP), sv))
        std::fprintf(stderr, "Error %s: Failed in PLIV_DrawVolumeDO.\n", FuncName);
      break;
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type: PLIV_S_Warn("Should not have such objects as registered DOs"); break;
    case CDOM_type: PLIV_S_Err("Needs implementation"); break;
    case N_DO_TYPES: PLIV_S_Err("This is reserved for the number of types"); break;
    default: break;  // other kinds have no screen form
  }
}

// Objects in world coordinates.
void draw_mobile(const PLIV_DO &d, PLIV_SurfaceViewer *sv, bool *depth_cleared) {
  static const char FuncName[] = "PLIV_display_one";
  const int kind = d.ObjectType;
  switch (kind) {
    case NOT_SET_type:
    case not_DO: PLIV_SL_Err("What's cracking?"); break;
    case AO_type:
      if (sv->ShowMeshAxis && !g_drawing.axis(static_cast<PLIV_Axis *>(d.OP), sv))
        std::fprintf(stderr, "display error: Could not display Mesh AXIS\n");
      break;
    case LS_type:
    case OLS_type:
    case DIR_type:
    case ONDIR_type: draw_segments(d, sv); break;
    case SP_type:
      if (!g_drawing.spheres(static_cast<PLIV_SphereDO *>(d.OP), sv))
        std::fprintf(stderr, "Error %s: Failed in PLIV_DrawSphereDO.\n", FuncName);
      break;
    case PNT_type:
      if (!g_drawing.points(static_cast<PLIV_SphereDO *>(d.OP), sv))
        std::fprintf(stderr, "Error %s: Failed in PLIV_DrawPntDO.\n", FuncName);
      break;
    case PL_type:
      if (!g_drawing.plane(static_cast<PLIV_PlaneDO *>(d.OP), sv))
        std::fprintf(stderr, "Error %s: Failed in PLIV_DrawPlaneDO.\n", FuncName);
      break;
    case MASK_type:
      if (!g_drawing.mask(static_cast<PLIV_MaskDO *>(d.OP), sv))
        std::fprintf(stderr, "Error %s: Failed in PLIV_DrawMaskDO.\n", FuncName);
      break;
    case NIDO_type:
      // Objects bound to a surface are drawn with it.
      if (!PLIV_isNIDO_SurfBased(static_cast<PLIV_NIDO *>(d.OP))) draw_nido(d, sv);
      break;
    case GRAPH_LINK_type: {
      if (!*depth_cleared && PLIVg_CF != nullptr && PLIVg_CF->DeveloperMode) {
        // With the depth buffer emptied, the graph links and all that follows them are drawn over
        // the earlier objects, however near those are.
        if (PLIV_isEnv("QUENBY_DEPTH_SPECIAL", "YES") != nullptr) glClear(GL_DEPTH_BUFFER_BIT);
      }
      *depth_cleared = true;  // only before the first graph link
      if (!PLIV_DrawGraphLinkDO(static_cast<PLIV_GraphLinkDO *>(d.OP), sv))
        std::fprintf(stderr, "Error %s: Failed in PLIV_DrawGraphLinkDO.\n", FuncName);
      break;
    }
    case TRACT_type:
      if (!g_drawing.tract(static_cast<PLIV_TractDO *>(d.OP), sv))
        std::fprintf(stderr, "Error %s: Failed in PLIV_DrawTractDO.\n", FuncName);
      break;
    case VO_type: {
      auto *VO = static_cast<PLIV_VolumeObject *>(d.OP);
      // A volume that is not shown is skipped without an error.
      if (VO->Show && !g_drawing.volume(VO, sv)) PLIV_S_Err("Failed in PLIV_DrawVolumeDO.");
      break;
    }
    case SO_type: {
      auto *SO = static_cast<PLIV_SurfaceObject *>(d.OP);
      if (sv->PolyMode == PLIV_RM_LINE) {
        // While the surface is drawn the viewer's mode reads as fill, and the lines come from
        // glPolygonMode alone. Both are put back afterwards, so the next object gets filled
        // polygons and the viewer keeps its line setting.
        sv->PolyMode = PLIV_RM_FILL;
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        draw_surface(SO, sv);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        sv->PolyMode = PLIV_RM_LINE;
      } else {
        draw_surface(SO, sv);
      }
      break;
    }
    case ANY_DSET_type:
    case GDSET_type:
    case MD_DSET_type: PLIV_S_Warn("Should not have type in DO list to be rendered"); break;
    case N_DO_TYPES: PLIV_S_Err("N_DO_TYPES should not come up here"); break;
    default: break;  // the rest are drawn with their surfaces
  }
}

// The drawing target is complete; otherwise the reason is reported.
bool framebuffer_complete() {
  static const char FuncName[] = "PLIV_display_one";
  using CheckStatus = GLenum (*)(GLenum);
  // The function is looked up through GLX once, at the first call, and the pointer is kept for
  // later pictures.
  static const auto check =
      reinterpret_cast<CheckStatus>(glXGetProcAddressARB(reinterpret_cast<const GLubyte *>("glCheckFramebufferStatus")));
  if (check == nullptr) return true;  // no framebuffer objects: the window itself is drawn into
  const GLenum status = check(0x8D40);  // GL_FRAMEBUFFER
  switch (status) {
    // The cases are GL status values in decimal; this one means complete, and the messages below
    // word the others.
    case 36053: return true;
    case 0:
      // Status 0 means that the check itself raised an error. GL can hold several error flags, so
      // they are read until none is left; otherwise an old one would be blamed on a later call.
      for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        std::fprintf(stderr, "**************GL Error: %s (%s)\n", reinterpret_cast<const char *>(gluErrorString(e)),
                     "OpenGL Error glCheckFramebufferStatus");
      return false;
    case 33305: PLIV_S_Err("Frame buffer undefined(%d)", static_cast<int>(status)); return false;
    case 36054: PLIV_S_Err("Frame buffer incomplete attachment(%d)", static_cast<int>(status)); return false;
    case 36061: PLIV_S_Err("Frame buffer unsupported(%d)", static_cast<int>(status)); return false;
    case 36182: PLIV_S_Err("Frame buffer incomplete multisample(%d)", static_cast<int>(status)); return false;
    case 36264: PLIV_S_Err("Frame buffer incomplete layer targets(%d)", static_cast<int>(status)); return false;
    default: PLIV_S_Err("Frame buffer %d?", static_cast<int>(status)); return false;
  }
}

void draw_objects(PLIV_SurfaceViewer *sv, PLIV_DO *dov) {
  static const char FuncName[] = "PLIV_display_one";
  PLIV_StippleMask_reset();
  glClearColor(sv->clear_color[0], sv->clear_color[1], sv->clear_color[2], sv->clear_color[3]);
  // New objects (a viewer's first set among them) fit the view and load
  // its camera before anything is drawn or picked.
  if (sv->NewGeom) {
    g_drawing.new_geometry(dov, PLIVg_N_DOv, sv);
    sv->NewGeom = 0;
  } else if (sv->ResetGLStateVariables || PLIV_viewer_windows_made() > 1) {
    // New geometry takes precedence over a plain state reset. Once more than one viewer window has
    // been made, the reset is done for every picture without being asked for.
    g_drawing.state_reset(dov, PLIVg_N_DOv, sv);
  }
  // The request is cleared on both paths, so it serves a single picture.
  sv->ResetGLStateVariables = 0;
  if ((sv->ShowMeshAxis || sv->ShowWorldAxis) && sv->X != nullptr) {
    // The line of sight through the middle of the drawing area, and the
    // near point under its lower-left corner, for the axis drawing.
    const int corner_x = 0, corner_y = sv->X->HEIGHT;
    // Window rows count down from the top: in an 800 x 600 area the middle is (400, 300) and the
    // lower-left corner (0, 600).
    PLIV_GetSelectionLine(sv, sv->X->WIDTH / 2, sv->X->HEIGHT / 2, sv->ScrCenterNear, sv->ScrCenterFar, 1,
                          &corner_x, &corner_y, sv->ScrCornerNear);
  }
  // The pick pass draws identities instead of mixed colours, so it skips the mixing. A failure
  // leaves before the clear and before the sorted list exists, so there is nothing to free.
  if (!sv->DO_PickMode && !PLIV_MixColors(sv)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_MixColors. Aborting.\n", FuncName);
    return;
  }
  const PLIV_GeomViewStruct &gv = sv->GVS[sv->StdView];
  // This must come before the clear, because GL raises an error when an incomplete framebuffer is
  // cleared.
  if (!framebuffer_complete()) return;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const double fov = sv->FOV[sv->iState];
  if (sv->ortho) {
    // h is half the height of the view at the viewing distance. A field of view of 30 and
    // ViewFrom[2] of 300 give about 86.6, and an Aspect of 1.5 makes w about 129.9.
    const double h = 0.5 * std::tan(fov * M_PI / 180.0) * gv.ViewFrom[2];
    const double w = sv->Aspect * h;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-w, w, -h, h, 1.0, 900.0);
  } else if (fov >= 1e-5) {
    // Below 1e-5 the projection stays as it was, since gluPerspective works with the cotangent of
    // half the angle, which grows without bound near zero.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fov, sv->Aspect, 1.0, 900.0);
  }
  // These planes are set before the viewer transform is pushed, so they do not follow it. They
  // stay enabled for the world objects too.
  PLIV_ApplyClipPlanes(PLIV_SCREEN_CLIP);
  int N = 0;
  PLIV_DO_Ref *list = dov != nullptr ? PLIV_SV_SortedRegistDO(sv, &N, dov) : nullptr;
  if (list == nullptr) {
    PLIV_S_Err("Failed to create sorted registered DO.\nFalling back on default");
    // The fallback is the viewer's own list in registration order, so objects are still drawn but
    // not in the kind order. N becomes 0 without an object vector, which keeps both loops from
    // reading dov.
    list = sv->RegistDO;
    N = dov != nullptr && list != nullptr ? sv->N_DO : 0;
  }
  for (int i = 0; i < N; ++i) {
    const PLIV_DO &d = dov[list[i].iDO];
    if (d.CoordType == PLIV_SCREEN) draw_fixed(d, sv);
  }
  PLIV_push_viewer_transform(sv);
  // Set after the push, these planes are taken in the transform that the world objects are drawn
  // with.
  PLIV_ApplyClipPlanes(PLIV_ALL_OBJECTS_CLIP);
  // The world axis belongs to the viewer and is not looked up in the list, so it is drawn
  // separately, ahead of the world objects.
  if (sv->ShowWorldAxis && !g_drawing.axis(sv->WAx, sv)) std::fprintf(stderr, "display error: Failed to Create WAx\n");
  // One flag per picture, passed to every call, so that only the first graph link can clear the
  // depth buffer.
  bool depth_cleared = false;
  for (int i = 0; i < N; ++i) {
    const PLIV_DO &d = dov[list[i].iDO];
    if (d.CoordType == PLIV_LOCAL) draw_mobile(d, sv, &depth_cleared);
  }
  if (sv->ShowCrossHair && !g_drawing.crosshair(sv))
    std::fprintf(stderr, "display error: Failed to Create Cross Hair\n");
  // The function has no return between push and pop, so the matrix stack stays balanced.
  PLIV_pop_viewer_transform();
  // Only the sorted copy is freed; the fallback list still belongs to the viewer.
  if (list != sv->RegistDO) std::free(list);
}

}  // namespace
