/*
 * Opens, loads and writes datasets kept in markup files, choosing a converter by storage mode:
 * ZARL, NI_SURF_DSET or 3D text. THD_open_zarl builds the record and stores the file name and mode
 * in its disk pointer; THD_load_zarl later reads exactly those two fields to find the file again
 * and fill the sub-bricks. The writers go the other way, turning a dataset into a markup group,
 * sending it to a file or stream and freeing it. Opening and loading both hold the lock from
 * zarl_read_lock for their whole run.
 */
#include "dataset/formats/markup_dataset_files.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/formats/surface_group_reading.h"
#include "dataset/formats/surface_group_writing.h"
#include "dataset/formats/text_datasets.h"
#include "dataset/formats/zarl_datasets.h"
#include "dataset/formats/zarl_files.h"
#include "dataset/temporary_output.h"
#include "image/mri_image.h"
#include "markup/ni_base.h"
#include "markup/ni_element.h"
#include "runtime/dataset_names.h"
#include "runtime/file_system.h"
#include "runtime/runtime.h"

namespace {

// Drops every sub-brick array of blk (after a failed load).
void clear_bricks(THD_DATABLOCK *blk) {
  for (int k = 0; k < blk->nvals; ++k) {
    MRI_IMAGE *im = DBLK_BRICK(blk, k);
    if (im != nullptr && im->data != nullptr) {
      std::free(im->data);
      // The pointer is cleared along with the free, so that the sub-brick counts as not loaded and
      // nothing frees the array a second time.
      mri_set_data_pointer(nullptr, im);
    }
  }
}

// Frees the column data of a volume group's data elements, keeping the
// attribute elements, whose data are the header the dataset is built from.
void free_volume_data(NI_group *ngr) {
  for (int i = 0; i < ngr->part_num; ++i) {
    void *part = ngr->part[i];
    // Nested groups and other kinds of part are passed over; only plain elements can be cast and
    // stripped here.
    if (NI_element_type(part) != NI_ELEMENT_TYPE) continue;
    const char *name = static_cast<NI_element *>(part)->name;
    // The name is compared without regard to case. An element with no name is treated as data and
    // loses its columns.
    if (name != nullptr && strcasecmp(name, "ORNU_atr") == 0) continue;
    NI_free_element_data(part);
  }
}

}  // namespace

THD_3DIM_DATASET *THD_open_zarl(const char *fname) {
  ENTRY("THD_open_zarl");
  // The lock lasts as long as this variable, so it must keep a name: an unnamed temporary would
  // release it at the end of this statement.
  const auto hold = zarl_read_lock();
  set_ni_globs_from_env();
  const int dbg = get_ni_dset_debug();
  void *nini = read_zarl_file(fname, 1);
  if (nini == nullptr) RETURN(nullptr);
  // The mode comes from what the file contains, not from its name, and it also decides whether
  // nini may be cast to a group or to an element.
  const int smode = storage_mode_from_zarl(nini);
  THD_3DIM_DATASET *dset = nullptr;
  switch (smode) {
    case STORAGE_BY_ZARL:
      // Only the sub-brick data go: the header lives in the attribute
      // elements' data (freeing those left nothing to open).
      free_volume_data(static_cast<NI_group *>(nini));
      if (dbg) std::fprintf(stderr, "-d opening ZARL dataset '%s'\n", fname);
      dset = THD_zarl_to_dataset(static_cast<NI_group *>(nini), 1);
      if (dset == nullptr && dbg) std::fprintf(stderr, "** THD_zarl_to_dataset failed on '%s'\n", fname);
      break;
    case STORAGE_BY_3D:
      NI_free_element_data(nini);
      dset = THD_3D_zarl_to_dataset(static_cast<NI_element *>(nini), fname);
      // Without this the common release after the switch would free the element a second time.
      nini = nullptr;  // freed by the conversion
      if (dbg) std::fprintf(stderr, "-d opening 3D dataset '%s'\n", fname);
      if (dset == nullptr && dbg) std::fprintf(stderr, "** THD_zarl_3D_to_dataset failed on '%s'\n", fname);
      break;
    case STORAGE_BY_NI_SURF_DSET:
      if (dbg) std::fprintf(stderr, "-d opening NI_SURF_DSET '%s'\n", fname);
      dset = THD_ni_surf_dset_to_ornu(nini);
      break;
    default:
      if (dbg) std::fprintf(stderr, "** unknown storage mode for '%s'\n", fname);
      break;
  }
  // Releases the tree for the other modes, including an unknown one, where dset is still null.
  if (nini != nullptr) NI_free_element(nini);
  if (dset == nullptr) RETURN(nullptr);
  // Renaming gives a new identifier code: the file's own one is kept.
  const THD_IDCODE id = dset->idcode;
  EDIT_dset_items(dset, EKV_prefix, THD_trailname(fname, 0), EKV_none);
  dset->idcode = id;
  // Together with the storage mode set next, this is what THD_load_zarl needs later. It replaces
  // whatever the renaming left there, so that the load goes back to the file that was opened.
  NI_strncpy(dset->dblk->diskptr->brick_name, fname, THD_MAX_NAME);
  THD_set_dset_storage_mode(dset, smode);
  if (dbg > 1) std::fprintf(stderr, "+d success for dataset '%s'\n", fname);
  RETURN(dset);
}

// Returns 0 when loaded and 1 on failure. The block must come with brick_name and storage_mode
// filled in, as THD_open_zarl leaves them.
int THD_load_zarl(THD_DATABLOCK *blk) {
  ENTRY("THD_load_zarl");
  if (blk == nullptr || blk->diskptr == nullptr) RETURN(1);
  const auto hold = zarl_read_lock();
  const int dbg = get_ni_dset_debug();
  const int smode = blk->diskptr->storage_mode;
  const char *fname = blk->diskptr->brick_name;
  if (dbg > 1) std::fprintf(stderr, "-d THD_load_zarl: file %s, smode %d\n", fname, smode);
  switch (smode) {
    case STORAGE_BY_ZARL: {
      if (dbg) std::fprintf(stderr, "-d loading ZARL dataset '%s'\n", fname);
      void *nini = read_zarl_file(fname, 1);
      if (nini == nullptr) {
        std::fprintf(stderr, "** failed to load zarl file '%s'\n", fname);
        RETURN(1);
      }
      // The result is the number of sub-bricks filled. With nvals of 5, a result of 5 succeeds, 0
      // fails at once, and 3 fails after the three filled ones are emptied again.
      const int nbr = THD_add_bricks(blk->parent, nini, nullptr);
      // Freed before the count is tested, so that each of the returns below leaves no tree behind.
      NI_free_element(nini);
      if (nbr <= 0) {
        std::fprintf(stderr, "** add bricks returned %d for '%s'\n", nbr, fname);
        RETURN(1);
      }
      if (nbr < blk->nvals) {
        std::fprintf(stderr, "** loaded only %d bricks for '%s'\n", nbr, fname);
        // kept filled, the next load would put the file's index-less volumes into the empty ones: mixed sub-bricks
        clear_bricks(blk);
        RETURN(1);
      }
      RETURN(0);
    }
    case STORAGE_BY_NI_SURF_DSET: {
      if (dbg) std::fprintf(stderr, "-d loading NI_SURF_DSET '%s'\n", fname);
      void *nini = read_zarl_file(fname, 1);
      // The type is tested before the cast to a group further down. A tree of another type was
      // still read successfully, so it has to be freed here.
      if (nini == nullptr || NI_element_type(nini) != NI_GROUP_TYPE) {
        if (nini != nullptr) NI_free_element(nini);
        std::fprintf(stderr, "** failed to load NI_SURF_DSET '%s'\n", fname);
        RETURN(1);
      }
      const int nbr = THD_add_sparse_data(blk->parent, static_cast<NI_group *>(nini));
      NI_free_element(nini);
      if (nbr <= 0) {
        std::fprintf(stderr, "** add sdata returned %d for '%s'\n", nbr, fname);
        RETURN(1);
      }
      if (nbr < blk->nvals) {
        std::fprintf(stderr, "** loaded only %d vols for '%s'\n", nbr, fname);
        clear_bricks(blk);  // a failed load leaves no partly filled sub-bricks behind
        RETURN(1);
      }
      RETURN(0);
    }
    case STORAGE_BY_3D:
      if (dbg) std::fprintf(stderr, "-d loading 3D dataset '%s'\n", fname);
      THD_load_3D(blk);
      RETURN(0);
    default:
      // Reported as a failure: nothing was loaded.
      std::fprintf(stderr, "** cannot load ZARL dataset '%s' of mode %d\n", fname, smode);
      RETURN(1);
  }
}

// The form written follows from the output file name, not from the storage mode held in the
// record. When write_data is zero, a ZARL file gets only the attributes; the 3D branch does not
// look at the flag.
bool THD_write_zarl(THD_3DIM_DATASET *dset, int write_data) {
  ENTRY("THD_write_zarl");
  set_ni_globs_from_env();
  if (!ISVALID_DSET(dset)) {
    std::fprintf(stderr, "** ERROR: no valid dataset to write\n");
    RETURN(false);
  }
  const int dbg = get_ni_dset_debug();
  const THD_DISKPTR *dk = dset->dblk->diskptr;
  const std::string prefix = THD_recorded_name(dk != nullptr ? dk->prefix : "");
  // A prefix naming a markup form is the file itself (the header name of a
  // dataset renamed for writing may still carry a view and ".HEAD").
  std::string fname = dset->tcat_list != nullptr ? dset->tcat_list : dk != nullptr ? dk->header_name : "";
  if (dset->tcat_list == nullptr && dk != nullptr) {
    const int pm = storage_mode_from_filename(dk->prefix);
    // With directory /d/ and a prefix a.zarl recognised as a markup form, the file is /d/a.zarl
    // whatever the header name says.
    if (pm == STORAGE_BY_ZARL || pm == STORAGE_BY_NI_SURF_DSET) fname = std::string(dk->directory_name) + dk->prefix;
  }
  // Worked out again from the final name, which may come from tcat_list or the header name and so
  // differ in kind from the prefix.
  const int smode = storage_mode_from_filename(fname.c_str());
  if (dbg) std::fprintf(stderr, "-d THD_write_zarl: file %s, smode %d\n", fname.c_str(), smode);
  NI_group *ngr = nullptr;
  switch (smode) {
    case STORAGE_BY_ZARL:
      ngr = write_data ? THD_dataset_to_zarl(dset) : THD_zarlize_dsetatr(dset);
      if (ngr == nullptr) {
        std::fprintf(stderr, "** failed dset to zarl on '%s'\n", fname.c_str());
        RETURN(false);
      }
      NI_rename_group(ngr, "ORNU_dataset");
      NI_set_attribute(ngr, "self_prefix", prefix.c_str());
      break;
    case STORAGE_BY_NI_SURF_DSET:
      ngr = THD_dset_to_ni_surf_dset(dset, write_data);
      if (ngr == nullptr) {
        std::fprintf(stderr, "** failed dset to ni_SD on '%s'\n", fname.c_str());
        RETURN(false);
      }
      // The file names itself as written (not a view-and-brick form).
      NI_set_attribute(ngr, "filename", THD_recorded_name(fname).c_str());
      break;
    case STORAGE_BY_3D:
      // The write's own result is checked: taking it as done would report a failed write as success.
      if (!THD_write_3D(nullptr, nullptr, dset)) {
        std::fprintf(stderr, "** ERROR: failed to write '%s'\n", fname.c_str());
        RETURN(false);
      }
      RETURN(true);
    default: std::fprintf(stderr, "** invalid storage mode %d to write '%s'\n", smode, fname.c_str()); RETURN(false);
  }
  // Only the two group forms reach this point, since the 3D branch has already returned, so ngr is
  // not null. A nonzero result means failure.
  const int bad = write_zarl_file(fname.c_str(), ngr);
  NI_free_element(ngr);
  if (bad) {
    std::fprintf(stderr, "** write_zarl_file failed for '%s'\n", fname.c_str());
    RETURN(false);
  }
  RETURN(true);
}

// Sends the header side of a dataset only: the ZARL form is built from the attributes alone, and
// the surface form is asked for with its write_data argument at 0.
bool THD_write_zarl_to_stream(THD_3DIM_DATASET *dset, const char *stream_name, int use_prefix_mode) {
  ENTRY("THD_write_zarl_to_stream");
  set_ni_globs_from_env();
  const bool valid = ISVALID_DSET(dset) && dset->dblk != nullptr;
  if (!valid || stream_name == nullptr) {
    std::fprintf(stderr, "-d %s: invaliad dset %d or stream %s\n", "THD_write_zarl_to_stream", valid ? 1 : 0,
                 stream_name ? stream_name : "(null)");
    RETURN(false);
  }
  const int dbg = get_ni_dset_debug();
  const std::string prefix = dset->dblk->diskptr != nullptr ? dset->dblk->diskptr->prefix : "";
  // With use_prefix_mode zero the prefix is not consulted and the ZARL form is sent. Otherwise the
  // prefix can select the surface form, and every other mode, 3D included, falls back to ZARL.
  const int smode = use_prefix_mode ? storage_mode_from_filename(prefix.c_str()) : STORAGE_BY_ZARL;
  if (dbg) std::fprintf(stderr, "-d THD_write_zarl_to_stream: %s, smode %d\n", stream_name, smode);
  NI_group *ngr = nullptr;
  if (smode == STORAGE_BY_NI_SURF_DSET) {
    ngr = THD_dset_to_ni_surf_dset(dset, 0);
    if (ngr == nullptr) {
      std::fprintf(stderr, "** failed dset to ni_SD on '%s'\n", prefix.c_str());
      RETURN(false);
    }
  } else {
    ngr = THD_zarlize_dsetatr(dset);
    if (ngr == nullptr) {
      std::fprintf(stderr, "** failed dset to zarl on '%s'\n", prefix.c_str());
      RETURN(false);
    }
  }
  // Both forms get the same group name and self_prefix here, whereas THD_write_zarl gives them to
  // the ZARL form only.
  NI_rename_group(ngr, "ORNU_dataset");
  NI_set_attribute(ngr, "self_prefix", prefix.c_str());
  const int bad = write_zarl_stream(stream_name, ngr);
  // The group is released before the result is tested, so failure and success both leave nothing
  // allocated.
  NI_free_element(ngr);
  if (bad) {
    std::fprintf(stderr, "** write zarl stream failed for '%s'\n", stream_name);
    RETURN(false);
  }
  RETURN(true);
}
