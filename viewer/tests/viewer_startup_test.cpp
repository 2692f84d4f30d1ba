// Start-up of the viewer layer's state and the hooks the lower layers use:
// the message log, the I/O-notify flag, the common dataset list and the
// registry that puts loaded surfaces in the displayable-object vector.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "runtime/pliv_basics.h"
#include "runtime/trace.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/link/surface_io_args.h"
#include "surface/link/surface_list_from_args.h"
#include "surface/loading/surface_list_entry_loading.h"
#include "surface/loading/surface_list_file.h"
#include "surface/log/message_log.h"
#include "surface/objects/surface_metrics.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"
#include "viewer/viewer.h"

namespace {

TEST(ViewerStartup, CreatesStateInstallsHooksAndTearsDown) {
  ASSERT_EQ(PLIVg_CF, nullptr);
  ASSERT_TRUE(PLIV_viewer_startup());
  ASSERT_NE(PLIVg_CF, nullptr);
  EXPECT_EQ(PLIV_message_log(), PLIVg_CF->MessageList);
  ASSERT_NE(PLIVg_DOv, nullptr);
  EXPECT_EQ(PLIVg_N_DOv, 0);
  PLIV_CommonFields *first = PLIVg_CF;
  ASSERT_TRUE(PLIV_viewer_startup());  // a second call keeps what exists
  EXPECT_EQ(PLIVg_CF, first);

  // reports of the surface layer land in the record's log
  const int before = PLIVg_CF->MessageList->size;
  EXPECT_TRUE(PLIV_RegisterMessage(PLIV_message_log(), "hello", "test", MLK_Notice, MLA_Log));
  EXPECT_EQ(PLIVg_CF->MessageList->size, before + 1);

  // a trace option reaches the I/O-notify flag of the record
  const int dbg = DBG_trace;
  char prog[] = "prog", opt[] = "-trace";
  char *argv[] = {prog, opt};
  testing::internal::CaptureStderr();
  PLIV_ParseInput_basics(argv, 2);
  (void)testing::internal::GetCapturedStderr();
  DBG_trace = dbg;
  EXPECT_TRUE(PLIVg_CF->InOut_Notify);

  PLIV_viewer_shutdown();
  EXPECT_EQ(PLIVg_CF, nullptr);
  EXPECT_EQ(PLIVg_DOv, nullptr);
  EXPECT_EQ(PLIV_message_log(), nullptr);
}

}  // namespace

namespace {

// A surface loaded from the command line ("-i NAME"), as a program does
// after start-up.
struct CommandLineLoad {
  explicit CommandLineLoad(std::string name_) : name(std::move(name_)) {
    char prog[] = "prog", opt[] = "-i";
    char *argv[] = {prog, opt, name.data()};
    testing::internal::CaptureStderr();
    ps = PLIV_Parse_IO_Args(3, argv, "-spec;-i;-sv;-s;");
    specs = PLIV_IO_args_2_spec(ps, &n);
    if (specs != nullptr && n > 0 && specs[0].N_Surfs > 0) SO = PLIV_Load_Spec_Surf(&specs[0], 0, nullptr, 0);
    err = testing::internal::GetCapturedStderr();
  }
  ~CommandLineLoad() {
    for (int i = 0; i < n; ++i) PLIV_FreeSpecFields(&specs[i]);
    std::free(specs);
    PLIV_FreeGenericArgParse(ps);
  }
  std::string name;
  PLIV_GenericArgParse *ps = nullptr;
  PLIV_SurfSpecFile *specs = nullptr;
  int n = 0;
  PLIV_SurfaceObject *SO = nullptr;  // the caller's unless registered
  std::string err;
};

TEST(ViewerStartup, LoadedSurfacesJoinTheObjectVectorAndDatasetsTheCommonList) {
  ornu_test::TempDir dir("viewer_startup");
  // A tetrahedron in FreeSurfer's text form: the same file always gives the
  // same identifier.
  const std::string tetra = dir.write("lh.tetra.asc",
                                      "#!ascii tetrahedron\n4 4\n0 0 0 0\n10 0 0 0\n0 12 0 0\n0 0 14 0\n"
                                      "0 2 1 0\n0 1 3 0\n0 3 2 0\n1 2 3 0\n");
  ASSERT_TRUE(PLIV_viewer_startup());
  EXPECT_EQ(PLIV_CommonDsetList(), PLIVg_CF->DsetList);
  EXPECT_EQ(PLIV_Mensoral_dset_list(), PLIVg_CF->DsetList);
  {
    CommandLineLoad a(tetra), sphere("ld5");
    ASSERT_NE(a.SO, nullptr) << a.err;
    ASSERT_NE(sphere.SO, nullptr) << sphere.err;
    ASSERT_EQ(PLIVg_N_DOv, 2) << a.err << sphere.err;
    EXPECT_EQ(PLIVg_DOv[0].OP, a.SO);
    EXPECT_EQ(PLIVg_DOv[1].OP, sphere.SO);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(PLIVg_DOv[i].ObjectType, SO_type);
      EXPECT_EQ(PLIVg_DOv[i].CoordType, PLIV_LOCAL);
    }
    EXPECT_TRUE(PLIV_SO_is_registered(a.SO));
    // The same file again: the registered surface stays, the copy is the
    // caller's.
    CommandLineLoad again(tetra);
    ASSERT_NE(again.SO, nullptr) << again.err;
    EXPECT_EQ(PLIVg_N_DOv, 2);
    EXPECT_FALSE(PLIV_SO_is_registered(again.SO));
    PLIV_Free_Surface_Object(again.SO);
  }
  PLIV_viewer_shutdown();  // releases the registered surfaces
  EXPECT_EQ(PLIV_CommonDsetList(), nullptr);
  // Without the viewer state a loaded surface stays with its caller.
  CommandLineLoad later(tetra);
  ASSERT_NE(later.SO, nullptr) << later.err;
  EXPECT_FALSE(PLIV_SO_is_registered(later.SO));
  PLIV_Free_Surface_Object(later.SO);
}

}  // namespace
