// The recording key: continuous recording to the image recorder or to
// disk, the snapshot oversampling factor, and single snapshots.
#include <cstdio>

#include "runtime/file_system.h"
#include "runtime/parsed_names.h"
#include "viewer/keys/key_handlers.h"
#include "viewer/keys/key_window.h"
#include "viewer/setup/viewer_title.h"

// Case picks the action: 'R' switches recording, 'r' takes a snapshot or, with alt, steps the
// oversampling. Returns 0 when the key check refuses the key or the symbol is neither letter,
// otherwise 1.
int PLIV_R_Key(PLIV_SurfaceViewer *sv, const char *key, const char *callmode) {
  static const char FuncName[] = "PLIV_R_Key";
  unsigned long ks = 0;
  if (!PLIV_KeyCheck(FuncName, sv, key, "R", &ks)) return 0;
  const bool interactive = PLIV_KeyIsInteractive(callmode);
  const bool ctrl = PLIV_KeyHas(key, "ctrl");
  const bool alt = PLIV_KeyHas(key, "alt") || PLIV_KeyHas(key, "apl");
  if (ks == 'R' && !ctrl) {
    // Any nonzero state goes to 0, so plain R also stops a disk recording (2) begun with ctrl, and
    // ctrl+R stops a plain one (1).
    sv->Record = sv->Record == 0 ? 1 : 0;
    PLIV_KeyNotice(FuncName, __LINE__, sv->Record ? "Recording ON" : "Recording OFF", interactive);
    PLIV_UpdateViewerTitle(sv);
    return 1;
  }
  // The branches below use the common fields; without them the key still counts as handled.
  if (PLIVg_CF == nullptr) return 1;
  if (ks == 'R') {
    sv->Record = sv->Record == 0 ? 2 : 0;
    // A reference, so the assignments to ar below replace the pointer in the common fields.
    PLIV_PARSED_NAME *&ar = PLIVg_CF->autorecord;
    if (ar == nullptr) ar = PLIV_SetAutoRecord(nullptr);
    char text[256];
    if (sv->Record) {
      if (ar->Path != nullptr && ar->Path[0] != '\0' && !THD_mkdir_path(ar->Path)) {
        char err[256];
        std::snprintf(err, sizeof err, "Failed to create directory %s, resorting to local directory.\n", ar->Path);
        PLIV_KeyError(FuncName, __LINE__, err);
        // Parsed before ar is freed, as FileName is read from it; if parsing fails, the old name
        // stays.
        PLIV_PARSED_NAME *local = PLIV_ParseFname(ar->FileName, nullptr);
        if (local != nullptr) {
          PLIV_Free_Parsed_Name(ar);
          ar = local;
        }
      }
      std::snprintf(text, sizeof text, "Disk Recording ON to: %s%s*", ar->Path, ar->FileName_NoExt);
    } else {
      std::snprintf(text, sizeof text, "Disk Recording OFF. Results in: %s%s*", ar->Path, ar->FileName_NoExt);
    }
    PLIV_KeyNotice(FuncName, __LINE__, text, interactive);
    PLIV_UpdateViewerTitle(sv);
    return 1;
  }
  if (ks == 'r' && alt) {
    int &n = PLIVg_CF->SnapshotOverSampling;
    // Cycles 1, 2, 3, 4, 1: from 4, 5 % 5 gives 0, which is raised to 1.
    n = (n + 1) % 5;
    if (n == 0) n = 1;
    char text[64];
    std::snprintf(text, sizeof text, "Oversampling now set to %d", n);
    PLIV_KeyNotice(FuncName, __LINE__, text, interactive);
    return 1;
  }
  if (ks == 'r') {
    // The snapshot reports each picture it could not record itself (the
    // headless one that it has no window).
    (void)PLIV_key_window().snapshot(sv, ctrl ? 1 : 0, interactive);
    return 1;
  }
  PLIV_KeyError(FuncName, __LINE__, "Il ne faut pas etre ici");
  return 0;
}
