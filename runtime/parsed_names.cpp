/*
 * Splits a file name with optional selectors into directory, prefix, view, extension and selector
 * texts, and builds changed names from those pieces. PLIV_ParseFname_eng does the splitting and
 * fills a heap record that owns its copied texts; PLIV_Free_Parsed_Name releases them together. A
 * change never edits a record: the pieces are joined into a new name that goes through the parser
 * again, so the derived fields stay consistent. PLIV_FnameGet keeps its latest parse in a static
 * cache and returns copies from a ring of static buffers.
 */
#include "runtime/parsed_names.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/ni_uniq.h"
#include "runtime/file_system.h"
#include "runtime/dataset_names.h"
#include "runtime/dataset_names.h"
#include "runtime/text_helpers.h"
#include "runtime/pliv_report.h"
#include "runtime/string_join.h"
#include "runtime/text_buffer.h"
#include "runtime/trace.h"

namespace {

// Allocates with malloc because the results are released with free, here and by callers. Null when
// memory runs out.
char* dup(const std::string& s) {
  char* c = static_cast<char*>(std::malloc(s.size() + 1));
  if (c != nullptr) std::memcpy(c, s.c_str(), s.size() + 1);
  return c;
}

// Turns null into an empty text, so that absent fields can be joined without a test for each.
std::string str(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

bool ends_with(const std::string& s, const std::string& t) {
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The directory of abs relative to rel (both end with "/").
std::string relative_path(const std::string& rel, const std::string& abs) {
  // The comparison is of text alone; ".." parts and links are not resolved.
  size_t k = 0;
  while (k < rel.size() && k < abs.size() && rel[k] == abs[k]) ++k;
  // the last "/" of the common beginning, so that both texts agree up to and
  // including it (a "/" at the first difference is not shared)
  size_t p = std::string::npos;
  for (size_t i = k; i-- > 0;)
    if (rel[i] == '/') {
      p = i;
      break;
    }
  std::string out;
  size_t from = p == std::string::npos ? 0 : p + 1;
  // One step up for each directory of rel below the shared part, then down into the rest of abs:
  // from "/a/b/" to "/a/c/" the shared part is "/a/" and the result "../c/". Equal directories
  // leave nothing, which becomes "./".
  for (size_t i = from; i < rel.size(); ++i)
    if (rel[i] == '/') out += "../";
  out += abs.substr(std::min(from, abs.size()));
  return out.empty() ? "./" : out;
}

// Copy of name from start up to and including the next close mark (or to
// the end of the name); empty for a start of -1.
std::string selector(const std::string& name, int start, char close) {
  if (start < 0) return std::string();
  // The search starts one past the opening mark because '#' both opens and closes a node selector.
  size_t e = name.find(close, size_t(start) + 1);
  return e == std::string::npos ? name.substr(size_t(start)) : name.substr(size_t(start), e - size_t(start) + 1);
}

}  // namespace

char* PLIV_copy_string(const char* buf) {
  ENTRY("PLIV_copy_string");
  if (buf == nullptr) RETURN(nullptr);
  RETURN(dup(buf));
}

char* PLIV_append_string(const char* s1, const char* s2) {
  ENTRY("PLIV_append_string");
  // A single null counts as an empty text; two nulls give null.
  if (s1 == nullptr && s2 == nullptr) RETURN(nullptr);
  RETURN(dup(str(s1) + str(s2)));
}

char* PLIV_append_replace_string(char* s1, char* s2, const char* Spc, int whichTofree) {
  return PLIV_append_replace_string_eng(s1, s2, Spc, whichTofree, 0);
}

char* PLIV_getcwd(void) {
  ENTRY("PLIV_getcwd");
  char* buf = static_cast<char*>(std::calloc(2001, 1));
  if (buf == nullptr) RETURN(nullptr);
  if (::getcwd(buf, 2000) == nullptr) {
    std::fprintf(stderr, "** getcwd failure, is our working dir soooo long?\n");
    std::strcpy(buf, "failed.getcwd.data");
  }
  RETURN(buf);
}

PLIV_PATH_FILE PLIV_StripPath(const char* FileName) {
  PLIV_PATH_FILE pf{nullptr, nullptr};
  if (FileName == nullptr || FileName[0] == '\0') return pf;
  const char* slash = std::strrchr(FileName, '/');
  if (slash == nullptr) {
    pf.Path = dup("./");
    pf.FileName = dup(FileName);
  } else {
    // The path keeps its final slash, so Path followed by FileName gives the input back. "a/b/"
    // yields "a/b/" and an empty file name. Both texts are heap copies for the caller to free.
    pf.Path = dup(std::string(FileName, size_t(slash - FileName + 1)));
    pf.FileName = dup(slash + 1);
  }
  if (pf.Path == nullptr || pf.FileName == nullptr) PLIV_RT_Err("PLIV_StripPath", "Failed to allocate");
  return pf;
}

PLIV_PARSED_NAME* PLIV_ParseFname_eng(const char* name, const char* cwd, int diskcheck) {
  ENTRY("PLIV_ParseFname_eng");
  if (name == nullptr) {
    PLIV_RT_Err("PLIV_ParseFname_eng", "Null input");
    RETURN(nullptr);
  }
  std::string W;
  if (cwd != nullptr) {
    if (cwd[0] != '/') {
      PLIV_RT_Err("PLIV_ParseFname_eng", "Current working directory must start with '/'");
      RETURN(nullptr);
    }
    W = cwd;
  } else {
    char* c = PLIV_getcwd();
    W = str(c);
    std::free(c);
    if (W.empty() || W[0] != '/') {
      PLIV_RT_Err("PLIV_ParseFname_eng", "STRANGE! Current working directory must start with '/'");
      RETURN(nullptr);
    }
  }
  // The slash is added back wherever W is used. For the root directory W becomes empty, and W +
  // "/" is then "/" again.
  if (!W.empty() && W.back() == '/') W.pop_back();

  // Zeroed memory leaves the text fields null, so the early return for an empty name hands back a
  // record that can be freed and printed.
  PLIV_PARSED_NAME* pn = static_cast<PLIV_PARSED_NAME*>(std::calloc(1, sizeof(PLIV_PARSED_NAME)));
  if (pn == nullptr) RETURN(nullptr);
  pn->NameAsParsed = dup(name);
  pn->cwdAsParsed = cwd != nullptr ? dup(cwd) : nullptr;
  // -1 means not checked. Size keeps it also when a check finds no file under HeadName.
  pn->OnDisk = -1;
  pn->Size = -1;
  const std::string nm(name);
  const int N = int(nm.size());
  if (N == 0) {
    // nothing to parse: every component stays absent; nothing can exist
    pn->StorageMode = 0;
    pn->StorageModeNm = storage_mode_name(0);
    if (diskcheck) {
      pn->OnDisk = 0;
      pn->ExistsAs = dup("");
    }
    RETURN(pn);
  }

  // backward scan for the extension dot and the selectors
  enum { kCol, kRow, kNode, kRange };
  bool closed[4] = {false, false, false, false};
  // Position of each opening mark, -1 while none is found. A kind that is closed but has no start
  // yet means the scan is inside that selector.
  int start[4] = {-1, -1, -1, -1};
  bool ext_found = false;
  int iExt = N, FirstSel = N, s = 0;
  // Going backward, a closing mark is met before its opening one, so an opening mark with no close
  // after it stays part of the name. For "d/x.1D[0..3]" the scan passes the selector, takes the
  // dot at 3 as the extension and stops at the slash with s = 2, giving "x.1D", "x", ".1D" and
  // "[0..3]".
  for (int i = N - 1; i >= 0; --i) {
    char c = nm[size_t(i)];
    if (c == '/') {
      s = i + 1;
      break;
    }
    if (c == '.' && !ext_found) {
      bool inside = false;
      // Dots within a selector, as in "[0..3]", must not be taken for the extension.
      for (int k = 0; k < 4; ++k)
        if (closed[k] && start[k] < 0) inside = true;
      if (!inside) {
        iExt = i;
        ext_found = true;
      }
    } else if (c == ']') {
      closed[kCol] = true;
    } else if (c == '[' && closed[kCol]) {
      start[kCol] = i;
      FirstSel = std::min(FirstSel, i);
    } else if (c == '}') {
      closed[kRow] = true;
    } else if (c == '{' && closed[kRow]) {
      start[kRow] = i;
      FirstSel = std::min(FirstSel, i);
    } else if (c == '#') {
      // The same character serves as both marks, so the first one met from the end is the close
      // and the next the opening.
      if (!closed[kNode]) {
        closed[kNode] = true;
      } else {
        start[kNode] = i;
        FirstSel = std::min(FirstSel, i);
      }
    } else if (c == '>') {
      closed[kRange] = true;
    } else if (c == '<' && closed[kRange]) {
      start[kRange] = i;
      FirstSel = std::min(FirstSel, i);
    }
  }
  bool has_slash = nm.find('/') != std::string::npos;

  // A name without a slash still gets "./", so that Path + FileName is always a usable name. In
  // that case the scan ran to the start and s is 0.
  std::string Path = has_slash ? nm.substr(0, size_t(s)) : "./";
  std::string AbsPath;
  if (Path[0] == '/') {
    AbsPath = Path;
  } else {
    // Drops a leading "./" so that "./x" and "x" get the same absolute path. Other dot parts stay
    // as typed.
    std::string P = Path.compare(0, 2, "./") == 0 ? Path.substr(2) : Path;
    AbsPath = W + "/" + P;
  }
  std::string RelDir = W + "/";
  std::string RelPath = relative_path(RelDir, AbsPath);

  // FirstSel is the leftmost opening mark, or the full length when there is no selector, so the
  // file name ends where the selectors begin.
  std::string FileName = nm.substr(size_t(s), size_t(FirstSel - s));
  std::string NoExt, Ext;
  // A dot in first place belongs to the name: ".profile" has no extension.
  if (ext_found && iExt != s) {
    NoExt = nm.substr(size_t(s), size_t(iExt - s));
    if (iExt < FirstSel) Ext = nm.substr(size_t(iExt), size_t(FirstSel - iExt));
  } else {
    NoExt = FileName;
  }

  std::string NodeSel = selector(nm, start[kNode], '#');
  std::string RowSel = selector(nm, start[kRow], '}');
  std::string ColSel = selector(nm, start[kCol], ']');
  std::string RangeSel = selector(nm, start[kRange], '>');
  // A column selector starting with "[i" is turned into the OnlyIndexCol flag. Its text is cleared
  // before FullName is built below, so it does not appear there.
  if (ColSel.size() > 1 && ColSel[1] == 'i') {
    ColSel.clear();
    pn->OnlyIndexCol = 1;
  }

  std::string FullNoSel = AbsPath + FileName;
  pn->StorageMode = storage_mode_from_prefix(FullNoSel.c_str());
  pn->StorageModeNm = storage_mode_name(pn->StorageMode);
  // ModifyParsedName joins the selectors in this same order: node, row, column. The range selector
  // is stored in its own field and is not part of FullName.
  std::string FullName = FullNoSel + NodeSel + RowSel + ColSel;

  const char* te = find_filename_extension(FileName.c_str());
  std::string TypeExt = str(te);
  std::string Prefix = FileName, View;
  // Only in this mode does Prefix lose its type extension and view. In the others it stays the
  // whole file name, which PLIV_ModifyParsedName has to allow for.
  if (pn->StorageMode == 2) {
    if (!TypeExt.empty() && ends_with(Prefix, TypeExt)) Prefix.resize(Prefix.size() - TypeExt.size());
    static const char* const views[] = {"+orig", "+acpc", "+tlrc"};
    // A name may stop at the dot after the view: when "x+orig." is left, L is 6, the prefix
    // becomes "x" and the view "+orig", without the dot.
    bool dot = !Prefix.empty() && Prefix.back() == '.';
    size_t L = dot ? 6 : 5;
    if (Prefix.size() > L - 1) {
      for (const char* v : views) {
        std::string want = std::string(v) + (dot ? "." : "");
        if (ends_with(Prefix, want)) {
          View = v;
          Prefix.resize(Prefix.size() - L);
          break;
        }
      }
    }
  }

  std::string Head, Brik;
  if (pn->StorageMode == 2) {
    // Without a view there is no single header name, so both names stay empty and the disk check
    // below tries the known views instead.
    if (!View.empty()) {
      Head = Path + Prefix + View + ".HEAD";
      Brik = Path + Prefix + View + ".BRIK";
    }
  } else {
    Head = Brik = Path + FileName;
  }

  if (diskcheck) {
    pn->OnDisk = THD_is_file(Head.c_str()) ? 1 : 0;
    std::string exists;
    if (pn->OnDisk == 1) {
      pn->Size = THD_filesize(Head.c_str());
      exists = Head;
    } else if (View.empty()) {
      // Looks for a dataset when the given name is not itself a file: "x" may be found as
      // "./x+orig.HEAD". The first match in this order wins and is reported through ExistsAs
      // alone; OnDisk stays 0 and Size stays -1.
      for (const char* v : {"+orig.HEAD", "+acpc.HEAD", "+tlrc.HEAD"}) {
        std::string cand = Path + Prefix + v;
        if (THD_is_file(cand.c_str())) {
          exists = cand;
          break;
        }
      }
    }
    pn->ExistsAs = dup(exists);
  }

  // From here the record owns a separate copy of each text. A missing part is stored as an empty
  // text, not as null.
  pn->AbsPath = dup(AbsPath);
  pn->RelPath = dup(RelPath);
  pn->RelDir = dup(RelDir);
  pn->Path = dup(Path);
  pn->FileName = dup(FileName);
  pn->FileName_NoExt = dup(NoExt);
  pn->FullName = dup(FullName);
  pn->FullName_NoSel = dup(FullNoSel);
  pn->Ext = dup(Ext);
  pn->Prefix = dup(Prefix);
  pn->View = dup(View);
  pn->TypeExt = dup(TypeExt);
  pn->NodeSelector = dup(NodeSel);
  pn->ColSelector = dup(ColSel);
  pn->RowSelector = dup(RowSel);
  pn->RangeSelector = dup(RangeSel);
  pn->HeadName = dup(Head);
  pn->BrikName = dup(Brik);
  RETURN(pn);
}

PLIV_PARSED_NAME* PLIV_ParseFname(const char* name, const char* cwd) { return PLIV_ParseFname_eng(name, cwd, 1); }

PLIV_PARSED_NAME* PLIV_Free_Parsed_Name(PLIV_PARSED_NAME* Test) {
  ENTRY("PLIV_Free_Parsed_Name");
  if (Test == nullptr) RETURN(nullptr);
  // A new heap text field must be added to this list or it will leak. StorageModeNm is left out
  // because it holds the pointer returned by storage_mode_name, not a copy made by the parser.
  char* texts[] = {Test->AbsPath,       Test->RelPath,      Test->RelDir,        Test->Path,
                   Test->FileName,      Test->FileName_NoExt, Test->FullName,    Test->FullName_NoSel,
                   Test->Ext,           Test->Prefix,       Test->View,          Test->TypeExt,
                   Test->NodeSelector,  Test->ColSelector,  Test->RowSelector,   Test->RangeSelector,
                   Test->HeadName,      Test->BrikName,     Test->NameAsParsed,  Test->cwdAsParsed,
                   Test->ExistsAs};
  for (char* t : texts) std::free(t);
  std::free(Test);
  // The null result lets a caller clear its pointer in the same statement, as PLIV_FnameGet does
  // with its cache.
  RETURN(nullptr);
}

PLIV_PARSED_NAME* PLIV_CopyParsedName(PLIV_PARSED_NAME* pn) {
  if (pn == nullptr || pn->NameAsParsed == nullptr) return nullptr;
  // Copies by parsing the original name again, so the disk fields describe the present state. If
  // no directory was given the first time, the current one is used now.
  return PLIV_ParseFname(pn->NameAsParsed, pn->cwdAsParsed);
}

int PLIV_ShowParsedFname(PLIV_PARSED_NAME* pn, FILE* out) {
  ENTRY("PLIV_ShowParsedFname");
  if (out == nullptr) out = stdout;
  PLIV_STRING* sb = PLIV_StringAppend(nullptr, nullptr);
  if (pn == nullptr) {
    sb = PLIV_StringAppend(sb, "NULL parsed name");
  } else {
    // "%s" needs a real text, and the fields are null in the record of an empty name.
    auto t = [](const char* s) { return s != nullptr ? s : ""; };
    const char* noext = pn->FileName ? without_ornu_filename_extension(pn->FileName) : nullptr;
    std::string noext_s = str(noext);  // the helper's buffers rotate
    const char* lab = pn->Prefix ? without_ornu_filename_extension(pn->Prefix) : nullptr;
    std::string lab_s = str(lab);
    sb = PLIV_StringAppend_va(sb, "AbsPath       :%s\n", t(pn->AbsPath));
    sb = PLIV_StringAppend_va(sb, "RelDir        :%s\n", t(pn->RelDir));
    sb = PLIV_StringAppend_va(sb, "RelPath       :%s\n", t(pn->RelPath));
    sb = PLIV_StringAppend_va(sb, "Path          :%s\n", t(pn->Path));
    sb = PLIV_StringAppend_va(sb, "FileName      :%s\n", t(pn->FileName));
    sb = PLIV_StringAppend_va(sb, "Prefix        :%s\n", t(pn->Prefix));
    sb = PLIV_StringAppend_va(sb, "View          :%s\n", t(pn->View));
    sb = PLIV_StringAppend_va(sb, "Ext           :%s\n", t(pn->Ext));
    sb = PLIV_StringAppend_va(sb, "TypeExt       :%s\n", t(pn->TypeExt));
    sb = PLIV_StringAppend_va(sb, "StorageMode   :%d\n", pn->StorageMode);
    sb = PLIV_StringAppend_va(sb, "StorageModeNm.:%s\n", t(pn->StorageModeNm));
    sb = PLIV_StringAppend_va(sb, "FileName_NoExt:%s\n", t(pn->FileName_NoExt));
    sb = PLIV_StringAppend_va(sb, "FNameNoOrnuExt:%s\n", noext_s.c_str());
    sb = PLIV_StringAppend_va(sb, "FNameLabel    :%s\n", lab_s.c_str());
    sb = PLIV_StringAppend_va(sb, "Col. Selector :%s\n", t(pn->ColSelector));
    sb = PLIV_StringAppend_va(sb, "Node Selector :%s\n", t(pn->NodeSelector));
    sb = PLIV_StringAppend_va(sb, "Row Selector  :%s\n", t(pn->RowSelector));
    sb = PLIV_StringAppend_va(sb, "Range Selector:%s\n", t(pn->RangeSelector));
    sb = PLIV_StringAppend_va(sb, "Only index col:%d\n", pn->OnlyIndexCol);
    sb = PLIV_StringAppend_va(sb, "FullName      :%s\n", t(pn->FullName));
    sb = PLIV_StringAppend_va(sb, "FullName_NoSel:%s\n", t(pn->FullName_NoSel));
    // Not a stored field: it is put together here from the relative path and the file name.
    sb = PLIV_StringAppend_va(sb, "RelName       :%s%s\n", t(pn->RelPath), t(pn->FileName));
    sb = PLIV_StringAppend_va(sb, "HeadName      :%s\n", t(pn->HeadName));
    sb = PLIV_StringAppend_va(sb, "BrikName      :%s\n", t(pn->BrikName));
    sb = PLIV_StringAppend_va(sb, "OnDisk        :%d\n", pn->OnDisk);
    sb = PLIV_StringAppend_va(sb, "ExistsAs      :%s\n", t(pn->ExistsAs));
    sb = PLIV_StringAppend_va(sb, "Size          :%lld\n", static_cast<long long>(pn->Size));
    sb = PLIV_StringAppend_va(sb, "NameAsParsed  :%s\n", t(pn->NameAsParsed));
    sb = PLIV_StringAppend_va(sb, "cwdAsParsed   :%s\n", t(pn->cwdAsParsed));
  }
  sb = PLIV_StringAppend(sb, nullptr);
  if (sb != nullptr) {
    std::fputs(sb->s, out);
    std::free(sb->s);
    std::free(sb);
  }
  RETURN(1);
}

char* PLIV_FnameGet(const char* Fname, const char* sel, const char* cwd) {
  ENTRY("PLIV_FnameGet");
  static char bufs[10][2520];
  static int icall = -1;
  static PLIV_PARSED_NAME* cached = nullptr;
  static std::string* key = nullptr;  // never destroyed: lives for the process
  // A call that fails also uses up a buffer. A returned text stays intact until the tenth call
  // after it.
  icall = (icall + 1) % 10;
  char* buf = bufs[icall];
  buf[0] = '\0';
  // A null name is the way to drop the cached parse and its memory.
  if (Fname == nullptr) {
    cached = PLIV_Free_Parsed_Name(cached);
    if (key != nullptr) key->clear();
    RETURN(buf);
  }
  if (sel == nullptr) {
    PLIV_RT_Err("PLIV_FnameGet", "no selection");
    RETURN(buf);
  }
  if (key == nullptr) key = new std::string;
  // The key is empty exactly when nothing is cached; the steps below keep the two in agreement.
  if (key->empty() && cached != nullptr) {
    PLIV_RT_Err("PLIV_FnameGet", "Oh boy oh boy, that's not good!");
    RETURN(buf);
  }
  // The key covers the name and the directory it is resolved against, so a
  // call from another working directory does not reuse a stale parse.
  std::string where;
  if (cwd != nullptr) {
    where = cwd;
  } else {
    char* c = PLIV_getcwd();
    where = str(c);
    std::free(c);
  }
  char* h = UNIQ_hashcode(Fname);
  std::string k = str(h) + '\n' + where;
  std::free(h);
  if (key->empty() || k != *key) {
    cached = PLIV_Free_Parsed_Name(cached);
    // Cleared before parsing, so that a failed parse leaves both key and cache empty and the next
    // call tries again.
    key->clear();
    cached = PLIV_ParseFname_eng(Fname, cwd, 1);
    if (cached == nullptr) RETURN(buf);
    *key = k;
  }
  const char* comp = nullptr;
  // Declared outside the branches because comp may point into it until the final copy.
  std::string label;
  // Case matters here: "path" selects the path as typed, "Path" the absolute one. "f" and "e" must
  // match exactly, so that "fne" is not taken for "f".
  if (std::strncmp(sel, "pa", 2) == 0) {
    comp = cached->Path;
  } else if (std::strncmp(sel, "Pa", 2) == 0) {
    comp = cached->AbsPath;
  } else if (std::strcmp(sel, "f") == 0) {
    comp = cached->FileName;
  } else if (std::strncmp(sel, "fne", 3) == 0) {
    comp = cached->FileName_NoExt;
  } else if (std::strcmp(sel, "e") == 0) {
    comp = cached->Ext;
  } else if (std::strcmp(sel, "F") == 0) {
    comp = cached->FullName;
  } else if (sel[0] == 'l') {
    if (cached->Prefix != nullptr && cached->Prefix[0] != '\0') label = str(without_ornu_filename_extension(cached->Prefix));
    comp = label.c_str();
  } else {
    PLIV_RT_Err("PLIV_FnameGet", "Selection not understood");
    RETURN(buf);
  }
  if (comp == nullptr) RETURN(buf);
  if (std::strlen(comp) >= sizeof bufs[0]) {
    // cutting a path would hand back a different, wrong name
    PLIV_RT_Err("PLIV_FnameGet", "Component of %s too long for the result buffer", Fname);
    RETURN(buf);
  }
  std::strcpy(buf, comp);
  RETURN(buf);
}

PLIV_PARSED_NAME* PLIV_ModifyParsedName(PLIV_PARSED_NAME* pn, const char* what, const char* val) {
  ENTRY("PLIV_ModifyParsedName");
  if (pn == nullptr || what == nullptr) RETURN(nullptr);
  // The directory is put back only if the original name had one; otherwise the new name would gain
  // the "./" that the parser supplies.
  std::string D = (pn->NameAsParsed != nullptr && std::strchr(pn->NameAsParsed, '/') != nullptr) ? str(pn->Path) : "";
  std::string T = str(pn->NodeSelector) + str(pn->RowSelector) + str(pn->ColSelector);
  std::string Prefix = str(pn->Prefix), View = str(pn->View), TypeExt = str(pn->TypeExt);
  std::string nn;
  if (std::strcmp(what, "prepend") == 0) {
    if (val == nullptr) RETURN(nullptr);
    // In mode 2 the prefix was stored without view and extension, so both are added again. In
    // other modes it still holds the extension.
    nn = pn->StorageMode == 2 ? D + val + Prefix + View + TypeExt + T : D + val + Prefix + T;
  } else if (std::strcmp(what, "append") == 0) {
    if (val == nullptr) RETURN(nullptr);
    if (pn->StorageMode == 2) {
      nn = D + Prefix + val + View + TypeExt + T;
    } else {
      // Puts val before the extension: "a.txt" with type extension ".txt" and val "_b" becomes
      // "a_b.txt". The size test keeps the unsigned subtraction from wrapping.
      std::string stem = Prefix.substr(0, Prefix.size() >= TypeExt.size() ? Prefix.size() - TypeExt.size() : 0);
      nn = D + stem + val + TypeExt + T;
    }
  } else if (std::strcmp(what, "view") == 0) {
    if (val == nullptr) RETURN(nullptr);
    const char* v = val[0] == '+' ? val + 1 : val;
    // A leading plus is optional and at most four characters are used, so "tlrc", "+tlrc" and
    // "+tlrc.HEAD" all give "+tlrc".
    std::string vt = "+" + std::string(v, ::strnlen(v, 4));
    // The other modes carry no view, so the name is parsed again unchanged. The caller still gets
    // a new record of its own to free.
    if (pn->StorageMode != 0 && pn->StorageMode != 2) {
      if (pn->NameAsParsed == nullptr) RETURN(nullptr);
      RETURN(PLIV_ParseFname_eng(pn->NameAsParsed, pn->cwdAsParsed, 1));
    }
    nn = D + Prefix + vt + TypeExt + T;
  } else {
    RETURN(nullptr);
  }
  // RelDir is the directory of the first parse, so a relative name resolves against the same place
  // even if the process has moved since. pn is not changed and remains the caller's.
  RETURN(PLIV_ParseFname_eng(nn.c_str(), pn->RelDir, 1));
}

PLIV_PARSED_NAME* PLIV_ParseModifyName(const char* fname, const char* what, const char* val, const char* cwd) {
  if (fname == nullptr || what == nullptr) return nullptr;
  PLIV_PARSED_NAME* pn = PLIV_ParseFname(fname, cwd);
  if (pn == nullptr) return nullptr;
  PLIV_PARSED_NAME* out = PLIV_ModifyParsedName(pn, what, val);
  // The first record can go at once, since the result shares no texts with it.
  PLIV_Free_Parsed_Name(pn);
  return out;
}

char* PLIV_ModifyName(const char* name, const char* what, const char* val, const char* cwd) {
  PLIV_PARSED_NAME* pn = PLIV_ParseModifyName(name, what, val, cwd);
  if (pn == nullptr) return nullptr;
  // FileName excludes the selectors, so they are added back. Path is "./" for a name without a
  // directory, so such a result starts with "./".
  char* out = dup(str(pn->Path) + str(pn->FileName) + str(pn->NodeSelector) + str(pn->RowSelector) +
                  str(pn->ColSelector));
  PLIV_Free_Parsed_Name(pn);
  return out;
}
