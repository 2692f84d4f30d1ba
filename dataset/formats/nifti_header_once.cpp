#include "dataset/formats/nifti_header_once.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace {

bool ends_with(const std::string &s, const char *tail) {
  const size_t n = std::strlen(tail);
  return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

// Reads the extensions that follow the header (fp placed just after it)
// into nim, as nifticlib's own header read does: an extender whose first
// byte is 1, then extensions of a valid code and a size that is a multiple
// of 16, at least 16 and within the bytes left; the first one that is not
// ends the list, leaving fp after the last one read.
void read_extensions(nifti_image *nim, znzFile fp, int64_t remain) {
  if (remain < 16) return;
  unsigned char extender[4];
  if (znzread(extender, 1, 4, fp) < 4 || extender[0] != 1) return;
  remain -= 4;
  const bool swap = nim->byteorder != nifti_short_order();
  std::vector<char> data;
  while (remain >= 16) {
    int size = 0, code = 0;
    int count = static_cast<int>(znzread(&size, 4, 1, fp));
    if (count == 1) count += static_cast<int>(znzread(&code, 4, 1, fp));
    if (count != 2) {
      (void)znzseek(fp, -4 * count, SEEK_CUR);
      return;
    }
    if (swap) {
      nifti_swap_4bytes(1, &size);
      nifti_swap_4bytes(1, &code);
    }
    if (!nifti_is_valid_ecode(code) || size < 16 || size > remain || (size & 0xf) != 0) {
      (void)znzseek(fp, -8, SEEK_CUR);
      return;
    }
    data.resize(static_cast<size_t>(size - 8));
    if (znzread(data.data(), 1, data.size(), fp) < data.size()) return;
    // The size is already a multiple of 16, so the copy keeps it and every byte.
    if (nifti_add_extension(nim, data.data(), size - 8, code) != 0) return;
    remain -= size;
  }
}

// True when nifticlib would present the image's values along the x axis
// (a CIFTI-style file: nothing along x, y, z and t, or a CIFTI extension).
bool may_be_cifti(const nifti_image *nim) {
  if (nim->nx <= 1 && nim->ny <= 1 && nim->nz <= 1 && nim->nt <= 1) return true;
  for (int i = 0; i < nim->num_ext; ++i)
    if (nim->ext_list[i].ecode == NIFTI_ECODE_CIFTI) return true;
  return false;
}

}  // namespace

THD_nifti_header::~THD_nifti_header() {
  if (fp != nullptr) znzclose(fp);
  if (nim != nullptr) nifti_image_free(nim);
}

bool THD_nifti_read_header(const char *hname, bool keep_open, THD_nifti_header *out) {
  const std::string name(hname);
  const bool binary_name =
      ends_with(name, ".nii") || ends_with(name, ".nii.gz") || ends_with(name, ".hdr") || ends_with(name, ".hdr.gz");
  bool fallback = !binary_name || my_getenv("ORNU_NIFTI_DEBUG") != nullptr;
  if (!fallback) {
    const int gz = nifti_is_gzfile(hname);
    znzFile fp = znzopen(hname, "rb", gz);
    if (znz_isnull(fp)) return false;
    out->fp = fp;
    out->file_size = gz ? -1 : nifti_get_filesize(hname);
    nifti_2_header raw;
    std::memset(&raw, 0, sizeof raw);
    const size_t h1 = sizeof(nifti_1_header), h2 = sizeof(nifti_2_header);
    const size_t got = znzread(&raw, 1, h1, fp);
    if (got >= 12 && std::memcmp(&raw, "<nifti_image", 12) == 0) {
      fallback = true;  // the text form
    } else {
      if (got < h1) return false;
      const int ver = nifti_header_version(reinterpret_cast<const char *>(&raw), h1);
      if (ver == 0 || ver == 1) {
        nifti_1_header n1;
        std::memcpy(&n1, &raw, h1);
        out->nim = nifti_convert_n1hdr2nim(n1, hname);
        if (out->nim == nullptr) return false;
        // One of the other byte order has its size field, and so its offset, swapped.
        float vo = n1.vox_offset;
        if (n1.sizeof_hdr != 348) nifti_swap_4bytes(1, &vo);
        out->version = 1;
        out->vox_offset = vo;
        read_extensions(out->nim, fp, (NIFTI_ONEFILE(n1) ? out->nim->iname_offset : out->file_size) - int64_t(h1));
      } else if (ver == 2) {
        if (znzread(reinterpret_cast<char *>(&raw) + h1, 1, h2 - h1, fp) < h2 - h1) return false;
        out->nim = nifti_convert_n2hdr2nim(raw, hname);
        if (out->nim == nullptr) return false;
        int64_t vo = raw.vox_offset;
        if (raw.sizeof_hdr != 540) nifti_swap_8bytes(1, &vo);
        out->version = 2;
        out->vox_offset = static_cast<double>(vo);
        read_extensions(out->nim, fp, (NIFTI_ONEFILE(raw) ? out->nim->iname_offset : out->file_size) - int64_t(h2));
      } else {
        return false;
      }
      if (may_be_cifti(out->nim)) fallback = true;
    }
    if (fallback) {
      znzclose(out->fp);
      out->fp = nullptr;
      if (out->nim != nullptr) nifti_image_free(out->nim);
      out->nim = nullptr;
      out->version = 0;
      out->vox_offset = std::nan("");
    } else if (!keep_open) {
      znzclose(out->fp);
      out->fp = nullptr;
    }
  }
  if (fallback) {
    out->nim = nifti_image_read(hname, 0);
    if (out->nim == nullptr) return false;
    // The stored header, for the forms that have one.
    const char *header_file = out->nim->fname != nullptr ? out->nim->fname : hname;
    int nver = 0;
    void *raw = nifti_read_header(header_file, &nver, 0);
    if (raw != nullptr && nver == 1) {
      nifti_1_header *h = static_cast<nifti_1_header *>(raw);
      if (h->sizeof_hdr != 348) nifti_swap_4bytes(1, &h->vox_offset);
      out->version = 1;
      out->vox_offset = h->vox_offset;
    } else if (raw != nullptr && nver == 2) {
      nifti_2_header *h = static_cast<nifti_2_header *>(raw);
      if (h->sizeof_hdr != 540) nifti_swap_8bytes(1, &h->vox_offset);
      out->version = 2;
      out->vox_offset = static_cast<double>(h->vox_offset);
    }
    std::free(raw);
    if (!nifti_is_gzfile(header_file)) out->file_size = nifti_get_filesize(header_file);
  }
  return true;
}
