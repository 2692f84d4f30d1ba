/*
 * Maps format codes to names and back by scanning one table. Rows carry their own code, so their
 * order is free.
 */
#include "surface/datasets/file_format_codes.h"

#include <cstring>

namespace {

const struct {
  int code;
  const char *name;
} kNamedFormats[] = {
    {PLIV_ERROR_DSET_FORMAT, "Error_Dset_Format"},
    {PLIV_NO_DSET_FORMAT, "Dset_Format_Undefined"},
    {PLIV_ASCII_ZARL, "Ascii_Zarl"},
    {PLIV_BINARY_ZARL, "Binary_Zarl"},
    {PLIV_ZARL, "Zarl"},
    {PLIV_1D, "Ornu_1D"},
    {PLIV_ASCII_OPEN_DX_DSET, "Ascii_OpenDX_dset"},
    {PLIV_XML_DSET, "GIFTI"},
    {PLIV_XML_B64GZ_DSET, "GIFTI_Base64_GZIPPED"},
    {PLIV_XML_B64_DSET, "GIFTI_Base64"},
    {PLIV_XML_ASCII_DSET, "GIFTI_ASCII"},
    {PLIV_N_DSET_FORMATS, "Number_of_formats"},
};

}  // namespace

const char *PLIV_Dset_Format_Name(int code) {
  for (const auto &f : kNamedFormats)
    if (f.code == code) return f.name;
  // This name is not in the table, so it does not convert back: code 7 gives it, and
  // PLIV_Dset_Format then gives -1.
  return "Cowabonga-gimlauron";
}

int PLIV_Dset_Format(const char *name) {
  if (name == nullptr) return PLIV_ERROR_DSET_FORMAT;
  for (const auto &f : kNamedFormats)
    if (std::strcmp(name, f.name) == 0) return f.code;
  return PLIV_ERROR_DSET_FORMAT;
}
