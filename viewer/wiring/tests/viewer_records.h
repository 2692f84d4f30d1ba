// The global viewer records of a test: n viewers allocated (their
// allocation notes silenced) and released, with no window, at the end of
// scope, when the records of before come back.  And the viewer state of a
// test: started, and shut down at the end of scope unless it was running
// before (another test of the program keeps one for all its tests).
#pragma once

#include <gtest/gtest.h>

#include "viewer/common_fields.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"

namespace wiring_test {

struct ViewerRecords {
  explicit ViewerRecords(int n) : saved_(PLIVg_SVv), saved_n_(PLIVg_N_SVv) {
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
    PLIVg_SVv = saved_;
    PLIVg_N_SVv = saved_n_;
  }
  ViewerRecords(const ViewerRecords &) = delete;
  ViewerRecords &operator=(const ViewerRecords &) = delete;
  PLIV_SurfaceViewer &operator[](int i) { return PLIVg_SVv[i]; }

 private:
  PLIV_SurfaceViewer *saved_;
  int saved_n_;
};

struct ViewerSession {
  ViewerSession() : ours(PLIVg_CF == nullptr), ok(PLIV_viewer_startup()) {}
  ~ViewerSession() {
    if (ours) PLIV_viewer_shutdown();
  }
  ViewerSession(const ViewerSession &) = delete;
  ViewerSession &operator=(const ViewerSession &) = delete;
  const bool ours;
  const bool ok;
};

}  // namespace wiring_test
