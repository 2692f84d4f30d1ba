#pragma once
// The surface-library settings: 88 environment variables named PLIV_...,
// each with a built-in default and a help text in one constant table.
// Lookups give the environment's value when the variable is set (an empty
// value counts as set) and the table's default otherwise.

typedef struct {
  const char* help;           // help text (may hold help-text markup)
  const char* name;           // variable name
  const char* default_value;  // built-in default
} PLIV_ENV_SPEC;

#define PLIV_N_ENV 88

// 88 rows in their fixed order, then one row of nulls.
extern const PLIV_ENV_SPEC PLIV_env_table[PLIV_N_ENV + 1];

// The value (environment, else default), or null; not to be freed.
const char* PLIV_EnvVal(const char* env);
// Non-null when the variable's value and val agree over the length of the
// shorter (letters compared without case; at most 255 characters); with val
// null, PLIV_EnvVal.
const char* PLIV_isEnv(const char* env, const char* val);
// Whole-value comparison (1/0); with sep, the 1-based position of val in
// the value taken as a list separated by any character of sep, or 0.
int PLIV_EnvEquals(const char* env, const char* val, char ignorecase, const char* sep);
// The value read as a number, or dflt.
float PLIV_floatEnv(const char* env, float dflt);
// Every variable listed as a commented resource file (or, for target forms
// 3 and 4, as reference text); new heap text the caller frees.
char* PLIV_env_list_help(int defaults_only, int target_form);
// Row i of the table (0..87, not checked).
PLIV_ENV_SPEC PLIV_env_table_entry(int i);

// Loads the surface resource file `path` (~/.plivrc) into the environment,
// line by line: inside a "***ENVIRONMENT" section every line holds settings
// "NAME = VALUE" (one or more; "!", "//" or "#" start a comment); a line
// that does not is reported ("*+ WARNING: FILE line N: ...") and skipped, so
// one bad line never shifts the settings that follow it.  A variable that is
// already set keeps its value unless ORNU_ENVIRON_RESET begins with Y.
// Returns the number of settings read (-1 when the file cannot be read).
int PLIV_read_resource_file(const char* path);
