/*
 * Defines the process-wide record pointer and makes and frees parts that hang off such a record:
 * the controller and draw-ROI window states, the group list and the parsed recording prefix. The
 * window states and their arrays come zeroed from calloc, so a half-built radio group or draw-ROI
 * state can go straight to its own free function when a later allocation fails. The group
 * functions work on the record they are given, not on the global pointer, which nothing here sets
 * after its null start.
 */
#include "viewer/common_fields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "surface/log/plain_report.h"
#include "surface/log/report.h"

PLIV_CommonFields *PLIVg_CF = nullptr;

PLIV_LockRadioGroup *PLIV_CreateLock_rbg(int N_rb_group, int N_but) {
  PLIV_LockRadioGroup *rb = nullptr;
  if (N_rb_group >= 1 && N_but >= 1) rb = static_cast<PLIV_LockRadioGroup *>(std::calloc(1, sizeof(*rb)));
  if (rb != nullptr) {
    rb->N_Groups = N_rb_group;
    rb->N_Buttons = N_but;
    // Group g, button b is at g * N_Buttons + b: with 10 groups of 3, group 2 button 1 is entry 7.
    // The counts are widened first so that the product is not computed in int.
    rb->ToggleButtons = static_cast<PLIV_Widget *>(std::calloc(size_t(N_rb_group) * size_t(N_but), sizeof(PLIV_Widget)));
    rb->RadioBoxes = static_cast<PLIV_Widget *>(std::calloc(size_t(N_rb_group), sizeof(PLIV_Widget)));
    rb->AllToggles = static_cast<PLIV_Widget *>(std::calloc(size_t(N_but), sizeof(PLIV_Widget)));
    // The three are tested together; the free function takes whichever are null.
    if (rb->ToggleButtons == nullptr || rb->RadioBoxes == nullptr || rb->AllToggles == nullptr) {
      PLIV_FreeLock_rbg(rb);
      rb = nullptr;
    }
  }
  if (rb == nullptr) std::fprintf(stderr, "Error %s: Failed to allocate.\n", "PLIV_CreateLock_rbg");
  return rb;
}

void PLIV_FreeLock_rbg(PLIV_LockRadioGroup *rb) {
  if (rb == nullptr) return;
  std::free(rb->ToggleButtons);
  std::free(rb->RadioBoxes);
  std::free(rb->AllToggles);
  std::free(rb);
}

PLIV_X_PlivCont *PLIV_CreatePlivContStruct(void) {
  auto *pc = static_cast<PLIV_X_PlivCont *>(std::calloc(1, sizeof(PLIV_X_PlivCont)));
  if (pc == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate.\n", "PLIV_CreatePlivContStruct");
    return nullptr;
  }
  pc->QuitAsksFirst = 1;
  pc->Lock_rbg = PLIV_CreateLock_rbg(PLIV_MAX_SURF_VIEWERS, 3);
  if (pc->Lock_rbg == nullptr) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_CreateLock_rb.\n", "PLIV_CreatePlivContStruct");
    // Only pc exists at this point: the toggles are allocated further down.
    std::free(pc);
    return nullptr;
  }
  pc->ViewLockToggles = static_cast<PLIV_Widget *>(std::calloc(PLIV_MAX_SURF_VIEWERS, sizeof(PLIV_Widget)));
  return pc;
}

void PLIV_FreePlivContStruct(PLIV_X_PlivCont *pc) {
  static const char FuncName[] = "PLIV_FreePlivContStruct";
  if (pc == nullptr) return;
  // The text shell is only reported; its pointer is lost with pc.
  if (pc->PlivInfo_TextShell != nullptr) PLIV_SL_Warn("PlivCont->PlivInfo_TextShell is not being freed");
  PLIV_FreeLock_rbg(pc->Lock_rbg);
  std::free(pc->ViewLockToggles);
  std::free(pc);
}

PLIV_X_DrawROI *PLIV_CreateDrawROIStruct(void) {
  auto *d = static_cast<PLIV_X_DrawROI *>(std::calloc(1, sizeof(PLIV_X_DrawROI)));
  if (d == nullptr) return nullptr;
  d->ROIValueField = static_cast<PLIV_ARROW_TEXT_FIELD *>(std::calloc(1, sizeof(PLIV_ARROW_TEXT_FIELD)));
  d->ROILabelField = static_cast<PLIV_ARROW_TEXT_FIELD *>(std::calloc(1, sizeof(PLIV_ARROW_TEXT_FIELD)));
  if (d->ROIValueField == nullptr || d->ROILabelField == nullptr) {
    PLIV_FreeDrawROIStruct(d);
    return nullptr;
  }
  d->DeleteAsksFirst = 1;
  d->SaveMode = 2;
  d->SaveWhat = 2;
  d->WhatDist = 1;
  return d;
}

void PLIV_FreeDrawROIStruct(PLIV_X_DrawROI *d) {
  if (d == nullptr) return;
  std::free(d->ROIValueField);
  std::free(d->ROILabelField);
  // the chooser list and its window belong to the draw-ROI window of the
  // drawing library, which frees them when it is destroyed
  std::free(d);
}

bool PLIV_RegisterGroup(PLIV_CommonFields *cf, const char *gname) {
  static const char FuncName[] = "PLIV_RegisterGroup";
  if (gname == nullptr || cf == nullptr) {
    PLIV_SL_Err("NULL gname or !cf");
    return false;
  }
  if (cf->GroupList == nullptr) {
    cf->GroupList = static_cast<char **>(std::calloc(PLIV_MAX_N_GROUPS, sizeof(char *)));
    if (cf->GroupList == nullptr) {
      PLIV_SL_Err("Failed to allocate for the group list.");
      return false;
    }
    // Record creation leaves N_Group at -1, so it must become 0 here or the first name would be
    // stored before the start of the array.
    cf->N_Group = 0;
  }
  // The search comes before the limit test, so a name already listed still succeeds when all 100
  // slots are in use.
  for (int i = 0; i < cf->N_Group; ++i)
    if (std::strcmp(cf->GroupList[i], gname) == 0) return true;
  if (cf->N_Group >= PLIV_MAX_N_GROUPS) {
    PLIV_SL_Err("Exceeding maximum number of groups allowed.\n");
    return false;
  }
  // The count rises only once the copy exists, so a failed strdup leaves the list as it was.
  char *copy = ::strdup(gname);
  if (copy == nullptr) return false;
  cf->GroupList[cf->N_Group++] = copy;
  return true;
}

int PLIV_WhichGroup(PLIV_CommonFields *cf, const char *nm) {
  static const char FuncName[] = "PLIV_WhichGroup";
  if (cf == nullptr) {
    PLIV_SL_Err("Null nm");
    return -1;
  }
  if (cf->N_Group <= 0 || cf->GroupList == nullptr) return -1;
  // Record creation registers ANY first, so a null name normally gives index 0.
  if (nm == nullptr) nm = "ANY";
  for (int i = 0; i < cf->N_Group; ++i)
    if (std::strcmp(cf->GroupList[i], nm) == 0) return i;
  return -1;
}

const char *PLIV_ClipTypeName(int tp) {
  switch (tp) {
    case PLIV_NO_CLIP_TYPE:
      return "No_type";
    case PLIV_SCREEN_CLIP:
      return "Screen_Clip";
    case PLIV_ALL_OBJECTS_CLIP:
      return "All_Objects_Clip";
    default:
      return "Bad value";
  }
}

PLIV_PARSED_NAME *PLIV_SetAutoRecord(const char *pref) {
  static const char FuncName[] = "PLIV_SetAutoRecord";
  PLIV_PARSED_NAME *pn = nullptr;
  if (pref != nullptr) {
    pn = PLIV_ParseFname(pref, nullptr);
    if (pn == nullptr) PLR_Err("Failed to parse %s\n", pref);
  }
  if (pn == nullptr) pn = PLIV_ParseFname("./autorecord", nullptr);
  return pn;
}
