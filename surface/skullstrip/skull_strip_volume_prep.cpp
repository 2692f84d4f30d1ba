/*
 * Turns the anatomical volume into the numbers the surface fit starts from. The steps feed one
 * another and their order matters: float values give the intensity levels, the threshold t selects
 * the voxels for the centre of gravity and the volume, the volume gives the radius, and the sphere
 * of that radius gives the median tm. Zeroing of bright voxels comes after these measurements and
 * before the optional skin hull, which therefore sees the altered values. Results are stored in
 * the options record, where preset values replace some of the estimates.
 */
#include "surface/skullstrip/skull_strip_volume_prep.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dataset/coordinates.h"
#include "dataset/editing/edit_coerce.h"
#include "dataset/volume/brain_normalise_settings.h"
#include "image/mri_image.h"
#include "surface/colour/overlay_value_vectors.h"
#include "surface/geometry/compact_merged_surfaces.h"
#include "surface/geometry/hull_triangulation.h"
#include "surface/link/voxel_node_utilities.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/log/time_strings.h"
#include "surface/mesh/index_sort.h"
#include "surface/mesh/regions.h"
#include "surface/objects/surface_metrics.h"
#include "surface/objects/surface_normals.h"
#include "surface/skullstrip/brain_touchups.h"

namespace {

// The convex hull of the skin of the prepared volume, or null after a
// message.  CoordList: the DICOM coordinates of every voxel.
PLIV_SurfaceObject *skin_hull(PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, const std::vector<float> &CoordList) {
  // Carries the public routine's name so that messages point to the entry the user called.
  static const char FuncName[] = "PLIV_LoadPrepInVol";
  THD_3DIM_DATASET *ds = Opt->anat_vol;
  if (Opt->debug > 2) PLIV_SL_Note("Computing Convex Hull ..");
  int nskin = 0;
  // Needs fvec and t2, so it can run only after the levels are settled.
  unsigned char *skin = PLIV_isSkin(ds, Opt->fvec, Opt->t2, &nskin);
  if (skin == nullptr || nskin == 0) {
    std::free(skin);
    PLIV_SL_Err("Failed to find skin!\nIgnoring skull limit.");
    return nullptr;
  }
  // Hull points: every skin voxel (the mask holds 0 or 1, so it is not
  // compared with an intensity level).
  std::vector<float> pts;
  for (int v = 0; v < Opt->n_vox; ++v)
    if (skin[v])
      pts.insert(pts.end(), &CoordList[3 * static_cast<size_t>(v)], &CoordList[3 * static_cast<size_t>(v)] + 3);
  std::free(skin);
  const int npt = static_cast<int>(pts.size() / 3);
  int *tri = nullptr;
  const int ntri = PLIV_qhull_wrap(npt, pts.data(), &tri, 1, nullptr);
  if (ntri <= 0) {
    std::fprintf(stderr, "Error %s:\nFailed in PLIV_qhull_wrap\n", FuncName);
    return nullptr;
  }
  std::fprintf(stderr, "%s:\nForming hull.\n", FuncName);
  PLIV_SurfaceObject *hull = PLIV_Patch2Surf(pts.data(), npt, tri, ntri, 3);
  std::free(tri);
  if (hull == nullptr) return nullptr;
  if (Opt->debug > 2) {
    std::fprintf(stderr, "%s: Refining hull surface.\n", FuncName);
    std::fprintf(stderr, "%s: %d nodes, %d triangles.\n", FuncName, hull->N_Node, hull->N_FaceSet);
  }
  // Discard the normals that came with the surface and rebuild them from the hull's own nodes and
  // triangles. Both pointers are cleared at once so that nothing refers to the freed arrays.
  std::free(hull->NodeNormList);
  std::free(hull->FaceNormList);
  hull->NodeNormList = hull->FaceNormList = nullptr;
  hull->glar_NodeList = nullptr;
  hull->glar_FaceSetList = nullptr;
  hull->glar_FaceNormList = hull->glar_NodeNormList = nullptr;
  PLIV_SurfNorm_set_warned(1);
  const PLIV_SurfNormResult nr = PLIV_SurfNorm(hull->NodeList, hull->N_Node, hull->FaceSetList, hull->N_FaceSet);
  // Each glar_ pointer shares its array with the plain one; the array must be freed through one of
  // the two names, not both.
  hull->NodeNormList = hull->glar_NodeNormList = nr.NodeNormList;
  hull->FaceNormList = hull->glar_FaceNormList = nr.FaceNormList;
  if (!PLIV_Mensoral(hull, "EdgeList,MemberFace,PolyArea", nullptr)) {
    std::fprintf(stderr, "Error %s: Error in PLIV_Mensoral\n", FuncName);
    PLIV_Free_Surface_Object(hull);
    return nullptr;
  }
  return hull;
}

}  // namespace

float PLIV_LoadPrepInVol(PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, PLIV_SurfaceObject **hullp) {
  static const char FuncName[] = "PLIV_LoadPrepInVol";
  if (Opt == nullptr || Opt->anat_vol == nullptr || hullp == nullptr) {
    PLIV_SL_Err("NULL input");
    return -1.0f;
  }
  THD_3DIM_DATASET *ds = Opt->anat_vol;
  const int nx = DSET_NX(ds), ny = DSET_NY(ds), nz = DSET_NZ(ds);
  // Set before the checks below, so it holds the new count even when the volume is rejected.
  Opt->n_vox = nx * ny * nz;
  if (DSET_NVALS(ds) != 1) {
    PLIV_SL_Err("Input volume can only have one sub-brick in it.\nUse [.] selectors to choose sub-brick needed.");
    return -1.0f;
  }
  // A surface cannot be fitted in a volume that is flat along an axis.
  if (nx < 3 || ny < 3 || nz < 3) {
    PLIV_SL_Err("Volume of %d x %d x %d voxels is too thin for skull stripping (3 slices or more per axis needed).", nx,
                ny, nz);
    return -1.0f;
  }
  // The species scale comes from the skull-strip table: the normalisation
  // presets' scale reads 0 until they are filled, and the radii divide by it.
  const float scale = PLIV_SkullStripSpeciesScale(Opt->species);
  Opt->norm_centre[0] = brainorm_target_xcm();
  Opt->norm_centre[1] = brainorm_target_ycm();
  Opt->norm_centre[2] = brainorm_target_zcm();
  MRI_IMAGE *im = DSET_BRICK(ds, 0);
  void *data = im ? mri_data_pointer(im) : nullptr;
  if (data == nullptr) {
    PLIV_SL_Err("Input volume has no data loaded.");
    return -1.0f;
  }
  // Drops the values of an earlier run, which lets the same record be prepared again.
  std::free(Opt->fvec);
  Opt->fvec = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(Opt->n_vox)));
  if (Opt->fvec == nullptr) {
    PLIV_SL_Crit("Faile to allocate for fvec.\nOh misery.");
    return 0.0f;
  }
  EDIT_coerce_scale_type(Opt->n_vox, DSET_BRICK_FACTOR(ds, 0), DSET_BRICK_TYPE(ds, 0), data, MRI_float, Opt->fvec);
  // A preset t2 skips this whole block, so t and t98 must be preset too; with t98 still at its
  // default of -1 the spread check further down rejects the volume.
  if (Opt->t2 < 0) {
    float perc[2] = {2.0f, 98.0f}, pval[2];
    int ipval[2];
    float *sorted = PLIV_PercRange(Opt->fvec, nullptr, Opt->n_vox, perc, pval, ipval);
    if (sorted == nullptr) {
      PLIV_SL_Err("Failed to find range");
      return 0.0f;
    }
    Opt->t2 = pval[0];
    Opt->t98 = pval[1];
    if (Opt->t98 == 0.0f) {
      std::free(sorted);
      PLIV_SL_Err("98 percentile is 0!\nWhat kind of dataset is this?");
      return 0.0f;
    }
    const float diff = Opt->t98 - Opt->t2;
    // t lies a tenth of the way from the dark to the bright level: t2 = 20 and t98 = 420 give t =
    // 20 + 0.1 * 400 = 60.
    Opt->t = static_cast<float>(static_cast<double>(Opt->t2) + 0.1 * static_cast<double>(diff));
    // Forces the median to be measured below, even if tm was preset. The value printed next is a
    // rough preview and is not stored.
    Opt->tm = -1.0f;
    if (Opt->debug > 2) std::fprintf(stderr, "%s: Wild shot tm = %f\n", FuncName, sorted[(ipval[0] + ipval[1]) / 2]);
    std::free(sorted);
  }
  // With no spread between the dark and the bright levels there is no brain
  // to find: every threshold of the fit would coincide.
  if (!(Opt->t98 > Opt->t2)) {
    // The condition is a negated "greater than", so a NaN level ends up here as well.
    PLIV_SL_Err("No brain-like intensity range: 2nd percentile %f, 98th percentile %f.", Opt->t2, Opt->t98);
    return 0.0f;
  }
  std::vector<float> CoordList;
  try {
    // Three floats per voxel: a 256 x 256 x 256 volume takes about 201 million bytes, hence the
    // handler for a failed allocation.
    CoordList.assign(3 * static_cast<size_t>(Opt->n_vox), 0.0f);
  } catch (...) {
    PLIV_SL_Err("Failed to allocate CoordList");
    return -1.0f;
  }
  float sw = 0, swx = 0, swy = 0, swz = 0;
  int nbright = 0;
  const int nxy = nx * ny;
  for (int v = 0; v < Opt->n_vox; ++v) {
    // Undo the x-fastest voxel order. With nx = 10 and ny = 5, voxel 123 gives k = 123 / 50 = 2, j
    // = 23 / 10 = 2 and i = 3.
    const int k = v / nxy, j = (v % nxy) / nx, i = v % nx;
    const THD_fvec3 d = THD_3dmm_to_dicomm(ds, THD_3dind_to_3dmm(ds, THD_ivec3{{i, j, k}}));
    float *c = &CoordList[3 * static_cast<size_t>(v)];
    c[0] = d.xyz[0], c[1] = d.xyz[1], c[2] = d.xyz[2];
    if (Opt->fvec[v] > Opt->t) {
      ++nbright;
      // Capping the weight at t98 keeps a few extremely bright voxels from dragging the centre
      // towards them.
      const float w = Opt->cog_unweighted ? 1.0f : std::fmin(Opt->fvec[v], Opt->t98);
      swx += w * c[0], swy += w * c[1], swz += w * c[2], sw += w;
    }
  }
  // One coordinate below the mark is enough to recompute all three, so a partly preset centre is
  // replaced as a whole.
  if (Opt->cog[0] < -8999 || Opt->cog[1] < -8999 || Opt->cog[2] < -8999) {
    if (sw == 0.0f) {
      PLIV_SL_Err("No voxel brighter than %f: no centre of gravity.", Opt->t);
      return 0.0f;
    }
    Opt->cog[0] = swx / sw, Opt->cog[1] = swy / sw, Opt->cog[2] = swz / sw;
    if (Opt->debug > 2) std::fprintf(stderr, "%s: COG %f %f %f\n", FuncName, Opt->cog[0], Opt->cog[1], Opt->cog[2]);
  } else if (Opt->debug > 2) {
    std::fprintf(stderr, "%s: COG preset to %f %f %f\n", FuncName, Opt->cog[0], Opt->cog[1], Opt->cog[2]);
  }
  // Grid steps can be negative for axes that run backwards; the absolute value keeps the volume
  // positive.
  const float V = static_cast<float>(nbright) * std::fabs(DSET_DX(ds) * DSET_DY(ds) * DSET_DZ(ds));
  if (Opt->radius < 0) {
    // Radius of the sphere with volume V, from V = 4/3 pi r^3, where 12.56636 is 4 pi. V = 1000000
    // mm^3 gives the cube root of about 238733, or 62 mm.
    Opt->radius = static_cast<float>(std::pow(3.0 * V / 12.56636, 1.0 / 3.0));
    if (Opt->debug) std::fprintf(stderr, "%s: Volume %f, radius %f\n", FuncName, V, Opt->radius);
    // Species limits apply to estimated radii; a radius set by the user is kept as given. Humans
    // are capped at 100 mm, the other species are divided by their scale, and rats get a floor of
    // 6 mm.
    switch (Opt->species) {
      case 0:
        if (Opt->radius > 100) {
          PLIV_report_head(MLK_Notice, FuncName, __FILE__, __LINE__);
          std::fprintf(stderr, "Radius estimated at %f is large.\nSetting back to 100.0\n", Opt->radius);
          Opt->radius = 100.0f;
        }
        break;
      case 1:
      case 2:
        Opt->radius /= scale;
        if (Opt->debug)
          std::fprintf(stderr, "%s: Radius kept at %f, less brain, more muscle.\n", FuncName, Opt->radius);
        break;
      case 3:
        Opt->radius /= scale;
        if (Opt->radius <= 6) Opt->radius = 6.0f;
        if (Opt->debug) std::fprintf(stderr, "%s: Radius at %f. RATS!.\n", FuncName, Opt->radius);
        break;
      default: break;
    }
  } else if (Opt->debug) {
    std::fprintf(stderr, "%s: User set radius at %f.\n", FuncName, Opt->radius);
  }
  // Median of the voxels inside the brain sphere. It must be taken before the bright voxels are
  // zeroed, or those zeros would pull it down.
  if (Opt->tm < 0) {
    PLIV_IsInSphere IB = PLIV_isinsphere(CoordList.data(), Opt->n_vox, Opt->cog, Opt->radius, 1);
    if (IB.N_nodes == 0) {
      PLIV_Free_IsInSphere(&IB);
      PLIV_SL_Err("No voxel within %f mm of the centre of gravity: no median level.", Opt->radius);
      return 0.0f;
    }
    std::vector<float> vals(static_cast<size_t>(IB.N_nodes));
    for (int q = 0; q < IB.N_nodes; ++q) vals[q] = Opt->fvec[IB.nodes[q]];
    int *order = PLIV_z_qsort(vals.data(), IB.N_nodes);
    // PLIV_z_qsort has sorted vals in place, so the middle entry is the median; with 4 values it
    // is the upper middle one, index 2. The returned order is not needed.
    Opt->tm = vals[IB.N_nodes / 2];
    std::free(order);
    if (Opt->debug > 2)
      std::fprintf(stderr, "%s: Real tm %f\nt2 = %f, t = %f, t98 = %f\n", FuncName, Opt->tm, Opt->t2, Opt->t, Opt->t98);
    PLIV_Free_IsInSphere(&IB);
  }
  if (Opt->kill_high) {
    if (Opt->debug > 2) PLIV_SL_Note("Killing values > 98");
    std::vector<int> killed;
    // Room for a tenth of the voxels. Filling it triggers a warning and doubles the room; a volume
    // of fewer than 10 voxels would start at 0 and go to 16 silently.
    size_t cap = static_cast<size_t>(0.1 * Opt->n_vox);
    killed.reserve(cap);
    for (int v = 0; v < Opt->n_vox; ++v) {
      if (Opt->fvec[v] < Opt->t98) continue;
      Opt->fvec[v] = 0.0f;
      if (killed.size() == cap) {
        if (cap > 0) PLIV_SL_Warn("Too many high values in dset!");
        cap = cap ? 2 * cap : 16;
        killed.reserve(cap);
      }
      killed.push_back(v);
    }
    std::free(Opt->killed_voxels);
    // At least one element is allocated, so an empty list is still a non-null array with a count
    // of 0.
    Opt->killed_voxels = static_cast<int *>(std::calloc(killed.empty() ? 1 : killed.size(), sizeof(int)));
    if (Opt->killed_voxels == nullptr) {
      PLIV_SL_Crit("Failed to allocate");
      return -1.0f;
    }
    for (size_t q = 0; q < killed.size(); ++q) Opt->killed_voxels[q] = killed[q];
    Opt->n_killed_voxels = static_cast<int>(killed.size());
  }
  // The incoming pointer serves as a request flag. It is overwritten without being freed, so a
  // caller passing a real surface must hold another reference to it.
  if (*hullp != nullptr) *hullp = skin_hull(Opt, CoordList);
  return V;
}
