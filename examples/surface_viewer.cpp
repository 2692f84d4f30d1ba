// A program that shows the surfaces of one surface list in a viewer window:
//
//   surface_viewer LIST.spec [--once]
//   surface_viewer SURFACE [--once]     (lh.pial.gii, lh.smoothwm.asc, ld60, ...)
//
// The window takes its place and size from the environment variable
// PLIV_Position_Original ("x y w h") when it is set.  The program runs until
// the viewer's Quit or the close of its last window; with --once it draws
// the first picture, says how many surfaces the viewer shows and ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/link/surface_io_args.h"
#include "surface/link/surface_list_from_args.h"
#include "surface/loading/surface_list_file.h"
#include "surface/loading/surface_list_registry_loading.h"
#include "viewer/common_fields.h"
#include "viewer/objects/display_objects.h"
#include "viewer/setup/viewer_groups.h"
#include "viewer/setup/viewer_setup.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/viewer_gl_startup.h"
#include "viewer_gl/windows/viewer_window.h"

// X after the viewer records.
#include <X11/Intrinsic.h>

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s LIST.spec|SURFACE [--once]\n", argv[0]);
    return 2;
  }
  const bool once = argc > 2 && std::strcmp(argv[2], "--once") == 0;

  // The start-ups: the headless viewer, then drawing, windows and controllers.
  if (!PLIV_viewer_startup()) return 1;
  PLIV_viewer_gl_startup();

  // The surfaces read as the programs' -spec and -i options read them: a
  // surface list file, or one surface file or predefined sphere (ld60).
  const std::string name = argv[1];
  const bool is_list = name.size() > 5 && name.compare(name.size() - 5, 5, ".spec") == 0;
  char *args[] = {argv[0], const_cast<char *>(is_list ? "-spec" : "-i"), argv[1]};
  PLIV_GenericArgParse *ps = PLIV_Parse_IO_Args(3, args, "-spec;-i;");
  int n_spec = 0;
  PLIV_SurfSpecFile *spec = ps != nullptr ? PLIV_IO_args_2_spec(ps, &n_spec) : nullptr;
  PLIV_FreeGenericArgParse(ps);

  // The surfaces loaded, a viewer opened and set up for them.
  const bool shown = spec != nullptr &&
                     PLIV_LoadSpec_eng(spec, PLIVg_DOv, &PLIVg_N_DOv, nullptr, 0, PLIVg_CF->DsetList) &&
                     PLIV_X_SurfaceViewer_Create() &&  // viewer 0
                     PLIV_RegisterSpecGroup(PLIVg_CF, spec) &&
                     PLIV_SetupSVforDOs(spec, PLIVg_DOv, PLIVg_N_DOv, &PLIVg_SVv[0], 0);
  for (int k = 0; k < n_spec; ++k) PLIV_FreeSpecFields(&spec[k]);
  std::free(spec);
  if (!shown) {
    std::fprintf(stderr, "surface_viewer: could not show the surfaces of %s\n", argv[1]);
    PLIV_viewer_shutdown();
    return 1;
  }
  PLIV_viewer_process_pending();  // window events, and the redraws they queued

  if (once) {
    const PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
    int surfaces = 0;
    for (int k = 0; k < sv->N_DO; ++k) surfaces += PLIVg_DOv[sv->RegistDO[k].iDO].ObjectType == SO_type;
    std::printf("surfaces shown: %d\n", surfaces);
    PLIV_viewer_shutdown();
    return 0;
  }
  XtAppMainLoop(static_cast<XtAppContext>(PLIV_viewer_app_context()));
  return 0;
}
