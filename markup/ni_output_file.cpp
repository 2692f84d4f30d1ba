#include "markup/ni_output_file.h"

#include <cstdio>

NI_OutputFile::~NI_OutputFile() {
  if (ns_ != nullptr) NI_stream_close(ns_);
}

NI_stream NI_OutputFile::open(const std::string &final_name) {
  if (ns_ != nullptr) NI_stream_close(ns_);
  ns_ = nullptr;
  out_ = std::make_unique<PLIV_TemporaryOutput>();
  if (!out_->open(final_name)) {
    out_.reset();
    return nullptr;
  }
  // The stream writes through its own copy of the descriptor.
  ns_ = NI_stream_open(("fd:" + std::to_string(fileno(out_->fp()))).c_str(), "w");
  if (ns_ == nullptr) out_.reset();
  return ns_;
}

bool NI_OutputFile::commit(bool overwrite) {
  if (ns_ == nullptr || out_ == nullptr) return false;
  const bool closed = NI_stream_close(ns_) == 0;
  ns_ = nullptr;
  // A failed write or close drops the temporary: the name keeps what it held.
  const bool moved = closed && out_->commit(overwrite);
  out_.reset();
  return moved;
}
