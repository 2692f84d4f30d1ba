// The built-in content of the default colour database: the 40 default
// named colours and the definitions of the thirty large text maps (name,
// then "#rrggbb" colours top first).
#pragma once

#include <string>

#define PLIV_N_DEFAULT_COLOURS 40
#define PLIV_N_TEXT_MAPS 30

typedef struct {
  const char *label;       // colour name in the database
  const char *definition;  // colour text ("#rrggbb" or a colour name)
} PLIV_DEFAULT_COLOUR;

extern const PLIV_DEFAULT_COLOUR PLIV_DefaultColours[PLIV_N_DEFAULT_COLOURS];

// The definition text of text map i (0..29, database order), or "" for an
// index outside.
std::string PLIV_TextMapDefinition(int i);
