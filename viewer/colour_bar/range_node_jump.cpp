#include "viewer/colour_bar/range_node_jump.h"

#include <string>

#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/display_objects.h"
#include "viewer/engine/registered_objects.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/surface_viewer.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/setup/viewer_title.h"

int PLIV_RangeTableJump(void *ado, const char *text, void (*refresh)(void *ado)) {
  if (ado == nullptr || text == nullptr || PLIVg_SVv == nullptr) return 0;
  int jumped = 0;
  for (int i = 0; i < PLIVg_N_SVv; ++i) {
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[i];
    if (sv->isShaded || sv->X == nullptr || sv->X->TOPLEVEL == nullptr) continue;
    if (!PLIV_isVisibleDO(sv, PLIVg_DOv, ado)) continue;
    // The jump reads the text in place: each viewer gets its own copy.
    std::string t = text;
    if (PLIV_SV_Focus_ADO(sv) == ado) {
      PLIV_JumpIndex(t.data(), sv);
    } else {
      const int id = PLIV_whichDO(PLIV_ADO_idcode(ado), PLIVg_DOv, PLIVg_N_DOv);
      if (id < 0) continue;
      sv->Focus_DO_ID = id;
      if (refresh != nullptr) refresh(ado);
      PLIV_JumpIndex(t.data(), sv);
      PLIV_UpdateViewerTitle(sv);
    }
    ++jumped;
  }
  return jumped;
}
