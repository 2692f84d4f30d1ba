/*
 * Turns a surface list text file into a filled record, one keyword line at a time, and then
 * settles how the parent fields relate. PLIV_Read_SpecFile demands a record fresh from allocation,
 * loads the file into memory and hands the text to SpecReader, which finds each line's keyword in
 * a table and writes the value into the slot of the current surface. A NewSurface line opens the
 * next slot and carries over part of the one before. A state must be defined before a surface uses
 * it. The first bad line ends the reading, and PLIV_CheckOnSpecFile runs only after the lines are
 * accepted.
 */
#include "surface/loading/surface_list_reader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/file_extensions.h"
#include "runtime/file_system.h"
#include "runtime/parsed_names.h"
#include "runtime/pliv_env.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/mesh/word_tests.h"

namespace {

const char kReader[] = "PLIV_Read_SpecFile";
const int kMaxLine = 1999;
// A surface list file's largest size: at most 1,000 surfaces of a few lines each.
constexpr size_t kMaxSpecBytes = size_t(64) << 20;

// Carriage return counts as blank, so lines ending in CR LF read correctly though the file is
// opened in binary mode.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string trimmed(const std::string &s) {
  size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Position of the first "=" outside quotes, or npos.
size_t unquoted_equals(const std::string &s) {
  // A quote closes only on its own kind, and one left open hides any later "=". For the text
  // "a=b"=c, quotes included, the result is 5, the sign after the closing quote.
  char quote = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '=') {
      return i;
    }
  }
  return std::string::npos;
}

// The keywords in the order in which a line's left side is tested.
enum Key {
  // The values index kKeys, so both lists must keep the same order; when a left side matches
  // several words, the earliest here wins.
  kNewSurface,
  kStateDef,
  kGroup,
  kAnatomical,
  kHemisphere,
  kDomainGrandParentID,
  kOriginatorID,
  kLocalCurvatureParent,
  kLocalDomainParent,
  kLabelDset,
  kNodeMarker,
  kEmbedDimension,
  kSurfaceState,
  kSurfaceFormat,
  kSurfaceType,
  kTopoFile,
  kSureFitTopo,
  kCoordFile,
  kSureFitCoord,
  kMappingRef,
  kSureFitVolParam,
  kFreeSurferSurface,
  kSurfaceName,
  kInventorSurface,
  kSurfaceVolume,
  kSurfaceLabel,
  kNKeys
};

struct KeyInfo {
  const char *word;
  char **PLIV_SurfSpecFile::*field;  // null for NewSurface, StateDef, EmbedDimension
  bool is_path;                      // surface list directory in front
  int allowance;                     // once-per-block group
};

// Keywords with the same allowance number share one use per block, and -1 means no limit. TopoFile
// and SureFitTopo write the same field and share 13, so a block may hold only one of them;
// CoordFile and SureFitCoord do the same with 14.
const KeyInfo kKeys[kNKeys] = {
    {"NewSurface", nullptr, false, -1},
    {"StateDef", nullptr, false, -1},
    {"Group", &PLIV_SurfSpecFile::Group, false, 0},
    {"Anatomical", &PLIV_SurfSpecFile::AnatCorrect, false, 1},
    {"Hemisphere", &PLIV_SurfSpecFile::Hemisphere, false, 2},
    {"DomainGrandParentID", &PLIV_SurfSpecFile::DomainGrandParentID, false, 3},
    {"OriginatorID", &PLIV_SurfSpecFile::OriginatorID, false, 4},
    {"LocalCurvatureParent", &PLIV_SurfSpecFile::LocalCurvatureParent, true, 5},
    {"LocalDomainParent", &PLIV_SurfSpecFile::LocalDomainParent, true, 6},
    {"LabelDset", &PLIV_SurfSpecFile::LabelDset, true, 7},
    {"NodeMarker", &PLIV_SurfSpecFile::NodeMarker, true, 8},
    {"EmbedDimension", nullptr, false, 9},
    {"SurfaceState", &PLIV_SurfSpecFile::State, false, 10},
    {"SurfaceFormat", &PLIV_SurfSpecFile::Format, false, 11},
    {"SurfaceType", &PLIV_SurfSpecFile::Type, false, 12},
    {"TopoFile", &PLIV_SurfSpecFile::TopoFile, true, 13},
    {"SureFitTopo", &PLIV_SurfSpecFile::TopoFile, true, 13},
    {"CoordFile", &PLIV_SurfSpecFile::CoordFile, true, 14},
    {"SureFitCoord", &PLIV_SurfSpecFile::CoordFile, true, 14},
    {"MappingRef", &PLIV_SurfSpecFile::MappingRef, true, 15},
    {"SureFitVolParam", &PLIV_SurfSpecFile::SureFitVolParam, true, 16},
    {"FreeSurferSurface", &PLIV_SurfSpecFile::SurfFileName, true, 17},
    {"SurfaceName", &PLIV_SurfSpecFile::SurfFileName, true, 17},
    {"InventorSurface", &PLIV_SurfSpecFile::SurfFileName, true, 18},
    {"SurfaceVolume", &PLIV_SurfSpecFile::VolParName, false, 19},
    {"SurfaceLabel", &PLIV_SurfSpecFile::SurfaceLabel, false, 20},
};
// One more than the highest allowance in kKeys; a new group must raise it, or allow_ would be
// indexed past its end.
const int kNAllowances = 21;

// Capacity of a field's slots.
int slot_size(char **PLIV_SurfSpecFile::*field) {
  // These sizes repeat those in kTextFields. A short field given the larger size here would let
  // put write past its row.
  if (field == &PLIV_SurfSpecFile::Type || field == &PLIV_SurfSpecFile::Format || field == &PLIV_SurfSpecFile::State ||
      field == &PLIV_SurfSpecFile::Group || field == &PLIV_SurfSpecFile::SurfaceLabel ||
      field == &PLIV_SurfSpecFile::AnatCorrect || field == &PLIV_SurfSpecFile::Hemisphere ||
      field == &PLIV_SurfSpecFile::DomainGrandParentID || field == &PLIV_SurfSpecFile::OriginatorID)
    return PLIV_SPEC_TEXT_SIZE;
  return PLIV_SPEC_NAME_SIZE;
}

void put(char *slot, const std::string &v, int size) { std::snprintf(slot, size_t(size), "%s", v.c_str()); }

// A state name without its hemisphere ending, when unification is on.
std::string unified_state(std::string v, bool unify) {
  if (!unify) return v;
  // The double endings come first because each ending is tried once: _lh alone would turn
  // pial_lh_lh into pial_lh. The loop goes on after a removal, so pial_rh_lh loses _lh and then
  // _rh and gives pial.
  for (const char *end : {"_lh_lh", "_rh_rh", "_lh", "_rh"}) {
    size_t n = std::strlen(end);
    if (v.size() >= n && v.compare(v.size() - n, n, end) == 0) v.erase(v.size() - n);
  }
  return v;
}

// The head of the reader's errors: the routine, then the list file's name.
void error_head(const char *spec_name) { std::fprintf(stderr, "Error %s: %s: ", kReader, spec_name); }

// Holds the reading state for one list: the record, what may still be set in the current block,
// and the length of the state list. It borrows the record and the name, which must outlive it, and
// expects StateDefList to be empty and still in its first buffer.
class SpecReader {
 public:
  SpecReader(PLIV_SurfSpecFile *spec, bool unify, const char *name) : spec_(spec), unify_(unify), name_(name) {}

  bool read_lines(const std::string &text) {
    size_t pos = 0;
    while (pos < text.size()) {
      size_t nl = text.find('\n', pos);
      // Dropping a last line without newline would lose the user's last entry without a word.
      if (nl == std::string::npos) nl = text.size();
      std::string line = text.substr(pos, nl - pos);
      pos = nl + 1;
      if (!handle_line(line)) return false;
    }
    return true;
  }

 private:
  bool fail_line(const char *what) {
    error_head(name_);
    std::fprintf(stderr, "%s\n", what);
    return false;
  }

  bool handle_line(std::string line) {
    line = trimmed(line);
    // A "#" anywhere drops the entire line, including text in front of it.
    if (line.empty() || line.find('#') != std::string::npos) return true;
    if (int(line.size()) > kMaxLine) {
      error_head(name_);
      std::fprintf(stderr, "Line longer than %d characters.\n", kMaxLine);
      return false;
    }
    char lhs[kMaxLine + 1] = "", rhs[kMaxLine + 1] = "";
    // The result is tested only later because a plain NewSurface line has no "=" and makes the
    // parse return false, though lhs is still filled. Neither side can outgrow its buffer, as the
    // line has at most kMaxLine characters.
    const bool assignment = PLIV_ParseLHS_RHS(line.c_str(), lhs, sizeof lhs, rhs, sizeof rhs);
    int key = -1;
    // Only the left of the "=": a search of the whole line would let a value such as NewSurface.gii or Group1
    // change the meaning of its line, reading a valid surface list wrongly.
    for (int k = 0; k < kNKeys && key < 0; ++k)
      if (PLIV_iswordin(lhs, kKeys[k].word) == 1) key = k;
    if (key < 0) {
      error_head(name_);
      std::fprintf(stderr, "Your spec file contains uncommented gibberish:\n  %s\nPlease deal with it.\n",
                   line.c_str());
      return false;
    }
    if (key == kNewSurface) return new_surface();
    const KeyInfo &K = kKeys[key];
    int cur = spec_->N_Surfs - 1;
    if (key != kStateDef && key != kGroup && cur < 0) {
      error_head(name_);
      std::fprintf(stderr, "%s\n",
                   "Bad format in specfile. You must start with NewSurface line before any other field.");
      return false;
    }
    if (!assignment) {
      error_head(name_);
      std::fprintf(stderr, "Error in PLIV_ParseLHS_RHS.\n");
      return false;
    }
    std::string value = rhs;
    if (key == kStateDef) return state_def(value);
    // A Group line ahead of the first block is stored in slot 0, which new_surface does not clear,
    // so surface 0 starts with it and later surfaces inherit it.
    int slot = cur < 0 ? 0 : cur;
    if (key == kEmbedDimension) {
      errno = 0;
      long d = std::strtol(value.c_str(), nullptr, 10);
      // An out-of-range number becomes 0, so the test below refuses it instead of seeing a
      // narrowed value.
      if (errno != 0 || d < INT_MIN || d > INT_MAX) d = 0;
      spec_->EmbedDim[slot] = int(d);
      if (d != 2 && d != 3) {
        error_head(name_);
        std::fprintf(stderr, "Bad Embedding dimension %d.\nOnly 2 and 3 allowed.\n", int(d));
        return false;
      }
      return once_per_block(K);
    }
    // StateDef names pass through the same shortening, so the later look-up compares like with
    // like.
    if (key == kSurfaceState) value = unified_state(value, unify_);
    // With the list in subj/, lh.asc is stored as subj/lh.asc. An empty value stays empty, so a
    // line such as "TopoFile =" clears a name inherited from the previous block.
    std::string stored = value;
    // An absolute name is kept as written: the list's directory in front would name another file
    // (subj//data/lh.asc for /data/lh.asc).
    if (K.is_path && !value.empty() && value[0] != '/') stored = std::string(spec_->SpecFilePath) + value;
    // One byte is for the closing zero: a 300-byte slot takes 299 characters. The test is on the
    // stored text, directory included.
    int size = slot_size(K.field);
    // Refused rather than cut: a cut file name names another file.
    if (int(stored.size()) > size - 1) {
      error_head(name_);
      std::fprintf(stderr, "Value of %s is longer than %d characters.\n", K.word, size - 1);
      return false;
    }
    // The slot is written before the checks because the Group check compares the slots themselves.
    // A refused value stays in the record, but the reading has then failed.
    put((spec_->*(K.field))[slot], stored, size);
    if (!check_value(key, slot, value)) return false;
    if (!once_per_block(K)) return false;
    if (key == kSurfaceName) old_template_warning(slot);
    return true;
  }

  // The once-per-block check of the field the line set.
  bool once_per_block(const KeyInfo &K) {
    if (K.allowance < 0) return true;
    if (!allow_[K.allowance]) {
      error_head(name_);
      std::fprintf(stderr, "%s %s\n",
                   "Bad format in specfile (you may need a NewSurface line). Duplicate specification of", K.word);
      return false;
    }
    allow_[K.allowance] = false;
    return true;
  }

  bool check_value(int key, int slot, const std::string &value) {
    static const char FuncName[] = {"PLIV_Read_SpecFile"};
    switch (key) {
      case kGroup:
        // Before the first surface there is nothing to compare, so the count just goes up from 0.
        // Inside a block the slots up to this one are compared with slot 0, giving 1 if they agree
        // and 2 if one differs.
        if (spec_->N_Surfs <= 0) {
          ++spec_->N_GroupCount;
        } else {
          spec_->N_GroupCount = 1;
          for (int i = 1; i <= slot; ++i)
            if (std::strcmp(spec_->Group[i], spec_->Group[0]) != 0) spec_->N_GroupCount = 2;
        }
        return true;
      case kAnatomical:
        if (value != "Y" && value != "N") {
          PLIV_SL_Err("%s: Anatomical can only be Y ot N", name_);
          return false;
        }
        return true;
      case kHemisphere:
        if (value != "L" && value != "R" && value != "B") {
          PLIV_SL_Err("%s: Hemisphere can only be L or R or B", name_);
          return false;
        }
        return true;
      case kSurfaceState:
        if (PLIV_iswordin(spec_->StateDefList, value.c_str()) != 1) {
          error_head(name_);
          std::fprintf(stderr, "State %s was not predefined in StateDef.\nStateDef List (| delimited) = %s \n",
                       value.c_str(), spec_->StateDefList);
          return false;
        }
        return true;
      case kSurfaceVolume:
        std::printf("Note %s: Found SurfaceVolume in Spec File, Name must include path to volume.\n", kReader);
        return true;
      default: return true;
    }
  }

  // Appends one state to StateDefList.  The list's length and capacity are
  // kept here and the buffer grows geometrically, so a file of many
  // "StateDef" lines is read in time linear in its size.
  // Not passed through surface 0's State slot: emptying it would erase the state a SurfaceState line gave surface 0.
  bool state_def(const std::string &raw) {
    // With "a|" in the list, adding pial needs 2 + 4 + 2 = 8 bytes: the name goes to offsets 2 to
    // 5, the bar to 6 and the zero to 7. The next name starts by overwriting that zero.
    std::string v = unified_state(raw, unify_);
    size_t need = list_len_ + v.size() + 2;  // the name, its "|" and the closing zero
    if (need > list_cap_) {
      size_t cap = std::max(need, 2 * list_cap_);
      char *grown = static_cast<char *>(std::realloc(spec_->StateDefList, cap));
      if (grown == nullptr) return fail_line("Failed to allocate");
      spec_->StateDefList = grown;
      list_cap_ = cap;
    }
    std::memcpy(spec_->StateDefList + list_len_, v.data(), v.size());
    list_len_ += v.size();
    spec_->StateDefList[list_len_++] = '|';
    spec_->StateDefList[list_len_] = '\0';
    ++spec_->N_DefinedStates;
    return true;
  }

  bool new_surface() {
    PLIV_SurfSpecFile *S = spec_;
    if (S->N_Surfs >= PLIV_SPEC_MAX_SURFS) {
      error_head(name_);
      std::fprintf(stderr, "Cannot read in more than %d new surfaces.\n", PLIV_SPEC_MAX_SURFS);
      return false;
    }
    // Type is inherited, so this fires when the first block never set it or a block set it to
    // empty. The last block has no NewSurface after it and is checked in PLIV_Read_SpecFile.
    if (S->N_Surfs > 0 && S->Type[S->N_Surfs - 1][0] == '\0') {
      error_head(name_);
      std::fprintf(stderr, "Failed to specify surface type for surface %d\n", S->N_Surfs - 1);
      return false;
    }
    int i = S->N_Surfs++;
    if (i == 0) {
      // Surface 0 has no predecessor, so format and dimension get defaults here and pass down from
      // it by inheritance.
      put(S->Format[0], "ASCII", PLIV_SPEC_TEXT_SIZE);
      S->EmbedDim[0] = 3;
      for (char **f : {S->Type, S->CoordFile, S->TopoFile, S->MappingRef, S->SureFitVolParam, S->SurfFileName, S->State,
                       S->VolParName, S->SurfaceLabel})
        f[0][0] = '\0';
    } else {
      // A block needs only the lines that differ from the block before it:
      // several coordinate files can share one inherited topology file.
      for (char **PLIV_SurfSpecFile::*f :
           {&PLIV_SurfSpecFile::Format, &PLIV_SurfSpecFile::Type, &PLIV_SurfSpecFile::TopoFile,
            &PLIV_SurfSpecFile::MappingRef, &PLIV_SurfSpecFile::SureFitVolParam, &PLIV_SurfSpecFile::Group,
            &PLIV_SurfSpecFile::State})
        put((S->*f)[i], (S->*f)[i - 1], slot_size(f));
      S->EmbedDim[i] = S->EmbedDim[i - 1];
      for (char **f : {S->CoordFile, S->SurfFileName, S->VolParName, S->SurfaceLabel}) f[i][0] = '\0';
    }
    S->IDcode[i] = nullptr;
    for (char **f : {S->AnatCorrect, S->Hemisphere, S->DomainGrandParentID, S->OriginatorID, S->LocalCurvatureParent,
                     S->LocalDomainParent, S->LabelDset, S->NodeMarker})
      f[i][0] = '\0';
    for (bool &a : allow_) a = true;
    return true;
  }

  void old_template_warning(int slot) {
    static const char FuncName[] = {"PLIV_Read_SpecFile"};
    const char *name = spec_->SurfFileName[slot];
    // Applies only to lists with N27 in their file name and to .gii surfaces; the warning does not
    // stop the reading.
    if (!std::strstr(spec_->SpecFileName, "N27") || !PLIV_isExtension(name, ".gii")) return;
    if (THD_file_date_compare(name, 2013, 8, 1) != -1) return;
    const std::string stars(55, '*');
    PLIV_S_Warn(
        "%s\n"
        "The surface %s\n"
        "may be one of the old N27 template GIFTI surfaces, stored in RAI\n"
        "orientation while GIFTI surfaces must now be in LPI.  Correct those\n"
        "surfaces, or get a new copy of the template surface archives from\n"
        "the package's distribution site.  Results obtained with older\n"
        "versions on the old files remain valid, but old files cannot be\n"
        "mixed with versions made after 1 August 2013.\n%s",
        stars.c_str(), name, stars.c_str());
  }

  PLIV_SurfSpecFile *spec_;
  bool unify_;
  const char *name_;                            // the list file's name, for the messages
  size_t list_len_ = 0;                         // characters in StateDefList
  size_t list_cap_ = PLIV_SPEC_STATE_LIST_SIZE;  // its buffer, fresh from allocation
  bool allow_[kNAllowances] = {true};  // before the first block only "Group" is open
};

}  // namespace

// Splits a line at its first unquoted "=" and trims both sides, leaving quotes in place. lhs is an
// input too: it must hold a terminated text, and it is filled only if that text is empty. For "
// Group = subj1 " and an empty lhs the sides are "Group" and "subj1". Without "=" the result is
// false, yet an empty lhs receives the whole trimmed line.
bool PLIV_ParseLHS_RHS(const char *s, char *lhs, size_t lhs_size, char *rhs, size_t rhs_size) {
  static const char FuncName[] = {"PLIV_ParseLHS_RHS"};
  if (s == nullptr) {
    std::fprintf(stderr, "Error %s: NULL s\n", FuncName);
    return false;
  }
  if (rhs == nullptr || rhs_size == 0 || lhs == nullptr || lhs_size == 0) {
    PLIV_SL_Err("NULL buffer");
    return false;
  }
  rhs[0] = '\0';
  std::string line = s;
  size_t b = 0;
  while (b < line.size() && is_blank(line[b])) ++b;
  line.erase(0, b);
  size_t eq = unquoted_equals(line);
  if (lhs[0] == '\0') {
    std::string left = trimmed(eq == std::string::npos ? line : line.substr(0, eq));
    if (left.size() + 1 > lhs_size) {
      PLIV_SL_Err("Left side longer than %zu characters", lhs_size - 1);
      return false;
    }
    std::memcpy(lhs, left.c_str(), left.size() + 1);
  }
  if (eq == std::string::npos) return false;
  std::string right = trimmed(line.substr(eq + 1));
  if (right.size() + 1 > rhs_size) {
    PLIV_SL_Err("Right side longer than %zu characters", rhs_size - 1);
    return false;
  }
  std::memcpy(rhs, right.c_str(), right.size() + 1);
  return true;
}

// After a failure the record may be partly filled, and releasing it stays with the caller.
bool PLIV_Read_SpecFile(const char *f_name, PLIV_SurfSpecFile *spec) {
  static const char FuncName[] = {"PLIV_Read_SpecFile"};
  bool unify = PLIV_isEnv("PLIV_LHunify", "YES") != nullptr;
  if (f_name == nullptr || !PLIV_filexists(f_name)) {
    std::fprintf(stderr, "Error %s: File %s does not exist or cannot be read.\n", FuncName, f_name ? f_name : "(null)");
    return false;
  }
  if (spec == nullptr || spec->N_Surfs != -1) {
    std::fprintf(stderr,
                 "Error %s: Spec is not fresh after PLIV_AllocSpecFields.\n"
                 "Perhaps you have redundant definitions of the input surface\n",
                 FuncName);
    return false;
  }
  // Leaving -1 here means a second read into the same record is refused, even after this one
  // fails.
  spec->N_Surfs = 0;
  PLIV_PATH_FILE pf = PLIV_StripPath(f_name);
  std::string path = pf.Path ? pf.Path : "./", name = pf.FileName ? pf.FileName : "";
  std::free(pf.Path);
  std::free(pf.FileName);
  if (int(path.size()) > PLIV_SPEC_PATH_SIZE - 1) {
    std::fprintf(stderr, "Error %s: Path of specfile > %d characters.\n", FuncName, PLIV_SPEC_PATH_SIZE - 1);
    return false;
  }
  if (int(name.size()) > PLIV_SPEC_FILENAME_SIZE - 1) {
    std::fprintf(stderr, "Error %s: Name of specfile > %d characters.\n", FuncName, PLIV_SPEC_FILENAME_SIZE - 1);
    return false;
  }
  put(spec->SpecFilePath, path, PLIV_SPEC_PATH_SIZE);
  put(spec->SpecFileName, name, PLIV_SPEC_FILENAME_SIZE);
  std::ifstream in(f_name, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Error %s: Could not open file for read\n", FuncName);
    return false;
  }
  // Read up to a size no surface list comes near (a device or a huge file
  // would otherwise be read into memory whole).
  std::string text;
  char chunk[1 << 16];
  // The last piece is usually short, so read fails while gcount is still positive; the following
  // pass gets 0 bytes and ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, size_t(in.gcount()));
    if (text.size() > kMaxSpecBytes) {
      std::fprintf(stderr, "Error %s: Spec file %s is larger than %zu bytes.\n", FuncName, f_name, kMaxSpecBytes);
      return false;
    }
  }
  // Separates a read error from the normal end of file; without it a truncated list could be taken
  // for a complete one.
  if (in.bad()) {
    std::fprintf(stderr, "Error %s: Spec file %s could not be read to its end.\n", FuncName, f_name);
    return false;
  }
  // SpecReader starts with a list length of 0, so the text must be empty too.
  spec->StateDefList[0] = '\0';
  spec->Group[0][0] = '\0';
  spec->N_GroupCount = spec->N_Surfs = spec->N_DefinedStates = 0;
  SpecReader reader(spec, unify, f_name);
  if (!reader.read_lines(text)) return false;
  if (spec->N_Surfs == 0) {
    std::fprintf(stderr, "Error %s: Spec file %s defines no surface (no NewSurface line).\n", FuncName, f_name);
    return false;
  }
  if (spec->Type[spec->N_Surfs - 1][0] == '\0') {
    error_head(f_name);
    std::fprintf(stderr, "Failed to specify surface type for surface %d\n", spec->N_Surfs - 1);
    return false;
  }
  if (!PLIV_CheckOnSpecFile(spec)) {
    PLIV_SL_Err("%s: Badness in the spec file.\n", f_name);
    return false;
  }
  // The surface files are not looked for here: the loader of each surface
  // reports one it cannot read, and a surface list may name surfaces that
  // the caller never selects.
  return true;
}

// Settles the parent fields once the whole list is read, changing the record as it goes. Earlier
// surfaces stay changed when a later one is refused.
bool PLIV_CheckOnSpecFile(PLIV_SurfSpecFile *spec) {
  static const char FuncName[] = {"PLIV_CheckOnSpecFile"};
  if (spec == nullptr || spec->N_Surfs == -1) {
    PLIV_S_Err("Struct fresh out of PLIV_AllocSpecFields");
    return false;
  }
  for (int i = 0; i < spec->N_Surfs; ++i) {
    char *ldp = spec->LocalDomainParent[i], *lcp = spec->LocalCurvatureParent[i], *mref = spec->MappingRef[i];
    // The old field is moved into both newer ones and emptied. By now new_surface has already
    // passed MappingRef down, so a block that uses newer fields after one with MappingRef must
    // clear it with an empty value.
    if (mref[0]) {
      if (ldp[0] || lcp[0] || spec->OriginatorID[i][0] || spec->DomainGrandParentID[i][0]) {
        PLIV_SL_Err(
            "You cannot mix MappingRef with\nnewer fields such as:\nLocalDomainParent, LocalCurvatureParent\n"
            "OriginatorID or DomainGrandParentID  ");
        return false;
      }
      put(ldp, mref, PLIV_SPEC_NAME_SIZE);
      put(lcp, mref, PLIV_SPEC_NAME_SIZE);
      mref[0] = '\0';
    }
    // A curvature parent not given is taken from the domain parent. This comes before the SAME
    // replacement below, so it keeps the real file name.
    if (lcp[0] == '\0') {
      put(lcp, ldp, PLIV_SPEC_NAME_SIZE);
    } else if (!std::strstr(lcp, ldp)) {
      PLIV_SL_Err("Fields LocalCurvatureParent and LocalDomainParent \nmust be identical.\n");
      return false;
    }
    // A surface that names its own file as domain parent is marked as its own parent. With the
    // list in subj/, subj/lh.asc in both fields turns the domain parent into subj/SAME, the text a
    // "LocalDomainParent = SAME" line would have stored.
    if (ldp[0] && PLIV_iswordsame(ldp, spec->SurfFileName[i]) == 1)
      put(ldp, std::string(spec->SpecFilePath) + "SAME", PLIV_SPEC_NAME_SIZE);
  }
  return true;
}
