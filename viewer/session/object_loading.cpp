/*
 * Loads a display object file (segments, vectors, directions, spheres, points, planes, tracts,
 * masks or markup objects) into the global object vector and shows it in a viewer. Both loaders
 * refuse a null name or an unreadable kind of file, guess the object type, call the reader for it,
 * stamp the type on the result and hand it to one shared step that adds, registers and redraws.
 * Until that step the new object belongs to the loader, which frees it when a check on it fails.
 * Failures are reported and come back as false. The viewer may be null: the object is then
 * registered without a redraw, and kinds that hang on a surface in focus are refused.
 */
#include "viewer/session/object_loading.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "markup/ni_element.h"
#include "runtime/trace.h"
#include "runtime/whole_file_read.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/message_log.h"
#include "surface/log/printed_reports.h"
#include "surface/objects/box_ball_surfaces.h"
#include "surface/objects/icosahedron.h"
#include "surface/objects/markup_object_files.h"
#include "surface/objects/markup_objects.h"
#include "surface/objects/mask_object_files.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/object_file_kinds.h"
#include "surface/objects/plane_objects.h"
#include "surface/objects/segment_object_files.h"
#include "surface/objects/segment_objects.h"
#include "surface/objects/sphere_point_objects.h"
#include "surface/objects/tract_objects.h"
#include "viewer/common_fields.h"
#include "viewer/objects/display_objects.h"
#include "viewer/session/view_commands.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_registration.h"

namespace {

// Returns false in every case, so a caller can report and fail in one return statement. The
// message list gets the text whole and only when the common fields exist; the printed report goes
// out regardless.
bool logged_error(const char *routine, const char *file, int line, const char *text) {
  const size_t n = std::strlen(text);
  // The test of n keeps an empty text from being read before its start. "Failed to read segments
  // file.\n" has 30 characters, so 29 are printed; "Bad coord_type" has no newline and is printed
  // whole.
  const int shown = static_cast<int>(n > 0 && text[n - 1] == '\n' ? n - 1 : n);  // the head's form adds the newline
  PLIV_report_printed(MLK_Error, routine, file, line, "%.*s", shown, text);
  if (PLIVg_CF != nullptr) PLIV_RegisterMessage(PLIVg_CF->MessageList, text, routine, 3, 1);
  return false;
}

// The coordinate type of a markup-element object, 0 when not known.
int nido_coord_type(const PLIV_NIDO *nido) {
  // A missing group and a missing attribute both reach the lookup as null; callers refuse the
  // object when the result is 0.
  const char *ct = nido->ngr != nullptr ? NI_get_attribute(nido->ngr, "coord_type") : nullptr;
  return PLIV_CoordType_Name2Code(ct);
}

// Adds op to the object vector and registers the entry that holds it.
bool add_and_register(void *op, int kind, int coord, PLIV_SurfaceViewer *sv, const char *routine) {
  if (!PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, op, kind, coord)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_AddDO.\n", routine);
    return false;
  }
  // An object replacing one of the same identifier takes that entry: the
  // entry registered is the one that holds the new object.
  int at = PLIVg_N_DOv - 1;
  // The last entry is only the first guess. With 5 entries and the new object put in entry 2, the
  // count stays 5, the guess is 4 and the search corrects it to 2.
  for (int i = 0; i < PLIVg_N_DOv; ++i)
    if (PLIVg_DOv[i].OP == op) at = i;
  if (!PLIV_RegisterDO(at, sv)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_RegisterDO.\n", routine);
    return false;
  }
  // The reset flag is set ahead of the redraw so that this very redraw finds it set.
  if (sv != nullptr) {
    sv->ResetGLStateVariables = 1;
    PLIV_view_redisplay_now(sv);
  }
  return true;
}

// Null without a viewer or without a surface in focus. The text still belongs to the surface, so
// it must not be freed here.
const char *focus_id(PLIV_SurfaceViewer *sv) {
  const PLIV_SurfaceObject *so = sv != nullptr ? PLIV_SV_Focus_SO(sv) : nullptr;
  return so != nullptr ? so->idcode_str : nullptr;
}

// A mask's surface from its shape; false after a message for other shapes.
bool dress_mask(PLIV_MaskDO *mdo, const char *routine) {
  if (strcasecmp(mdo->mtype, "box") == 0 || strcasecmp(mdo->mtype, "cube") == 0) {
    mdo->SO = PLIV_box_surface(mdo->hdim, mdo->cen, mdo->dcolv, mdo->N_obj);
    if (mdo->SO == nullptr) PLIV_report_printed(MLK_Error, routine, __FILE__, __LINE__, "Failed to create box SO!");
    return mdo->SO != nullptr;
  }
  if (strcasecmp(mdo->mtype, "ball") == 0 || strcasecmp(mdo->mtype, "sphere") == 0) {
    PLIV_report_printed(MLK_Warning, routine, __FILE__, __LINE__, "Not ready for multi obj, or spheroidal objects");
    // Only the first of the mask's dimensions is used, as the radius argument, and a single object
    // is made, whatever N_obj says.
    mdo->SO = PLIV_Bexalite(mdo->hdim[0], 2, mdo->cen, "n", 1);
    if (mdo->SO == nullptr) PLIV_report_printed(MLK_Error, routine, __FILE__, __LINE__, "Failed to create sphere SO!");
    return mdo->SO != nullptr;
  }
  PLIV_report_printed(MLK_Error, routine, __FILE__, __LINE__, "Not ready for prime time");
  return false;
}

// False after a message when fname exists as something other than a regular
// file, or as one beyond the read bound: a FIFO would hold the viewer until
// something wrote to it, a huge sparse file for as long as it is read.
bool readable_kind(const char *routine, const char *fname) {
  // An empty answer means no objection; otherwise the text completes the sentence "it ..." in the
  // report.
  const std::string why = ORNU_file_read_problem(fname);
  if (why.empty()) return true;
  PLIV_report_printed(MLK_Error, routine, __FILE__, __LINE__, "Can't read %s: it %s", fname, why.c_str());
  return false;
}

}  // namespace

bool PLIV_LoadSegDO(const char *fname, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_LoadSegDO";
  // This check comes before the type guess, so a refused file is not passed on to the guess or to
  // a reader.
  if (fname == nullptr || !readable_kind(FuncName, fname)) return false;
  int kind = PLIV_Guess_DO_Type(fname);
  if (kind == 0) {
    PLIV_S_Warn("Could not determine DO type of %s, assuming segments.", fname);
    kind = LS_type;
  }
  const char *parent = focus_id(sv);
  // Node-based kinds need a parent surface, so they are refused here before anything is read.
  // Markup objects and tracts also receive the parent, but go on with a null one.
  switch (kind) {
    case NBV_type:
    case ONBV_type:
      if (parent == nullptr)
        return logged_error(FuncName, __FILE__, __LINE__, "No surface in focus to which the vector would be attached.\n");
      break;
    case NBSP_type:
      if (parent == nullptr)
        return logged_error(FuncName, __FILE__, __LINE__, "No surface in focus to which the spheres would be attached.\n");
      break;
    case NBLS_type:
    case NBOLS_type:
      if (parent == nullptr)
        return logged_error(FuncName, __FILE__, __LINE__, "No surface in focus to which the segments would be attached.\n");
      break;
    default: break;
  }
  void *op = nullptr;
  // These defaults stand unless a case replaces them: the segment message also serves the
  // node-based vectors, and only a markup object brings its own coordinate type.
  const char *failure = "Failed to read segments file.\n";
  int coord = 2;
  switch (kind) {
    case NIDO_type: {
      PLIV_NIDO *n = PLIV_ReadNIDO(fname, parent);
      failure = "Failed to read markup object file.\n";
      if (n != nullptr) {
        n->do_type = NIDO_type;
        coord = nido_coord_type(n);
        if (coord == 0) {
          // Nothing else holds the object yet, so it is freed here before leaving.
          PLIV_free_NIDO(n);
          return logged_error(FuncName, __FILE__, __LINE__, "Bad coord_type");
        }
      }
      op = n;
      break;
    }
    case TRACT_type: {
      PLIV_TractDO *t = PLIV_ReadTractDO(fname, sv != nullptr ? parent : nullptr);
      failure = "Failed to read tracts file.\n";
      if (t != nullptr) t->do_type = kind;
      op = t;
      break;
    }
    case SP_type:
    case NBSP_type:
    case PNT_type: {
      PLIV_SphereDO *s = kind == SP_type     ? PLIV_ReadSphDO(fname)
                         : kind == NBSP_type ? PLIV_ReadNBSphDO(fname, parent)
                                             : PLIV_ReadPntDO(fname);
      failure = kind == PNT_type ? "Failed to read points file.\n" : "Failed to read spheres file.\n";
      if (s != nullptr) s->do_type = kind;
      op = s;
      break;
    }
    case LS_type:
    case OLS_type:
    case NBLS_type:
    case NBOLS_type:
    case NBV_type:
    case ONBV_type:
    case DIR_type:
    case ONDIR_type: {
      // The eight kinds form four pairs, plain and oriented, and exactly one of the four tests
      // below matches. NBOLS_type, for instance, gives oriented 1 and is read by PLIV_ReadNBSegDO
      // with the parent.
      const int oriented = (kind == OLS_type || kind == NBOLS_type || kind == ONDIR_type || kind == ONBV_type) ? 1 : 0;
      PLIV_SegmentDO *s = nullptr;
      if (kind == LS_type || kind == OLS_type) s = PLIV_ReadSegDO(fname, oriented, nullptr);
      if (kind == DIR_type || kind == ONDIR_type) s = PLIV_ReadDirDO(fname, oriented, nullptr);
      if (kind == NBLS_type || kind == NBOLS_type) s = PLIV_ReadNBSegDO(fname, oriented, parent);
      if (kind == NBV_type || kind == ONBV_type) s = PLIV_ReadNBVecDO(fname, oriented, parent);
      if (kind == DIR_type || kind == ONDIR_type) failure = "Failed to read directions file.\n";
      if (s != nullptr) s->do_type = kind;
      op = s;
      break;
    }
    case PL_type: {
      PLIV_PlaneDO *p = PLIV_ReadPlaneDO(fname);
      failure = "Failed to read planes file.\n";
      if (p != nullptr) p->do_type = kind;
      op = p;
      break;
    }
    case MASK_type: {
      PLIV_S_Warn("Why the duplication with PLIV_LoadMaskDO?...");
      PLIV_MaskDO *m = PLIV_ReadMaskDO(fname, nullptr);
      failure = "Failed to read masks file.\n";
      if (m != nullptr) {
        m->do_type = kind;
        // dress_mask has already reported its reason, so this returns plain false and adds no
        // second message.
        if (!dress_mask(m, FuncName)) {
          PLIV_free_MaskDO(m);
          return false;
        }
      }
      op = m;
      break;
    }
    default:
      PLIV_S_Err("Should not get here, type %d", kind);
      DBG_print_stack(stderr);
      return false;
  }
  // One test covers every reader above, with the message its case left in failure.
  if (op == nullptr) return logged_error(FuncName, __FILE__, __LINE__, failure);
  return add_and_register(op, kind, coord, sv, FuncName);
}

// Takes masks and markup objects only; a file of unknown type is read as a mask. Unlike in
// PLIV_LoadSegDO, a markup object gets no parent surface here.
bool PLIV_LoadMaskDO(const char *fname, PLIV_SurfaceViewer *sv) {
  static const char FuncName[] = "PLIV_LoadMaskDO";
  if (fname == nullptr || !readable_kind(FuncName, fname)) return false;
  int kind = PLIV_Guess_DO_Type(fname);
  if (kind == 0) {
    PLIV_S_Warn("Could not determine DO type of %s, assuming MASK.", fname);
    kind = MASK_type;
  }
  if (kind == NIDO_type) {
    PLIV_NIDO *n = PLIV_ReadNIDO(fname, nullptr);
    if (n == nullptr) return logged_error(FuncName, __FILE__, __LINE__, "Failed to read markup object file.\n");
    n->do_type = NIDO_type;
    const int coord = nido_coord_type(n);
    if (coord == 0) {
      PLIV_free_NIDO(n);
      return logged_error(FuncName, __FILE__, __LINE__, "Bad coord_type");
    }
    return add_and_register(n, NIDO_type, coord, sv, FuncName);
  }
  if (kind != MASK_type) return logged_error(FuncName, __FILE__, __LINE__, "Should not get here");
  PLIV_MaskDO *m = PLIV_ReadMaskDO(fname, nullptr);
  if (m == nullptr) return logged_error(FuncName, __FILE__, __LINE__, "Failed to read masks file.\n");
  // Counted as soon as the file is read, so a mask that PLIV_AccessorizeMDO then refuses has still
  // raised the count.
  if (PLIVg_CF != nullptr && PLIVg_CF->X != nullptr) ++PLIVg_CF->X->MaskChangeCount;
  m->do_type = MASK_type;
  if (!PLIV_AccessorizeMDO(m)) {
    PLIV_free_MaskDO(m);
    return logged_error(FuncName, __FILE__, __LINE__, "Failed to get lipstick on that pig.\n");
  }
  return add_and_register(m, MASK_type, 2, sv, FuncName);
}
