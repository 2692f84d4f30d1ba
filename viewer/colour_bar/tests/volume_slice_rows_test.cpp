// Slice rows of a volume controller without windows: typed slice numbers
// and montages on a 256 x 100 x 99 "RAI" volume, slider positions through
// stand-in slider operations, the clamps of the slice setter, and slices
// moved to a point.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/volume_objects.h"
#include "viewer/colour_bar/volume_slices.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"

namespace {

// Stand-in widgets: the addresses of these cells.
char widgets[3][3];  // per plane: slider, slice text, montage text
std::map<PLIV_TableWidget, std::string> texts;
std::map<PLIV_TableWidget, int> positions;
bool sliders_realized = true;
int bells = 0;

PLIV_TableWidget widget(int plane, int what) { return reinterpret_cast<PLIV_TableWidget>(&widgets[plane][what]); }

void add_attr(PLIV_DSET *d, const char *name, int datum, const void *vals, int n) {
  NI_element *nel = NI_new_data_element("ORNU_atr", n);
  NI_set_attribute(nel, "atr_name", name);
  NI_add_column(nel, datum, vals);
  NI_add_to_group(d->ngr, nel);
}

// A volume of 256 (R-L), 100 (A-P) and 99 (I-S) voxels of 2 mm whose
// controller has its three slice records with stand-in widgets.
struct Volume {
  PLIV_ColourBarWidgetOpsScope ops_scope;
  PLIV_SliceWidgetOpsScope slice_scope;
  DList *saved = PLIV_CommonDsetList();
  DList *list = PLIV_NewDsetList();
  PLIV_VolumeObject *VO = nullptr;
  PLIV_X_SurfCont *K = nullptr;
  PLIV_SLICE_FIELD *SF[3] = {};  // Ax, Sa, Co
  bool own[3] = {false, false, false};
  Volume() {
    PLIV_SetCommonDsetList(list);
    PLIV_DSET *d = PLIV_CreateDsetPointer("v.zarl.dset", PLIV_NODE_BUCKET, "SLICEVOL", nullptr, 10);
    const int dims[5] = {256, 100, 99, 0, 0};
    const int orient[3] = {0, 3, 4};  // R, A, I
    // Three rows of four, voxel index to position: x = 2i - 255, y = 2j - 99, z = 2k - 98. Voxels
    // 0 to 255 along the first axis thus span x from -255 to 255.
    const float i2x[12] = {2, 0, 0, -255, 0, 2, 0, -99, 0, 0, 2, -98};
    add_attr(d, "DATASET_DIMENSIONS", NI_INT, dims, 5);
    add_attr(d, "IJK_TO_DICOM_REAL", NI_FLOAT, i2x, 12);
    add_attr(d, "ORIENT_SPECIFIC", NI_INT, orient, 3);
    dlist_ins_next(list, list->tail, d);
    VO = PLIV_CreateVolumeObject("slices");
    if (PLIV_ADO_VSaux(VO) == nullptr) PLIV_AddVolSaux(VO);
    PLIV_VolumeElement *ve = PLIV_NewVolumeElement("SLICEVOL");
    EXPECT_TRUE(PLIV_VO_AppendVE(VO, ve));
    EXPECT_TRUE(PLIV_VE_Set_Xforms(VO->VE, 0));
    K = PLIV_ADO_Cont(VO);
    void **slots[3] = {&K->Ax_slc, &K->Sa_slc, &K->Co_slc};
    const char *names[3] = {"Ax", "Sa", "Co"};
    for (int i = 0; i < 3; ++i) {
      // A slot already filled is used as it stands; own[] marks the ones made here, since the
      // destructor frees only those.
      if (*slots[i] == nullptr) {
        *slots[i] = PLIV_AllocSliceField(names[i]);
        own[i] = true;
      }
      SF[i] = static_cast<PLIV_SLICE_FIELD *>(*slots[i]);
      // The typed-entry functions take the plane and the volume from the record itself, so both
      // must be set before a text is handed in.
      SF[i]->Variant = strdup(names[i]);
      SF[i]->NewValueCallbackData = VO;
      SF[i]->Scale = widget(i, 0);
      SF[i]->SliceText = widget(i, 1);
      SF[i]->MontText = widget(i, 2);
    }
    PLIV_ColourBarWidgetOps ops = {};
    ops.set_text = [](PLIV_Widget w, const char *t) { texts[static_cast<PLIV_TableWidget>(w)] = t; };
    ops.bell = [] { ++bells; };
    ops_scope.set(ops);
    PLIV_SliceWidgetOps sops = {};
    sops.scale_range = [](PLIV_TableWidget w, int *dec, int *lo, int *hi) {
      // Each plane has three adjacent cells, so the byte offset divided by 3 is the plane: the
      // sagittal slider lies at offset 3 and gives 1. The upper limits are the slice counts, one
      // more than the last slice number.
      const int plane = static_cast<int>((reinterpret_cast<char *>(w) - &widgets[0][0]) / 3);
      *dec = 0;
      *lo = 0;
      *hi = plane == 0 ? 99 : plane == 1 ? 256 : 100;
      return sliders_realized;
    };
    sops.set_scale = [](PLIV_TableWidget w, int pos) { positions[w] = pos; };
    slice_scope.set(sops);
    texts.clear();
    positions.clear();
    bells = 0;
    sliders_realized = true;
  }
  // Records made here are released while the controller still exists, and the earlier list is back
  // in place before this one is freed, so the common pointer is not left on freed memory.
  ~Volume() {
    void **slots[3] = {&K->Ax_slc, &K->Sa_slc, &K->Co_slc};
    for (int i = 0; i < 3; ++i)
      if (own[i]) *slots[i] = PLIV_FreeSliceField(SF[i]);
    PLIV_FreeVolumeObject(VO);
    PLIV_SetCommonDsetList(saved);
    PLIV_FreeDsetList(list);
  }
};

TEST(VolumeSliceRows, TypedSliceNumbers) {
  Volume v;
  PLIV_SLICE_FIELD *Sa = v.SF[1];  // 256 slices
  // The rows run in order on one record, so a refused text falls back on what the row before left:
  // "abc" shows the 0 held after "-4". For "300" the field shows the typed number while the record
  // and the slider get the clamp, 255. For "12.7" the text drops the fraction and the slider
  // rounds to 13.
  const struct {
    const char *typed;
    bool applied;
    float value;
    int units;
    const char *text;  // null: the field is not rewritten
    int slider;
    bool bell;
  } cases[] = {
      {"300", true, 255, 0, "300 ", 255, false}, {"12.7", true, 12.7f, 0, "12  ", 13, false},
      {"12mm", true, 12, 1, "12", 12, false},    {"-4", true, 0, 0, "-4  ", 0, false},
      {"abc", true, 0, 0, "0   ", 0, true},      {"3 4", true, 0, 0, "0   ", 0, true},
      {"   ", false, 0, 0, nullptr, -1, false},
  };
  testing::internal::CaptureStderr();  // no viewer shows the volume: the redraws say so
  for (const auto &c : cases) {
    texts.clear();
    positions.clear();
    bells = 0;
    EXPECT_EQ(PLIV_SliceF_SliceTyped(Sa, c.typed), c.applied) << c.typed;
    EXPECT_FLOAT_EQ(Sa->SliceValue, c.value) << c.typed;
    EXPECT_EQ(Sa->SliceUnits, c.units) << c.typed;
    if (c.text != nullptr)
      EXPECT_EQ(texts[Sa->SliceText], c.text) << c.typed;
    else
      EXPECT_EQ(texts.count(Sa->SliceText), 0u) << c.typed;
    if (c.slider >= 0) {
      EXPECT_EQ(positions[Sa->Scale], c.slider) << c.typed;
    }
    EXPECT_EQ(bells, c.bell ? 1 : 0) << c.typed;
  }
  // The stored number again, with the same unit: nothing happens.
  const float seven = 7;
  // No caller name means no widget is touched; the call only stores 7, and the unit is still 0
  // from the rows above.
  PLIV_set_slice(v.VO, "Sa", &seven, nullptr, 0);
  positions.clear();
  EXPECT_FALSE(PLIV_SliceF_SliceTyped(Sa, "7"));
  EXPECT_TRUE(positions.empty());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Bad value in text field"), std::string::npos) << "logged only: " << err;
}

TEST(VolumeSliceRows, TypedMontages) {
  Volume v;
  PLIV_SLICE_FIELD *Sa = v.SF[1];  // 256 slices
  // Order matters here too. "0:5" and "-2:3" are raised to a count of 1, "500:2" drops to the 256
  // slices, and ":4" counts as a lone 4 because empty parts are skipped. "6:x" keeps the step 1
  // held from ":4"; "x:9" keeps both held numbers, so its 9 is not used.
  const struct {
    const char *typed;
    float count, step;
    bool bell;
  } cases[] = {{"3:2", 3, 2, false},  {"4:2", 4, 2, false},     {"3", 3, 1, false},       {"0:5", 1, 5, false},
               {"-2:3", 1, 3, false}, {"500:2", 256, 2, false}, {"2.9:3.9", 2, 3, false}, {":4", 4, 1, false},
               {"6:x", 6, 1, true},   {"x:9", 6, 1, true}};
  testing::internal::CaptureStderr();
  for (const auto &c : cases) {
    bells = 0;
    texts.clear();
    PLIV_SliceF_MontTyped(Sa, c.typed);
    EXPECT_FLOAT_EQ(Sa->MontNum, c.count) << c.typed;
    EXPECT_FLOAT_EQ(Sa->MontInc, c.step) << c.typed;
    EXPECT_EQ(bells, c.bell ? 1 : 0) << c.typed;
    EXPECT_EQ(texts.count(Sa->MontText), 0u) << "the montage field keeps what was typed: " << c.typed;
  }
  EXPECT_FALSE(PLIV_SliceF_MontTyped(Sa, "6:1"));  // the montage held
  EXPECT_FALSE(PLIV_SliceF_MontTyped(Sa, "  "));
  testing::internal::GetCapturedStderr();
  // The setter's own clamps and null pointers.
  const float big = 1000, half = 0.5f;
  // The coronal plane has 100 slices, so 1000 becomes 100, and a step of 0.5 is raised to 1.
  EXPECT_EQ(PLIV_set_mont(v.VO, "Co", &big, &half, nullptr, 0), 1);
  EXPECT_FLOAT_EQ(v.SF[2]->MontNum, 100);
  EXPECT_FLOAT_EQ(v.SF[2]->MontInc, 1);
  EXPECT_EQ(PLIV_set_mont(v.VO, "Ax", nullptr, nullptr, nullptr, 0), 1);
  EXPECT_FLOAT_EQ(v.SF[0]->MontNum, 1);
  EXPECT_FLOAT_EQ(v.SF[0]->MontInc, 1);
  EXPECT_EQ(PLIV_set_mont(nullptr, "Ax", nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(PLIV_set_mont(v.VO, nullptr, nullptr, nullptr, nullptr, 0), 0);
}

TEST(VolumeSliceRows, SliderPositionsAndCallers) {
  Volume v;
  // A negative value has its sign flipped and is not clamped to 0. Rounding affects the position
  // alone: 2.5 gives 3 but stays 2.5, whereas 300 passes the limit and is itself rewritten to 256.
  const struct {
    float value;
    int pos;
    float after;
  } cases[] = {{-7.4f, 7, 7.4f}, {2.5f, 3, 2.5f}, {300, 256, 256}, {0.49f, 0, 0.49f}};
  for (const auto &c : cases) {
    float x = c.value;
    EXPECT_EQ(PLIV_SliceVal2ScalePos(v.VO, "Sa", &x), c.pos) << c.value;
    EXPECT_FLOAT_EQ(x, c.after) << c.value;
  }
  sliders_realized = false;
  float x = 5;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_SliceVal2ScalePos(v.VO, "Sa", &x), 0);
  EXPECT_EQ(PLIV_SliceVal2ScalePos(v.VO, "Vx", &x), 0);
  EXPECT_EQ(PLIV_set_slice_label(nullptr, "Ax", 1), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Slider widget not realized"), std::string::npos) << err;
  EXPECT_NE(err.find("Null widget"), std::string::npos) << err;
  EXPECT_NE(err.find("NULL input"), std::string::npos) << err;
  sliders_realized = true;

  // Which widgets each caller brings in step, on the axial plane (99).
  const float last = 98, one = 1, forty = 40;
  // Only the first letter of the caller counts. The increment starts from the 98 stored by the row
  // before: 98 + 1 = 99 is past the end and returns to 98. A null value stands for the slice
  // count, 99, and also ends at 98.
  const struct {
    const char *caller;
    const float *value;
    float stored;
    bool text, slider;
  } calls[] = {{"EngXYZ", &last, 98, true, true},   {"increment", &one, 98, true, true},
               {"scale", &forty, 40, true, false},  {"text_field", &one, 1, false, true},
               {nullptr, &forty, 40, false, false}, {"XXX", nullptr, 98, false, false}};
  for (const auto &c : calls) {
    texts.clear();
    positions.clear();
    EXPECT_EQ(PLIV_set_slice(v.VO, "Ax", c.value, c.caller, 0), 1);
    const char *who = c.caller != nullptr ? c.caller : "none";
    EXPECT_FLOAT_EQ(v.SF[0]->SliceValue, c.stored) << who;
    EXPECT_EQ(texts.count(v.SF[0]->SliceText), c.text ? 1u : 0u) << who;
    EXPECT_EQ(positions.count(v.SF[0]->Scale), c.slider ? 1u : 0u) << who;
    if (c.text) {
      // The label is right-aligned to three characters, hence the leading blank, and the record
      // keeps its own copy of it.
      EXPECT_EQ(texts[v.SF[0]->SliceText], c.stored == 98 ? " 98" : " 40") << who;
      EXPECT_STREQ(v.SF[0]->SpareText1, texts[v.SF[0]->SliceText].c_str()) << who;
    }
  }
}

TEST(VolumeSliceRows, SlicesMoveToAPoint) {
  Volume v;
  // Voxel (10, 20, 5) of the 2 mm grid.
  const float xyz[3] = {2 * 10 - 255.0f, 2 * 20 - 99.0f, 2 * 5 - 98.0f};
  EXPECT_TRUE(PLIV_VO_set_slices_XYZ(v.VO, xyz));
  EXPECT_FLOAT_EQ(v.SF[1]->SliceValue, 10);  // sagittal: along R-L
  EXPECT_FLOAT_EQ(v.SF[2]->SliceValue, 20);  // coronal: along A-P
  EXPECT_FLOAT_EQ(v.SF[0]->SliceValue, 5);   // axial: along I-S
  EXPECT_EQ(texts[v.SF[0]->SliceText], "  5");
  EXPECT_EQ(positions[v.SF[2]->Scale], 20);
  // x gives (10000 + 255) / 2 = 5127.5, clamped to 255; y gives a negative index, clamped to 0; z
  // = 0 gives (0 + 98) / 2 = 49, checked again below.
  const float far[3] = {1e4f, -1e4f, 0};
  EXPECT_TRUE(PLIV_VO_set_slices_XYZ(v.VO, far));
  EXPECT_FLOAT_EQ(v.SF[1]->SliceValue, 255);
  EXPECT_FLOAT_EQ(v.SF[2]->SliceValue, 0);
  EXPECT_FALSE(PLIV_VO_set_slices_XYZ(nullptr, xyz));

  // Without an object: the volumes of the object vector whose slices
  // follow the cross hair, and only those.
  PLIV_DO dov[1] = {};
  // The vector is a local array, so the global pointer and count must be put back before the test
  // returns.
  PLIV_DO *saved_dov = PLIVg_DOv;
  const int saved_n = PLIVg_N_DOv;
  PLIVg_DOv = dov;
  PLIVg_N_DOv = 1;
  dov[0].OP = v.VO;
  PLIV_ADO_VSaux(v.VO)->SlicesAtCrosshair = 0;
  EXPECT_FALSE(PLIV_VO_set_slices_XYZ(nullptr, xyz));
  EXPECT_FLOAT_EQ(v.SF[0]->SliceValue, 49);  // where the far point left it
  PLIV_ADO_VSaux(v.VO)->SlicesAtCrosshair = 1;
  EXPECT_TRUE(PLIV_VO_set_slices_XYZ(nullptr, xyz));
  EXPECT_FLOAT_EQ(v.SF[1]->SliceValue, 10);
  EXPECT_FLOAT_EQ(v.SF[2]->SliceValue, 20);
  EXPECT_FLOAT_EQ(v.SF[0]->SliceValue, 5);
  PLIVg_DOv = saved_dov;
  PLIVg_N_DOv = saved_n;
}

}  // namespace
