// GIFTI dataset files: the settings of the bridge, the reading and writing of
// files through the conversions, and the surface dataset loader's GIFTI road.
#include "surface/gifti/gifti_datasets.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/environ.h"
#include "runtime/file_extensions.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/markup_dataset_files.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/gifti/gifti_file_checks.h"
#include "surface/gifti/gifti_file_writing.h"

// From dataset/formats/zarl_files.h, whose dataset headers cannot stand
// beside the GIFTI library's headers in one unit.
int set_ni_globs_from_env(void);
int write_zarl_file(const char *fname, void *nini);

gifti_globs_t gifti_globs = {0, 1, 1, 1, 1};

// The two flags are overwritten at each call, so a value assigned elsewhere lasts no longer than
// the next read or write. The two verbosity levels change only when their variable is set and
// otherwise keep their last value; text that is not a number sets them to 0, as atoi does.
void gifti_globs_from_env(void) {
  gifti_globs.add_index_list = ORNU_yesenv("ORNU_NSD_ADD_NODES") ? 1 : 0;
  gifti_globs.write_mode = ORNU_yesenv("ORNU_ZARL_TEXT_DATA") ? NI_TEXT_MODE : NI_BINARY_MODE;
  if (const char *e = my_getenv("ORNU_GIFTI_VERB")) gifti_globs.gverb = std::atoi(e);
  if (const char *e = my_getenv("ORNU_ZARL_DEBUG")) gifti_globs.verb = std::atoi(e);
  if (gifti_globs.verb > 1)
    std::fprintf(stderr,
                 "gifti_globs_from_env: gifti_globs_t:\n    add_index_list  = %d\n    write_mode      = %d\n"
                 "    g_encoding      = %d\n    gverb, verb     = %d, %d\n",
                 gifti_globs.add_index_list, gifti_globs.write_mode, gifti_globs.g_encoding, gifti_globs.gverb,
                 gifti_globs.verb);
}

NI_group *NI_read_gifti(const char *fname, int read_data) {
  // Held until return, because gifti_globs and the library's verbosity are shared by the whole
  // process. gifti_read_checked takes the same lock again, which works because the mutex is
  // recursive.
  auto hold = gifti_library_lock();
  gifti_globs_from_env();
  set_ni_globs_from_env();
  if (!fname) {
    if (gifti_globs.verb >= 1) std::fprintf(stderr, "** NI_read_gifti: null filename\n");
    return nullptr;
  }
  if (gifti_globs.verb > 2) std::fprintf(stderr, "-- NI_read_gifti from '%s'\n", fname);
  // gifti_read_checked reads this level back: at 1 it first tries quietly and repeats a failed
  // read aloud.
  gifti_set_verb(gifti_globs.gverb);
  gifti_image *gim = gifti_read_checked(fname, read_data);
  if (!gim) {
    if (gifti_globs.verb > 1) std::fprintf(stderr, "-- NI_read_gifti: failed to read '%s'\n", fname);
    return nullptr;
  }
  // Done before the conversion, so the image already carries the name when gifti_to_NSD sees it; a
  // name stored in the file wins.
  if (!gifti_get_meta_value(&gim->meta, "filename")) gifti_add_to_nvpairs(&gim->meta, "filename", fname);
  NI_group *ngr = gifti_to_NSD(gim, read_data);
  if (!ngr) std::fprintf(stderr, "** NI_read_gifti: '%s' does not hold a surface dataset\n", fname);
  if (ngr && gifti_globs.verb > 2) {
    std::fprintf(stderr, "++ writing NRG.test.zarl.dset for test...\n");
    write_zarl_file("NRG.test.zarl.dset", ngr);
  }
  if (gifti_globs.verb > 1)
    std::fprintf(stderr, "++ NI_read_gifti from %s (with%s data) %s\n", fname, read_data ? "" : "out",
                 ngr ? "succeeded" : "failed");
  // The conversion has taken out of the image what became columns or node list, so this frees the
  // remainder and leaves ngr usable. It runs for a failed conversion too.
  gifti_free_image(gim);
  return ngr;
}

int NI_write_gifti(NI_group *ngr, const char *fname, int encoding) {
  auto hold = gifti_library_lock();
  gifti_globs_from_env();
  gifti_set_verb(gifti_globs.gverb);
  if (!ngr || !fname) {
    std::fprintf(stderr, "** NI_write_nifti: bad params\n");
    return 1;
  }
  if (NI_element_type(ngr) != NI_GROUP_TYPE) {
    std::fprintf(stderr, "** NI_write_nifti: ngr is not NI_GROUP_TYPE\n");
    return 1;
  }
  if (gifti_globs.verb > 2) std::fprintf(stderr, "-- NI_write_gifti file %s ...\n", fname);
  // The cast turns a negative code into a very large one, so a single comparison refuses both
  // ends: -1 becomes 4294967295.
  if (static_cast<unsigned>(encoding) > GIFTI_ENCODING_MAX)
    std::fprintf(stderr, "** SGE: illegal encoding %d\n", encoding);
  else
    gifti_globs.g_encoding = encoding;
  gifti_image *gim = NSD_to_gifti(ngr);
  if (!gim) {
    if (gifti_globs.verb >= 1) std::fprintf(stderr, "** failed NSD_to_gifti for '%s'\n", fname);
    return 1;
  }
  if (gifti_globs.verb > 1) std::fprintf(stderr, "++ have gifti from NSD, writing image to '%s'\n", fname);
  // The dataset writer has settled whether an existing file may go.
  int rv = gifti_write_checked(gim, fname, 1, true);
  // Back to the default, so that the encoding asked for this file does not carry over to the next
  // write.
  gifti_globs.g_encoding = 0;
  if (gifti_globs.verb > 2) std::fprintf(stderr, "-- gifti_write_image complete, freeing gim...\n");
  // The image's data arrays point into the group's columns. Without this step gifti_free_image
  // would free buffers that the caller's group still owns.
  clear_gifti_pointers(gim);
  gifti_free_image(gim);
  return rv ? 1 : 0;
}

PLIV_DSET *PLIV_LoadGIFTIDset(const char *name, int verb) {
  static const char FuncName[] = {"PLIV_LoadGIFTIDset"};
  if (!name) {
    PLIV_DSET_ERR("Null Name");
    return nullptr;
  }
  std::string fname = name;
  if (!PLIV_filexists(name)) {
    char *alt = PLIV_Extension(name, ".gii.dset", 0);
    bool found = alt && PLIV_filexists(alt);
    // The name is copied into fname before alt is freed, and the free runs whether or not the file
    // exists.
    if (found) fname = alt;
    std::free(alt);
    if (!found) {
      if (verb) PLIV_DSET_ERR("Failed to find dset file %s.", name);
      return nullptr;
    }
  }
  NI_group *ngr = NI_read_gifti(fname.c_str(), 1);
  if (!ngr) {
    if (verb) PLIV_DSET_ERR("Failed to read dset file %s.", fname.c_str());
    return nullptr;
  }
  // Attributes that came from the file are kept; the fallbacks use fname, which may be the name
  // with the extension added.
  if (!NI_get_attribute(ngr, "filename")) NI_set_attribute(ngr, "filename", fname.c_str());
  if (!NI_get_attribute(ngr, "label")) NI_set_attribute(ngr, "label", PLIV_FnameGet(fname.c_str(), "fne", nullptr));
  return PLIV_dataset_from_read_group(ngr, 0, FuncName, fname.c_str());
}
