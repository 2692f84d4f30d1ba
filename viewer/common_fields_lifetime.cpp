/*
 * Creates the common record from fixed defaults and environment settings, and takes it apart
 * again. Creation allocates zeroed memory and fill_record then sets the fields in order; when that
 * stops early, the partly built record goes through the normal release function, which therefore
 * has to cope with fields that are still zero. Release detaches the process-wide message log and
 * dataset list if they are this record's own lists, then destroys them, and it also drops the
 * process-wide colour database and group-correlation set-up. Neither function touches PLIVg_CF, so
 * a caller that keeps the record there must store it after creation and clear it after release.
 */
#include "viewer/common_fields_lifetime.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_rowtype.h"
#include "runtime/number_strings.h"
#include "runtime/pliv_env.h"
#include "surface/colour/colour_database.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/link/group_correlation_link.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "surface/log/plain_report.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/tracts/tracking_setup.h"
#include "viewer/callbacks.h"
#include "viewer/objects/object_controller.h"
#include "viewer/view/transforms.h"

namespace {

const char *const kCreateName = "PLIV_Create_CommonFields";

// A yes/no setting that only the exact "NO" turns off; values other than
// "YES" warn with `warning` and keep the default of on.
unsigned char on_unless_no(const char *name, const char *warning) {
  // The comparison is case-sensitive: no in small letters warns and still returns 1.
  const char *v = std::getenv(name);
  if (v == nullptr) return 1;
  if (std::strcmp(v, "NO") == 0) return 0;
  if (std::strcmp(v, "YES") != 0) std::fprintf(stderr, "Warning %s:\n%s", kCreateName, warning);
  return 1;
}

void free_dset_element(void *d) { PLIV_FreeDset(static_cast<PLIV_DSET *>(d)); }

// The transform and callback lists own their records.
void free_xform_element(void *p) { PLIV_FreeXform(static_cast<PLIV_Xform *>(p)); }
void free_callback_element(void *p) { PLIV_FreeCallback(static_cast<PLIV_Callback *>(p)); }

// Returns null when memory runs out; creation then goes on without the list, and release tests for
// it.
DList *new_list(void (*destroy)(void *)) {
  DList *l = static_cast<DList *>(std::malloc(sizeof(DList)));
  if (l != nullptr) dlist_init(l, destroy);
  return l;
}

void read_color_pattern(PLIV_X_Shared *X) {
  const char *v = std::getenv("PLIV_ColorPattern");
  // Set before the lookup so that an unset variable and an unknown word both end at EURO; only the
  // unknown word warns.
  X->ColorPattern = PLIV_CP_EURO;
  if (v == nullptr) return;
  static const struct {
    const char *name;
    int code;
  } pats[] = {{"ORNU", PLIV_CP_ORNU}, {"EURO", PLIV_CP_EURO}, {"REDUDEZ", PLIV_CP_REDUDEZ},
              {"DEFAULT", PLIV_CP_DEFAULT}, {"PRINT", PLIV_CP_PRINT}};
  for (const auto &p : pats)
    if (std::strcmp(v, p.name) == 0) {
      X->ColorPattern = p.code;
      return;
    }
  std::fprintf(stderr, "%s:\nUnrecognized option %s for PLIV_ColorPattern.\nUsing default = EURO\n", kCreateName, v);
}

void read_window_offsets(PLIV_X_Shared *X) {
  static const char FuncName[] = "PLIV_Create_CommonFields";
  // The value for an unset variable or Auto; a text that fails to parse ends at 0, 0 instead.
  X->WinOffsets[0] = X->WinOffsets[1] = -1;
  const char *v = std::getenv("PLIV_WindowOffset");
  if (v == nullptr || std::strcmp(v, "Auto") == 0) return;
  // The parser takes a writable pointer, and text from getenv must not be altered.
  std::string copy(v);
  float off[2] = {0.0f, 0.0f};
  // Both numbers must be read, be finite and stay below 2e9 in size, since a float beyond the int
  // range has no defined conversion.
  if (PLIV_StringToNum(copy.data(), off, 2, 1) == 2 && std::isfinite(off[0]) && std::isfinite(off[1]) &&
      std::fabs(off[0]) < 2e9f && std::fabs(off[1]) < 2e9f) {
    X->WinOffsets[0] = int(off[0]);
    X->WinOffsets[1] = int(off[1]);
    return;
  }
  PLR_Err("Syntax error in environment\nvariable PLIV_WindowOffset of (%s). Setting offset to 0", v);
  X->WinOffsets[0] = X->WinOffsets[1] = 0;
}

// The value read as a decimal number and truncated; `unset` when the
// variable is not set, `bad` for text that holds no number.
int int_env(const char *name, int unset, int bad) {
  const char *v = std::getenv(name);
  if (v == nullptr) return unset;
  char *end = nullptr;
  double d = std::strtod(v, &end);
  // A number followed by other text is accepted: 3.9x gives 3. The 2e9 limit keeps the conversion
  // inside int.
  if (end == v || !std::isfinite(d) || std::fabs(d) > 2e9) return bad;
  return int(d);
}

// Everything after the record's own allocation; false when creation must
// stop (the caller returns null).
bool fill_record(PLIV_CommonFields *cf) {
  static const char FuncName[] = "PLIV_Create_CommonFields";
  cf->PointerSize = 8;
  for (int i = 0; i < PLIV_MAX_SURF_VIEWERS; ++i) {
    cf->ViewerLock[i] = PLIV_I_Lock;
    cf->ViewPointLocked[i] = PLIV_isEnv("PLIV_LockViewers", "YES") != nullptr;
  }
  const char *swap = std::getenv("PLIV_SwapButtons_1_3");
  // Unlike the YES and NO settings below, this one ignores case.
  cf->SwapButtons_1_3 = swap != nullptr && strcasecmp(swap, "YES") == 0;

  cf->X = static_cast<PLIV_X_Shared *>(std::calloc(1, sizeof(PLIV_X_Shared)));
  if (cf->X == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate.\n", FuncName);
    return false;
  }
  PLIV_X_Shared *X = cf->X;
  // A null from this call or the next does not stop creation; the matching free functions accept
  // it.
  X->PlivCont = PLIV_CreatePlivContStruct();
  X->DrawROI = PLIV_CreateDrawROIStruct();
  X->GLX_Current = static_cast<PLIV_GLX_Current *>(std::calloc(1, sizeof(PLIV_GLX_Current)));
  // Zero from calloc could pass for a drawable; -1 marks that there is none.
  if (X->GLX_Current != nullptr) X->GLX_Current->drawable = -1;
  read_color_pattern(X);
  read_window_offsets(X);
  X->UseSameSurfCont = on_unless_no(
      "PLIV_SameSurfCont", "Bad value for environment variable UseSameSurfCont\nAssuming default of YES");
  cf->HomeAfterPrying = on_unless_no(
      "PLIV_HomeAfterPrying", "Bad value for environment variable PLIV_HomeAfterPrying\nAssuming default of YES");
  X->WarnClose = on_unless_no(
      "PLIV_WarnBeforeClose", "Bad value for environment variable PLIV_WarnBeforeClose\nAssuming default of YES");

  // Text without a number gives 0 silently here; the warning is for negative values such as -3.
  X->NumForeSmoothing = int_env("PLIV_NumForeSmoothing", 0, 0);
  if (X->NumForeSmoothing < 0) {
    std::fprintf(stderr, "Warning %s:\nBad value for environment variable PLIV_NumForeSmoothing\nAssuming default of 0",
                 FuncName);
    X->NumForeSmoothing = 0;
  }
  X->NumFinalSmoothing = int_env("PLIV_NumFinalSmoothing", 0, 0);
  if (X->NumFinalSmoothing < 0) {
    std::fprintf(stderr,
                 "Warning %s:\nBad value for environment variable PLIV_NumFinalSmoothing\nAssuming default of 0",
                 FuncName);
    X->NumFinalSmoothing = 0;
  }
  // Unset gives 2, but unreadable text gives 0, which fails the test below and so warns before 2
  // is used. The oversampling and transparency settings use the same split: their bad value 0 lies
  // outside 1 to 10 and 1 to 8.
  cf->ThresholdScalePower = int_env("PLIV_ThresholdScalePower", 2, 0);
  if (cf->ThresholdScalePower <= 1) {
    std::fprintf(stderr,
                 "Warning %s:\nBad value for environment variable\nPLIV_ThresholdScalePower.\nAssuming default of 2",
                 FuncName);
    cf->ThresholdScalePower = 2;
  }
  cf->SnapshotOverSampling = int_env("PLIV_SnapshotOverSampling", 1, 0);
  if (cf->SnapshotOverSampling < 1 || cf->SnapshotOverSampling > 10) {
    std::fprintf(stderr,
                 "Warning %s:\nBad value for environment variable\nPLIV_SnapshotOverSampling.\nAssuming default of 1",
                 FuncName);
    cf->SnapshotOverSampling = 1;
  }

  cf->MessageList = PLIV_CreateMessageList();
  cf->ROI_DrawMode = 0;
  cf->ROI_ContourMode = 1;
  cf->ROI_PenMode = 0;
  cf->ROIFillMode = 1;
  cf->ROI_DatumType = NI_rowtype_define("PLIV_ZARL_ROI_DATUM", "int,int,int,int[#3]");
  // This and a missing X record are the only failures that make the function return false; the
  // others leave a null pointer or a default.
  if (cf->ROI_DatumType < 0) {
    std::fprintf(stderr, "Error %s: Failed defining zarl code.", FuncName);
    return false;
  }
  cf->ROI_ColorMap = nullptr;
  cf->BrushStrokeMode = 1;
  cf->ROI_LinkToOrnu = 0;
  const char *mix = std::getenv("PLIV_ColorMixingMode");
  cf->ColorMixingMode = PLIV_ORIG_MIX_MODE;
  if (mix != nullptr && std::strcmp(mix, "MOD1") == 0) {
    cf->ColorMixingMode = PLIV_MOD1_MIX_MODE;
  } else if (mix != nullptr && std::strcmp(mix, "ORIG") != 0) {
    std::fprintf(stderr, "%s:\nUnrecognized option %s for PLIV_ColorMixingMode.\nUsing default = ORIG\n", FuncName,
                 mix);
  }

  cf->GroupList = nullptr;
  // -1 marks a list with no registration yet; the call below sets the count to 0 and puts ANY at
  // index 0.
  cf->N_Group = -1;
  if (!PLIV_RegisterGroup(cf, "ANY")) std::fprintf(stderr, "Error %s: Failed to register group ANY.\n", FuncName);

  cf->ColorDatabase = nullptr;
  cf->DsetList = new_list(free_dset_element);
  cf->AllowDsetReplacement = on_unless_no(
      "PLIV_AllowDsetReplacement",
      "Bad value for environment variable PLIV_AllowDsetReplacement\nAssuming default of YES");
  cf->VolRegApplied = 0;
  cf->ColorNameFlag = 0;
  cf->ClipPlaneCount = 0;
  for (int i = 0; i < PLIV_MAX_N_TIMERS; ++i) {
    cf->Timer[i].name[0] = '\0';
    // Zeroed memory would read as a stamp at second 0, so each timer is marked as not running.
    cf->Timer[i].lastcall = -1.0;
  }
  cf->TimerCount = 0;
  cf->NoDuplicatesInRecorder = on_unless_no(
      "PLIV_NoDuplicatesInRecorder",
      "Bad value for environment variable:\n  PLIV_NoDuplicatesInRecorder\nAssuming default of YES");
  cf->cwd = PLIV_getcwd();

  cf->ColorMapRotationFraction = 0.05f;
  if (const char *v = std::getenv("PLIV_ColorMapRotationFraction")) {
    float f = float(std::strtod(v, nullptr));
    // The negated range test also rejects NaN, and text without a number reads as 0 and is
    // rejected with it.
    if (!(f >= 0.01f && f <= 0.99f)) {
      PLR_Warn(
          "Values for environment variable PLIV_ColorMapRotationFraction\nare outside valid range of [0.01 .. "
          "0.99]. \nSetting value to default of 0.05.");
      f = 0.05f;
    }
    cf->ColorMapRotationFraction = f;
  }
  cf->TransparencyStep = int_env("PLIV_Transparency_Step", 4, 0);
  if (cf->TransparencyStep < 1 || cf->TransparencyStep > 8) {
    PLR_Warn(
        "Values for environment variable PLIV_Transparency_Step\nare outside valid range of [1 .. 8]. \nSetting "
        "value to default of 4.");
    cf->TransparencyStep = 4;
  }
  cf->XformList = new_list(free_xform_element);
  cf->CallbackList = new_list(free_callback_element);
  cf->SuspendClickCallbacks = 0;
  cf->YokeIntToNode = 0;
  cf->PointerLastInViewer = -1;
  cf->VimboTractSetup = nullptr;
  cf->autorecord = PLIV_SetAutoRecord(std::getenv("PLIV_AutoRecordPrefix"));
  cf->SaveList = nullptr;
  cf->PointerInputFlag = 0;
  cf->LastEvent = nullptr;
  return true;
}

}  // namespace

PLIV_CommonFields *PLIV_Create_CommonFields(void) {
  // Zeroed memory is what allows release after an early failure. Fields that fill_record does not
  // set, such as DriverCommands and its count, also depend on it.
  auto *cf = static_cast<PLIV_CommonFields *>(std::calloc(1, sizeof(PLIV_CommonFields)));
  if (cf == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate.\n", kCreateName);
    return nullptr;
  }
  if (!fill_record(cf)) {
    // the partly built record is released, not leaked
    PLIV_Free_CommonFields(cf);
    return nullptr;
  }
  return cf;
}

bool PLIV_Free_CommonFields(PLIV_CommonFields *cf) {
  static const char FuncName[] = {"PLIV_Free_CommonFields"};
  if (cf == nullptr) return true;
  std::free(cf->cwd);
  if (cf->GroupList != nullptr) {
    // The names are strdup copies made by PLIV_RegisterGroup, so they are freed one by one before
    // the array.
    for (int i = 0; i < cf->N_Group; ++i) std::free(cf->GroupList[i]);
    std::free(cf->GroupList);
  }
  cf->ROI_ColorMap = nullptr;  // owned by the colour database
  if (PLIV_X_Shared *X = cf->X) {
    std::free(X->GLX_Current);
    PLIV_FreePlivContStruct(X->PlivCont);
    PLIV_FreeDrawROIStruct(X->DrawROI);
    // The global mask controller goes with the fields; while masks still
    // link it, it is left to them rather than freed under them.
    if (X->AllMaskCont != nullptr) {
      if (X->AllMaskCont->N_links > 0)
        std::fprintf(stderr, "Warning PLIV_Free_CommonFields: the mask controller is still linked by %d masks\n",
                     X->AllMaskCont->N_links);
      else
        PLIV_FreeSurfContStruct(X->AllMaskCont);
      X->AllMaskCont = nullptr;
    }
    if (X->CmapChooserList != nullptr) PLIV_surf_cont_parts().free_list(X->CmapChooserList);
    X->CmapChooserList = nullptr;
    std::free(X);
  }
  for (int i = 0; i < cf->N_DriverCommands; ++i) std::free(cf->DriverCommands[i]);
  std::free(cf->DriverCommands);
  std::free(cf->LastEvent);  // the record of the last input event
  cf->LastEvent = nullptr;
  if (cf->MessageList != nullptr) {
    // The log is detached before its list is destroyed, or later reports could reach freed memory.
    // A log that points at another list is left alone.
    if (PLIV_message_log() == cf->MessageList) PLIV_set_message_log(nullptr);
    PLIV_EmptyDestroyList(cf->MessageList);
  }
  // Releases the process-wide database, so colours are gone for its other users in the process as
  // well; the map pointer cleared above belonged to it.
  PLIV_ColorDb_Release();
  cf->ColorDatabase = nullptr;
  if (cf->DsetList != nullptr) {
    // As with the log, the surface library must let go of the list first, and its replacement
    // setting is reset along with it. The datasets are then released through free_dset_element.
    if (PLIV_CommonDsetList() == cf->DsetList) {
      PLIV_SetCommonDsetList(nullptr);
      PLIV_SetCommonDsetReplacement(-1);
    }
    PLIV_EmptyDestroyList(cf->DsetList);
  }
  if (cf->XformList != nullptr) PLIV_EmptyDestroyList(cf->XformList);
  if (cf->CallbackList != nullptr) PLIV_EmptyDestroyList(cf->CallbackList);
  if (PLIV_GAVSET *set = PLIV_GAVCOR_set()) {
    // The set-up lets go of its dataset before being freed. The record's dataset list is already
    // destroyed at this point, so this pointer may be stale; it is compared with null but not
    // followed.
    if (set->dset != nullptr) {
      PLIV_S_Warn("dset is not being freed");
      set->dset = nullptr;
    }
    PLIV_GAVCOR_free_set();
  }
  if (cf->SaveList != nullptr) PLIV_EmptyDestroyList(cf->SaveList);
  PLIV_Free_Parsed_Name(cf->autorecord);
  if (cf->VimboTractSetup != nullptr) {
    // The first call releases what the set-up holds, the second the record itself.
    Free_Vimbo_Tract_Setup(cf->VimboTractSetup);
    std::free(cf->VimboTractSetup);
  }
  std::free(cf);
  return true;
}
