// Markup written to a file beside its final name and moved into place only
// when every write, the last flush and the close succeeded, so that a
// failed write (a full disk) leaves what the name held, and a link at the
// name is replaced, never written through.  A device or FIFO is written in
// place.
//
//   NI_OutputFile out;
//   NI_stream ns = out.open("lh.zarl.dset");   // null when nothing could be made
//   ... NI_write_element(ns, ...) ...
//   if (!out.commit(true)) ...;               // false: the name keeps what it held
//   // an uncommitted file is removed when out goes out of scope
#pragma once

#include <memory>
#include <string>

#include "markup/ni_stream.h"
#include "runtime/temporary_output_file.h"

class NI_OutputFile {
 public:
  NI_OutputFile() = default;
  NI_OutputFile(const NI_OutputFile &) = delete;
  NI_OutputFile &operator=(const NI_OutputFile &) = delete;
  ~NI_OutputFile();

  // A stream writing to the temporary beside final_name (or to the device
  // or FIFO itself); null when it cannot be made.  The stream stays owned
  // here: close it only through commit.
  NI_stream open(const std::string &final_name);
  // Closes the stream and moves the file to its name, replacing what is
  // there only when overwrite is true.  False when a write or the close
  // failed, or the name is taken and overwrite is false.
  bool commit(bool overwrite);

 private:
  std::unique_ptr<PLIV_TemporaryOutput> out_;
  NI_stream ns_ = nullptr;
};
