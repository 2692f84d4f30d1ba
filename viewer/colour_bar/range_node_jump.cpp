/*
 * Sends a typed node index to the viewers showing an object, by passing a callback and a shared
 * record to the viewer iterator. The callback counts the viewers it had to pass over, and the
 * entry point subtracts them from the iterator's count.
 */
#include "viewer/colour_bar/range_node_jump.h"

#include <string>

#include "viewer/colour_panel/crosshair_jumps.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_title.h"
#include "viewer/surface_viewer.h"

namespace {

struct RangeJump {
  void *ado;
  const char *text;
  void (*refresh)(void *ado);
  int skipped = 0;
};

void jump_one(void *v, void *data) {
  auto *sv = static_cast<PLIV_SurfaceViewer *>(v);
  auto *j = static_cast<RangeJump *>(data);
  // The jump reads the text in place: each viewer gets its own copy.
  std::string t = j->text;
  if (PLIV_SV_Focus_ADO(sv) == j->ado) {
    PLIV_typed_jump_answers().jump_index(t.data(), sv);
    return;
  }
  // Focus_DO_ID is an index into PLIVg_DOv, so an object not listed there cannot become the focus;
  // such a viewer does not jump.
  const int id = PLIV_whichDO(PLIV_ADO_idcode(j->ado), PLIVg_DOv, PLIVg_N_DOv);
  if (id < 0) {
    ++j->skipped;
    return;
  }
  // Set before refresh and the jump, so that both run with ado as this viewer's focus.
  sv->Focus_DO_ID = id;
  if (j->refresh != nullptr) j->refresh(j->ado);
  PLIV_typed_jump_answers().jump_index(t.data(), sv);
  PLIV_UpdateViewerTitle(sv);
}

}  // namespace

int PLIV_RangeTableJump(void *ado, const char *text, void (*refresh)(void *ado)) {
  if (ado == nullptr || text == nullptr) return 0;
  RangeJump j{ado, text, refresh};
  return PLIV_ForEachOpenViewerShowing(ado, jump_one, &j) - j.skipped;
}
