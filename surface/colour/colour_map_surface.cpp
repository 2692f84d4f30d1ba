/*
 * Turns a colour map into a flat strip of coloured bands, two triangles per colour, for use as a
 * colour bar. Input is checked and band boundaries are computed before the surface is allocated;
 * then nodes, triangles and node colours are filled, debug files are written if asked for, and the
 * normals are added last. The newer builder gives each band four nodes of its own and follows the
 * pane fractions. The older one shares nodes between neighbours and makes all bands equally high.
 */
#include "surface/colour/colour_map_surface.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/ni_uniq.h"
#include "surface/log/report.h"
#include "surface/mesh/replacing_output.h"
#include "surface/objects/child_surfaces.h"
#include "surface/objects/surface_normals.h"

namespace {

// The map's name as a plain file name in the working directory: the part
// after the last '/', with only letters, digits, '_', '-' and '.' kept.
std::string plain_file_name(const char *name) {
  std::string s = name ? name : "";
  // For "maps/.hot map" the steps give ".hot map", ".hotmap" and at last "hotmap". Dropping
  // leading dots also keeps ".." from surviving as a name; a name with nothing left becomes
  // "cmap".
  const size_t slash = s.rfind('/');
  if (slash != std::string::npos) s = s.substr(slash + 1);
  std::string out;
  for (char c : s)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.')
      out += c;
  while (!out.empty() && out[0] == '.') out.erase(0, 1);
  return out.empty() ? std::string("cmap") : out;
}

// The colour file carries the alpha column unless with_alpha is false.
void write_debug_files(const PLIV_SurfaceObject *SO, const char *map_name, const char *FuncName, bool with_alpha) {
  // Writes nodes, triangles and colours as three text files named after the map. The first failure
  // is reported and ends the run, so later files are then not written.
  const std::string base = plain_file_name(map_name);
  struct Target {
    const char *suffix;
    const char *failure;
  };
  const Target targets[] = {{".1D.NodeList", "Failed to write NodeList"},
                            {".1D.FaceSetList", "Failed to write FaceSetList"},
                            {".1D.col", "Failed to write Col file"}};
  for (int t = 0; t < 3; ++t) {
    const std::string path = base + targets[t].suffix;
    // The callback writes to the temporary path it is given and returns whether that worked;
    // `path` itself is left to PLIV_write_replacing.
    const bool ok = PLIV_write_replacing(path, targets[t].suffix, FuncName, [&](const std::string &tmp) {
      FILE *f = std::fopen(tmp.c_str(), "w");
      if (!f) return false;
      if (t == 0)
        for (int i = 0; i < SO->N_Node; ++i)
          fprintf(f, "%f %f %f\n", SO->NodeList[3 * i], SO->NodeList[3 * i + 1], SO->NodeList[3 * i + 2]);
      else if (t == 1)
        for (int i = 0; i < SO->N_FaceSet; ++i)
          fprintf(f, "%d %d %d\n", SO->FaceSetList[3 * i], SO->FaceSetList[3 * i + 1], SO->FaceSetList[3 * i + 2]);
      else if (with_alpha)
        for (int i = 0; i < SO->N_Node; ++i)
          fprintf(f, "%d %f %f %f %f\n", i, SO->PermCol[4 * i], SO->PermCol[4 * i + 1], SO->PermCol[4 * i + 2],
                  SO->PermCol[4 * i + 3]);
      else
        for (int i = 0; i < SO->N_Node; ++i)
          fprintf(f, "%d %f %f %f\n", i, SO->PermCol[4 * i], SO->PermCol[4 * i + 1], SO->PermCol[4 * i + 2]);
      // ferror must be read while the file is open, and fclose can still fail when it flushes the
      // last data, so both results count. fclose comes first in the expression so that the file is
      // closed even after a write error.
      const bool written = !std::ferror(f);
      return std::fclose(f) == 0 && written;
    });
    if (!ok) {
      PLIV_SL_Err("%s (%s)", targets[t].failure, path.c_str());
      return;
    }
  }
}

// The strip's normals from PLIV_SurfNorm, stored in the surface with the
// drawing views pointed at them.
void store_normals(PLIV_SurfaceObject *SO) {
  // Needs NodeList and FaceSetList complete. The glar_ pointers are aliases of the same arrays,
  // not copies.
  PLIV_SurfNormResult r = PLIV_SurfNorm(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet);
  SO->NodeNormList = r.NodeNormList;
  SO->FaceNormList = r.FaceNormList;
  SO->glar_NodeNormList = SO->NodeNormList;
  SO->glar_FaceNormList = SO->FaceNormList;
}

}  // namespace

// `ll` and `ur` are the lower left and upper right corners; the strip lies at z = 0 whatever their
// third value. Colour 0 is at the bottom. The rows in `Cmap` are only read, and the surface keeps
// no pointer to them.
PLIV_SurfaceObject *PLIV_Cmap_To_SO(const PLIV_CmapRows *Cmap, const float ll[3], const float ur[3], int verb) {
  static const char FuncName[] = {"PLIV_Cmap_To_SO"};
  if (!Cmap) {
    PLIV_SL_Err("No Cmap");
    return nullptr;
  }
  const int N = Cmap->N_Col;
  if (N < 1 || !Cmap->M) {
    PLIV_SL_Err("No colours");
    return nullptr;
  }
  if (Cmap->N_Comp != 3 && Cmap->N_Comp != 4) {
    PLIV_SL_Err("Colour map has %d components per colour, not 3 or 4", Cmap->N_Comp);
    return nullptr;
  }
  const float W = ur[0] - ll[0];
  const float H = ur[1] - ll[1];
  const float dh = H / static_cast<float>(N);
  // Written as negated comparisons so that NaN corners are refused along with zero or negative
  // sizes.
  if (!(dh > 0.0f) || !(W > 0.0f)) {
    PLIV_SL_Err("%s: Bad corners: height per colour %f and width %f must be above 0", FuncName, dh, W);
    return nullptr;
  }
  // b[i] and b[i + 1] are the lower and upper edge of band i, measured from the bottom of the
  // strip.
  std::vector<float> b(static_cast<size_t>(N) + 1, 0.0f);
  for (int i = 0; i < N; ++i) {
    if (!Cmap->frac) {
      b[i + 1] = b[i] + dh;
    } else {
      // Fractions are scaled by the last one, so the top band ends at H. With H = 300, frac {0.25,
      // 1} gives edges 0, 75, 300.
      const float v = Cmap->frac[i] / Cmap->frac[N - 1];
      // With both signs, -1..1 is spread over the height: frac {-0.5, 1} and H = 300 also give 0,
      // 75, 300.
      b[i + 1] = Cmap->Sgn < 0 ? static_cast<float>((static_cast<double>(v) + 1.0) * 0.5 * H) : v * H;
    }
    // A last fraction of 0 ends up here, since the division gives NaN or infinity.
    if (!std::isfinite(b[i + 1])) {
      PLIV_SL_Err("Pane fractions of the map give a band boundary that is not finite");
      return nullptr;
    }
  }

  // Four nodes per band, none shared, so each band has one flat colour with a sharp edge to the
  // next.
  const size_t n_node = 4 * static_cast<size_t>(N);
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->FileType = 7;
  SO->N_Node = static_cast<int>(n_node);
  SO->NodeDim = 3;
  SO->EmbedDim = 2;
  SO->N_FaceSet = 2 * N;
  SO->FaceSetDim = 3;
  SO->idcode_str = static_cast<char *>(calloc(50, 1));
  SO->NodeList = static_cast<float *>(calloc(3 * n_node, sizeof(float)));
  SO->FaceSetList = static_cast<int *>(calloc(6 * static_cast<size_t>(N), sizeof(int)));
  SO->PermCol = static_cast<float *>(calloc(4 * n_node, sizeof(float)));
  if (!SO->idcode_str || !SO->NodeList || !SO->FaceSetList || !SO->PermCol) {
    PLIV_SL_Crit("Failed to allocate");
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  UNIQ_idcode_fill(SO->idcode_str);
  for (int i = 0; i < N; ++i) {
    // Each band takes 12 floats: lower left, lower right, upper right, upper left.
    float *nd = SO->NodeList + 12 * static_cast<size_t>(i);
    const float y0 = ll[1] + b[i], y1 = ll[1] + b[i + 1];
    const float xs[4] = {ll[0], ll[0] + W, ll[0] + W, ll[0]};
    const float ys[4] = {y0, y0, y1, y1};
    for (int k = 0; k < 4; ++k) {
      nd[3 * k] = xs[k];
      nd[3 * k + 1] = ys[k];
      nd[3 * k + 2] = 0.0f;
    }
  }
  // Has to follow the node loop, since the bounds come from the finished coordinates.
  PLIV_SO_MeasureBounds(SO);
  for (int i = 0; i < N; ++i) {
    int *t = SO->FaceSetList + 6 * static_cast<size_t>(i);
    const int n0 = 4 * i;
    // Both triangles run counter-clockwise seen from +z, so their normals agree. Band 1 has nodes
    // 4 to 7 and triangles 4 5 6 and 4 6 7.
    const int tri[6] = {n0, n0 + 1, n0 + 2, n0, n0 + 2, n0 + 3};
    for (int k = 0; k < 6; ++k) t[k] = tri[k];
    const float *c = Cmap->M[i];
    // PermCol has four values per node even for a 3-component map, which is then drawn opaque.
    const float alpha = Cmap->N_Comp == 4 ? c[3] : 1.0f;
    for (int k = 0; k < 4; ++k) {
      float *pc = SO->PermCol + 4 * static_cast<size_t>(n0 + k);
      pc[0] = c[0];
      pc[1] = c[1];
      pc[2] = c[2];
      pc[3] = alpha;
    }
  }
  if (verb >= 2) write_debug_files(SO, Cmap->Name, FuncName, true);
  store_normals(SO);
  SO->glar_NodeList = SO->NodeList;
  SO->glar_FaceSetList = SO->FaceSetList;
  return SO;
}

// Logs that it is obsolete but still builds the surface. It ignores `frac` and `Sgn`, and an alpha
// component in the map is not used.
PLIV_SurfaceObject *PLIV_Cmap_To_SO_old(const PLIV_CmapRows *Cmap, const float ll[3], const float ur[3], int verb) {
  static const char FuncName[] = {"PLIV_Cmap_To_SO_old"};
  PLIV_SL_Err("Function is obsolete.\nUse PLIV_Cmap_To_SO");
  if (!Cmap) {
    PLIV_SL_Err("No Cmap");
    return nullptr;
  }
  const int N = Cmap->N_Col;
  if (N < 1 || !Cmap->M) {
    PLIV_SL_Err("No colours");
    return nullptr;
  }
  if (Cmap->N_Comp != 3 && Cmap->N_Comp != 4) {
    PLIV_SL_Err("Colour map has %d components per colour, not 3 or 4", Cmap->N_Comp);
    return nullptr;
  }
  const float W = ur[0] - ll[0];
  const float dh = (ur[1] - ll[1]) / static_cast<float>(N);
  if (!(dh > 0.0f) || !(W > 0.0f)) {
    PLIV_SL_Err("%s: Bad corners: height per colour %f and width %f must be above 0", FuncName, dh, W);
    return nullptr;
  }
  // One pair of nodes for the bottom edge and one for the top of each band: N = 2 gives 6 nodes.
  const size_t n_node = 2 * static_cast<size_t>(N) + 2;
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->FileType = 7;
  SO->N_Node = static_cast<int>(n_node);
  SO->NodeDim = 3;
  SO->EmbedDim = 2;
  SO->N_FaceSet = 2 * N;
  SO->FaceSetDim = 3;
  SO->idcode_str = static_cast<char *>(calloc(50, 1));
  SO->NodeList = static_cast<float *>(calloc(3 * n_node, sizeof(float)));
  SO->FaceSetList = static_cast<int *>(calloc(6 * static_cast<size_t>(N), sizeof(int)));
  SO->PermCol = static_cast<float *>(calloc(4 * n_node, sizeof(float)));
  if (!SO->idcode_str || !SO->NodeList || !SO->FaceSetList || !SO->PermCol) {
    PLIV_SL_Crit("Failed to allocate");
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  UNIQ_idcode_fill(SO->idcode_str);
  // Bands share their edge nodes: 0 and 1 at the bottom, then 2k on the
  // right and 2k+1 on the left at the top of band k.
  float *nd = SO->NodeList;
  // Only x and y are set here and in the loop; z stays 0 from calloc.
  nd[0] = ll[0];
  nd[1] = ll[1];
  nd[3] = ll[0] + W;
  nd[4] = ll[1];
  for (int k = 1; k <= N; ++k) {
    const float y = ll[1] + static_cast<float>(k) * dh;
    nd[3 * (2 * k)] = ll[0] + W;
    nd[3 * (2 * k) + 1] = y;
    nd[3 * (2 * k + 1)] = ll[0];
    nd[3 * (2 * k + 1) + 1] = y;
  }
  int *t = SO->FaceSetList;
  // Band 0 is written out because its bottom pair runs left, right, while the later pairs run
  // right, left. The general formula with i = 0 would start 1, 0, 2 and turn the triangle over.
  const int first[6] = {0, 1, 2, 2, 3, 0};
  for (int k = 0; k < 6; ++k) t[k] = first[k];
  for (int i = 1; i < N; ++i) {
    // Band 1 gives 3 2 4 and 4 5 3: its bottom edge is the top edge of band 0.
    const int tri[6] = {2 * i + 1, 2 * i, 2 * i + 2, 2 * i + 2, 2 * i + 3, 2 * i + 1};
    for (int k = 0; k < 6; ++k) t[6 * i + k] = tri[k];
  }
  // Node 0 takes colour 0, nodes 2k+1 and 2k+2 colour k, the last node the
  // last colour; alpha is 1, so neighbouring bands blend.
  auto paint = [&](size_t node, int colour) {
    const float *c = Cmap->M[colour];
    float *pc = SO->PermCol + 4 * node;
    pc[0] = c[0];
    pc[1] = c[1];
    pc[2] = c[2];
    pc[3] = 1.0f;
  };
  paint(0, 0);
  for (int k = 0; k < N; ++k) {
    paint(2 * static_cast<size_t>(k) + 1, k);
    paint(2 * static_cast<size_t>(k) + 2, k);
  }
  // The loop ends at node 2N, so the top left node is painted separately. With N = 2, nodes 0 to 2
  // get colour 0 and nodes 3 to 5 colour 1.
  paint(n_node - 1, N - 1);
  if (verb >= 2) write_debug_files(SO, Cmap->Name, FuncName, false);
  store_normals(SO);
  SO->glar_NodeList = SO->NodeList;
  SO->glar_FaceSetList = SO->FaceSetList;
  return SO;
}
