// The slice fields and the volume-render field of a volume controller: one
// record per slice direction ("Ax", "Sa", "Co") with its title, slice scale,
// view toggle, slice-number and montage texts and their values, and one
// record for the volume-render row (number of rendering slices and two
// toggles).  The widgets are made by the slice-field and volume-render
// builders; these records need no display.
//
// Field names as other descriptions give them: PLIV_SLICE_FIELD Container =
// row, TitleLabel = label, Scale = scale, ViewToggle = toggle, SliceText =
// text, MontText = mont, N_Slices = count, Variant = variant, SpareText1 =
// shown_text, SliceValue = value, MontNum = mont_count, MontInc = mont_step,
// SliceUnits = units; PLIV_VR_FIELD Container = holder, TitleLabel = label,
// ViewToggle = view_toggle, SelectToggle = select_toggle, NsText =
// count_field, N_Slices = volume_slices, NsValue = slice_count, NsUnits =
// count_units; NewValueCallback(Data) = on_new_value(_data), Name = name.
#pragma once

#include "viewer/controllers/table_field.h"

typedef struct PLIV_SLICE_FIELD {
  PLIV_TableWidget Container;
  PLIV_TableWidget TitleLabel;
  PLIV_TableWidget Scale;
  PLIV_TableWidget ViewToggle;
  PLIV_TableWidget SliceText;
  PLIV_TableWidget MontText;     // shows "MontNum:MontInc"
  int N_Slices;                  // -1 until built
  char *Variant;                 // "Ax", "Sa" or "Co"; owned
  char *SpareText1;              // owned when set
  char *SpareText2;              // owned when set
  float SliceValue;              // 0
  float MontNum;                 // 1
  float MontInc;                 // 10
  int SliceUnits;
  int SpareInt;
  PLIV_TableNewValueCallback NewValueCallback;
  void *NewValueCallbackData;    // the volume object
  unsigned char SpareFlag;
  char Name[PLIV_TABLE_NAME_SIZE];
} PLIV_SLICE_FIELD;

typedef struct PLIV_VR_FIELD {
  PLIV_TableWidget Container;
  PLIV_TableWidget TitleLabel;
  PLIV_TableWidget ViewToggle;
  PLIV_TableWidget SelectToggle;
  PLIV_TableWidget NsText;
  int N_Slices;                  // -1 until built
  char *SpareText;               // owned when set
  float NsValue;                 // -1: not chosen yet
  int NsUnits;
  PLIV_TableNewValueCallback NewValueCallback;
  void *NewValueCallbackData;
  int SpareInt;
  unsigned char SpareFlag;
  char Name[PLIV_TABLE_NAME_SIZE];
} PLIV_VR_FIELD;

// A new slice field with the defaults and the name cut to 62 characters
// ("UNNAMED" for null); null after the critical "Failed to allocate".
PLIV_SLICE_FIELD *PLIV_AllocSliceField(const char *name);
// Releases the owned texts and the record, never the widgets.  Null
// accepted; returns null.
PLIV_SLICE_FIELD *PLIV_FreeSliceField(PLIV_SLICE_FIELD *SF);
// The same for the volume-render field.
PLIV_VR_FIELD *PLIV_AllocVRField(const char *name);
PLIV_VR_FIELD *PLIV_FreeVRField(PLIV_VR_FIELD *VrF);

// The montage text of a slice field, "%d:%d" of MontNum and MontInc, into
// buf of size n.
void PLIV_SliceField_MontageText(const PLIV_SLICE_FIELD *SF, char *buf, int n);
