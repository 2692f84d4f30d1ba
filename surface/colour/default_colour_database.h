// The default colour database every surface program starts from: the
// no-colour entry and 40 named colours, the pane palettes ornu_p2..ornu_p20
// and ornu_n2..ornu_n20, seven computed scales and thirty large maps
// defined as text, then what the user's ~/.ornurc adds.
#pragma once

#include "surface/colour/colour_database.h"

// A new database (caller frees with PLIV_DestroyOrnuColors), or null after
// a critical message.  41 colours and 75 maps without a resource file.
PLIV_ORNU_COLORS *PLIV_Get_ORNU_Default_Color_Maps(void);
