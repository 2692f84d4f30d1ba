#include "viewer_gl/render/snapshots.h"

#include <GL/glx.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/files/mri_write.h"
#include "image/mri_image.h"
#include "runtime/file_system.h"
#include "runtime/parsed_names.h"
#include "surface/log/printed_reports.h"
#include "surface/log/time_strings.h"
#include "surface/mesh/replacing_output.h"
#include "viewer/common_fields.h"
#include "viewer/setup/viewer_lookups.h"
#include "viewer/session/output_names.h"
#include "viewer_gl/render/render_loop.h"
#include "widgets/imseq/save_filters.h"
#include "widgets/imseq/snapshot_viewer.h"

namespace {

std::string g_last;

bool known_ext(const char *ext) {
  return ext != nullptr &&
         (strcasecmp(ext, ".jpg") == 0 || strcasecmp(ext, ".ppm") == 0 || strcasecmp(ext, ".1D") == 0);
}

// The image of the buffer through the snapshot conversions: RGB and RGBA
// bytes directly (the fourth byte dropped), grey bytes and floats through
// a buffer of RGB bytes.
MRI_IMAGE *to_image(int width, int height, const void *pixels, int layout, int verbose) {
  static const char FuncName[] = "PLIV_PixelsToDisk";
  const auto *bytes = static_cast<const unsigned char *>(pixels);
  MRI_IMAGE *im = nullptr;
  switch (layout) {
    case 3:
    case 1002: im = ISQ_snap_to_mri_image(width, height, bytes); break;
    case 4:
    case 1003: im = ISQ_snap4_to_mri_image(width, height, bytes); break;
    case 1:
    case 1001:
    case 5:
    case 1011: {
      // The conversion buffer is sized by the height as given: a negative
      // one sizes nothing.
      unsigned char *rgb = height > 0 ? static_cast<unsigned char *>(
                                            std::malloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 3))
                                      : nullptr;
      if (rgb == nullptr) {
        PLIV_report_printed(MLK_Critical, FuncName, __FILE__, __LINE__, "malloc failed");
        return nullptr;
      }
      const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
      if (layout == 1 || layout == 1001) {
        for (size_t i = 0; i < n; ++i) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = bytes[i];
      } else {
        const auto *floats = static_cast<const float *>(pixels);
        float fmax = 0.0f;
        for (size_t i = 0; i < n; ++i)
          if (floats[i] > fmax) fmax = floats[i];
        if (verbose) PLIV_S_Note("Buffer float max of %f", static_cast<double>(fmax));
        if (fmax == 0.0f) fmax = 1.0f;
        for (size_t i = 0; i < n; ++i)
          rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = static_cast<unsigned char>(floats[i] / fmax * 255.0f);
      }
      im = ISQ_snap_to_mri_image(width, height, rgb);
      std::free(rgb);
      break;
    }
    default: PLIV_S_Err("Bad color depth or GL tuple of %d\n", layout); return nullptr;
  }
  if (im == nullptr) PLIV_S_Err("Failed to get image");
  return im;
}

// Creates the file name exclusively, empty: false when it exists in any
// form (a dangling link too) or cannot be made (errno tells).
bool take_name(const std::string &name) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// The automatic name of pn for sv, taken: path, name, letter and time
// stamp, with a number before the extension when that is taken.  The name
// is created empty, exclusively, so that another program recording into
// the same folder in the same millisecond takes another; the picture is
// then renamed over this empty file of its own.  "" when no name can be
// taken.
std::string take_automatic_name(const PLIV_PARSED_NAME *pn, PLIV_SurfaceViewer *sv) {
  const bool known = known_ext(pn->Ext);
  const std::string name = known ? pn->FileName_NoExt : pn->FileName;
  const std::string ext = known ? pn->Ext : ".jpg";
  char letter = '-';
  const int i = sv != nullptr && PLIVg_SVv != nullptr ? PLIV_WhichSV(sv, PLIVg_SVv, PLIVg_N_SVv) : -1;
  if (i >= 0) letter = static_cast<char>('A' + i);
  const std::string base = std::string(pn->Path) + "/" + name + "." + letter + "." + PLIV_time_stamp();
  if (take_name(base + ext)) return base + ext;
  // Numbered: two snapshots in one millisecond (disk recording, every redraw) would otherwise lose one frame.
  char num[16];
  for (int k = 1; errno == EEXIST && k < 100000; ++k) {
    std::snprintf(num, sizeof num, ".%05d", k);
    if (take_name(base + num + ext)) return base + num + ext;
  }
  return "";  // the caller reports the failed write
}

// A folder of this run's own (mode 0700, made by mkdtemp beside the
// picture's temporary, so that the finished picture is renamed within one
// file system) in which the image writers make the picture's file by
// name: nobody else can put a FIFO or a link at a name inside it, as
// another user can in the folder a recording goes to.  Removed, with what
// is left in it, when the object goes away.
class PrivateFolder {
 public:
  explicit PrivateFolder(const std::string &beside) {
    const size_t slash = beside.rfind('/');
    std::string tmpl = (slash == std::string::npos ? std::string(".") : beside.substr(0, slash)) + "/.ornu.frameXXXXXX";
    if (mkdtemp(tmpl.data()) != nullptr) dir_ = tmpl;
  }
  ~PrivateFolder() {
    if (dir_.empty()) return;
    for (const std::string &f : made_) unlink(f.c_str());
    rmdir(dir_.c_str());
  }
  PrivateFolder(const PrivateFolder &) = delete;
  PrivateFolder &operator=(const PrivateFolder &) = delete;
  bool ok() const { return !dir_.empty(); }
  // A name inside the folder with the last part of `like` (the writers
  // choose the format by the name's ending).
  std::string file_like(const std::string &like) {
    const size_t slash = like.rfind('/');
    made_.push_back(dir_ + "/" + (slash == std::string::npos ? like : like.substr(slash + 1)));
    return made_.back();
  }

 private:
  std::string dir_;
  std::vector<std::string> made_;
};

}  // namespace

const std::string &PLIV_last_snapshot_name(void) { return g_last; }

bool PLIV_PixelsToDisk(PLIV_SurfaceViewer *sv, int width, int height, const void *pixels, int layout, int verbose,
                       const char *fname, int autoname, int force_overwrite) {
  static const char FuncName[] = "PLIV_PixelsToDisk";
  if (height == 0 || width < 1 || pixels == nullptr) return false;
  MRI_IMAGE *im = to_image(width, height, pixels, layout, verbose);
  if (im == nullptr) return false;
  PLIV_PARSED_NAME *pn = nullptr;
  std::string name;
  bool taken = false;  // name is an empty file of this run's, made for the picture
  bool is_1d = false;
  if (fname != nullptr) {
    pn = PLIV_ParseFname(fname, nullptr);
    if (pn == nullptr) {
      PLIV_S_Err("Failed to parse %s\n", fname);
      mri_free(im);
      return false;
    }
    if (autoname) {
      name = take_automatic_name(pn, sv);
      taken = !name.empty();
    } else {
      name = std::string(pn->Path) + "/" +
             (known_ext(pn->Ext) ? std::string(pn->FileName_NoExt) + pn->Ext : std::string(pn->FileName) + ".jpg");
    }
    is_1d = strcasecmp(pn->Ext, ".1D") == 0;
  } else {
    if (PLIVg_CF == nullptr || PLIVg_CF->autorecord == nullptr) {
      PLIV_S_Err("No auto-record prefix.");
      mri_free(im);
      return false;
    }
    PLIV_PARSED_NAME *ar = PLIVg_CF->autorecord;
    if (!THD_mkdir_path(ar->Path)) {
      PLIV_S_Err("Failed to create directory %s, resorting to local directory.\n", ar->Path);
      PLIV_PARSED_NAME *local = PLIV_ParseFname(ar->FileName, nullptr);
      if (local != nullptr) {
        PLIV_Free_Parsed_Name(PLIVg_CF->autorecord);
        PLIVg_CF->autorecord = ar = local;
      }
    }
    name = take_automatic_name(ar, sv);
    taken = !name.empty();
    is_1d = strcasecmp(ar->Ext, ".1D") == 0;
  }
  // Kept whole, not cut at 510 characters: cut names would repeat (replacing snapshots) or lose ".jpg" (PNM).
  bool ok = !name.empty();
  if (!ok) PLIV_S_Err("No free name for the snapshot.");
  // The image writers run a name beginning with '|' as a program: a
  // snapshot name is only ever a file name.
  if (ok && !ISQ_save_name_ok(name.c_str())) {
    PLIV_S_Err("Snapshot name '%s' is not a usable file name", name.c_str());
    ok = false;
  }
  // A given name follows the overwrite rule (unless forced); an automatic
  // name is this run's own empty file.
  if (ok && !(force_overwrite || autoname || fname == nullptr)) ok = PLIV_may_write_output(name, FuncName);
  if (ok) {
    // The picture goes to a temporary beside the name, renamed into place
    // only when complete: a full disk leaves no truncated picture (and an
    // older file as it was).
    const bool jpg = !is_1d && name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".jpg") == 0;
    const std::string ext = is_1d ? ".1D" : jpg ? ".jpg" : "";
    bool write_failed = false;
    ok = PLIV_write_replacing(
        name, ext, FuncName,
        [&](const std::string &tmp) {
          // The writers make their file themselves and refuse an existing
          // one: they write into a private folder, and the picture is moved
          // over the temporary.  (Removing the temporary for them would free
          // its name, in a folder others may write, for a FIFO whose open
          // never returns or a link.)
          PrivateFolder folder(tmp);
          if (!folder.ok()) {
            PLIV_S_Err("Cannot make a private folder beside %s (%s)", tmp.c_str(), std::strerror(errno));
            write_failed = true;
            return false;
          }
          const std::string inside = folder.file_like(tmp);
          bool good = is_1d ? mri_write_1D(inside.c_str(), im) != 0 : mri_write(inside.c_str(), im) != 0;
          good = good && std::rename(inside.c_str(), tmp.c_str()) == 0;
          write_failed = !good;
          return good;
        },
        true);
    if (write_failed) PLIV_S_Err("Failed to write image %s", name.c_str());
  }
  if (!ok && taken) unlink(name.c_str());
  mri_free(im);
  if (ok) {
    g_last = name;
    if (verbose) PLIV_S_Note("Wrote image to %s\n", name.c_str());
  }
  PLIV_Free_Parsed_Name(pn);
  return ok;
}

bool PLIV_SnapToDisk(PLIV_SurfaceViewer *sv, int verbose, int no_swap) {
  static const char FuncName[] = "PLIV_SnapToDisk";
  if (sv == nullptr || sv->X == nullptr) return false;
  glXWaitX();
  unsigned char *buf = PLIV_SwapBuffers_grab(sv, 3, sv->X->WIDTH, sv->X->HEIGHT, no_swap);
  if (buf == nullptr) return true;
  const bool ok = PLIV_PixelsToDisk(sv, sv->X->WIDTH, -sv->X->HEIGHT, buf, 3, verbose, nullptr, 1, 0);
  if (!ok) PLIV_S_Err("Failed to write pix to disk");
  std::free(buf);
  return ok;
}
