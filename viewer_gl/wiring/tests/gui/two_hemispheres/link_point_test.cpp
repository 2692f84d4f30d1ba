// A peer's cross hair in the coordinates the README gives, on the README's
// surface list of two hemispheres (subj.spec: lh.ico.asc, a FreeSurfer text
// surface, and rh.ico.gii, a GIFTI surface): the README's cross-hair group
// with a node's coordinates, as the README says to send them, puts the
// viewer's cross hair on that node of that surface.  The GIFTI file's
// coordinates come from nibabel; those of the text surface from its lines.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/port_offset.h"
#include "surface/link/link_streams.h"
#include "viewer/records/crosshair_record.h"

#include "viewer_gl/wiring/tests/gui/two_hemispheres/two_hemispheres.h"

namespace {

using namespace two_hemispheres;

// The two surfaces: an ellipsoid left of the midline (x -70..-5) and its
// mirror image; node k of each, as the files hold it, printed by the script
// (the GIFTI one read back by nibabel).
const char kWriteSurfaces[] = R"PY(
import sys, numpy as np, nibabel as nib
d, k = sys.argv[1], int(sys.argv[2])
nu, nv = 30, 40
lo, hi = np.array([-70.0, -107.0, -48.0]), np.array([-5.0, 72.0, 80.0])
xyz, tri = [], []
for i in range(nu + 1):
    th = np.pi * i / nu
    for j in range(nv):
        ph = 2 * np.pi * j / nv
        p = np.array([np.sin(th) * np.cos(ph), np.sin(th) * np.sin(ph), np.cos(th)])
        xyz.append((p + 1) / 2 * (hi - lo) + lo)
for i in range(nu):
    for j in range(nv):
        a, b, c, e = i * nv + j, i * nv + (j + 1) % nv, (i + 1) * nv + j, (i + 1) * nv + (j + 1) % nv
        tri += [[a, c, b], [b, c, e]]
lh = np.array(xyz, np.float32)
tri = np.array(tri, np.int32)
with open(d + "/lh.ico.asc", "w") as o:
    o.write("#!ascii lh.ico\n%d %d\n" % (len(lh), len(tri)))
    for p in lh: o.write("%f %f %f 0\n" % tuple(p))
    for t in tri: o.write("%d %d %d 0\n" % tuple(t))
rh = lh * np.array([-1, 1, 1], np.float32)
img = nib.gifti.GiftiImage(darrays=[
    nib.gifti.GiftiDataArray(rh, intent='NIFTI_INTENT_POINTSET', datatype='NIFTI_TYPE_FLOAT32'),
    nib.gifti.GiftiDataArray(tri[:, [0, 2, 1]], intent='NIFTI_INTENT_TRIANGLE', datatype='NIFTI_TYPE_INT32')])
nib.save(img, d + "/rh.ico.gii")
back = nib.load(d + "/rh.ico.gii").agg_data('NIFTI_INTENT_POINTSET')
print("%r %r %r" % tuple(float(v) for v in lh[k]))
print("%r %r %r" % tuple(float(v) for v in back[k]))
)PY";

// The README's surface list, with the files beside it.
const char kSpec[] =
    "Group = subj\nStateDef = ico\n\nNewSurface\nSurfaceFormat = ASCII\nSurfaceType = FreeSurfer\n"
    "SurfaceName = lh.ico.asc\nSurfaceState = ico\nEmbedDimension = 3\nAnatomical = Y\nLocalDomainParent = SAME\n\n"
    "NewSurface\nSurfaceType = GIFTI\nSurfaceName = rh.ico.gii\nSurfaceState = ico\nEmbedDimension = 3\n"
    "Anatomical = Y\nLocalDomainParent = SAME\n";

// The README's group, on one line, with the point x y z.
std::string readme_group(const double p[3]) {
  char xyz[160];
  std::snprintf(xyz, sizeof xyz, "%.6f %.6f %.6f", p[0], p[1], p[2]);
  return std::string("<PLIV_crosshair ni_form=\"ni_group\"><PLIV_crosshair_xyz ni_type=\"float\" ni_dimen=\"3\">") +
         xyz + "</PLIV_crosshair_xyz></PLIV_crosshair>\n";
}

// Ends the process: status 0 when nothing was found, else 1 after printing
// what was.
[[noreturn]] void report_and_exit(const std::string &finding) {
  if (!finding.empty()) std::fprintf(stderr, "%s\n", finding.c_str());
  std::fflush(stderr);
  std::exit(finding.empty() ? 0 : 1);
}

// The README's viewer on subj.spec in a process (and an X server) of its
// own: node k of each hemisphere sent as the README says.  Ends with
// status 0, or 1 after printing what it found.
[[noreturn]] void send_the_readmes_points() {
  std::string finding;
  auto fail = [&](const std::string &what) {
    if (finding.empty()) finding = what;
  };
  auto end = [&] { report_and_exit(finding); };
  const int k = 15 * 40 + 7;  // a node at mid height
  ornu_test::TempDir dir{"readme_link"};
  if (ornu_test::private_display() == nullptr) fail("no private X server: " + ornu_test::private_display_error());
  const ornu_test::RunResult r = ornu_test::run_python(kWriteSurfaces, {dir.path(), std::to_string(k)});
  const std::vector<double> file = ornu_test::parse_numbers(r.out);
  if (!r.ok() || file.size() != 6) fail("the surfaces were not written: " + r.err);
  const std::string list = dir.write("subj.spec", kSpec);
  setenv("PLIV_Position_Original", "10 10 420 360", 1);
  PLIV_SurfaceViewer *sv = nullptr;
  if (finding.empty() && ornu_test::run_real_startups()) {
    PLIV_SurfSpecFile spec;
    if (PLIV_AllocSpecFields(&spec)) {
      Printed printed;
      const bool shown = PLIV_Read_SpecFile(list.c_str(), &spec) &&
                         PLIV_LoadSpec_eng(&spec, PLIVg_DOv, &PLIVg_N_DOv, nullptr, 0, PLIVg_CF->DsetList) &&
                         PLIV_X_SurfaceViewer_Create() &&
                         PLIV_RegisterSpecGroup(PLIVg_CF, &spec) &&
                         PLIV_SetupSVforDOs(&spec, PLIVg_DOv, PLIVg_N_DOv, &PLIVg_SVv[0], 0);
      PLIV_FreeSpecFields(&spec);
      PLIV_viewer_process_pending();
      settle();
      const std::string said = printed.take();
      if (shown)
        sv = &PLIVg_SVv[0];
      else
        fail("no viewer: " + said);
    }
  }
  if (sv == nullptr) end();
  PLIV_SurfaceObject *lh = nullptr, *rh = nullptr;
  for (int i = 0; i < PLIVg_N_DOv; ++i)
    if (PLIVg_DOv[i].ObjectType == SO_type) {
      auto *SO = static_cast<PLIV_SurfaceObject *>(PLIVg_DOv[i].OP);
      if (SO->Label != nullptr && std::strstr(SO->Label, "lh.ico") != nullptr) lh = SO;
      if (SO->Label != nullptr && std::strstr(SO->Label, "rh.ico") != nullptr) rh = SO;
    }
  if (lh == nullptr || rh == nullptr) fail("the two hemispheres were not loaded");
  if (!finding.empty()) end();

  Printed printed;
  type_key(sv, XK_T, ShiftMask);
  const int s = connect_peer();
  if (s < 0) fail("no peer could connect to the README's port\n" + printed.take());
  if (!finding.empty()) end();
  auto send_and_wait = [&](const double p[3], PLIV_SurfaceObject *on, const char *what) {
    const std::string g = readme_group(p);
    if (write(s, g.data(), g.size()) != static_cast<ssize_t>(g.size())) {
      fail(std::string("the peer could not send ") + what);
      return;
    }
    const bool there = ornu_test::wait_until(
        [&] { return PLIV_SV_Focus_SO(sv) == on && sv->Ch->DatumIndex == k; }, 10000, nullptr, settle);
    if (!there) {
      const PLIV_SurfaceObject *f = PLIV_SV_Focus_SO(sv);
      fail(std::string(what) + " put the cross hair on node " + std::to_string(sv->Ch->DatumIndex) + " of " +
           (f != nullptr && f->Label != nullptr ? f->Label : "no surface") + ", not node " + std::to_string(k) +
           " of " + on->Label);
    }
  };
  // The left surface is in focus at start: a node of the text surface is
  // sent as its file gives it.
  if (PLIV_SV_Focus_SO(sv) != lh) fail("the viewer does not start with the left hemisphere in focus");
  const double lh_point[3] = {file[0], file[1], file[2]};
  if (finding.empty()) send_and_wait(lh_point, lh, "the left node as the text file gives it");
  // A pick puts the right hemisphere in focus; a node of the GIFTI surface
  // is sent with x and y of the file's coordinates negated.  (Held so, the
  // right hemisphere lies over the left one, its front to the left one's
  // back: a pick near the top of the picture, where only it reaches, takes
  // it.)
  if (finding.empty()) {
    bool picked = false;
    for (double fy : {0.1, 0.15, 0.2, 0.05, 0.25})
      for (double fx : {0.5, 0.45, 0.55, 0.4, 0.6}) {
        if (picked) break;
        pick_at(sv, fx, fy);
        picked = ornu_test::wait_until([&] { return PLIV_SV_Focus_SO(sv) == rh; }, 1000, nullptr, settle);
      }
    if (!picked) fail("no pick put the right hemisphere in focus");
  }
  const double rh_point[3] = {-file[3], -file[4], file[5]};
  if (finding.empty()) send_and_wait(rh_point, rh, "the right node with x and y of the GIFTI file negated");
  close(s);
  ornu_test::wait_until([&] { return PLIV_link_fields()->StreamFlags[3] == 1; }, 20000, nullptr, settle);
  const std::string said = printed.take();
  if (!finding.empty()) finding += "\n" + said;
  unsetenv("PLIV_Position_Original");
  report_and_exit(finding);
}

TEST(LinkPoint, TheReadmesCrossHairReachesTheNodeOfEitherFormat) {
  ORNU_REQUIRE_DISPLAY();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(send_the_readmes_points(), testing::ExitedWithCode(0), "");
}

}  // namespace
