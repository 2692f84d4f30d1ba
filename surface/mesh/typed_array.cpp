/*
 * Builds, fills, prints and frees typed arrays with several dimensions. A header with checked
 * dimensions is made first; storage is then either allocated zero-filled or adopted from the
 * caller, and the one typed pointer matching the type code is aimed at it. That pointer is only an
 * alias: `data` owns the memory, and freeing the vector releases it. Constructors return null
 * after a message on failure, while the allocate and fill steps return 0.
 */
#include "surface/mesh/typed_array.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/text_buffer.h"
#include "surface/log/plain_report.h"

// The typed-array routines' own heads: "Error %s (%s:%d):" and, for memory,
// "Critical error %s (%s:%d):", then the message, on standard error.
#define MXV_Err(msg) mxv_report("Error", FuncName, __FILE__, __LINE__, msg)
// Both macros read `FuncName` from the enclosing scope, so a routine that uses them must define
// it. Being macros, they also report the line of the failing check, not that of the helper.
#define MXV_Crit(msg) mxv_report("Critical error", FuncName, __FILE__, __LINE__, msg)

namespace {

void mxv_report(const char *head, const char *routine, const char *file, int line, const char *msg) {
  std::fprintf(stderr, "%s %s (%s:%d):\n%s\n", head, routine, PLIV_source_file_name(file), line, msg);
}

// Sets only the pointer that matches `tp` and leaves the others as they are. An unknown type sets
// none.
void set_view(PLIV_MX_VEC *v) {
  switch (v->tp) {
    case PLIV_byte: v->byte_data = static_cast<unsigned char *>(v->data); break;
    case PLIV_short: v->short_data = static_cast<short *>(v->data); break;
    case PLIV_int: v->int_data = static_cast<int *>(v->data); break;
    case PLIV_float: v->float_data = static_cast<float *>(v->data); break;
    case PLIV_double: v->double_data = static_cast<double *>(v->data); break;
    case PLIV_complex: v->complex_data = static_cast<PLIV_complex_t *>(v->data); break;
    default: break;
  }
}

}  // namespace

PLIV_MX_VEC *PLIV_NewMxNullVec(int tp, int N_dims, const int *dims, unsigned char first_dim_first) {
  static const char FuncName[] = "PLIV_NewMxNullVec";
  if (first_dim_first != 1) {
    MXV_Err("first_dim_first must be 1 for now");
    return nullptr;
  }
  if (N_dims < 1) {
    MXV_Err("N_dims < 1");
    return nullptr;
  }
  if (N_dims >= PLIV_MX_VEC_MAX_DIMS) {
    MXV_Err("N_dims > 49");
    return nullptr;
  }
  if (dims == nullptr) {
    MXV_Err("NULL dims");
    return nullptr;
  }
  auto *v = static_cast<PLIV_MX_VEC *>(std::calloc(1, sizeof(PLIV_MX_VEC)));
  if (v == nullptr) {
    MXV_Crit("Failed to allocate");
    return nullptr;
  }
  v->fdf = 1;
  v->N_dims = N_dims;
  // The product in 32-bit signed arithmetic, wrapping as such arithmetic does.
  unsigned int prod = 1;
  // The product alone cannot reveal bad dimensions: -2 and -3 multiply to a positive 6. Each one
  // is therefore checked by itself.
  bool bad = false;
  for (int k = 0; k < N_dims; ++k) {
    v->dims[k] = dims[k];
    if (dims[k] < 1) bad = true;
    prod *= static_cast<unsigned int>(dims[k]);
  }
  for (int k = N_dims; k < PLIV_MX_VEC_MAX_DIMS; ++k) v->dims[k] = 1;
  v->N_vals = static_cast<int>(prod);
  if (bad || v->N_vals < 1) {
    std::free(v);
    MXV_Err("Negative dims");
    return nullptr;
  }
  v->tp = tp;
  v->cum_dims[0] = v->dims[0];
  // Running products stop before the last dimension, whose product would be N_vals. Dims 2, 3, 4
  // give cum_dims 2 and 6 with N_vals 24; the remaining entries stay zero from calloc.
  for (int k = 1; k < N_dims - 1; ++k) v->cum_dims[k] = v->cum_dims[k - 1] * v->dims[k];
  return v;
}

int PLIV_NewMxAllocVec(PLIV_MX_VEC *mxv) {
  static const char FuncName[] = "PLIV_NewMxAllocVec";
  if (mxv == nullptr) {
    MXV_Err("NULL mxv");
    return 0;
  }
  // Existing storage is refused rather than replaced, since overwriting `data` would lose the only
  // owning pointer.
  if (mxv->data || mxv->byte_data || mxv->short_data || mxv->int_data || mxv->float_data || mxv->double_data ||
      mxv->complex_data || mxv->m) {
    MXV_Err("Non null vector pointers");
    return 0;
  }
  // The type code is first checked here; PLIV_NewMxNullVec stores it unseen, so a header may exist
  // with a type that cannot be allocated.
  const int size = PLIV_SizeOf(mxv->tp);
  if (size < 1) {
    MXV_Err("Bad type");
    return 0;
  }
  mxv->data = std::calloc(static_cast<size_t>(mxv->N_vals), static_cast<size_t>(size));
  if (mxv->data == nullptr) {
    MXV_Crit("Failed to allocate");
    return 0;
  }
  set_view(mxv);
  mxv->m = nullptr;
  return 1;
}

PLIV_MX_VEC *PLIV_NewMxVec(int tp, int N_dims, const int *dims, unsigned char first_dim_first) {
  static const char FuncName[] = "PLIV_NewMxVec";
  PLIV_MX_VEC *v = PLIV_NewMxNullVec(tp, N_dims, dims, first_dim_first);
  if (v == nullptr) return nullptr;
  if (!PLIV_NewMxAllocVec(v)) {
    MXV_Crit("Failed to allocate");
    // Frees the header and passes on the null that PLIV_FreeMxVec returns.
    return PLIV_FreeMxVec(v);
  }
  return v;
}

// On success the vector owns `vec` and later releases it with free, so it must come from malloc or
// calloc and hold N_vals elements of type `tp`; its length cannot be checked here. A null `vec`
// gives a header without data. When null is returned, `vec` still belongs to the caller.
PLIV_MX_VEC *PLIV_VecToMxVec(int tp, int N_dims, const int *dims, unsigned char first_dim_first, void *vec) {
  static const char FuncName[] = "PLIV_VecToMxVec";
  PLIV_MX_VEC *v = PLIV_NewMxNullVec(tp, N_dims, dims, first_dim_first);
  if (v == nullptr || vec == nullptr) return v;
  if (PLIV_SizeOf(tp) < 1) {
    MXV_Err("Bad type");
    std::free(v);
    return nullptr;
  }
  v->data = vec;
  set_view(v);
  return v;
}

// `val` must point to one element of the vector's own type, because that many bytes are copied
// into every slot. Copying bytes lets one loop serve all types.
int PLIV_MxVecInit(PLIV_MX_VEC *mxv, const void *val) {
  static const char FuncName[] = "PLIV_MxVecInit";
  if (mxv == nullptr || mxv->data == nullptr) {
    MXV_Err("null vector pointer");
    return 0;
  }
  const int size = PLIV_SizeOf(mxv->tp);
  if (size < 1) {
    MXV_Err("Bad type");
    return 0;
  }
  if (val == nullptr) {
    MXV_Err("NULL value");
    return 0;
  }
  set_view(mxv);
  auto *p = static_cast<unsigned char *>(mxv->data);
  for (int k = 0; k < mxv->N_vals; ++k) std::memcpy(p + static_cast<size_t>(k) * size, val, static_cast<size_t>(size));
  return 1;
}

PLIV_MX_VEC *PLIV_FreeMxVec(PLIV_MX_VEC *mxv) {
  if (mxv == nullptr) return nullptr;
  // The typed pointers share this block and must not be freed as well.
  std::free(mxv->data);
  if (mxv->m) {
    matrix_destroy(mxv->m);
    std::free(mxv->m);
  }
  std::free(mxv);
  return nullptr;
}

char *PLIV_MxVec_Info(const PLIV_MX_VEC *mxv, int detail, const char *title) {
  PLIV_STRING *sb = PLIV_StringAppend(nullptr, nullptr);
  if (mxv == nullptr) {
    sb = PLIV_StringAppend(sb, "NULL mxv.");
  } else {
    // The title is joined directly to the "mxv:" text, so it must bring its own newline if one is
    // wanted.
    if (title) sb = PLIV_StringAppend(sb, title);
    sb = PLIV_StringAppend_va(sb, "mxv: %p\ndata type: %d (%s)\nfdf: %d\nN_dims: %d\nN_vals: %d\n",
                              static_cast<const void *>(mxv), mxv->tp, PLIV_VarType2CTypeName(mxv->tp), mxv->fdf,
                              mxv->N_dims, mxv->N_vals);
    if (mxv->m == nullptr) {
      sb = PLIV_StringAppend(sb, "m is NULL\n");
    } else {
      const matrix *m = mxv->m;
      sb = PLIV_StringAppend_va(sb, "m is setup (rows: %d, cols: %d)\n", m->rows, m->cols);
      // Shows at most the top left 5 by 5 corner; dots mark columns or rows beyond it.
      for (int i = 0; i < m->rows && i < 5; ++i) {
        for (int j = 0; j < m->cols && j < 5; ++j) sb = PLIV_StringAppend_va(sb, "%g   ", m->elts[i][j]);
        sb = PLIV_StringAppend(sb, m->cols >= 6 ? "...\n" : "\n");
      }
      sb = PLIV_StringAppend(sb, m->rows >= 6 ? "...  ...   ...   ...   ...\n" : "\n");
    }
    sb = PLIV_StringAppend(sb, "dims: ");
    for (int k = 0; k < mxv->N_dims; ++k) sb = PLIV_StringAppend_va(sb, "%d ", mxv->dims[k]);
    sb = PLIV_StringAppend(sb, "\n");
    if (mxv->data == nullptr) {
      sb = PLIV_StringAppend(sb, "         NULL\n");
    } else {
      // A `detail` of 2 asks for 10 values and 0 for none, while any negative detail is passed on
      // as -1.
      char *some = PLIV_ShowMeSome(mxv->data, mxv->tp, mxv->N_vals, detail < 0 ? -1 : 5 * detail, nullptr);
      sb = PLIV_StringAppend_va(sb, "         %s\n", some ? some : "");
      std::free(some);
    }
  }
  sb = PLIV_StringAppend(sb, nullptr);
  if (sb == nullptr) return nullptr;
  // The text outlives its holder: only the PLIV_STRING struct is freed, and the caller must free
  // the returned characters, as PLIV_ShowMxVec does.
  char *s = sb->s;
  std::free(sb);
  return s;
}

void PLIV_ShowMxVec(const PLIV_MX_VEC *mxv, int detail, FILE *out, const char *title) {
  char *s = PLIV_MxVec_Info(mxv, detail, title);
  std::fprintf(out ? out : stderr, "%s\n", s ? s : "");
  std::free(s);
}
