/*
 * Reads a peer's set-up element into a record, then uses that record to spread the rows of result
 * elements over two surface datasets. The copy routine depends on the counts, the left and right
 * splits and the optional index vector stored by the set-up routine, so set-up has to succeed
 * first. Copying runs in two passes: the first turns the rows of each domain into a list of
 * checked moves, the second applies the lists column by column.
 */
#include "surface/datasets/group_correlation_setup.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/geometry_strings.h"
#include "markup/ni_rowtype.h"
#include "runtime/messages.h"
#include "runtime/string_arrays.h"
#include "surface/datasets/surface_dataset_columns.h"
#include "surface/datasets/surface_dataset_report.h"

namespace {

// Text without a leading number becomes 0 through strtod and still returns true; a missing
// attribute leaves *v alone.
bool number_attr(NI_element *nel, const char *name, double *v) {
  const char *s = NI_get_attribute(nel, name);
  if (!s) return false;
  *v = std::strtod(s, nullptr);
  return true;
}

// The two comma-separated counts of `name` into out[]; false when the first
// field is missing.
bool pair_attr(NI_element *nel, const char *name, int out[2]) {
  const char *s = NI_get_attribute(nel, name);
  if (!s) return false;
  char *f0 = PLIV_NI_get_ith_string(s, ",", 0);
  if (!f0) return false;
  out[0] = static_cast<int>(std::strtol(f0, nullptr, 10));
  std::free(f0);
  if (char *f1 = PLIV_NI_get_ith_string(s, ",", 1)) {
    out[1] = static_cast<int>(std::strtol(f1, nullptr, 10));
    std::free(f1);
  }
  return true;
}

// One copy: element row `from` to dataset row `to`.
struct RowMove {
  int from, to;
};

}  // namespace

int PLIV_init_TELSET_setup(NI_stream ns, NI_element *nel, TELVOR_setup *setup, int keep_geom) {
  static const char FuncName[] = {"PLIV_init_TELSET_setup"};
  if (!nel || !setup) return 0;
  setup->ns = ns;
  setup->ready = 0;
  double v = 0;
  if (!number_attr(nel, "ndset_A", &v) || static_cast<long long>(v) <= 1) return 0;
  setup->ndset[0] = static_cast<int>(v);
  if (!number_attr(nel, "ndset_B", &v)) return 0;
  setup->ndset[1] = static_cast<int>(v);
  // Fractions are cut off: 1.9 counts as 1 and is refused, while 2.5 is stored as 2.
  if (!number_attr(nel, "nvec", &v) || static_cast<long long>(v) <= 1 || v > 2147483647.0) return 0;
  setup->nvec = static_cast<int>(v);
  const char *geom = NI_get_attribute(nel, "geometry_string");
  if (!geom) {
    PLIV_DSET_ERR("No geometry string");
    return 0;
  }
  const std::string gcopy = geom;
  THD_3DIM_DATASET *gd = EDIT_geometry_constructor(gcopy.c_str(), "Gavelon");
  if (!gd) {
    PLIV_DSET_ERR("ERROR %s: Could not construct dset from %s\n", FuncName, geom);
    return 0;
  }
  const long long nvox = DSET_NVOX(gd);
  // Peer numbers size the index vector and the domain datasets: a grid or a
  // vector beyond any scan is refused before anything is allocated for it.
  if (nvox > PLIV_GAVCOR_MAX_GRID || setup->nvec > PLIV_GAVCOR_MAX_GRID) {
    THD_free_dataset(gd);
    PLIV_DSET_ERR("Grid of %lld points or nvec=%d is larger than %lld", nvox, setup->nvec, PLIV_GAVCOR_MAX_GRID);
    return 0;
  }
  setup->nvox = static_cast<int>(nvox);
  // With keep_geom the record takes the geometry dataset here, before the grid-size test below, so
  // the caller has to release setup->dset even when a later step returns 0.
  if (keep_geom) {
    setup->dset = gd;
  } else {
    THD_free_dataset(gd);
  }
  if (setup->nvox <= 1) return 0;
  if (number_attr(nel, "seedrad", &v)) setup->seedrad = static_cast<float>(v);
  if (number_attr(nel, "ttest_opcode", &v)) setup->ttestopcode = static_cast<int>(v);
  // Without a split the whole grid counts as the left domain, and the 0 nodes of the right one
  // make the copy routine skip it. The mask counts below fall back on the domain counts, as if no
  // node were masked out.
  if (!pair_attr(nel, "LRpair_nnode", setup->nnode_domain)) {
    setup->nnode_domain[0] = setup->nvox;
    setup->nnode_domain[1] = 0;
  }
  if (!pair_attr(nel, "LRpair_ninmask", setup->nnode_mask)) {
    setup->nnode_mask[0] = setup->nnode_domain[0];
    setup->nnode_mask[1] = setup->nnode_domain[1];
  }
  // A record can be filled again: the earlier vector is freed first, so ivec must be null or a
  // malloc block on entry.
  std::free(setup->ivec);
  setup->ivec = nullptr;
  setup->nivec = 0;
  if (nel->vec_len > 0 && nel->vec_num > 0 && nel->vec && nel->vec[0] && nel->vec_type[0] == NI_INT) {
    // The vector gets nvec entries whatever the element's length, and the zero fill covers the
    // tail: with nvec 10 and 6 rows sent, entries 6 to 9 stay 0 and nivec is 6. The copy routine
    // checks row numbers against nvec before it reads the vector.
    setup->ivec = static_cast<int *>(std::calloc(static_cast<size_t>(setup->nvec), sizeof(int)));
    if (!setup->ivec) {
      PLIV_DSET_CRIT("Failed to allocate");
      return 0;
    }
    const int n = nel->vec_len < setup->nvec ? nel->vec_len : setup->nvec;
    std::memcpy(setup->ivec, nel->vec[0], static_cast<size_t>(n) * sizeof(int));
    setup->nivec = n;
    INFO_message("DEBUG: TELVOR_setup_func has ivec=int[%d]", setup->nivec);
  } else {
    INFO_message("DEBUG: TELVOR_setup_func has ivec=NULL");
  }
  if (const char *t = NI_get_attribute(nel, "target_labels")) {
    std::free(setup->target_labels);
    setup->target_labels = ::strdup(t);
  }
  if (number_attr(nel, "target_nvals", &v)) setup->target_nvals = v < 2 ? 1 : static_cast<int>(v);
  return 1;
}

int PLIV_PopulateDsetsFromTELVORnel(NI_element *nel, TELVOR_setup *setup, PLIV_DSET **sdset) {
  static const char FuncName[] = {"PLIV_PopulateDsetsFromTELVORnel"};
  if (!nel || !setup || !sdset) {
    PLIV_DSET_ERR("NULL input");
    return 0;
  }
  const int rows = nel->vec_len, ncol = nel->vec_num;
  for (int c = 0; c < ncol; ++c)
    if (!nel->vec[c] || nel->vec_type[c] != NI_FLOAT) {
      PLIV_DSET_ERR("Column %d of the result element is not float", c);
      return 0;
    }
  // Without an index vector the row number itself is the node number, so the element must have one
  // row for each grid point.
  if (!setup->ivec && rows != setup->nvox) {
    PLIV_DSET_ERR("nvox=%d, nvec=%d, ivec=NULL\nDid not expect that.", setup->nvox, rows);
    return 0;
  }
  // Plan every move of both domains, and check it, before writing.
  std::vector<RowMove> moves[2];
  for (int dom = 0; dom < 2; ++dom) {
    // An empty domain is skipped before its dataset is looked at, so sdset[dom] may be null for
    // it.
    if (setup->nnode_domain[dom] == 0) continue;
    PLIV_DSET *d = sdset[dom];
    if (!d || !d->dnel) {
      PLIV_DSET_ERR("No target dataset for the %s domain", dom ? "right" : "left");
      return 0;
    }
    if (d->dnel->vec_num < ncol) {
      PLIV_DSET_ERR("Target dataset of the %s domain has %d columns, the result %d", dom ? "right" : "left",
                  d->dnel->vec_num, ncol);
      return 0;
    }
    for (int c = 0; c < ncol; ++c)
      if (!d->dnel->vec[c] || d->dnel->vec_type[c] != NI_FLOAT) {
        PLIV_DSET_ERR("Column %d of the %s target dataset is not float", c, dom ? "right" : "left");
        return 0;
      }
    std::vector<RowMove> &mv = moves[dom];
    if (setup->ivec) {
      if (dom == 0) {
        const int n = setup->nnode_mask[0] < rows ? setup->nnode_mask[0] : rows;
        if (n > setup->nvec) {
          PLIV_DSET_ERR("Result row %d has no index vector entry", setup->nvec);
          return 0;
        }
        for (int j = 0; j < n; ++j) mv.push_back({j, setup->ivec[j]});
      } else {
        for (int i = 0; i < setup->nnode_mask[1]; ++i) {
          // Right-hand rows follow the left in-mask rows, and the vector numbers the right nodes
          // after the left ones, so the left domain's size is taken off. With mask counts 3 and 2
          // and 10 left nodes, row 3 with ivec[3] = 12 goes to right row 2. The sum is long long
          // because two int counts could overflow.
          const long long j = static_cast<long long>(setup->nnode_mask[0]) + i;
          if (j >= rows) break;
          if (j < 0 || j >= setup->nvec) {
            PLIV_DSET_ERR("Result row %lld has no index vector entry", j);
            return 0;
          }
          mv.push_back({static_cast<int>(j), setup->ivec[j] - setup->nnode_domain[0]});
        }
      }
    } else {
      // Rows are split by domain size: with 20 rows and domains of 12 and 8, the left takes 20 - 8
      // = 12 rows from row 0 and the right 20 - 12 = 8 rows from row 12.
      const int first = dom == 0 ? 0 : setup->nnode_domain[0];
      const int n = rows - (dom == 0 ? setup->nnode_domain[1] : setup->nnode_domain[0]);
      for (int r = 0; r < n; ++r) mv.push_back({first + r, r});
    }
    // The counts and the index vector come from the peer, so both ends of each move are bounded
    // here; the write pass below uses them without a test.
    for (const RowMove &m : mv)
      if (m.from < 0 || m.from >= rows || m.to < 0 || m.to >= d->dnel->vec_len) {
        PLIV_DSET_ERR("Result row %d goes to row %d, outside the %d rows of the %s target dataset", m.from, m.to,
                    d->dnel->vec_len, dom ? "right" : "left");
        return 0;
      }
  }
  for (int dom = 0; dom < 2; ++dom) {
    if (setup->nnode_domain[dom] == 0) continue;
    PLIV_DSET *d = sdset[dom];
    // Columns go two at a time, so an odd last one is left out: with 5 columns, 0 to 3 are copied.
    // The ranges are recomputed after the pair is in, since they depend on the new values.
    for (int p = 0; 2 * p + 1 < ncol; ++p) {
      for (int c = 2 * p; c <= 2 * p + 1; ++c) {
        const float *src = static_cast<const float *>(nel->vec[c]);
        float *dst = static_cast<float *>(d->dnel->vec[c]);
        for (const RowMove &m : moves[dom]) dst[m.to] = src[m.from];
      }
      if (!PLIV_UpdateDsetColRange(d, -1)) {
        PLIV_DSET_ERR("Failed to update range");
        return 0;
      }
      NI_set_attribute(d->dnel, "ResetOverlay_Vecs", "yes");
    }
  }
  return 1;
}
