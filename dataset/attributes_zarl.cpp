// The markup form of the header file: one "ORNU_dataset" group holding an
// "ORNU_atr" element per attribute.
#include "dataset/attributes.h"

#include <cstring>
#include <string>

#include <unistd.h>

#include "dataset/disk_internal.h"
#include "dataset/formats/zarl_datasets.h"
#include "dataset/temporary_output.h"
#include "markup/ni_element.h"
#include "runtime/ni_memory.h"
#include "markup/ni_read.h"
#include "markup/ni_stream.h"
#include "markup/ni_write.h"
#include "runtime/trace.h"

void THD_read_zarl_atr(const char *headername, THD_DATABLOCK *blk) {
  ENTRY("THD_read_zarl_atr");
  if (headername == nullptr || *headername == '\0' || blk == nullptr) EXRETURN;
  int64_t len = NI_filesize(headername);
  if (len <= 10) EXRETURN;
  std::string sname = std::string("file:") + headername;
  NI_stream ns = NI_stream_open(sname.c_str(), "r");
  if (ns == nullptr) EXRETURN;
  if (len > 261120) NI_stream_setbufsize(ns, static_cast<int>(len < 1044480 ? len : 1044480));
  while (true) {
    void *nini = NI_read_element(ns, 9);
    if (nini == nullptr) {
      NI_stream_close(ns);
      EXRETURN;
    }
    if (NI_element_type(nini) == NI_GROUP_TYPE) {
      NI_stream_close(ns);
      const char *nm = NI_element_name(nini);
      if (nm != nullptr && strncmp(nm, "ORNU_", 5) == 0) THD_dblkatr_from_zarl(static_cast<NI_group *>(nini), blk);
      NI_free_element(nini);
      EXRETURN;
    }
    NI_free_element(nini);
  }
}

bool THD_write_zarlatr(THD_DATABLOCK *blk) {
  ENTRY("THD_write_zarlatr");
  if (blk == nullptr || !ISVALID_DSET(blk->parent) || !ISVALID_DISKPTR(blk->diskptr)) RETURN(false);
  NI_group *ngr = THD_zarlize_dsetatr(blk->parent);
  if (ngr == nullptr) RETURN(false);
  NI_set_attribute(ngr, "self_prefix", THD_recorded_name(blk->diskptr->prefix).c_str());
  // Written beside the old header and renamed over it only when complete.
  const std::string hname = blk->diskptr->header_name;
  std::string tmp;
  int fd = thd_create_temp_beside(hname, tmp);
  if (fd < 0) {
    NI_free_element(ngr);
    RETURN(false);
  }
  // Written through the descriptor of the temporary just made (the stream
  // works on its own copy of it), and taken only when every write, the
  // last flush and the close succeeded.
  NI_stream ns = NI_stream_open(("fd:" + std::to_string(fd)).c_str(), "w");
  close(fd);
  if (ns == nullptr) {
    thd_discard_temp(tmp);
    NI_free_element(ngr);
    RETURN(false);
  }
  bool ok = NI_stream_writestring(ns, "<?xml version='1.0' ?>\n") >= 0;
  ok = NI_write_element(ns, ngr, 0) >= 0 && ok;
  ok = NI_stream_close(ns) == 0 && ok;
  NI_free_element(ngr);
  if (!ok) {
    thd_discard_temp(tmp);
    RETURN(false);
  }
  RETURN(thd_commit_temp(tmp, hname));
}
