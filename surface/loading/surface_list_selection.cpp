/*
 * Finds, reorders and copies surface entries inside specification records. An entry is not one
 * object but the same index across many parallel arrays, so the exchange and copy routines walk
 * two tables of member pointers to keep those arrays in step. PLIV_spec_select_surfs builds on
 * this: it looks up each name with unique_name_ind, swaps the hit to the front and finally
 * shortens the count. Names are matched against what coord_file returns, which depends on the
 * entry's type.
 */
#include "surface/loading/surface_list_selection.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "surface/formats/surface_file_types.h"
#include "surface/objects/surface_file_codes.h"

namespace {

// The text fields exchanged and copied, in order, with their slot sizes.
struct TextField {
  // Pointer to the record member that holds the array of slots: (spec->*field)[i] is the text of
  // entry i.
  char **PLIV_SurfSpecFile::*field;
  // Must equal the allocated slot size, since swap_strings moves this many bytes and writes a
  // terminator at size-1.
  int size;
};
// A per-surface text field takes part in exchange and copy only if it is listed in this table or
// the next. The tables are split around IDcode, which is a borrowed pointer and is handled
// separately as one.
constexpr TextField kFieldsBeforeId[] = {
    {&PLIV_SurfSpecFile::Type, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::Format, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::TopoFile, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::CoordFile, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::MappingRef, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::AnatCorrect, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::Hemisphere, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::DomainGrandParentID, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::OriginatorID, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::LocalCurvatureParent, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::LocalDomainParent, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::SureFitVolParam, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::SurfFileName, PLIV_SPEC_NAME_SIZE},
    {&PLIV_SurfSpecFile::VolParName, PLIV_SPEC_NAME_SIZE},
};
constexpr TextField kFieldsAfterId[] = {
    {&PLIV_SurfSpecFile::State, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::Group, PLIV_SPEC_TEXT_SIZE},
    {&PLIV_SurfSpecFile::SurfaceLabel, PLIV_SPEC_TEXT_SIZE},
};

}  // namespace

// Works in place like a selection sort. With entries A, B, C, D and the names "C", "A", the first
// swap gives C, B, A, D and the second C, A, B, D; the count then becomes 2. A null first name
// selects nothing and leaves a count of 0, whereas n_names below 1 leaves the record alone.
int PLIV_spec_select_surfs(PLIV_SurfSpecFile *spec, char *const *names, int n_names, int debug) {
  if (spec == nullptr || names == nullptr) {
    std::fprintf(stderr, "** PLIV_spec_select_surfs: invalid params (%p,%p)\n", static_cast<void *>(spec),
                 static_cast<const void *>(names));
    return -1;
  }
  if (n_names < 1) return 0;
  if (debug > 1) std::fprintf(stderr, "-- select surfs: searching %d names...\n", n_names);
  int i = 0;
  for (; i < n_names && names[i]; ++i) {
    const int j = unique_name_ind(spec, names[i]);
    if (j < 0) {
      // Only the plain miss is reported here; unique_name_ind has already printed a message for
      // its other negative results.
      if (j == -1) std::fprintf(stderr, "** surface name '%s' not found\n", names[i]);
      return -1;
    }
    if (j < i) {
      // Exchanging would move an already selected surface out of the kept
      // entries and keep an unselected one instead.
      std::fprintf(stderr, "** surface name '%s' selects surface %d, already selected\n", names[i], j);
      return -1;
    }
    if (debug > 1) std::fprintf(stderr, "-- select surfs: found name '%s'\n", names[i]);
    if (j != i && swap_spec_entries(spec, i, j, debug) != 0) return -1;
  }
  // The count shrinks only after the last swap, because both the search and the bounds check of
  // swap_spec_entries need the full range until then.
  spec->N_Surfs = i;
  if (debug > 1) std::fprintf(stderr, "-- select surfs: returning %d names\n", i);
  return i;
}

// Matches a part of the name and keeps scanning after a hit to prove that it is the only one.
// "pial" finds "lh.pial.asc", but gives -2 if "rh.pial.asc" is also listed. An entry without a
// usable file name ends the scan with -3, even if a match was found before it.
int unique_name_ind(const PLIV_SurfSpecFile *spec, const char *name) {
  if (spec == nullptr || name == nullptr) {
    std::fprintf(stderr, "** unique_name_ind: bad params (%p, %p)\n", static_cast<const void *>(spec),
                 static_cast<const void *>(name));
    return -3;
  }
  int found = -1;
  for (int i = 0; i < spec->N_Surfs; ++i) {
    const char *f = coord_file(spec, i);
    if (f == nullptr || f[0] == '\0') {
      std::fprintf(stderr, "** surf %d, no coord file\n", i);
      return -3;
    }
    if (std::strstr(f, name) == nullptr) continue;
    if (found >= 0) {
      std::fprintf(stderr, "** surf name %d, '%s': multiple matches\n   '%s' and '%s'\n", i, name, f,
                   coord_file(spec, found));
      return -2;
    }
    found = i;
  }
  return found;
}

int swap_strings(char *a, char *b, char *buf, int size) {
  if (a == nullptr || b == nullptr || buf == nullptr || size < 1) {
    std::fprintf(stderr, "** swap_strings: invalid params (%p,%p,%p,%d)\n", static_cast<void *>(a),
                 static_cast<void *>(b), static_cast<void *>(buf), size);
    return 0;
  }
  // Terminating both slots first means that whatever their old contents, both hold proper strings
  // after the full-size exchange. The two slots must not overlap, as memcpy is used;
  // swap_spec_entries ensures this by returning early for a == b.
  a[size - 1] = b[size - 1] = '\0';
  std::memcpy(buf, a, size_t(size));
  std::memcpy(a, b, size_t(size));
  std::memcpy(b, buf, size_t(size));
  return 0;
}

int copy_strings(char *src, char *dst, int size) {
  if (src == nullptr || dst == nullptr || size < 1) {
    std::fprintf(stderr, "** copy_strings: invalid params (%p,%p,%d)\n", static_cast<void *>(src),
                 static_cast<void *>(dst), size);
    return 0;
  }
  if (src == dst) return 0;
  // Leaves room for the terminator: with size 4, "abcdef" is copied as "abc". The search for the
  // end never reads beyond size-1 bytes of src.
  const size_t n = strnlen(src, size_t(size) - 1);
  std::memmove(dst, src, n);
  dst[n] = '\0';
  return 0;
}

int swap_spec_entries(PLIV_SurfSpecFile *spec, int a, int b, int debug) {
  if (spec == nullptr || a < 0 || a >= spec->N_Surfs || b < 0 || b >= spec->N_Surfs) {
    std::fprintf(stderr, "** swap_spec_entries: bad params (%p,%d,%d)\n", static_cast<void *>(spec), a, b);
    return -1;
  }
  if (debug > 2) std::fprintf(stderr, "-- swapping spec entries %d and %d\n", a, b);
  if (a == b) return 0;
  // One scratch buffer serves all fields, so it must be at least as large as the largest size in
  // the tables.
  std::vector<char> buf(PLIV_SPEC_NAME_SIZE);
  for (const TextField &f : kFieldsBeforeId)
    (void)swap_strings((spec->*f.field)[a], (spec->*f.field)[b], buf.data(), f.size);
  std::swap(spec->IDcode[a], spec->IDcode[b]);
  for (const TextField &f : kFieldsAfterId)
    (void)swap_strings((spec->*f.field)[a], (spec->*f.field)[b], buf.data(), f.size);
  std::swap(spec->EmbedDim[a], spec->EmbedDim[b]);
  return 0;
}

// The target index must already lie within spec1's count, so a caller that appends has to raise
// N_Surfs before copying.
int copy_spec_entries(const PLIV_SurfSpecFile *spec0, int i0, PLIV_SurfSpecFile *spec1, int i1, int debug) {
  if (spec0 == nullptr || spec1 == nullptr || i0 < 0 || i0 >= spec0->N_Surfs || i1 < 0 || i1 >= spec1->N_Surfs) {
    std::fprintf(stderr, "** copy_spec_entries: bad params (%p,%d,%p,%d)\n", static_cast<const void *>(spec0), i0,
                 static_cast<void *>(spec1), i1);
    return -1;
  }
  if (debug > 2) std::fprintf(stderr, "-- copying spec entries from spec0[%d] to spec1[%d]\n", i0, i1);
  for (const TextField &f : kFieldsBeforeId) (void)copy_strings((spec0->*f.field)[i0], (spec1->*f.field)[i1], f.size);
  // Both entries now name the same string, so it must outlive both records' use of it and must not
  // be freed through each of them.
  spec1->IDcode[i1] = spec0->IDcode[i0];
  for (const TextField &f : kFieldsAfterId) (void)copy_strings((spec0->*f.field)[i0], (spec1->*f.field)[i1], f.size);
  spec1->EmbedDim[i1] = spec0->EmbedDim[i0];
  return 0;
}

const char *coord_file(const PLIV_SurfSpecFile *spec, int i) {
  // Bounded by the capacity, not by N_Surfs, so a slot beyond the current count can be queried
  // too.
  if (spec == nullptr || i < 0 || i >= PLIV_SPEC_MAX_SURFS) {
    std::fprintf(stderr, "** coord_file: bad params (%p,%d)\n", static_cast<const void *>(spec), i);
    return nullptr;
  }
  const int tp = PLIV_SurfaceTypeCode(spec->Type[i]);
  if (tp == PLIV_TYPE_NOT_SPECIFIED) return nullptr;
  return PLIV_surface_type_has_two_files(tp) ? spec->CoordFile[i] : spec->SurfFileName[i];
}

const char *unique_coord_file(const PLIV_SurfSpecFile *spec, const char *name) {
  const int i = unique_name_ind(spec, name);
  // A result of -1 passes this test and reaches coord_file, which rejects the index with a message
  // and returns null; the caller still gets the empty text.
  if (i < -1) return "";
  const char *f = coord_file(spec, i);
  return f ? f : "";
}

int spec_fix_map_refs(PLIV_SurfSpecFile *spec, int debug) {
  if (spec == nullptr) return 0;
  for (int i = 0; i < spec->N_Surfs; ++i) {
    char *mr = spec->MappingRef[i];
    // Accepts the word anywhere in the value, so "SAME" and "./SAME" both stay as they are, while
    // "./a.asc" is overwritten with "./SAME".
    if (std::strstr(mr, "SAME")) {
      if (debug > 2) std::fprintf(stderr, "-- mr: have good map ref '%s'\n", mr);
      continue;
    }
    if (debug > 0) std::fprintf(stderr, "-- map ref: replace '%s' with '%s'\n", mr, "./SAME");
    std::snprintf(mr, PLIV_SPEC_NAME_SIZE, "%s", "./SAME");
  }
  return 0;
}
