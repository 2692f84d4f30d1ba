// The global viewer records of a test: n viewers allocated (their
// allocation notes silenced) and released, with no window, at the end of
// scope.
#pragma once

#include <gtest/gtest.h>

#include "viewer/surface_viewer.h"

namespace wiring_test {

struct ViewerRecords {
  explicit ViewerRecords(int n) {
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(n);
    testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = PLIVg_SVv != nullptr ? n : 0;
  }
  ~ViewerRecords() {
    // Windows belong to the test's shells, not to the records.
    for (int i = 0; i < PLIVg_N_SVv; ++i)
      if (PLIVg_SVv[i].X != nullptr) PLIVg_SVv[i].X->TOPLEVEL = nullptr;
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
  }
  ViewerRecords(const ViewerRecords &) = delete;
  ViewerRecords &operator=(const ViewerRecords &) = delete;
  PLIV_SurfaceViewer &operator[](int i) { return PLIVg_SVv[i]; }
};

}  // namespace wiring_test
