/*
 * Sends jumps typed for an object to the open viewers concerned. One walk over PLIVg_SVv picks the
 * viewers and hands them to a visitor, with a record on the caller's stack that carries the text
 * in and the count out. The jump itself goes through g_answers, so before an installation nothing
 * moves although the viewers are still counted. Coordinates go to the viewers that show the
 * object, datum and face texts just to those that also have it in focus.
 */
#include "viewer/colour_panel/crosshair_jumps.h"

#include <string>

#include "runtime/number_text.h"
#include "runtime/upcall_defaults.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/records/crosshair_record.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/surface_viewer.h"

namespace {

// Without the keys' answers: no jump.
void no_jump(char *, void *) {}
constexpr PLIV_TypedJumpAnswers kNoJumps = {no_jump, no_jump, no_jump};
PLIV_TypedJumpAnswers g_answers = kNoJumps;

}  // namespace

const PLIV_TypedJumpAnswers &PLIV_typed_jump_answers(void) { return g_answers; }

void PLIV_install_typed_jump_answers(const PLIV_TypedJumpAnswers &answers) {
  g_answers = ORNU_with_defaults(answers, kNoJumps);
}

int PLIV_ForEachOpenViewerShowing(void *ado, void (*visit)(void *sv, void *data), void *data) {
  if (ado == nullptr || PLIVg_SVv == nullptr) return 0;
  int n = 0;
  for (int i = 0; i < PLIVg_N_SVv; ++i) {
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[i];
    if (!sv->Open || sv->isShaded || sv->X == nullptr || sv->X->TOPLEVEL == nullptr) continue;
    if (!PLIV_isVisibleDO(sv, PLIVg_DOv, ado)) continue;
    visit(sv, data);
    ++n;
  }
  return n;
}

namespace {

struct XYZJump {
  const float *xyz;
  std::string text;
  int moved = 0;
};

struct TextJump {
  void *ado;
  std::string text;
  void (*jump)(char *text, void *sv);
  int asked = 0;
};

// The jump reads the text in place: each viewer gets its own copy.
void jump_in_focus(void *v, void *data) {
  auto *j = static_cast<TextJump *>(data);
  // A viewer focused on another object would read the text by that object's kind, so it is skipped
  // and not counted.
  if (PLIV_SV_Focus_ADO(static_cast<PLIV_SurfaceViewer *>(v)) != j->ado) return;
  std::string t = j->text;
  j->jump(t.data(), v);
  ++j->asked;
}

int jump_focus_viewers(void *ado, std::string text, void (*jump)(char *, void *)) {
  TextJump j{ado, std::move(text), jump};
  PLIV_ForEachOpenViewerShowing(ado, jump_in_focus, &j);
  return j.asked;
}

}  // namespace

int PLIV_XhairJumpXYZ(void *ado, const float xyz[3]) {
  if (xyz == nullptr) return 0;
  XYZJump j{xyz, ""};
  for (int k = 0; k < 3; ++k) {
    if (k) j.text += ", ";
    j.text += format_float_compact_width(7, xyz[k]);
  }
  PLIV_ForEachOpenViewerShowing(
      ado,
      [](void *v, void *data) {
        auto *sv = static_cast<PLIV_SurfaceViewer *>(v);
        auto *jump = static_cast<XYZJump *>(data);
        const float *at = sv->Ch != nullptr ? sv->Ch->Position : nullptr;
        // Just an exact match counts as being there. A viewer without a crosshair has no position
        // to compare and gets the jump.
        if (at != nullptr && at[0] == jump->xyz[0] && at[1] == jump->xyz[1] && at[2] == jump->xyz[2]) return;
        std::string t = jump->text;
        g_answers.jump_xyz(t.data(), sv);
        ++jump->moved;
      },
      &j);
  return j.moved;
}

int PLIV_XhairJumpText(void *ado, const char *text) {
  // The null test must come first, because a std::string cannot be built from a null pointer.
  return text != nullptr ? jump_focus_viewers(ado, text, g_answers.jump_index) : 0;
}

int PLIV_XhairJumpIndex(void *ado, int datum) {
  return jump_focus_viewers(ado, std::to_string(datum), g_answers.jump_index);
}

int PLIV_XhairJumpFace(void *ado, const char *text) {
  return text != nullptr ? jump_focus_viewers(ado, text, g_answers.jump_face) : 0;
}
