/*
 * Builds the whole picture file as one string in memory, then writes it in a single call to a
 * temporary output that takes the target's name only on commit. The order of the text matters: the
 * operands of colorimage are laid down before the operator, and the hexadecimal pixels follow it
 * at once because the image procedure reads them from the file being executed.
 */
#include "viewer/session/eps_file.h"

#include <cstdio>

#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"
#include "viewer/session/output_names.h"

namespace {

// Each grey byte is the sum of three colour bytes divided by 3 without remainder, so 30, 60, 91
// gives 60. The two pops drop the component count and the false flag, which image does not take.
const char kPrologue[] =
    "% grey stand-in for colorimage where the interpreter lacks it\n"
    "/bwproc {\n"
    "    rgbproc\n"
    "    dup length 3 idiv string 0 3 0\n"
    "    5 -1 roll {\n"
    "    add 2 1 roll 1 sub dup 0 eq\n"
    "    { pop 3 idiv 3 -1 roll dup 4 -1 roll dup\n"
    "        3 1 roll 5 -1 roll put 1 add 3 0 }\n"
    "    { 2 1 roll } ifelse\n"
    "    } forall\n"
    "    pop pop pop\n"
    "} def\n"
    "systemdict /colorimage known not {\n"
    "    /colorimage {\n"
    "        pop\n"
    "        pop\n"
    "        /rgbproc exch def\n"
    "        { bwproc } image\n"
    "    } def\n"
    "} if\n";

}  // namespace

std::string PLIV_eps_text(const unsigned char *pixels, int c, int W, int H) {
  std::string t;
  char line[128];
  t += "%!PS-Adobe-2.0 EPSF-1.2\n";
  t += "%%Creator: OpenGL pixmap render output\n";
  std::snprintf(line, sizeof line, "%%%%BoundingBox: 0 0 %d %d\n", W, H);
  t += line;
  t += "%%EndComments\n";
  t += "gsave\n";
  t += kPrologue;
  // Holds one row, filled by each readhexstring call: 4 RGB pixels need 12 bytes.
  std::snprintf(line, sizeof line, "/picstr %d string def\n", c * W);
  t += line;
  std::snprintf(line, sizeof line, "%d %d scale\n", W, H);
  t += line;
  std::snprintf(line, sizeof line, "%d %d %d\n", W, H, 8);
  t += line;
  std::snprintf(line, sizeof line, "[%d 0 0 %d 0 0]\n", W, H);
  t += line;
  t += "{currentfile picstr readhexstring pop}\n";
  std::snprintf(line, sizeof line, "false %d\n", c);
  t += line;
  t += "colorimage\n";
  const long n = static_cast<long>(W) * H * c;
  static const char hex[] = "0123456789abcdef";
  for (long i = 0; i < n; ++i) {
    t += hex[pixels[i] >> 4];
    t += hex[pixels[i] & 15];
    // The last byte ends its line too: 40 bytes break after the 32nd and the 40th, while 32 bytes
    // give one break.
    if (i % 32 == 31 || i == n - 1) t += '\n';
  }
  t += "grestore\n";
  return t;
}

int PLIV_write_eps_file(const char *path, const unsigned char *pixels, int c, int W, int H) {
  static const char FuncName[] = "PLIV_generateEPS";
  if (path == nullptr || !PLIV_may_write_output(path, FuncName)) return 2;
  // Written beside the name and moved into place once whole: a failed
  // write leaves no partial picture and an older file as it was.
  PLIV_TemporaryOutput out;
  if (!out.open(path)) {
    std::fprintf(stderr, "Error %s: Cannot open %s for writing.\n", FuncName, path);
    return 2;
  }
  const std::string t = PLIV_eps_text(pixels, c, W, H);
  const bool wrote = std::fwrite(t.data(), 1, t.size(), out.fp()) == t.size();
  // A short write skips the commit, so the target is not replaced.
  if (!wrote || !out.commit(THD_overwrite_allowed() != 0)) {
    std::fprintf(stderr, "Error %s: Failed to write %s.\n", FuncName, path);
    return 2;
  }
  return 0;
}
