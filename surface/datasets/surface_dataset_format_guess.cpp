/*
 * Translates between dataset file names, form words and integer format codes, and builds output
 * names from them. Guessing walks an ordered extension table over the file part of a name.
 * Building an output name first settles the code, then strips that form's extension, changes the
 * bare name and puts the form's standard extension back. Stripping reports a bad code to the work
 * log, which its callers here print and empty afterwards.
 */
#include "surface/datasets/surface_dataset_format_guess.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "runtime/file_extensions.h"
#include "runtime/file_system.h"
#include "runtime/parsed_names.h"
#include "surface/datasets/surface_dataset_report.h"
#include "surface/datasets/work_log.h"

namespace {

// Pairs a text with a format code. ext is a file extension in kExtensionForms but a whole form
// word in kExact.
struct ExtensionForm {
  const char *ext;
  int form;
};

// Tried in this order; the first match wins.
const ExtensionForm kExtensionForms[] = {
    {".zarl.dset", PLIV_ZARL},
    {".zarl.do", PLIV_ZARL},
    {".zarl.mo", PLIV_ZARL},
    {".zarl.tract", PLIV_ZARL},
    {".gii.dset", PLIV_XML_DSET},
    {".gii", PLIV_XML_DSET},
    {".1D.dset", PLIV_1D},
    {".zarl.cmap", PLIV_ZARL},
    {".1D.cmap", PLIV_1D},
    {".dx.dset", PLIV_ASCII_OPEN_DX_DSET},
    {".dx", PLIV_ASCII_OPEN_DX_DSET},
    {".1D", PLIV_1D},
};

// Removes ext from *name (replacing the text) and says whether it came off.
bool strip(char **name, const char *ext) {
  // *name must be heap text, since it is freed here and replaced. Removal is told by comparing the
  // texts; a null result leaves *name untouched and counts as not removed.
  char *out = PLIV_Extension(*name, ext, 1);
  if (!out) return false;
  bool removed = std::strcmp(out, *name) != 0;
  std::free(*name);
  *name = out;
  return removed;
}

bool contains_nocase(const char *s, const char *word) {
  size_t n = std::strlen(word);
  // The comparison stops at the end of s, so a tail shorter than the word fails to match and is
  // not read past its end.
  for (; *s; ++s)
    if (strncasecmp(s, word, n) == 0) return true;
  return false;
}

bool begins(const char *s, const char *prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

}  // namespace

int PLIV_GuessFormatFromExtension_core(const char *name) {
  if (!name) return PLIV_NO_DSET_FORMAT;
  PLIV_PARSED_NAME *pn = PLIV_ParseFname_eng(name, nullptr, 0);
  int form = PLIV_NO_DSET_FORMAT;
  if (pn && pn->FileName) {
    for (const ExtensionForm &e : kExtensionForms) {
      if (PLIV_isExtension(pn->FileName, e.ext)) {
        form = e.form;
        break;
      }
    }
  }
  PLIV_Free_Parsed_Name(pn);
  return form;
}

int PLIV_GuessFormatFromExtension(const char *name, const char *fallback) {
  const char *first = name ? name : fallback;
  int form = PLIV_GuessFormatFromExtension_core(first);
  // The pointer test avoids guessing twice from the fallback when it already stood in for a null
  // name.
  if (form == PLIV_NO_DSET_FORMAT && fallback && first != fallback) form = PLIV_GuessFormatFromExtension_core(fallback);
  return form;
}

const char *PLIV_ExtensionOfDsetFormat(PLIV_DSET_FORMAT form) {
  switch (form) {
    case PLIV_ASCII_ZARL:
    case PLIV_BINARY_ZARL:
    case PLIV_ZARL: return ".zarl.dset";
    case PLIV_1D: return ".1D.dset";
    case PLIV_ASCII_OPEN_DX_DSET: return ".dx.dset";
    case PLIV_XML_DSET:
    case PLIV_XML_ASCII_DSET:
    case PLIV_XML_B64_DSET:
    case PLIV_XML_B64GZ_DSET: return ".gii.dset";
    default: return "";
  }
}

const char *PLIV_WrittenDsetExtension(PLIV_DSET_FORMAT form, const char *name) {
  if (form == PLIV_1D_PURE || form == PLIV_1D_PURE_TRANSPOSE) return ".1D.dset";
  // The range test needs the GIFTI codes to stay consecutive.
  if (form >= PLIV_XML_DSET && form <= PLIV_XML_B64GZ_DSET && name && PLIV_isExtension(name, ".gii")) return ".gii";
  return PLIV_ExtensionOfDsetFormat(form);
}

char *PLIV_RemoveDsetExtension_eng(const char *name, PLIV_DSET_FORMAT *form) {
  static const char FuncName[] = {"PLIV_RemoveDsetExtension_eng"};
  if (!name) {
    PLIV_DSET_ERR("NULL Name");
    return nullptr;
  }
  // A null form acts like code 0: the extensions of all four families are tried, but the code
  // found is not passed back.
  int code = form ? *form : 0;
  if (code < 0 || code > PLIV_XML_B64GZ_DSET) {
    PLIV_PushWorkErrLog("SLP_Err", "Bad format specification", FuncName);
    return nullptr;
  }
  char *out = PLIV_copy_string(name);
  switch (code) {
    case PLIV_ASCII_ZARL:
    case PLIV_BINARY_ZARL:
    case PLIV_ZARL: strip(&out, ".zarl.dset"); break;
    case PLIV_1D:
    case PLIV_1D_PURE:
    case PLIV_1D_PURE_TRANSPOSE:
      // Both spellings are tried. On "a.1D.dset" the first call changes nothing, because ".1D" is
      // not at the end, and the second leaves "a".
      strip(&out, ".1D");
      strip(&out, ".1D.dset");
      break;
    case PLIV_ASCII_OPEN_DX_DSET:
      strip(&out, ".dx");
      strip(&out, ".dx.dset");
      break;
    case PLIV_XML_DSET:
    case PLIV_XML_ASCII_DSET:
    case PLIV_XML_B64_DSET:
    case PLIV_XML_B64GZ_DSET:
      strip(&out, ".gii");
      strip(&out, ".gii.dset");
      break;
    case PLIV_NO_DSET_FORMAT: {
      bool d1 = strip(&out, ".1D");
      // strip stands left of || on purpose: the other way round, an earlier success would skip the
      // second removal.
      d1 = strip(&out, ".1D.dset") || d1;
      bool zarl = strip(&out, ".zarl.dset");
      bool gii = strip(&out, ".gii");
      gii = strip(&out, ".gii.dset") || gii;
      bool dx = strip(&out, ".dx");
      dx = strip(&out, ".dx.dset") || dx;
      // Several extensions can come off one name, and the later tests win: OpenDX over GIFTI over
      // markup over 1-D. "x.zarl.dset.1D" loses ".1D" first, then ".zarl.dset", and ends as "x"
      // with PLIV_ZARL.
      if (zarl)
        code = PLIV_ZARL;
      else if (d1)
        code = PLIV_1D;
      if (gii) code = PLIV_XML_DSET;
      if (dx) code = PLIV_ASCII_OPEN_DX_DSET;
      if (form) *form = code;
      break;
    }
    default:  // the standard-stream forms keep the name
      break;
  }
  return out;
}

char *PLIV_RemoveDsetExtension_s(const char *name, PLIV_DSET_FORMAT form) {
  // The code found stays in this local copy; a caller who needs it uses
  // PLIV_RemoveDsetExtension_eng.
  PLIV_DSET_FORMAT f = form;
  char *out = PLIV_RemoveDsetExtension_eng(name, &f);
  WorkErrLog_s();
  return out;
}

char *PLIV_RemoveDsetExtension_ns(const char *name, PLIV_DSET_FORMAT form) {
  PLIV_DSET_FORMAT f = form;
  char *out = PLIV_RemoveDsetExtension_eng(name, &f);
  WorkErrLog_ns();
  return out;
}

int PLIV_FormatFromFormString(const char *arg) {
  if (!arg) return PLIV_ERROR_DSET_FORMAT;
  static const ExtensionForm kExact[] = {
      {"1d", PLIV_1D},
      {"1dp", PLIV_1D_PURE},
      {"1dpt", PLIV_1D_PURE_TRANSPOSE},
      {"1d_stdout", PLIV_1D_STDOUT},
      {"1d_stderr", PLIV_1D_STDERR},
      {"zarl_stdout", PLIV_ZARL_STDOUT},
      {"zarl_stderr", PLIV_ZARL_STDERR},
      {"1dp_stdout", PLIV_1D_PURE_STDOUT},
      {"1dp_stderr", PLIV_1D_PURE_STDERR},
      {"1dpt_stdout", PLIV_1D_PURE_TRANSPOSE_STDOUT},
      {"1dpt_stderr", PLIV_1D_PURE_TRANSPOSE_STDERR},
      {"zarl", PLIV_ZARL},
      {"nii", PLIV_ZARL},
  };
  // Whole words are compared first; the encoding forms below match by prefix, so "zarl_ascii" is
  // taken like "zarl_asc".
  for (const ExtensionForm &e : kExact)
    if (std::strcmp(arg, e.ext) == 0) return e.form;
  if (begins(arg, "zarl_asc") || begins(arg, "nii_asc") || begins(arg, "ni_as")) return PLIV_ASCII_ZARL;
  if (begins(arg, "zarl_bi") || begins(arg, "nii_bi") || begins(arg, "ni_bi")) return PLIV_BINARY_ZARL;
  if (begins(arg, "gii") || begins(arg, "gifti")) {
    if (contains_nocase(arg, "asc")) return PLIV_XML_ASCII_DSET;
    // "b64gz" must be tested before "b64", which it contains; otherwise "gii_b64gz" would give the
    // uncompressed form.
    if (contains_nocase(arg, "b64gz")) return PLIV_XML_B64GZ_DSET;
    if (contains_nocase(arg, "b64")) return PLIV_XML_B64_DSET;
    return PLIV_XML_DSET;
  }
  return PLIV_ERROR_DSET_FORMAT;
}

char *PLIV_OutputDsetFileStatus(const char *prefix, const char *inname, PLIV_DSET_FORMAT *form, const char *pre,
                                const char *app, int *exists) {
  if (!prefix) return nullptr;
  int code = (form && *form) ? *form : PLIV_NO_DSET_FORMAT;
  if (!code) {
    code = PLIV_GuessFormatFromExtension(prefix, nullptr);
    // The input name is asked only when the prefix tells nothing. It is rebuilt from path and file
    // name alone, and markup is the last resort.
    if (!code && inname) {
      PLIV_PARSED_NAME *pn = PLIV_ParseFname_eng(inname, nullptr, 0);
      if (pn) {
        char *full = PLIV_append_string(pn->Path, pn->FileName);
        code = PLIV_GuessFormatFromExtension(full, nullptr);
        std::free(full);
      }
      PLIV_Free_Parsed_Name(pn);
    }
    if (!code) code = PLIV_ZARL;
  }
  // Only the settled form's extension is removed: "out.1D" with PLIV_ZARL becomes
  // "out.1D.zarl.dset", while "out.gii" with no form given is guessed as GIFTI and becomes
  // "out.gii.dset".
  char *name = PLIV_RemoveDsetExtension_eng(prefix, &code);
  WorkErrLog_ns();
  // A code outside the valid range gives null here; the prefix is then used unstripped.
  if (!name) name = PLIV_copy_string(prefix);
  // The additions go in before the extension is put back, so app lands ahead of it. A failed
  // change keeps the name reached so far.
  if (app) {
    char *m = PLIV_ModifyName(name, "append", app, nullptr);
    if (m) {
      std::free(name);
      name = m;
    }
  }
  if (pre) {
    char *m = PLIV_ModifyName(name, "prepend", pre, nullptr);
    if (m) {
      std::free(name);
      name = m;
    }
  }
  char *out = PLIV_append_string(name, PLIV_ExtensionOfDsetFormat(code));
  std::free(name);
  if (exists) *exists = (out && THD_is_file(out)) ? 1 : 0;
  if (form) *form = code;
  return out;
}
