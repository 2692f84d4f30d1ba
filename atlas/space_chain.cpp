/*
 * Finds how to get from one template space to another. build_space_graph turns the space and
 * transform lists into neighbour and distance arrays; space_transform_chain looks up both names,
 * shortest_space_chain runs Dijkstra over those arrays, and chain_from_space_path copies one
 * transform per step. compact_transform_chain multiplies neighbouring affine steps, and
 * spaces_equivalent asks whether only identity remains. The graph is shared state whose nodes are
 * positions in the global space list, so it must be built before a search and rebuilt when that
 * list changes.
 */
#include "atlas/space_chain.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numeric/dijkstra.h"
#include "numeric/matrix.h"
#include "numeric/matrix_solve.h"
#include "runtime/messages.h"
#include "runtime/trace.h"

namespace {

// The space graph, indexed by position in the global space list.
int* space_graph_count = nullptr;
// Row i holds space_graph_count[i] neighbour positions, and the same slot of space_graph_dist
// holds the distance to that neighbour. A space without neighbours keeps a null row.
int** space_graph_links = nullptr;
float** space_graph_dist = nullptr;
// The number of rows reset_space_graph has to free, and the list size that shortest_space_chain
// compares before it trusts the positions.
int space_graph_n = 0;

int dbg() { return atlas_debug_level(); }

// A null on either side counts as different, so two records that both lack a name do not match.
bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

char* dupz(const char* s) { return s ? strdup(s) : nullptr; }

using M4 = double[4][4];

// The 12 values are read row by row, so v[7] lands in m[1][3], the shift of the second axis. The
// added bottom row 0 0 0 1 makes the matrix square, as multiplying and inverting need.
void to_m4(const float* v, M4 m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = v[4 * r + c];
  m[3][0] = m[3][1] = m[3][2] = 0.0;
  m[3][3] = 1.0;
}

// The bottom row can be dropped because products and inverses of affine matrices keep it at 0 0 0
// 1.
void from_m4(const M4 m, float* v) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) v[4 * r + c] = (float)m[r][c];
}

// The 4 x 4 matrix as a record of the matrix package, and back.
void to_matrix(const M4 m, matrix* out) {
  if (!matrix_create(4, 4, out)) return;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out->elts[r][c] = m[r][c];
}

void from_matrix(const matrix& m, M4 out) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r][c] = m.elts[r][c];
}

// out = a * b with matrix_multiply.
void mul_m4(const M4 a, const M4 b, M4 out) {
  matrix ma, mb, mp;
  matrix_initialize(&ma);
  matrix_initialize(&mb);
  matrix_initialize(&mp);
  to_matrix(a, &ma);
  to_matrix(b, &mb);
  // The inputs were copied into ma and mb, so out may be the same array as a or b;
  // combine_affine_pair depends on this.
  if (matrix_multiply(ma, mb, &mp)) from_matrix(mp, out);
  matrix_destroy(&ma);
  matrix_destroy(&mb);
  matrix_destroy(&mp);
}

// The inverse with matrix_inverse; false when a pivot falls below 1e-10 in
// magnitude after partial pivoting (the matrix is taken as singular).
bool invert_m4(const M4 a, M4 inv) {
  matrix m, mi;
  matrix_initialize(&m);
  matrix_initialize(&mi);
  to_matrix(a, &m);
  const bool ok = matrix_inverse(m, &mi) != 0;
  // On failure inv is not written, and invert_affine then returns before it touches the
  // transform's values.
  if (ok) from_matrix(mi, inv);
  matrix_destroy(&m);
  matrix_destroy(&mi);
  return ok;
}

ATLAS_XFORM_LIST* one_identity_chain(const char* name) { return identity_xform_chain(name); }

}  // namespace

// The record carries one value, not the 12 of an affine, so code must go by its type before
// reading a matrix from it. Null comes back only when the record itself can't be allocated; a
// failed string or value allocation leaves that field null.
ATLAS_XFORM* new_identity_transform(void) {
  ATLAS_XFORM* xf = (ATLAS_XFORM*)std::calloc(1, sizeof(ATLAS_XFORM));
  if (!xf) return nullptr;
  xf->xform_type = dupz("Identity");
  xf->xform_name = dupz("Identity");
  xf->source = dupz("");
  xf->dest = dupz("");
  xf->coord_order = dupz("rai");
  xf->dist = 0.01f;
  xf->inverse = 0;
  xf->post = 1;
  xf->nelts = 1;
  xf->xform = (float*)std::calloc(1, sizeof(float));
  if (xf->xform) xf->xform[0] = 1.0f;
  return xf;
}

// Frees the rows while the outer arrays still exist, then nulls everything, so it can be called
// repeatedly or on a partly allocated graph.
void reset_space_graph(void) {
  for (int i = 0; i < space_graph_n; ++i) {
    if (space_graph_links) std::free(space_graph_links[i]);
    if (space_graph_dist) std::free(space_graph_dist[i]);
  }
  std::free(space_graph_count);
  std::free(space_graph_links);
  std::free(space_graph_dist);
  space_graph_count = nullptr;
  space_graph_links = nullptr;
  space_graph_dist = nullptr;
  space_graph_n = 0;
}

int build_space_graph(ATLAS_SPACE_LIST* at_spl, ATLAS_XFORM_LIST* atl_xfl) {
  ENTRY("build_space_graph");
  // The old graph goes first, so a return for an empty space list can't leave links that refer to
  // an earlier list.
  reset_space_graph();
  if (!at_spl || at_spl->nspaces <= 0) {
    if (dbg() > 1) INFO_message("no spaces to compute paths among");
    RETURN(-1);
  }
  int n = at_spl->nspaces;
  if (dbg() > 2) INFO_message("initial memory allocation for neighbors: nspaces = %d", n);
  space_graph_count = (int*)std::calloc(n, sizeof(int));
  space_graph_links = (int**)std::calloc(n, sizeof(int*));
  space_graph_dist = (float**)std::calloc(n, sizeof(float*));
  if (!space_graph_count || !space_graph_links || !space_graph_dist) {
    WARNING_message("Could not allocate space for atlas neighborhood.");
    reset_space_graph();
    RETURN(-1);
  }
  // Set only once all three outer arrays exist. The failure path above therefore resets with a
  // count of 0 and does not look for rows.
  space_graph_n = n;
  for (int i = 0; i < n; ++i) {
    int cnt = 0;
    for (int j = 0; j < n; ++j) {
      // Both (i, j) and (j, i) are visited, so one invertible transform gives an edge each way,
      // while one that can't be inverted gives only the edge in its declared direction.
      if (j == i) continue;
      ATLAS_SPACE* a = at_spl->space + i;
      ATLAS_SPACE* b = at_spl->space + j;
      if (dbg() > 1)
        INFO_message("Computing path from %s(%d) to %s(%d)", a->atlas_space ? a->atlas_space : "",
                     i, b->atlas_space ? b->atlas_space : "", j);
      int inv = 0;
      ATLAS_XFORM* xf = link_transform_between(atl_xfl, a, b, &inv);
      if (!xf) continue;
      int* nl = (int*)std::realloc(space_graph_links[i], sizeof(int) * (cnt + 1));
      // A successful realloc may have moved the row and released the old block, so the new pointer
      // is stored before the second allocation is checked.
      if (nl) space_graph_links[i] = nl;
      float* nd = (float*)std::realloc(space_graph_dist[i], sizeof(float) * (cnt + 1));
      if (nd) space_graph_dist[i] = nd;
      if (!nl || !nd) {
        WARNING_message("Could not allocate space for atlas neighborhood");
        RETURN(-1);
      }
      space_graph_links[i][cnt] = j;
      space_graph_dist[i][cnt] = xf->dist;
      ++cnt;
      space_graph_count[i] = cnt;
      if (dbg() > 1) {
        INFO_message("neighbor found for space %d with space %d", i, j);
        INFO_message("xform %s with dist %f", xf->xform_name ? xf->xform_name : "", xf->dist);
      }
    }
    space_graph_count[i] = cnt;
  }
  RETURN(0);
}

// A forward transform wins over a reverse one whatever their distances, and the first declared
// wins among duplicates. The result is the list's own record, unaltered and not to be freed. With
// only A to B declared, asking for B to A returns that record with *inv_xf set to 1, and the
// caller must run it backwards.
ATLAS_XFORM* link_transform_between(ATLAS_XFORM_LIST* atl_xfl, ATLAS_SPACE* a, ATLAS_SPACE* b,
                                    int* inv_xf) {
  if (inv_xf) *inv_xf = 0;
  if (!atl_xfl || !a || !b) return nullptr;
  for (int k = 0; k < atl_xfl->nxforms; ++k) {
    ATLAS_XFORM* xf = atl_xfl->xform + k;
    if (same(xf->source, a->atlas_space) && same(xf->dest, b->atlas_space)) return xf;
  }
  for (int k = 0; k < atl_xfl->nxforms; ++k) {
    ATLAS_XFORM* xf = atl_xfl->xform + k;
    if (!(same(xf->source, b->atlas_space) && same(xf->dest, a->atlas_space))) continue;
    ATLAS_XFORM cp;
    if (dup_atlas_xform(xf, &cp)) {
      free_xform_fields(&cp);
      WARNING_message("Could not create copy of xform for path");
      return nullptr;
    }
    // The trial needs a copy because resolve_xform_inverse overwrites an affine's matrix. A
    // singular matrix fails here, and the loop goes on to the next reverse candidate.
    cp.inverse = 1;
    int bad = resolve_xform_inverse(&cp);
    free_xform_fields(&cp);
    if (!bad) {
      if (dbg() > 1) INFO_message("Using invertible transform in path from %s to %s", xf->source, xf->dest);
      if (inv_xf) *inv_xf = 1;
      return xf;
    }
    if (dbg() > 1) INFO_message("Can not invert transform in path from %s to %s", xf->source, xf->dest);
  }
  return nullptr;
}

// Clears dst without freeing it, so dst must own nothing on entry. A null text field in src gives
// 1 even though the remaining fields are copied, so after a failure the caller still has to
// release what dst holds.
int dup_atlas_xform(ATLAS_XFORM* src, ATLAS_XFORM* dst) {
  std::memset(dst, 0, sizeof(ATLAS_XFORM));
  if (!src) return 1;
  const char* t[5] = {src->xform_type, src->xform_name, src->source, src->dest, src->coord_order};
  char** d[5] = {&dst->xform_type, &dst->xform_name, &dst->source, &dst->dest, &dst->coord_order};
  int bad = 0;
  for (int i = 0; i < 5; ++i) {
    if (!t[i]) {
      bad = 1;
      continue;
    }
    *d[i] = strdup(t[i]);
    if (!*d[i]) bad = 1;
  }
  dst->dist = src->dist;
  dst->inverse = src->inverse;
  dst->post = src->post;
  dst->nelts = src->nelts;
  if (src->nelts > 0) {
    dst->xform = (float*)std::calloc(src->nelts, sizeof(float));
    if (!dst->xform) return 1;
    if (src->xform) std::memcpy(dst->xform, src->xform, sizeof(float) * src->nelts);
  }
  return bad;
}

// An affine has its matrix replaced by the inverse and its flag cleared, so a second call does not
// invert it back. Identity only loses the flag. The two piecewise types keep the flag at 1, and
// their direction must still be honoured when they are applied. A result of 1 means that the type
// or the matrix has no inverse here.
int resolve_xform_inverse(ATLAS_XFORM* xf) {
  if (!xf || xf->inverse == 0) return 0;
  xf->inverse = 0;
  const char* t = xf->xform_type ? xf->xform_type : "";
  if (std::strcmp(t, "Identity") == 0) return 0;
  if (std::strcmp(t, "Affine") == 0) return invert_affine(xf);
  if (std::strcmp(t, "12-piece") == 0 || std::strcmp(t, "drummel_mni2tt") == 0) {
    xf->inverse = 1;
    return 0;
  }
  return 1;
}

// Works in place: x' = 2x + 10 becomes x = 0.5x' - 5, so scale 2 with shift 10 turns into scale
// 0.5 with shift -5. A singular matrix gives 1 with the values unchanged.
int invert_affine(ATLAS_XFORM* xf) {
  ENTRY("invert_affine");
  // an affine transform needs its 12 values
  if (!xf || !xf->xform || xf->nelts < 12) RETURN(1);
  M4 m, inv;
  to_m4(xf->xform, m);
  if (!invert_m4(m, inv)) RETURN(1);
  from_m4(inv, xf->xform);
  RETURN(0);
}

ATLAS_XFORM_LIST* shortest_space_chain(ATLAS_SPACE* s1, ATLAS_SPACE* s2) {
  ATLAS_SPACE_LIST* asl = get_global_space_list();
  int i1 = (s1 && asl) ? space_index_in_list(asl, s1) : -1;
  if (i1 < 0) {
    ERROR_message("input space %s/%s not in atlas_spaces", s1 && s1->atlas_space ? s1->atlas_space : "NULL",
                  s1 && s1->generic_space ? s1->generic_space : "NULL");
    print_space_list(nullptr);
    return nullptr;
  }
  int i2 = (s2 && asl) ? space_index_in_list(asl, s2) : -1;
  if (i2 < 0) {
    ERROR_message("destination space %s/%s not in atlas_spaces",
                  s2 && s2->atlas_space ? s2->atlas_space : "NULL",
                  s2 && s2->generic_space ? s2->generic_space : "NULL");
    return nullptr;
  }
  // i1 and i2 are positions in the current list and mean nothing in a graph built over another
  // number of spaces. This null is silent, and callers see it just as they see a missing path.
  if (!space_graph_count || !space_graph_links || !space_graph_dist || space_graph_n != asl->nspaces)
    return nullptr;
  float total = 0.0f;
  int npath = 0;
  int* path = PLIV_Dijkstra_generic(asl->nspaces, nullptr, -1, 0, space_graph_count, space_graph_links,
                                    space_graph_dist, i1, i2, nullptr, nullptr, 1, &total, &npath, 0);
  if (path == nullptr || npath < 1) {
    std::free(path);
    if (dbg() > 1) std::fprintf(stderr, "No path found in Dijkstra from %d to %d space", i1, i2);
    return nullptr;
  }
  if (dbg() > 1) {
    INFO_message("Number of spaces to traverse %d with distance %.2f ", npath, total);
    std::fprintf(stderr, "spaces in chain by index: ");
    for (int k = 0; k < npath; ++k) std::fprintf(stderr, "%d ", path[k]);
    std::fprintf(stderr, "\n");
  }
  ATLAS_XFORM_LIST* chain = chain_from_space_path(path, npath, get_global_xform_list(), asl);
  std::free(path);
  return chain;
}

// A path of N_n spaces needs N_n - 1 transforms: path 4, 0, 2 gives the step from 4 to 0 and then
// the step from 0 to 2. A path of a single space gives null, not an empty chain.
ATLAS_XFORM_LIST* chain_from_space_path(int* nPath, int N_n, ATLAS_XFORM_LIST* atl_xfl,
                                        ATLAS_SPACE_LIST* at_spl) {
  if (!nPath || N_n < 2 || !at_spl) return nullptr;
  ATLAS_XFORM_LIST* xfl = (ATLAS_XFORM_LIST*)std::calloc(1, sizeof(ATLAS_XFORM_LIST));
  if (!xfl) return nullptr;
  xfl->xform = (ATLAS_XFORM*)std::calloc(N_n - 1, sizeof(ATLAS_XFORM));
  if (!xfl->xform) {
    std::free(xfl);
    return nullptr;
  }
  // The full count is set before any copy is made; the zeroed records let the failure path below
  // release a list that is only partly filled.
  xfl->nxforms = N_n - 1;
  for (int k = 0; k < N_n - 1; ++k) {
    ATLAS_SPACE* a = at_spl->space + nPath[k];
    ATLAS_SPACE* b = at_spl->space + nPath[k + 1];
    int inv = 0;
    ATLAS_XFORM* xf = link_transform_between(atl_xfl, a, b, &inv);
    if (!xf || dup_atlas_xform(xf, xfl->xform + k)) {
      WARNING_message("Could not create copy of xform for path");
      free_xform_list(xfl);
      return nullptr;
    }
    if (dbg() > 1)
      INFO_message("space%d %s to space%d %s using xform %s", k, a->atlas_space, k + 1, b->atlas_space,
                   xf->xform_name);
    // The flag is flipped, not set: a transform already declared with inverse 1 and now run
    // backwards ends up with 0.
    if (inv) xfl->xform[k].inverse = !xf->inverse;
    if (dbg() > 1) print_xform(xfl->xform + k);
  }
  if (dbg() > 1) INFO_message("Number of xforms in chain is %d", xfl->nxforms);
  return xfl;
}

// Equal names are answered before any lookup, so even an unregistered name gets an identity chain
// to itself. Different names must both be registered. Null covers unknown spaces as well as a
// missing path, and printing happens in either case.
ATLAS_XFORM_LIST* space_transform_chain(const char* src_space, const char* dest_space, int print) {
  if (!src_space || !dest_space) return nullptr;
  ATLAS_XFORM_LIST* out = nullptr;
  if (std::strcmp(src_space, dest_space) == 0) {
    if (dbg() > 1) INFO_message("Chain is from and to same space %s", src_space);
    out = one_identity_chain(src_space);
  } else {
    int i1 = find_space_index(src_space);
    if (i1 < 0 && dbg()) INFO_message("Could not find source space %s in database", src_space);
    int i2 = find_space_index(dest_space);
    if (i2 < 0 && dbg()) {
      INFO_message("Could not find destination space %s in database", dest_space);
      print_space_list(nullptr);
    }
    if (i1 >= 0 && i2 >= 0) {
      ATLAS_SPACE_LIST* asl = get_global_space_list();
      if (i1 == i2) {
        if (dbg() > 1) INFO_message("Chain is from and to same space");
        out = one_identity_chain(src_space);
      } else {
        out = shortest_space_chain(asl->space + i1, asl->space + i2);
      }
    }
  }
  if (print) print_transform_chain(out);
  return out;
}

// xf1 is the transform applied first. Both inputs are changed, since their inverse flags are
// resolved in place, while the result is a separate record that the caller owns. Null does not
// have to mean an error: it also tells compact_transform_chain to keep the two as separate steps.
ATLAS_XFORM* combine_two_xforms(ATLAS_XFORM* xf1, ATLAS_XFORM* xf2) {
  if (!xf1 || !xf2) return nullptr;
  ATLAS_XFORM* xf = (ATLAS_XFORM*)std::calloc(1, sizeof(ATLAS_XFORM));
  if (!xf) return nullptr;
  resolve_xform_inverse(xf1);
  resolve_xform_inverse(xf2);
  const char* t1 = xf1->xform_type ? xf1->xform_type : "";
  const char* t2 = xf2->xform_type ? xf2->xform_type : "";
  // Identity adds nothing, so the product is a copy of the other transform, including its name and
  // end spaces; compact_transform_chain puts the right ones in afterwards.
  if (std::strcmp(t1, "Identity") == 0) {
    if (dup_atlas_xform(xf2, xf)) {
      free_xform_fields(xf);
      std::free(xf);
      return nullptr;
    }
    return xf;
  }
  if (std::strcmp(t2, "Identity") == 0) {
    if (dup_atlas_xform(xf1, xf)) {
      free_xform_fields(xf);
      std::free(xf);
      return nullptr;
    }
    return xf;
  }
  if (dbg() > 1) std::printf("Multiplying %s type with %s type\n", t1, t2);
  // This test decides only whether the message below appears. A pair with a piecewise member still
  // yields null, like any other pair that is not two affines.
  auto linear = [](const char* t) {
    return !std::strcmp(t, "Affine") || !std::strcmp(t, "2-piece") || !std::strcmp(t, "12-piece");
  };
  if (!std::strcmp(t1, "Affine") && !std::strcmp(t2, "Affine")) {
    int bad = combine_affine_pair(xf1, xf2, xf);
    if (dbg() > 1) std::printf("combining two affine matrices\n");
    if (bad) {
      if (dbg() > 1) std::printf("could not combine two affine matrices\n");
      free_xform_fields(xf);
      std::free(xf);
      return nullptr;
    }
    return xf;
  }
  if (!(linear(t1) && linear(t2)) && dbg())
    INFO_message("ORNU doesn't know how to combine these transforms\nUsing the transformations sequentially");
  std::free(xf);
  return nullptr;
}

// The product starts as a copy of A and so keeps A's type, name and distance; only the values and,
// where needed, the coordinate order are replaced. On failure xf may be partly filled, and the
// caller releases it.
int combine_affine_pair(ATLAS_XFORM* A, ATLAS_XFORM* B, ATLAS_XFORM* xf) {
  if (dup_atlas_xform(A, xf)) return 1;
  if (!A->xform || A->nelts < 12 || !B->xform || B->nelts < 12 || !xf->xform) return 1;
  M4 ma, mb, p;
  to_m4(A->xform, ma);
  to_m4(B->xform, mb);
  bool differ = (A->coord_order == nullptr) != (B->coord_order == nullptr) ||
                (A->coord_order && B->coord_order && std::strcmp(A->coord_order, B->coord_order));
  if (differ) {
    // D negates the first two axes and is its own inverse, so D * A * D expresses A in the other
    // axis convention: a first-axis shift of 5 becomes -5, while a first-axis scale stays as it
    // is. The result then carries B's coordinate order. One missing order against a present one
    // also counts as different.
    M4 D = {{-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    mul_m4(ma, D, ma);
    mul_m4(D, ma, ma);
    std::free(xf->coord_order);
    xf->coord_order = dupz(B->coord_order);
  }
  // B stands on the left because A acts on the point first. With A adding 3 and B doubling, the
  // product is 2x + 6; the other order would give 2x + 3.
  mul_m4(mb, ma, p);
  from_m4(p, xf->xform);
  return 0;
}

// Walks the chain with q as the pending transform and r as the next one. For affine, affine,
// 12-piece, the first step makes a product that becomes q; the second can't combine, so the
// product and the 12-piece are both copied out, giving 2 entries. The output never needs more than
// n records. The caller owns the new list and still owns xfl, whose inverse flags may have been
// resolved on the way.
ATLAS_XFORM_LIST* compact_transform_chain(ATLAS_XFORM_LIST* xfl) {
  if (dbg() > 1) std::printf("calculating xform list\n");
  if (!xfl) return nullptr;
  ATLAS_XFORM_LIST* out = (ATLAS_XFORM_LIST*)std::calloc(1, sizeof(ATLAS_XFORM_LIST));
  if (!out) ORNU_fatal_stop(nullptr, "Could not allocate space for condensed xform list\n");
  int n = xfl->nxforms;
  out->xform = (ATLAS_XFORM*)std::calloc(n > 0 ? n : 1, sizeof(ATLAS_XFORM));
  if (!out->xform) ORNU_fatal_stop(nullptr, "Could not allocate space for condensed xform list xforms\n");
  if (dbg() > 1) std::printf("starting to combine xforms\n");
  if (n <= 0) return out;
  auto rename = [](ATLAS_XFORM* xf, const char* s, const char* d) {
    std::string nm = std::string(s ? s : "") + "::" + (d ? d : "");
    std::free(xf->xform_name);
    xf->xform_name = strdup(nm.c_str());
  };
  if (n == 1) {
    if (dbg() > 1) std::printf("only 1 xform\n");
    if (dup_atlas_xform(xfl->xform, out->xform))
      ORNU_fatal_stop(nullptr, "Could not copy only xform for condensed xform list");
    out->nxforms = 1;
    ATLAS_XFORM* c = out->xform;
    // For a reversed affine the matrix itself is inverted, so the end names must swap to match: a
    // transform declared from A to B and run backwards comes out as "B::A".
    if (c->inverse == 1) {
      resolve_xform_inverse(c);
      std::swap(c->source, c->dest);
      rename(c, c->source, c->dest);
    }
    return out;
  }
  ATLAS_XFORM* q = xfl->xform;
  ATLAS_XFORM* made = nullptr;  // a product we own
  for (int k = 0; k < n - 1; ++k) {
    ATLAS_XFORM* r = xfl->xform + k + 1;
    bool last = (k + 1 == n - 1);
    if (dbg() > 1) std::printf("xf %d with xf %d\n", k, k + 1);
    // A flagged transform is travelled from dest to source, so its ends are read the other way
    // round. This has to come before combine_two_xforms, which clears the flag of an affine and
    // with it the record of the direction.
    std::string qsrc = (q->inverse ? q->dest : q->source) ? (q->inverse ? q->dest : q->source) : "";
    std::string rdst = (r->inverse ? r->source : r->dest) ? (r->inverse ? r->source : r->dest) : "";
    if (dbg() > 1) INFO_message("Multiplying %s type with %s type in chain\n", q->xform_type, r->xform_type);
    ATLAS_XFORM* prod = combine_two_xforms(q, r);
    if (prod) {
      std::free(prod->source);
      std::free(prod->dest);
      prod->source = strdup(qsrc.c_str());
      prod->dest = strdup(rdst.c_str());
      rename(prod, qsrc.c_str(), rdst.c_str());
      if (dbg() > 1) print_xform(prod);
      // made is the same record as q and was an input to the product just formed, so it can be
      // freed only now that prod holds its own copy.
      if (made) {
        free_xform_fields(made);
        std::free(made);
        made = nullptr;
      }
      if (last) {
        if (dbg() > 1) std::printf("On last xform, copying last combined xform to combined xform list\n");
        // No later step will pick up this product, so it is copied into the list here and its
        // temporary record released.
        if (dup_atlas_xform(prod, out->xform + out->nxforms))
          ERROR_exit("Could not copy a xform for condensed xform list");
        out->nxforms++;
        free_xform_fields(prod);
        std::free(prod);
      } else {
        if (dbg() > 1) std::printf("could combine xform %d with %d\n", k, k + 1);
        made = prod;
        q = prod;
      }
    } else {
      if (dbg() > 1) std::printf("could not calculate this combination of xforms - adding to chain\n");
      // q can't merge with its successor and is therefore finished. It is copied before made is
      // freed below, because the two may be the same record.
      if (dup_atlas_xform(q, out->xform + out->nxforms))
        ERROR_exit("Could not copy a xform for condensed xform list");
      out->nxforms++;
      if (made) {
        free_xform_fields(made);
        std::free(made);
        made = nullptr;
      }
      // At the end of the chain r has no partner left and is copied as it stands; otherwise it
      // becomes the pending transform and may still merge with what follows.
      if (last) {
        if (dup_atlas_xform(r, out->xform + out->nxforms))
          ERROR_exit("Could not copy a xform for condensed xform list");
        out->nxforms++;
      } else {
        q = r;
      }
    }
  }
  if (made) {
    free_xform_fields(made);
    std::free(made);
  }
  return out;
}

// Judges by type, not by matrix values: an affine followed by its own reverse compacts to a
// transform still typed "Affine" and gives 0. A chain with no transforms gives 1, a null chain 0.
// With compact set, the temporary list is freed here and xfl stays with the caller.
int chain_is_identity(ATLAS_XFORM_LIST* xfl, int compact) {
  if (!xfl) {
    if (dbg()) std::fprintf(stderr, "NULL transform\n");
    return 0;
  }
  ATLAS_XFORM_LIST* use = xfl;
  if (compact) {
    use = compact_transform_chain(xfl);
    if (!use) return 0;
  }
  int ok = 1;
  for (int i = 0; i < use->nxforms; ++i)
    if (!same(use->xform[i].xform_type, "Identity")) ok = 0;
  if (compact) free_xform_list(use);
  return ok;
}

// Equal names give 1 even when the space is not registered. Otherwise the spaces are equivalent
// only if a chain exists and consists of identity transforms; no path gives 0.
int spaces_equivalent(const char* space1, const char* space2) {
  if (!space1 || !space2) return 0;
  if (std::strcmp(space1, space2) == 0) return 1;
  ATLAS_XFORM_LIST* xfl = space_transform_chain(space1, space2, 0);
  if (!xfl) return 0;
  int r = chain_is_identity(xfl, 1);
  free_xform_list(xfl);
  return r;
}

// Runs one shortest-path search for each candidate space and keeps only the names of those that
// have a chain. The source is looked up in the global list, whichever list supplies the
// candidates, and is itself left out. The result is an owned list, or null when nothing is
// reachable, so callers never receive an empty list.
ATLAS_SPACE_LIST* reachable_space_list(const char* src_space, ATLAS_SPACE_LIST* at_spl) {
  ATLAS_SPACE_LIST* asl = get_global_space_list();
  if (!at_spl) at_spl = asl;
  int i1 = find_space_index(src_space);
  ATLAS_SPACE_LIST* out = nullptr;
  if (i1 >= 0 && at_spl) {
    for (int j = 0; j < at_spl->nspaces; ++j) {
      ATLAS_SPACE* b = at_spl->space + j;
      if (same(b->atlas_space, src_space)) continue;
      ATLAS_XFORM_LIST* ch = shortest_space_chain(asl->space + i1, b);
      if (!ch) continue;
      if (dbg() > 1) INFO_message("Found an available space: %s", b->atlas_space);
      free_xform_list(ch);
      if (!out) out = (ATLAS_SPACE_LIST*)std::calloc(1, sizeof(ATLAS_SPACE_LIST));
      ATLAS_SPACE* ns = out ? (ATLAS_SPACE*)std::realloc(out->space, sizeof(ATLAS_SPACE) * (out->nspaces + 1)) : nullptr;
      if (!ns) {
        WARNING_message("Could not allocate available space transformation");
        free_space_list(out);
        return nullptr;
      }
      out->space = ns;
      ns[out->nspaces].atlas_space = dupz(b->atlas_space);
      ns[out->nspaces].generic_space = dupz(b->generic_space);
      // The count goes up only after both names are filled in, so a failed realloc on a later
      // round releases completed entries only.
      out->nspaces++;
    }
  }
  if (out && out->nspaces > 0) {
    if (dbg() > 1) INFO_message("There are %d spaces available", out->nspaces);
    return out;
  }
  free_space_list(out);
  if (dbg() > 1) {
    INFO_message("Space list has %d spaces\n", at_spl ? at_spl->nspaces : 0);
    INFO_message("----- List of available spaces: -------");
    for (int j = 0; at_spl && j < at_spl->nspaces; ++j) INFO_message("%s", at_spl->space[j].atlas_space);
    INFO_message("no spaces reachable from source space: %s", src_space ? src_space : "NULL");
  }
  return nullptr;
}

void print_reachable_spaces(const char* spacename) {
  ATLAS_SPACE_LIST* l = reachable_space_list(spacename, nullptr);
  print_space_list(l);
  free_space_list(l);
}

void print_transform_chain(ATLAS_XFORM_LIST* xfl) {
  INFO_message("----- Transform list: -------");
  if (!xfl) {
    std::fprintf(stderr, "NULL transform\n");
    return;
  }
  for (int i = 0; i < xfl->nxforms; ++i) {
    std::fprintf(stderr, "%s ", xfl->xform[i].xform_name ? xfl->xform[i].xform_name : "");
    if (xfl->xform[i].inverse) std::fprintf(stderr, "I");
    if (i < xfl->nxforms - 1) std::fprintf(stderr, " -> ");
  }
  std::fprintf(stderr, "\n");
  INFO_message("%s", "");
}

// The printing is done inside space_transform_chain through its last argument; the chain is then
// of no further use and is released.
void show_chain_between(const char* src_space, const char* dest_space) {
  ATLAS_XFORM_LIST* xfl = space_transform_chain(src_space, dest_space, 1);
  free_xform_list(xfl);
}
