/*
 * Turns one float per surface node into an element holding each node's index and its red, green,
 * blue and alpha bytes. One static context keeps the colour map, options, range and buffers
 * between calls: the first call for an identifier builds it from that call's values, and later
 * calls map their values through the same range. A different identifier or node count forces a
 * rebuild. The whole program shares this state, so calls must not overlap, and alternating between
 * two identifiers computes the range again at every switch.
 */
#include "surface/link/node_colour_elements.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/colour/overlay_value_vectors.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/colour/value_colour_mapping.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_bare_columns.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"

namespace {

// The colouring in progress: one for the whole program.
struct ColouringContext {
  std::string instance;                  // empty at start
  // Zero makes the next call build the context. It rises only once an element is complete, so when
  // the first call fails after the build, the next one computes the range afresh.
  int count = 0;                         // elements made for the instance
  const PLIV_COLOR_MAP *cmap = nullptr;  // the database's own, never freed here
  PLIV_HUEMARK_OPT *opt = nullptr;
  PLIV_COLOR_SCALED_VECT *SV = nullptr;
  std::vector<int> node;            // 0 .. N_Node-1
  std::vector<unsigned char> rgba;  // 4 per node
};

ColouringContext ctx;

void release_context() {
  PLIV_FreeHuemarkOpt(ctx.opt);
  ctx.opt = nullptr;
  PLIV_Free_ColorScaledVect(ctx.SV);
  ctx.SV = nullptr;
  ctx.node.clear();
  ctx.node.shrink_to_fit();
  ctx.rgba.clear();
  ctx.rgba.shrink_to_fit();
  ctx.cmap = nullptr;
  ctx.instance.clear();
  ctx.count = 0;
}

// Builds the map, options, range and buffers for N values; false after a
// message (the context is then left partly built and rebuilt next time).
bool build_context(const char *FuncName, const float *V, int N) {
  // A partly built context, or one for another node count, arrives here without passing through
  // release_context, so its options and vector are freed first.
  PLIV_FreeHuemarkOpt(ctx.opt);
  ctx.opt = nullptr;
  PLIV_Free_ColorScaledVect(ctx.SV);
  ctx.SV = nullptr;
  ctx.cmap = PLIV_FindNamedColMap("byr64");
  if (!ctx.cmap) {
    std::fprintf(stderr, "Error %s: Could not get standard colormap.\n", FuncName);
    return false;
  }
  ctx.opt = PLIV_HuemarkOptInit();
  if (!ctx.opt) {
    std::fprintf(stderr, "Error %s: Could not get scaling option structure.\n", FuncName);
    return false;
  }
  ctx.opt->ApplyClip = false;
  ctx.opt->MaskZero = false;
  float perc[2] = {0.0f, 100.0f}, range[2] = {0.0f, 0.0f};
  int irange[2] = {0, 0};
  float *sorted = PLIV_PercRange(V, nullptr, N, perc, range, irange);
  if (!sorted) {
    PLIV_SL_Err("Could not find the range of the node values.");
    return false;
  }
  float lo = range[0], hi = range[1];
  // Widens a range that straddles zero to the larger magnitude on both sides, which puts zero in
  // the middle: -2 to 5 becomes -5 to 5, -7 to 3 becomes -7 to 7, and 1 to 4 stays as it is. The
  // test reads sorted, so the array is freed only afterwards.
  if (sorted[0] < 0.0f && sorted[N - 1] > 0.0f) {
    if (std::fabs(lo) > hi)
      hi = -lo;
    else
      lo = -hi;
  }
  std::free(sorted);
  ctx.opt->IntRange[0] = lo;
  ctx.opt->IntRange[1] = hi;
  ctx.opt->BrightFact = 1.0f;
  ctx.SV = PLIV_Create_ColorScaledVect(N, 0);
  if (!ctx.SV) {
    std::fprintf(stderr, "Error %s: Could not allocate for SV.\n", FuncName);
    return false;
  }
  ctx.node.resize(static_cast<size_t>(N));
  ctx.rgba.assign(4 * static_cast<size_t>(N), 0);
  for (int i = 0; i < N; ++i) ctx.node[static_cast<size_t>(i)] = i;
  return true;
}

}  // namespace

NI_element *PLIV_NodeVal2irgba_nel(const PLIV_SurfaceObject *SO, const float *V, const char *instanceID, int cleanup) {
  static const char FuncName[] = {"PLIV_NodeVal2irgba_nel"};
  // Handled ahead of the argument checks, so a release call may pass null for everything else.
  if (cleanup == PLIV_IRGBA_RELEASE) {
    release_context();
    return nullptr;
  }
  if (!instanceID) {
    PLIV_SL_Err("This function requires instanceID to be non-null.");
    return nullptr;
  }
  if (!SO || !V || SO->N_Node < 1) {
    PLIV_SL_Err("Null surface, surface without nodes or null values.");
    return nullptr;
  }
  const int N = SO->N_Node;
  if (ctx.instance != instanceID) {
    // The release also clears the stored identifier, so the new one must be assigned after it.
    if (ctx.count != 0) release_context();
    ctx.count = 0;
    ctx.instance = instanceID;
  }
  // A context built for another node count cannot colour these values.
  if (ctx.count != 0 && (!ctx.SV || ctx.SV->N_Node != N)) ctx.count = 0;
  if (ctx.count == 0 && !build_context(FuncName, V, N)) return nullptr;

  std::vector<float> vals(V, V + N);  // the mapping may clip in place
  if (!PLIV_Huemark(vals.data(), N, static_cast<float>(ctx.opt->IntRange[0]), static_cast<float>(ctx.opt->IntRange[1]),
                    ctx.cmap, ctx.opt, ctx.SV)) {
    std::fprintf(stderr, "Error %s: Failed in PLIV_Huemark.\n", FuncName);
    return nullptr;
  }
  for (size_t i = 0; i < static_cast<size_t>(N); ++i) {
    // The conversion truncates: 0.5 gives 127 and 1.0 gives 255. cV holds three values per node
    // and rgba four bytes, so node 2 reads from index 6 and writes from index 8.
    for (size_t c = 0; c < 3; ++c) ctx.rgba[4 * i + c] = static_cast<unsigned char>(ctx.SV->cV[3 * i + c] * 255.0f);
    ctx.rgba[4 * i + 3] = 255;
  }

  PLIV_set_dset_quiet(1);
  NI_element *nel = PLIV_NewNel(PLIV_NODE_RGBAb, SO->idcode_str, nullptr, N, nullptr, nullptr);
  if (!nel) {
    std::fprintf(stderr, "Error  %s:\nFailed in PLIV_NewNel", FuncName);
    return nullptr;
  }
  NI_set_attribute(nel, "surface_idcode", SO->idcode_str ? SO->idcode_str : "~");
  struct Column {
    const char *label;
    int type;
    const void *data;
    int stride;
  };
  // The colour columns share one interleaved buffer, each starting at its own byte and stepping by
  // 4: green of node 2 is byte 1 + 2 * 4 = 9.
  const Column cols[] = {{"node index", PLIV_NODE_INDEX, ctx.node.data(), 1},
                         {"red", PLIV_NODE_Rb, ctx.rgba.data() + 0, 4},
                         {"green", PLIV_NODE_Gb, ctx.rgba.data() + 1, 4},
                         {"blue", PLIV_NODE_Bb, ctx.rgba.data() + 2, 4},
                         {"alpha", PLIV_NODE_Ab, ctx.rgba.data() + 3, 4}};
  for (const Column &c : cols) {
    PLIV_set_dset_quiet(1);
    if (!PLIV_AddNelCol(nel, c.label, c.type, c.data, nullptr, c.stride)) {
      std::fprintf(stderr, "Error  %s:\nFailed in PLIV_AddNelCol", FuncName);
      NI_free_element(nel);
      return nullptr;
    }
  }
  ++ctx.count;
  if (cleanup == PLIV_IRGBA_LAST) release_context();
  return nel;
}
