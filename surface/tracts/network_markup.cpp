/*
 * Converts tract networks to and from markup groups and moves those groups to and from files.
 * Writing goes from Write_Bundle or Write_Network through Network_2_NIgr to Write_NI_Network;
 * reading goes from Read_Network through Read_NI_Network to NIgr_2_Network, which hands tract
 * elements to NIel_2_Tracts. Both file routines first call NI_tract_type, because the packed
 * "tracts" element stores whole tract records under that type. Writers return 1 or 0, and readers
 * return a new object or null.
 */
#include "surface/tracts/network_markup.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/formats/zarl_datasets.h"
#include "dataset/temporary_output.h"
#include "markup/ni_columns.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/dataset_names.h"
#include "runtime/file_extensions.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/number_text.h"
#include "runtime/prefilter.h"

namespace {

const char kTractExt[] = ".zarl.tract";

bool contains_nocase(const char *s, const char *p) { return s && ORNU_strcasestr(s, p) != nullptr; }

// The name without a known dataset ending; "" for an empty name, which the
// remover gives as null.
const char *without_ending(const char *name) {
  const char *base = without_ornu_filename_extension(name);
  return base ? base : "";
}

// "<name without a known dataset ending>.zarl.tract".
std::string tract_file_name(const char *name) { return std::string(without_ending(name)) + kTractExt; }

// Only a missing attribute gives dflt; text that does not start with a number reads as 0, and
// "12abc" as 12.
int int_attr(const void *nini, const char *name, int dflt) {
  const char *s = NI_get_attribute(nini, name);
  return s ? int(std::strtol(s, nullptr, 10)) : dflt;
}

}  // namespace

// Coordinates that do not fill a whole point are left out: 7 values give 2 rows. Without points
// the element has no columns, which NIel_2_Tracts reads back as an empty tract.
NI_element *Tract_2_NIel(const VANDREL_TRACT *tract) {
  if (tract == nullptr || tract->N_coords < 0) return nullptr;
  const int np = tract->N_coords / 3;
  NI_element *nel = NI_new_data_element("tract", np);
  NI_set_attribute(nel, "id", std::to_string(tract->id).c_str());
  if (tract->pts && np > 0) {
    // The points lie as x, y, z, x, y, z, so three columns that start one float apart and step by
    // 3 separate the axes.
    NI_add_column_stride(nel, NI_FLOAT, tract->pts, 3);
    NI_add_column_stride(nel, NI_FLOAT, tract->pts + 1, 3);
    NI_add_column_stride(nel, NI_FLOAT, tract->pts + 2, 3);
    NI_set_attribute(nel, "Column_Labels", "x;y;z;");
  } else {
    NI_set_attribute(nel, "Column_Labels", "");
  }
  return nel;
}

// Packs all the tracts as one column of whole records, so n must be the true length of the array.
NI_element *Tracts_2_NIel(const VANDREL_TRACT *tracts, int n) {
  if (tracts == nullptr || n <= 0) return nullptr;
  const int tp = NI_tract_type();
  if (tp < 0) return nullptr;
  NI_element *nel = NI_new_data_element("tracts", n);
  NI_add_column(nel, tp, tracts);
  NI_set_attribute(nel, "Column_Labels", "VandrelTract");
  return nel;
}

// Returns a new array that the caller releases with Free_Tract and the count given back. Failure
// gives null and a count of 0, while an empty "tracts" element gives a real array with a count of
// 0, so test the pointer and not the count.
VANDREL_TRACT *NIel_2_Tracts(NI_element *nel, int *N_tracts) {
  *N_tracts = 0;
  if (nel == nullptr || nel->name == nullptr) return nullptr;
  if (std::strcmp(nel->name, "tract") == 0) {
    // A tract has points only with its three coordinate columns; without
    // them it has none, whatever its row count says.
    const bool has_xyz = nel->vec_num >= 3 && nel->vec_len > 0;
    if (has_xyz)
      for (int k = 0; k < 3; ++k)
        if (nel->vec_type[k] != NI_FLOAT || nel->vec[k] == nullptr) {
          ERROR_message("Tract element columns must be float");
          return nullptr;
        }
    auto *tt = static_cast<VANDREL_TRACT *>(std::calloc(1, sizeof(VANDREL_TRACT)));
    if (tt == nullptr) {
      ERROR_message("Failed to allocate");
      return nullptr;
    }
    tt->id = int_attr(nel, "id", 0);
    tt->N_coords = has_xyz ? 3 * nel->vec_len : 0;
    // The extra float keeps the request above zero bytes, so a null result can only mean that
    // memory ran out, even for a tract without points.
    tt->pts = static_cast<float *>(std::malloc(sizeof(float) * (size_t(tt->N_coords) + 1)));
    if (tt->pts == nullptr) {
      ERROR_message("Failed to allocate");
      std::free(tt);
      return nullptr;
    }
    // Undoes the split made in Tract_2_NIel: row r of the three columns goes to places 3r, 3r + 1
    // and 3r + 2.
    for (int r = 0; r < tt->N_coords / 3; ++r)
      for (int k = 0; k < 3; ++k) tt->pts[3 * r + k] = static_cast<const float *>(nel->vec[k])[r];
    *N_tracts = 1;
    return tt;
  }
  if (std::strcmp(nel->name, "tracts") == 0) {
    const int tp = NI_tract_type();
    // An element without columns gets -1. That would match an undefined tract type, which is also
    // negative, so the test below checks tp by itself as well.
    const int have = nel->vec_num > 0 ? nel->vec_type[0] : -1;
    if (have != tp || tp < 0) {
      ERROR_message("Bad vec_type, have %d, expected %d", have, tp);
      return nullptr;
    }
    const int n = nel->vec_len;
    const auto *src = static_cast<const VANDREL_TRACT *>(nel->vec[0]);
    // One spare record keeps the result non-null for an empty element, and a negative count is
    // treated as 0.
    auto *tt = static_cast<VANDREL_TRACT *>(std::calloc(size_t(n > 0 ? n : 0) + 1, sizeof(VANDREL_TRACT)));
    if (tt == nullptr || (n > 0 && src == nullptr)) {
      ERROR_message("Failed to allocate");
      std::free(tt);
      return nullptr;
    }
    for (int r = 0; r < n; ++r) {
      // A record without a points pointer counts as empty whatever its N_coords says, so the copy
      // below never reads from null.
      const int nc = src[r].pts && src[r].N_coords > 0 ? src[r].N_coords : 0;
      tt[r].id = src[r].id;
      tt[r].N_coords = nc;
      tt[r].pts = static_cast<float *>(std::malloc(sizeof(float) * (size_t(nc) + 1)));
      if (tt[r].pts == nullptr) {
        ERROR_message("Failed to allocate");
        // Records before r already have their points and r itself has none, so r is the number to
        // release.
        Free_Tract(tt, r);
        return nullptr;
      }
      if (nc > 0) std::memcpy(tt[r].pts, src[r].pts, sizeof(float) * size_t(nc));
      if (get_tract_verb() && r <= 2)
        std::fprintf(stderr, "NIel_2_Tracts %d , id %d, N_pts %d, pts %p\n", r, src[r].id, src[r].N_coords / 3,
                     static_cast<const void *>(src[r].pts));
    }
    *N_tracts = n;
    return tt;
  }
  return nullptr;
}

// Mode 1 makes one element per bundle and keeps its tags and ends. Mode 0 makes one element per
// tract and carries no bundle data, which is why Write_Network allows it for a single bundle only.
// Returns null for a network without bundles; the caller frees the group with NI_free_element.
NI_group *Network_2_NIgr(VANDREL_NETWORK *net, int mode) {
  if (net == nullptr || net->N_bundles <= 0 || net->bundles == nullptr) return nullptr;
  NI_group *ngr = NI_new_group_element();
  NI_rename_group(ngr, "network");
  NI_set_attribute(ngr, "N_tracts", std::to_string(Network_N_tracts(net, true)).c_str());
  if (net->grid) NI_set_attribute(ngr, "atlas_space", net->atlas_space);
  for (int i = 0; i < net->N_bundles; ++i) {
    const VANDREL_BUNDLE *b = net->bundles[i];
    if (b == nullptr || b->tracts == nullptr) continue;
    if (mode == 1) {
      NI_element *nel = Tracts_2_NIel(b->tracts, b->N_tracts);
      if (nel == nullptr) continue;
      // Without a tag table the bundle's position is its tag. The alternative tag falls back to
      // -1, and a negative one is not written.
      const int tag = net->bundle_tags ? net->bundle_tags[i] : i;
      const int alt = net->bundle_alt_tags ? net->bundle_alt_tags[i] : -1;
      NI_set_attribute(nel, "Bundle_Tag", std::to_string(tag).c_str());
      if (alt >= 0) NI_set_attribute(nel, "Bundle_Alt_Tag", std::to_string(alt).c_str());
      // An empty text goes out as "~". A null one leaves the attribute out, and NIgr_2_Network
      // then makes a text from the tag.
      if (b->ends) NI_set_attribute(nel, "Bundle_Ends", b->ends[0] ? b->ends : "~");
      NI_add_to_group(ngr, nel);
    } else if (mode == 0) {
      for (int k = 0; k < b->N_tracts; ++k) {
        NI_element *nel = Tract_2_NIel(b->tracts + k);
        if (nel) NI_add_to_group(ngr, nel);
      }
    }
  }
  // The role written with each dataset is what tells NIgr_2_Network which slot to fill. A dataset
  // that can't be converted is reported and left out, and the rest of the network is still
  // written.
  THD_3DIM_DATASET *aux[2] = {net->grid, net->FA};
  const char *role[2] = {"grid", "FA"};
  for (int k = 0; k < 2; ++k) {
    if (aux[k] == nullptr) continue;
    NI_group *dg = THD_dataset_to_zarl(aux[k]);
    if (dg == nullptr) {
      ERROR_message("Failed to put the %s dataset of the network in markup form", role[k]);
      continue;
    }
    NI_set_attribute(dg, "bundle_aux_dset", role[k]);
    NI_add_to_group(ngr, dg);
  }
  return ngr;
}

// Makes a group that only names the network's file and holds no tracts. NIgr_2_Network returns
// null for it, since its name is neither "bundle" nor "network".
NI_group *Network_link(const char *fname) {
  if (fname == nullptr) return nullptr;
  NI_group *ngr = NI_new_group_element();
  NI_rename_group(ngr, "network_link");
  char *file = PLIV_Extension(fname, kTractExt, 0);
  NI_set_attribute(ngr, "network_file", file);
  std::free(file);
  return ngr;
}

// A part that can't be used is reported or passed over and the rest is still read, so a non-null
// result may hold fewer bundles than the group had parts, or none. The caller frees it with
// Free_Network.
VANDREL_NETWORK *NIgr_2_Network(NI_group *ngr) {
  if (ngr == nullptr || ngr->name == nullptr ||
      (std::strcmp(ngr->name, "bundle") != 0 && std::strcmp(ngr->name, "network") != 0))
    return nullptr;
  auto *net = static_cast<VANDREL_NETWORK *>(std::calloc(1, sizeof(VANDREL_NETWORK)));
  if (net == nullptr) {
    ERROR_message("Failed to allocate network");
    return nullptr;
  }
  // calloc leaves 0, which is also a possible real count, so both caches start at -1.
  net->N_points_cache = -1;
  net->N_tracts_cache = -1;
  for (int ip = 0; ip < ngr->part_num; ++ip) {
    void *part = ngr->part[ip];
    const int kind = NI_element_type(part);
    if (kind == NI_ELEMENT_TYPE) {
      auto *nel = static_cast<NI_element *>(part);
      const char *nm = nel->name ? nel->name : "";
      if (std::strcmp(nm, "tract") != 0 && std::strcmp(nm, "tracts") != 0) {
        WARNING_message("Don't know about nel %s\n", nm);
        continue;
      }
      int n = 0;
      VANDREL_TRACT *tt = NIel_2_Tracts(nel, &n);
      if (tt == nullptr) {
        WARNING_message("Failed to interpret nel tract, ignoring.\n");
        continue;
      }
      VANDREL_BUNDLE *b = AppCreateBundle(nullptr, n, tt);
      // The bundle has its own copy of the tracts, so this array goes at once, whether or not the
      // bundle was made.
      Free_Tract(tt, n);
      if (b == nullptr) continue;
      const int tag = int_attr(nel, "Bundle_Tag", -1);
      const char *ends = NI_get_attribute(nel, "Bundle_Ends");
      char made[128];
      // Tag 5 gives "005<->-1"; a missing tag reads as -1 and gives "-01<->-1". The buffer lives
      // until the end of this pass, long enough for the call below.
      if (ends == nullptr) {
        std::snprintf(made, sizeof made, "%03d<->%s", tag, "-1");
        ends = made;
      }
      // Once added, the bundle belongs to the network; if adding failed it is still ours to free.
      if (AppAddBundleToNetwork(net, &b, tag, -1, nullptr, ends) == nullptr) Free_Bundle(b);
    } else if (kind == NI_GROUP_TYPE) {
      auto *g = static_cast<NI_group *>(part);
      const char *rl = NI_get_attribute(g, "bundle_aux_dset");
      if (rl == nullptr) {
        WARNING_message("Got unknown group in here! Plodding along");
      } else if (std::strcmp(rl, "grid") == 0 || std::strcmp(rl, "FA") == 0) {
        // The test above lets through just "grid" and "FA", so the first letter is enough to tell
        // them apart.
        THD_3DIM_DATASET **slot = rl[0] == 'g' ? &net->grid : &net->FA;
        THD_3DIM_DATASET *ds = THD_zarl_to_dataset(g, 0);
        if (ds == nullptr) {
          ERROR_message("Failed to build the %s dataset of the network", rl);
        } else {
          THD_free_dataset(*slot);  // a repeated part replaces the earlier one
          *slot = ds;
        }
      } else {
        WARNING_message("Not ready to feel the love for %s\n", rl);
      }
      const char *sp = NI_get_attribute(g, "atlas_space");
      std::snprintf(net->atlas_space, sizeof net->atlas_space, "%s", sp ? sp : "UNKNOWN");
    } else {
      ERROR_message("Don't know what to make of this group element, ignoring.");
    }
  }
  return net;
}

// The group stays with the caller on success and on failure. Of mode, only whether it contains
// "text" matters here.
int Write_NI_Network(NI_group *ngr, const char *name, const char *mode) {
  if (mode == nullptr) mode = "NI_fast_binary";
  if (NI_tract_type() < 0) {
    ERROR_message("Failed to define ZARL tract type");
    ERROR_message("Misere!");
    return 0;
  }
  if (ngr == nullptr) {
    ERROR_message("No network group to write");
    return 0;
  }
  if (name == nullptr) name = "no_name";
  const std::string fname = tract_file_name(name);
  // Tested before the temporary file is made, so a refusal leaves nothing behind.
  if (THD_name_exists(fname.c_str()) && !THD_overwrite_allowed()) {
    ERROR_message("Output file %s exists, not overwriting", fname.c_str());
    return 0;
  }
  // Written beside the final name and renamed into place once complete,
  // so that a failed write leaves an older file (or none) as it was.
  std::string tmp;
  const int fd = THD_create_temporary_output(fname, kTractExt, tmp);
  if (fd < 0) {
    ERROR_message("Failed to write network to %s (can't create a temporary file beside it: %s)", fname.c_str(),
                  std::strerror(errno));
    return 0;
  }
  ::close(fd);  // the stream writes by name, into the file made above
  const std::string sname = "file:" + tmp;
  NI_stream ns = NI_stream_open(sname.c_str(), "w");
  if (ns == nullptr) {
    ERROR_message("Failed to open NI stream file:%s for writing.", fname.c_str());
    THD_discard_temporary_output(tmp);
    return 0;
  }
  const int verb = get_tract_verb();
  if (verb) std::fprintf(stderr, "About to write file:%s in mode %s...", fname.c_str(), mode);
  // "NI_fast_text" gives text and "NI_fast_binary" binary; any mode without "text", in upper or
  // lower case, is binary too.
  const int nb = NI_write_element(ns, ngr, contains_nocase(mode, "text") ? NI_TEXT_MODE : NI_BINARY_MODE);
  NI_stream_close(ns);
  // The stream is closed first so that its last bytes are in the file before the size is taken. A
  // file smaller than the count reported by the writer is incomplete and must not replace the
  // older one.
  if (nb < 0 || THD_filesize(tmp.c_str()) < nb) {
    ERROR_message("Failed to write network to %s", fname.c_str());
    THD_discard_temporary_output(tmp);
    return 0;
  }
  if (!THD_commit_temporary_output(tmp, fname)) {
    ERROR_message("Failed to write network to %s (can't rename %s: %s)", fname.c_str(), tmp.c_str(),
                  std::strerror(errno));
    return 0;
  }
  if (verb) std::fprintf(stderr, "  Done.\n");
  return 1;
}

// The mode picks two things at once: "NI_fast" or "NI_slow" sets the layout here, and "text" sets
// the encoding in Write_NI_Network. "NI_slow_text" therefore writes one text element per tract. If
// both layout words appear, fast wins.
int Write_Network(VANDREL_NETWORK *net, const char *name, const char *mode) {
  if (mode == nullptr) mode = "NI_fast";
  if (net == nullptr) {
    ERROR_message("No network to write");
    return 0;
  }
  const bool fast = contains_nocase(mode, "NI_fast");
  if (net->N_bundles >= 2 && !fast) {
    ERROR_message("Cannot write more than one bundle in slow mode");
    return 0;
  }
  int form;
  if (fast)
    form = 1;
  else if (contains_nocase(mode, "NI_slow"))
    form = 0;
  else {
    ERROR_message("Stop making bad choices! %s\n", mode);
    return 0;
  }
  NI_group *ngr = Network_2_NIgr(net, form);
  if (ngr == nullptr) {
    ERROR_message("Failed to put the network in markup form");
    return 0;
  }
  const int ok = Write_NI_Network(ngr, name ? name : "no_name_jack", mode);
  NI_free_element(ngr);
  return ok;
}

// Wraps the bundle in a short-lived network so that Write_Network can do the work.
int Write_Bundle(VANDREL_BUNDLE *bundle, const char *name, const char *mode) {
  if (bundle == nullptr) return 0;
  VANDREL_BUNDLE *b = bundle;
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b, -1, -1, nullptr, nullptr);
  if (net == nullptr) return 0;
  const int ok = Write_Network(net, name ? name : "no_name_jack", mode);
  // Free_Network would release the bundle along with the wrapper, so it is taken out and the count
  // cleared first.
  net->bundles[0] = nullptr;  // the caller keeps its bundle
  net->N_bundles = 0;
  Free_Network(net);
  return ok;
}

// Returns the root element, which the caller frees with NI_free_element. A name that is a file is
// used as it stands; otherwise a known ending is replaced, so "sub1" is looked for as
// "sub1.zarl.tract".
void *Read_NI_Network(const char *name) {
  if (NI_tract_type() < 0) {
    ERROR_message("Failed to define ZARL tract type");
    ERROR_message("Misere!");
    return nullptr;
  }
  if (name == nullptr || std::strcmp(name, "file:") == 0) return nullptr;
  std::string sname;
  if (THD_is_file(name)) {
    sname = std::string("file:") + name;
  } else {
    const std::string fname = tract_file_name(name);
    if (!THD_is_file(fname.c_str())) {
      ERROR_message("Cannot find %s\n", without_ending(name));
      return nullptr;
    }
    sname = "file:" + fname;
  }
  NI_stream ns = NI_stream_open(sname.c_str(), "r");
  if (ns == nullptr) return nullptr;
  const int verb = get_tract_verb();
  if (verb) std::fprintf(stderr, "About to read %s ...", sname.c_str());
  void *nini = NI_read_element(ns, 1);
  if (verb) std::fprintf(stderr, "  Done.\n");
  NI_stream_close(ns);
  return nini;
}

VANDREL_NETWORK *Read_Network(const char *name) {
  if (name == nullptr) return nullptr;
  void *nini = Read_NI_Network(name);
  if (nini == nullptr) {
    ERROR_message("Failed to read NI_Bundle %s\n", name);
    return nullptr;
  }
  // Only a group can become a network; a file whose root is a single tract element ends in the
  // message below.
  VANDREL_NETWORK *net =
      NI_element_type(nini) == NI_GROUP_TYPE ? NIgr_2_Network(static_cast<NI_group *>(nini)) : nullptr;
  if (net == nullptr) ERROR_message("Failed to turn group element to bundle %s\n", name);
  // Freed whether or not the conversion worked; the network's tracts are copies and do not point
  // into this tree.
  NI_free_element(nini);
  return net;
}
