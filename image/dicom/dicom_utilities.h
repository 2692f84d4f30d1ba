// General utilities of the DICOM toolkit: date and time texts and their
// matching, time stamps, file and directory tests, making directory paths,
// removing files, a key/value configuration file and splitting texts.
// Status results are the UTL_* codes below (same layout as the toolkit's
// condition codes, facility 24).
#pragma once
#include <cstdint>

#include "image/dicom/dicom_conditions.h"

#define UTL_OK 0x00010181UL
#define UTL_MATCHED 0x00030181UL
#define UTL_NOT_MATCHED 0x00040181UL
#define UTL_ERR_NOT_DIRECTORY 0x00050182UL
#define UTL_ERR_CREATE_DIRECTORY 0x00060182UL
#define UTL_ERR_NO_TARGET 0x00070182UL
#define UTL_ERR_DELETE 0x00080182UL

// A moment to measure elapsed time from; `key` holds "UTL STAMP".
typedef struct {
  char key[16];
  long seconds;
  long microseconds;
} UTL_TimeStamp;

// ---- dates and times (date texts yyyymmdd, time texts HHMMSS.ffffff)
// Writes the date number yyyymmdd as "%04d%02d%02d" into `date` (9 bytes).
void UTL_NumberToDate(int number, char *date);
// Seconds since midnight of a time text; minutes, seconds and a fraction
// are read only when present (the hours are the first two characters).
double UTL_TimeToSeconds(const char *time);
// Writes seconds since midnight as "HHMMSS.ffffff" into `time` (14 bytes).
void UTL_SecondsToTime(double seconds, char *time);
// Removes every blank of `text` in place.
void UTL_RemoveBlanks(char *text);
// Whether `date` matches `pattern`: a date (exact text), "-date" (up to it),
// "date-" (from it on) or "date1-date2" (inclusive).  Blanks of `date` are
// removed in place.  UTL_MATCHED or UTL_NOT_MATCHED.
DCM_CONDITION UTL_MatchDate(const char *pattern, char *date);
// The same for time texts, compared as seconds since midnight.
DCM_CONDITION UTL_MatchTime(const char *pattern, char *time);
// Today's local date as yyyymmdd (9 bytes) / the local time as
// "HHMMSS.000000" (14 bytes).
void UTL_TodayDate(char *date);
void UTL_NowTime(char *time);

// ---- time stamps
// A new stamp of the current time (free with UTL_FreeTimeStamp); null when
// memory is exhausted.
UTL_TimeStamp *UTL_NewTimeStamp(void);
// Seconds since the stamp; -1 for a null stamp or one without its key.
double UTL_ElapsedSeconds(const UTL_TimeStamp *stamp);
// Frees a stamp made by UTL_NewTimeStamp (anything else is left alone).
void UTL_FreeTimeStamp(UTL_TimeStamp *stamp);

// ---- files and directories (the path is used as given: no shell, no
// globbing)
// Creates the missing directories of `path` ("/" and "\" separate parts),
// mode 0777 less the umask.  UTL_OK, UTL_ERR_NOT_DIRECTORY (a part exists
// and is no directory) or UTL_ERR_CREATE_DIRECTORY (after perror).
DCM_CONDITION UTL_MakePath(const char *path);
// 1 when the path exists and is a directory / a regular file, else 0.
int UTL_DirectoryExists(const char *path);
int UTL_FileExists(const char *path);
// UTL_OK with the file's size (low 32 bits) in *size; 0 in *size and as
// result when the path cannot be examined.
DCM_CONDITION UTL_FileLength(const char *path, uint32_t *size);
// Removes the one file `path`: UTL_OK, or UTL_ERR_DELETE (pushed, with an
// empty message) when it cannot be removed.
DCM_CONDITION UTL_RemoveFile(const char *path);

// ---- configuration (NAME VALUE lines; "#" lines are comments)
// Sets the configuration file: `path` when not empty, else
// $VOK_TARGET/runtime/vok_cfg.txt.  UTL_OK, or UTL_ERR_NO_TARGET when
// neither is given (the path is then unset).  Values already loaded stay.
DCM_CONDITION UTL_SetConfigPath(const char *path);
// The value of `key` (owned by the toolkit), trying "a/b/c", then "a/b",
// then "a"; null when none is configured.  The file is read (never
// written) once per process, at the first lookup.
const char *UTL_ConfigValue(const char *key);
DCM_CONDITION UTL_NoOperation(void);

// ---- splitting
// Splits `text` at any of the `delimiters` characters.  *count receives 1 +
// the number of delimiter characters in the text; the result is one block
// (the caller frees it with free) of *count token pointers, null beyond the
// last token, followed by the tokens' text.  Null for a null argument or
// when memory is exhausted.
char **UTL_SplitToArray(const char *text, const char *delimiters, int *count);
