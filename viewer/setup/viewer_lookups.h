// Which viewer acts for an object, and which object a command acts on when
// none is named: viewer index and letter, the one open viewer that holds
// an object in focus / visible / registered, the best viewer for an
// object, and finders of the focus object or of a default object.  They
// read PLIVg_SVv and PLIVg_DOv and change nothing.  Visibility and open
// controllers belong to the render and controller code and are asked
// through hooks; with the headless ones nothing is visible and no
// controller open.  A viewer's index and letter stand with the viewer
// record (PLIV_WhichSV of viewer/surface_viewer.h).
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/registered_objects.h"  // PLIV_isRegisteredADO
#include "viewer/surface_viewer.h"

typedef struct {
  bool (*is_visible)(PLIV_SurfaceViewer *sv, void *ado);  // drawn in the viewer now
  bool (*controller_open)(void *ado);                     // its controller record has its shell
} PLIV_ViewerQueryHooks;
// Installs the hooks (copied); a null hook puts back
// the headless one (nothing is visible, no controller open).
void PLIV_install_viewer_query_hooks(const PLIV_ViewerQueryHooks &hooks);
const PLIV_ViewerQueryHooks &PLIV_viewer_query_hooks(void);  // the record in force
using PLIV_ViewerQueryHooksScope =
    ORNU_UpcallScope<PLIV_ViewerQueryHooks, PLIV_viewer_query_hooks, PLIV_install_viewer_query_hooks>;

// Open: not shaded, with a window record whose TOPLEVEL is set.
bool PLIV_isViewerOpen(const PLIV_SurfaceViewer *sv);

// The first open viewer of PLIVg_SVv passing the test, or null.
PLIV_SurfaceViewer *PLIV_OneViewerWithSOinFocus(const PLIV_SurfaceObject *SO);
PLIV_SurfaceViewer *PLIV_OneViewerWithADOinFocus(const void *ado);
PLIV_SurfaceViewer *PLIV_OneViewerWithSOVisible(const PLIV_SurfaceObject *SO);
PLIV_SurfaceViewer *PLIV_OneViewerWithADOVisible(const void *ado);
PLIV_SurfaceViewer *PLIV_OneViewerWithSORegistered(const PLIV_SurfaceObject *SO);
PLIV_SurfaceViewer *PLIV_OneViewerWithADORegistered(const void *ado);
// In focus, else visible, else registered, else viewer 0; null only when
// PLIVg_SVv is null.  Unsupported kinds: an error, then viewer 0.
PLIV_SurfaceViewer *PLIV_BestViewerForADO(const void *ado);

// Focus finders; *dov_id (when given) is set to -1 first, then to the
// object's index in PLIVg_DOv when found that way.
PLIV_SurfaceObject *PLIV_SV_Focus_SO(const PLIV_SurfaceViewer *sv);
void *PLIV_SV_Focus_ADO(const PLIV_SurfaceViewer *sv);
PLIV_SurfaceObject *PLIV_SV_Focus_SO_or_any(const PLIV_SurfaceViewer *sv, int *dov_id);
// First surface, else first graph dataset of the common list (index -1),
// else first volume, else first tract; null when none.
void *PLIV_any_ADO(int *dov_id);
void *PLIV_SV_Focus_any_ADO(const PLIV_SurfaceViewer *sv, int *dov_id);
// First object with an open controller of kind ot, or (ot -1) of the kinds
// 1, 24, 15, 23, 29 in turn.
void *PLIV_any_ADO_with_open_Cont(int *dov_id, int ot);
void *PLIV_SV_ADO_with_open_Cont(const PLIV_SurfaceViewer *sv, int *dov_id, int ot);
