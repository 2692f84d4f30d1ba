/*
 * Keeps one process-wide settings record and moves single markup records between memory and files
 * or streams. The setters and the environment refresh write the settings, and the debug level
 * among them decides which messages the read and classify routines print. A caller can hold
 * zarl_read_lock, call read_zarl_file, pass the result to storage_mode_from_zarl to learn what
 * kind of record it is, and then convert and free it. The writers report failure through their
 * return value, and a file is replaced only when NI_OutputFile commits.
 */
#include "dataset/formats/zarl_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "markup/ni_output_file.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/prefilter.h"
#include "runtime/runtime.h"

namespace {

struct Settings {
  int debug = 0;
  int to_float = 0;
  int write_mode = NI_BINARY_MODE;
  int add_nodes = 0;
  int pad_to_node = -1;
  // A separate flag is needed because -1 is itself a legal setting (no padding), so pad_to_node
  // alone cannot show whether it was ever set.
  bool pad_to_node_set = false;  // else the start-up option's value
};

Settings &gs() {
  // Built on the first call, so code that runs during static initialisation can use the settings
  // too.
  static Settings s;
  return s;
}

}  // namespace

int set_ni_globs_from_env(void) {
  Settings &s = gs();
  s.add_nodes = ORNU_yesenv("ORNU_NSD_ADD_NODES") ? 1 : 0;
  s.debug = static_cast<int>(ORNU_numenv("ORNU_ZARL_DEBUG"));
  // The test is for a "no", so to_float becomes 1 unless ORNU_noenv holds, although it starts at 0
  // before the first refresh.
  s.to_float = ORNU_noenv("ORNU_NSD_TO_FLOAT") ? 0 : 1;
  s.write_mode = ORNU_yesenv("ORNU_ZARL_TEXT_DATA") ? NI_TEXT_MODE : NI_BINARY_MODE;
  return 0;
}

void set_ni_dset_add_nodes(int v) { gs().add_nodes = v; }
int get_ni_dset_add_nodes(void) { return gs().add_nodes; }
void set_ni_dset_debug(int v) { gs().debug = v; }
int get_ni_dset_debug(void) { return gs().debug; }
void set_ni_dset_to_float(int v) { gs().to_float = v; }
int get_ni_dset_to_float(void) { return gs().to_float; }
void set_ni_dset_write_mode(int v) { gs().write_mode = v; }
int get_ni_dset_write_mode(void) { return gs().write_mode; }
void set_ni_dset_pad_to_node(int v) {
  gs().pad_to_node = v;
  gs().pad_to_node_set = true;
}
int get_ni_dset_pad_to_node(void) { return gs().pad_to_node_set ? gs().pad_to_node : ORNU_pad_to_node; }

std::unique_lock<std::recursive_mutex> zarl_read_lock(void) {
  static std::recursive_mutex lock;
  return std::unique_lock<std::recursive_mutex>(lock);
}

void *read_zarl_file(const char *fname, int get_data) {
  ENTRY("read_zarl_file");
  // Held until return, because the reader flags changed below belong to the whole process. A
  // caller that already holds the lock gets through, since the mutex is recursive.
  const auto hold = zarl_read_lock();
  const int dbg = gs().debug;
  if (fname == nullptr || fname[0] == '\0') {
    if (dbg) std::fprintf(stderr, "** read_zarl_file: empty filename\n");
    RETURN(nullptr);
  }
  const std::string sname = std::string("file:") + fname;
  NI_stream ns = NI_stream_open(sname.c_str(), "r");
  if (ns == nullptr) {
    if (dbg) std::fprintf(stderr, "** RNF: failed to open file '%s'\n", fname);
    RETURN(nullptr);
  }
  // The buffer is only raised: a stream that already has 16777216 bytes or more keeps its size,
  // and a header-only read leaves it alone.
  if (get_data && NI_stream_getbufsize(ns) <= 16777215) NI_stream_setbufsize(ns, 16777216);
  // The caller's header-only flag is saved here and put back after the read even when that fails.
  // The skip-procins flag simply ends at 0.
  const int header_only = NI_get_read_header_only();
  NI_set_skip_procins(1);
  NI_set_read_header_only(get_data ? 0 : 1);
  void *nini = NI_read_element(ns, 333);
  NI_set_skip_procins(0);
  NI_set_read_header_only(header_only);
  NI_stream_close(ns);
  if (dbg && nini == nullptr) std::fprintf(stderr, "** RNF: failed to read '%s'\n", fname);
  if (dbg > 1 && nini != nullptr) std::fprintf(stderr, "+d success for zarl file %s\n", fname);
  RETURN(nini);
}

int storage_mode_from_zarl(void *nini) {
  ENTRY("storage_mode_from_zarl");
  const int dbg = gs().debug;
  const int t = NI_element_type(nini);
  if (t == NI_GROUP_TYPE) {
    NI_group *ngr = static_cast<NI_group *>(nini);
    const char *nm = ngr->name ? ngr->name : "";
    if (std::strcmp(nm, "ORNU_dataset") == 0) {
      const char *dt = NI_get_attribute(ngr, "dset_type");
      static const char *const surf[] = {"Node_Bucket", "Node_ROI", "Node_Label", "Voxel_Bucket", "Graph_Bucket"};
      if (dt != nullptr)
        for (const char *s : surf)
          if (std::strcmp(dt, s) == 0) RETURN(STORAGE_BY_NI_SURF_DSET);
      // Reached when dset_type is absent or is not one of the surface names above.
      RETURN(STORAGE_BY_ZARL);
    }
    if (std::strcmp(nm, "bundle") == 0) RETURN(STORAGE_BY_NI_TRACT);
    if (dbg) std::fprintf(stderr, "** SMFN: NI_group, but bad name '%s'\n", nm);
    RETURN(STORAGE_UNDEFINED);
  }
  if (t == NI_ELEMENT_TYPE) {
    NI_element *nel = static_cast<NI_element *>(nini);
    if (nel->name != nullptr && std::strcmp(nel->name, "ORNU_3D_dataset") == 0) RETURN(STORAGE_BY_3D);
    if (dbg) std::fprintf(stderr, "** SMFN: unknown NI_element %s\n", nel->name ? nel->name : "");
    RETURN(STORAGE_UNDEFINED);
  }
  if (dbg) std::fprintf(stderr, "** SMFN: bad ni_type %d\n", t);
  RETURN(STORAGE_UNDEFINED);
}

namespace {

// Writes the record to an open stream and closes it; 1 (after a message)
// when the open, a write or the close failed.
int write_record(NI_stream ns, void *nini, const char *what, const char *shown) {
  if (ns == nullptr) {
    if (std::strcmp(what, "file") == 0)
      std::fprintf(stderr, "** cannot open ZARL stream for file '%s'\n", shown);
    else
      std::fprintf(stderr, "** cannot open ZARL stream '%s'\n", shown);
    return 1;
  }
  const int nb = NI_write_element(ns, nini, NI_TEXT_MODE);
  // The close result counts as well, because buffered bytes may reach their target only then.
  const int closed = NI_stream_close(ns);
  if (nb <= 0 || closed != 0) {
    if (std::strcmp(what, "file") == 0)
      std::fprintf(stderr, "** failed to write ZARL output file '%s'\n", shown);
    else
      std::fprintf(stderr, "** failed to write ZARL output stream '%s'\n", shown);
    return 1;
  }
  return 0;
}

}  // namespace

int write_zarl_file(const char *fname, void *nini) {
  ENTRY("write_zarl_file");
  if (fname == nullptr || nini == nullptr) {
    std::fprintf(stderr, "** write_zarl_file: empty parameters\n");
    RETURN(1);
  }
  // Written beside the file and moved over it only when whole, so that a
  // failed write (a full disk) leaves the old file as it was.
  NI_OutputFile out;
  NI_stream ns = out.open(fname);
  // With a null stream write_record only prints the "cannot open" message and returns 1.
  if (ns == nullptr) RETURN(write_record(nullptr, nini, "file", fname));
  const int nb = NI_write_element(ns, nini, NI_TEXT_MODE);
  // The commit is tried only after something was written, so an empty result never replaces the
  // old file.
  if (nb <= 0 || !out.commit(true)) {
    std::fprintf(stderr, "** failed to write ZARL output file '%s'\n", fname);
    RETURN(1);
  }
  RETURN(0);
}

int write_zarl_stream(const char *ni_stream_name, void *nini) {
  ENTRY("write_zarl_stream");
  if (ni_stream_name == nullptr || nini == nullptr) {
    std::fprintf(stderr, "** write_zarl_stream: empty parameters\n");
    RETURN(1);
  }
  RETURN(write_record(NI_stream_open(ni_stream_name, "w"), nini, "stream", ni_stream_name));
}
