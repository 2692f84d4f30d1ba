// A volume of 256 (R-L) x 100 (A-P) x 99 (I-S) voxels in the object
// vector with its controller record, on the controllers' test shell, for
// the slice-row and driver-option tests.
#pragma once

#include <gtest/gtest.h>
// GoogleTest first: the X headers define names that it uses.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_rowtype.h"
#include "surface/colour/overlay_record.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/volume_objects.h"
#include "viewer/controllers/slice_fields.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/viewer_gl_startup.h"

// X after GoogleTest and the viewer records.
#include "viewer_gl/controllers/tests/gui/gui_support.h"

namespace slices_test {

using controllers_test::Holder;
using controllers_test::pump;

inline void add_attr(PLIV_DSET *d, const char *name, int datum, const void *vals, int n) {
  NI_element *nel = NI_new_data_element("ORNU_atr", n);
  NI_set_attribute(nel, "atr_name", name);
  NI_add_column(nel, datum, vals);
  NI_add_to_group(d->ngr, nel);
}

// A 256 (R-L) x 100 (A-P) x 99 (I-S) volume in the object vector with its
// controller record; build() makes its controller window.
struct Volume {
  Holder holder;
  DList *saved_list = nullptr;
  DList *list = nullptr;
  PLIV_VolumeObject *VO = nullptr;
  PLIV_OVERLAYS *plane = nullptr, *second = nullptr;
  std::vector<PLIV_DO> dov;
  PLIV_DO *saved_dov = nullptr;
  int saved_n = 0;
  Volume() {
    static const bool started = [] {
      const bool ok = PLIV_viewer_startup();
      PLIV_viewer_gl_startup();
      return ok;
    }();
    EXPECT_TRUE(started);
    PLIVg_CF->X->UseSameSurfCont = false;
    PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 1;
    saved_list = PLIV_CommonDsetList();
    list = PLIV_NewDsetList();
    PLIV_SetCommonDsetList(list);
    PLIV_DSET *d = PLIV_CreateDsetPointer("v.zarl.dset", PLIV_NODE_BUCKET, "SLICEVOL", nullptr, 10);
    const int dims[5] = {256, 100, 99, 0, 0};
    const int orient[3] = {0, 3, 4};  // R, A, I
    const float i2x[12] = {1, 0, 0, -128, 0, 1, 0, -50, 0, 0, 1, -49};
    add_attr(d, "DATASET_DIMENSIONS", NI_INT, dims, 5);
    add_attr(d, "IJK_TO_DICOM_REAL", NI_FLOAT, i2x, 12);
    add_attr(d, "ORIENT_SPECIFIC", NI_INT, orient, 3);
    dlist_ins_next(list, list->tail, d);
    VO = PLIV_CreateVolumeObject("anat");
    PLIV_VolumeElement *ve = PLIV_NewVolumeElement("SLICEVOL");
    EXPECT_TRUE(PLIV_VO_AppendVE(VO, ve));
    EXPECT_TRUE(PLIV_VE_Set_Xforms(VO->VE, 0));
    saved_dov = PLIVg_DOv;
    saved_n = PLIVg_N_DOv;
    // Room for what the selection adds (the viewer's cross-hair label).
    dov.assign(PLIV_MAX_DISPLAYABLE_OBJECTS, PLIV_DO{});
    dov[0] = {VO, VO_type, PLIV_LOCAL};
    PLIVg_DOv = dov.data();
    PLIVg_N_DOv = 1;
    plane = static_cast<PLIV_OVERLAYS *>(calloc(1, sizeof(PLIV_OVERLAYS)));
    plane->ShowMode = 2;
    K()->curColPlane = plane;
  }
  // Lists plane and a second one ("first.dset", "second.dset") as the
  // volume's colour planes.
  void list_planes() {
    second = static_cast<PLIV_OVERLAYS *>(calloc(1, sizeof(PLIV_OVERLAYS)));
    second->ShowMode = 1;
    second->AlphaThresh = 0.7f;
    plane->Name = strdup("first.dset");
    plane->Label = strdup("first.dset");
    second->Name = strdup("second.dset");
    second->Label = strdup("second.dset");
    PLIV_OVERLAYS *p1 = plane, *p2 = second;  // the appender may clear what it is given
    EXPECT_TRUE(PLIV_ADO_Append_Overlay(VO, &p1));
    EXPECT_TRUE(PLIV_ADO_Append_Overlay(VO, &p2));
  }
  ~Volume() {
    if (K()->TLS != nullptr) XtDestroyWidget(static_cast<Widget>(K()->TLS));
    pump();
    for (int k = 1; k < PLIVg_N_DOv; ++k) PLIV_Free_Displayable_Object(&dov[static_cast<size_t>(k)]);
    PLIVg_DOv = saved_dov;
    PLIVg_N_DOv = saved_n;
    aux()->N_Overlays = 0;  // the planes are the fixture's
    testing::internal::CaptureStderr();
    PLIV_FreeVolumeObject(VO);
    testing::internal::GetCapturedStderr();
    for (PLIV_OVERLAYS *p : {plane, second}) {
      if (p == nullptr) continue;
      free(p->Name);
      free(p->Label);
      free(p);
    }
    PLIV_SetCommonDsetList(saved_list);
    PLIV_FreeDsetList(list);
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
  }
  PLIV_X_SurfCont *K() const { return PLIV_ADO_Cont(VO); }
  PLIV_SLICE_FIELD *slice(int i) const {
    void *f = i == 0 ? K()->Ax_slc : i == 1 ? K()->Sa_slc : K()->Co_slc;
    return static_cast<PLIV_SLICE_FIELD *>(f);
  }
  PLIV_VR_FIELD *vr() const { return static_cast<PLIV_VR_FIELD *>(K()->VR); }
  PLIV_VOL_AUX *aux() const { return PLIV_ADO_VSaux(VO); }
  void build() {
    testing::internal::CaptureStderr();
    PLIV_cb_createSurfaceCont(holder.area, VO, nullptr);
    pump();
    testing::internal::GetCapturedStderr();
  }
};

}  // namespace slices_test
