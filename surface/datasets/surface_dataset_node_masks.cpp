// Node masks from files and index lists.
#include "surface/datasets/surface_dataset_node_masks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dataset/editing/calculator_masks.h"
#include "image/files/mri_read_1D.h"
#include "image/mri_image.h"
#include "surface/datasets/surface_dataset_report.h"

namespace {

// The value bad matters only when there is a mask to join; operator_refused tests for it.
enum class Join { bad, union_of, intersection };

// The operator rule: "or" anywhere (tested first) or no text is union,
// else "and" anywhere is intersection.
Join judge_operator(const char *oper) {
  // The substring test makes "nor" and "and/or" unions, while "AND" in capitals matches neither
  // word and is bad.
  if (oper == nullptr || oper[0] == '\0' || std::strstr(oper, "or") != nullptr) return Join::union_of;
  if (std::strstr(oper, "and") != nullptr) return Join::intersection;
  return Join::bad;
}

int count_in(const unsigned char *mask, int N_Node) {
  int n = 0;
  for (int i = 0; i < N_Node; ++i)
    if (mask[i]) ++n;
  return n;
}

// Owns the table read from a mask file.
struct Table {
  // Stays null until a read succeeds; rows, cols and values dereference it, so they may be called
  // only after that. Pass a Table by reference, because a copy would free the image a second time.
  MRI_IMAGE *im = nullptr;
  ~Table() {
    if (im) mri_free(im);
  }
  // Table rows run along nx, so the values of a single column lie next to each other and
  // values()[r] is row r.
  int rows() const { return im->nx; }
  int cols() const { return im->ny; }
  const float *values() const { return MRI_FLOAT_PTR(im); }
};

// Steps shared by the two file routines: the name, the read and the shape.
bool read_one_column(const char *FuncName, const char *fname, Table &t) {
  if (fname == nullptr) {
    PLIV_DSET_ERR("NULL input");
    return false;
  }
  t.im = mri_read_1D(fname);
  if (t.im == nullptr) {
    PLIV_DSET_ERR("Failed to read mask file");
    return false;
  }
  if (t.rows() <= 0) {
    PLIV_DSET_ERR("Empty file");
    return false;
  }
  if (t.cols() != 1) {
    PLIV_DSET_ERR("nmask file must have\n 1 column.");
    std::fprintf(stderr, "Have %d columns!\n", t.cols());
    return false;
  }
  return true;
}

// Hands back the file's own mask `own` (0/1 over N_Node) as the result:
// a new array without a handed-in mask, else the handed-in mask joined
// with it in place (only now, after every test passed).
unsigned char *finish(const char *FuncName, const std::vector<unsigned char> &own, int N_Node, unsigned char *mask,
                      const char *oper, int *N_inmask) {
  // Callers must run operator_refused first: here every operator that is not a union is carried
  // out as an intersection. The vector own must hold N_Node entries.
  unsigned char *out = mask;
  if (mask == nullptr) {
    // At least one byte is requested, so that a node count of 0 still gives a non-null result that
    // differs from failure.
    out = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(N_Node > 0 ? N_Node : 1)));
    if (out == nullptr) {
      PLIV_DSET_CRIT("Failed to allocate");
      return nullptr;
    }
    if (N_Node > 0) std::memcpy(out, own.data(), static_cast<size_t>(N_Node));
  } else if (judge_operator(oper) == Join::union_of) {
    for (int i = 0; i < N_Node; ++i)
      if (own[i]) mask[i] = 1;
  } else {
    // A plain intersection: a node listed twice is neither refused as "not binary" nor kept where the mask dropped it.
    for (int i = 0; i < N_Node; ++i) mask[i] = (mask[i] && own[i]) ? 1 : 0;
  }
  // Counted after the join. With mask 1,1,0,0 and own 0,1,1,0 a union gives 1,1,1,0 and a count of
  // 3, an intersection 0,1,0,0 and a count of 1.
  if (N_inmask) *N_inmask = count_in(out, N_Node);
  return out;
}

bool operator_refused(const char *FuncName, const unsigned char *mask, const char *oper) {
  // Without a handed-in mask there is nothing to join, so the operator text is not looked at and
  // cannot fail the call.
  if (mask != nullptr && judge_operator(oper) == Join::bad) {
    PLIV_DSET_ERR("Bad operator\n");
    return true;
  }
  return false;
}

// The common reporting of list entries outside [0, N).
struct Ignored {
  const char *FuncName;
  int n = 0;
  void add() {
    // The warning comes with the first ignored entry only; later ones just raise the count for the
    // summary.
    if (n++ == 0) PLIV_DSET_WARN("Values in ind_list exceed N_mask!\n");
  }
  void summary(int N) const {
    if (n > 0)
      std::fprintf(stderr, "%s:   %d values in indexlist ignored because they are >= N_mask of %d\n", FuncName, n, N);
  }
};

}  // namespace

unsigned char *PLIV_load_1D_n_mask(const char *fname, int N_Node, unsigned char *mask, const char *oper,
                                   int *N_inmask) {
  static const char FuncName[] = {"PLIV_load_1D_n_mask"};
  // Set before the first test, so that each early return leaves -1 in the count.
  if (N_inmask) *N_inmask = -1;
  Table t;
  if (!read_one_column(FuncName, fname, t)) return nullptr;
  if (operator_refused(FuncName, mask, oper)) return nullptr;
  // The file's nodes are gathered here and not in the handed-in mask, so a bad index in the last
  // row leaves that mask as it was.
  std::vector<unsigned char> own(static_cast<size_t>(N_Node > 0 ? N_Node : 0), 0);
  const float *v = t.values();
  for (int r = 0; r < t.rows(); ++r) {
    // Written so that a NaN fails too; the int test covers node counts
    // that single precision rounds up.
    const bool inside = v[r] >= 0.0f && v[r] < static_cast<float>(N_Node) && static_cast<int>(v[r]) < N_Node;
    // One bad value refuses the whole file. With N_Node 5, the value 4.9 passes and marks node 4,
    // while 5.0 is refused, and so is -0.5, although truncation would turn it into 0.
    if (!inside) {
      PLIV_DSET_ERR("Bad indices in mask file.\nValues either < 0 or >= number\nof nodes in surface.");
      return nullptr;
    }
    const int k = static_cast<int>(v[r]);
    own[static_cast<size_t>(k)] = 1;
  }
  return finish(FuncName, own, N_Node, mask, oper, N_inmask);
}

unsigned char *PLIV_load_1D_b_mask(const char *fname, int N_Node, unsigned char *mask, const char *oper,
                                   int *N_inmask) {
  static const char FuncName[] = {"PLIV_load_1D_b_mask"};
  if (N_inmask) *N_inmask = -1;
  Table t;
  if (!read_one_column(FuncName, fname, t)) return nullptr;
  // Since read_one_column has refused an empty table, passing this test also means N_Node is above
  // 0, which the unclamped size below relies on.
  if (t.rows() != N_Node) {
    PLIV_DSET_ERR("Number of rows in mask file is not \nequal to number of nodes in surface.\n");
    return nullptr;
  }
  if (operator_refused(FuncName, mask, oper)) return nullptr;
  std::vector<unsigned char> own(static_cast<size_t>(N_Node), 0);
  const float *v = t.values();
  // Values 0.9 and -0.9 truncate to 0 and drop their node; 1.2 and -3 keep it. A NaN is unequal to
  // 0 and keeps its node.
  for (int r = 0; r < N_Node; ++r) own[static_cast<size_t>(r)] = std::trunc(v[r]) != 0.0f ? 1 : 0;
  return finish(FuncName, own, N_Node, mask, oper, N_inmask);
}

unsigned char *PLIV_get_c_mask(const char *expr, int N_Node, unsigned char *mask, const char *oper, int *N_inmask) {
  static const char FuncName[] = {"PLIV_get_c_mask"};
  if (N_inmask) *N_inmask = -1;
  if (expr == nullptr) {
    PLIV_DSET_ERR("NULL input");
    return nullptr;
  }
  int len = 0;
  // The returned array belongs to this routine and is freed on each path below.
  unsigned char *got = EDT_calcmask(expr, &len, N_Node);
  if (got == nullptr) {
    PLIV_DSET_ERR("Failed to compute mask from -cmask option");
    return nullptr;
  }
  if (len != N_Node) {
    PLIV_DSET_ERR("Input and cmask datasets do not have the same dimensions\n");
    std::fprintf(stderr, "Have %d in mask and %d nodes\n", len, N_Node);
    std::free(got);
    return nullptr;
  }
  // A refused operator leaves the handed-in mask to its owner.
  if (operator_refused(FuncName, mask, oper)) {
    std::free(got);
    return nullptr;
  }
  std::vector<unsigned char> own(got, got + N_Node);
  std::free(got);
  return finish(FuncName, own, N_Node, mask, oper, N_inmask);
}

unsigned char *PLIV_load_all_command_masks(const char *bmaskname, const char *nmaskname, const char *cmask, int N_Node,
                                           int *N_inmask) {
  static const char FuncName[] = {"PLIV_load_all_command_masks"};
  // Stands in for an omitted count, so that the code below can read and write *count without
  // testing the pointer.
  int scratch = -1;
  int *count = N_inmask ? N_inmask : &scratch;
  *count = -1;
  unsigned char *m = nullptr;
  // A loader that fails does not free the mask handed to it, so m still holds the result of the
  // earlier steps and is released here; it may be null.
  auto fail = [&]() -> unsigned char * {
    std::free(m);  // every mask held here was made by this call
    PLIV_DSET_ERR("Failed loading mask");
    *count = -1;
    return nullptr;
  };
  if (bmaskname != nullptr) {
    m = PLIV_load_1D_b_mask(bmaskname, N_Node, nullptr, "and", count);
    if (m == nullptr) return fail();
  }
  if (cmask != nullptr) {
    // The result goes to r first, because assigning a null directly to m would lose the earlier
    // mask. On success r equals m if m was already a mask, and is a new array if m was null.
    unsigned char *r = PLIV_get_c_mask(cmask, N_Node, m, "and", count);
    if (r == nullptr) return fail();
    m = r;
  }
  if (nmaskname != nullptr) {
    unsigned char *r = PLIV_load_1D_n_mask(nmaskname, N_Node, m, "and", count);
    if (r == nullptr) return fail();
    m = r;
  }
  // A loader that succeeds writes a count of 0 or more, so -1 can remain only when no mask was
  // named. Turning it into 0 lets the caller tell that case from a failure, which also returns
  // null.
  if (*count < 0) *count = 0;
  return m;
}

unsigned char *PLIV_indexlist_2_bytemask(const int *ind_list, int N_ind_list, int N_mask, int *N_ok) {
  static const char FuncName[] = {"PLIV_indexlist_2_bytemask"};
  if (N_ok) *N_ok = -1;
  if (ind_list == nullptr) {
    PLIV_DSET_ERR("NULL ind_list");
    return nullptr;
  }
  auto *out = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(N_mask > 0 ? N_mask : 1), 1));
  if (out == nullptr) {
    PLIV_DSET_CRIT("Failed to allocate (macro)");
    return nullptr;
  }
  Ignored ignored{FuncName};
  int taken = 0;
  for (int j = 0; j < N_ind_list; ++j) {
    const int k = ind_list[j];
    if (k < 0 || k >= N_mask) {
      ignored.add();
      continue;
    }
    out[k] = 1;
    // Counts list entries, not distinct nodes: the list 3,3,7 with N_mask 5 sets one byte, takes 2
    // entries and ignores 1.
    ++taken;
  }
  ignored.summary(N_mask);
  if (N_ok) *N_ok = taken;
  return out;
}

unsigned char *PLIV_Meshbmask_2_IndexListbmask(const unsigned char *bmask, int N_bmask, const int *ind_list,
                                               int N_ind_list, int *N_ok) {
  static const char FuncName[] = {"PLIV_Meshbmask_2_IndexListbmask"};
  if (N_ok) *N_ok = -1;
  if (ind_list == nullptr) {
    PLIV_DSET_ERR("NULL ind_list");
    return nullptr;
  }
  auto *out = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(N_ind_list > 0 ? N_ind_list : 1), 1));
  if (out == nullptr) {
    PLIV_DSET_CRIT("Failed to allocate (macro)");
    return nullptr;
  }
  // Without a node mask each entry is kept and N_bmask plays no part.
  if (bmask == nullptr) {
    for (int j = 0; j < N_ind_list; ++j) out[j] = 1;
    if (N_ok) *N_ok = N_ind_list > 0 ? N_ind_list : 0;
    return out;
  }
  Ignored ignored{FuncName};
  int set = 0;
  for (int j = 0; j < N_ind_list; ++j) {
    const int k = ind_list[j];
    if (k < 0 || k >= N_bmask) {
      ignored.add();
      continue;
    }
    // The result is indexed by list position, not by node: bmask 0,1,1 with the list 2,0,1,2 gives
    // 1,0,1,1 and a count of 3.
    if (bmask[k]) {
      out[j] = 1;
      ++set;
    }
  }
  ignored.summary(N_bmask);
  if (N_ok) *N_ok = set;
  return out;
}
