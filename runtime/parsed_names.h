#pragma once
// Parsed file names of the surface library.  A name is parsed once into a
// PLIV_PARSED_NAME holding its directory (as given, absolute, relative to
// the working directory), its file part with and without extension, the
// prefix and view of the header/brick pair format, its storage mode, the
// selectors appended to it (#nodes#, {rows}, [columns], <range>) and, on
// request, whether and under which name the file exists.
//
// Every text field is a separate heap text owned by the record, except
// StorageModeNm (a constant).  Release records with PLIV_Free_Parsed_Name.

#include <cstdint>
#include <cstdio>

typedef struct {
  char* AbsPath;         // absolute directory, ending with "/"
  char* RelPath;         // the directory relative to RelDir ("./" for the same)
  char* RelDir;          // the working directory, with "/" appended
  char* Path;            // directory part as given ("./" when none)
  char* FileName;        // file part, up to the first selector
  char* FileName_NoExt;  // FileName without its extension
  char* FullName;        // AbsPath + FileName + node, row and column selectors
  char* FullName_NoSel;  // AbsPath + FileName
  char* Ext;             // from the last "." outside selectors ("" when none)
  char* Prefix;          // FileName without type extension (and view, pair format)
  char* View;            // "+orig", "+acpc", "+tlrc" or ""
  char* TypeExt;         // known dataset extension ending FileName, or ""
  const char* StorageModeNm;  // not owned
  int StorageMode;       // 2: header/brick pair
  char* NodeSelector;    // "#...#" or ""
  char* ColSelector;     // "[...]" or ""
  char* RowSelector;     // "{...}" or ""
  char* RangeSelector;   // "<...>" or ""
  int OnlyIndexCol;      // 1 for a column selector "[i..."
  int OnDisk;            // -1 not checked, else 1 when HeadName is a file
  int64_t Size;          // -1 when not checked or not on disk
  char* HeadName;        // header file (pair format), else Path + FileName
  char* BrikName;        // brick file (pair format), else Path + FileName
  char* NameAsParsed;    // the name as given
  char* cwdAsParsed;     // the working directory given, or null
  char* ExistsAs;        // name found on disk, "" when not found, null unchecked
} PLIV_PARSED_NAME;

typedef struct {
  char* Path;      // up to and including the last "/" ("./" when none)
  char* FileName;  // the rest
} PLIV_PATH_FILE;

// Parses name relative to cwd (which must begin with "/"; null: the
// process's working directory).  Null after a message on bad input.
PLIV_PARSED_NAME* PLIV_ParseFname_eng(const char* name, const char* cwd, int diskcheck);
// PLIV_ParseFname_eng with the disk check on.
PLIV_PARSED_NAME* PLIV_ParseFname(const char* name, const char* cwd);
// Releases the record and its texts; null allowed; returns null.
PLIV_PARSED_NAME* PLIV_Free_Parsed_Name(PLIV_PARSED_NAME* Test);
// A new parse of the record's NameAsParsed relative to its cwdAsParsed.
PLIV_PARSED_NAME* PLIV_CopyParsedName(PLIV_PARSED_NAME* pn);
// Prints every field (stdout when out is null); returns 1.
int PLIV_ShowParsedFname(PLIV_PARSED_NAME* pn, FILE* out);

// One component of the parsed name in one of 10 rotating static buffers:
// "pa..." Path, "Pa..." AbsPath, "f" FileName, "fne..." FileName_NoExt,
// "e" Ext, "F" FullName, "l..." the label (Prefix without a known dataset
// extension).  Never null: failures give the empty text.  The last parse
// is cached for the same name and working directory; a null name releases
// the cache.
char* PLIV_FnameGet(const char* Fname, const char* sel, const char* cwd);

// A parse of the name derived by what = "prepend", "append" or "view" with
// value; null for missing arguments or an unknown what.
PLIV_PARSED_NAME* PLIV_ModifyParsedName(PLIV_PARSED_NAME* pn, const char* what, const char* val);
PLIV_PARSED_NAME* PLIV_ParseModifyName(const char* fname, const char* what, const char* val, const char* cwd);
// The derived name as a new text: Path + FileName + selectors.
char* PLIV_ModifyName(const char* name, const char* what, const char* val, const char* cwd);

// Splits at the last "/"; both parts are new texts (null for an empty name).
PLIV_PATH_FILE PLIV_StripPath(const char* FileName);
// The working directory as a new text ("failed.getcwd.data" on failure).
char* PLIV_getcwd(void);

// A new copy, or null for null.
char* PLIV_copy_string(const char* buf);
// a followed by b (null counts as empty); null only when both are null.
char* PLIV_append_string(const char* s1, const char* s2);
// PLIV_append_replace_string_eng with the separator always inserted.
char* PLIV_append_replace_string(char* s1, char* s2, const char* Spc, int whichTofree);
