// Translations between the display settings of the controllers (codes kept
// in viewers, objects and colour planes), the items of their option menus
// (numbered from 1) and the words that name them in the environment and in
// driver commands; and the colour of a graph node-colour code.  Pure
// functions: a value they do not know gives a fixed default and an error
// text on standard error.
//
// Render-mode, transparency and A-transparency codes start at 0 (the
// viewer's own setting); their item is the code plus one, which the caller
// adds.  Dataset display codes are the items themselves; a negative view
// mode, font, node radius or connection display code means hidden.
#pragma once

// Item checks for the first convention (argument: code plus one).
int PLIV_RenderMode2RenderModeMenuItem(int item);    // 1..5, else 2
int PLIV_TransMode2TransModeMenuItem(int item);      // 1..18, else 2
int PLIV_ATransMode2ATransModeMenuItem(int item);    // 1..19, else 3

// Stored codes to items; negative codes give the hide item where there is one.
int PLIV_ShowMode2ShowModeMenuItem(int mode);  // "Col" "Con" "C&C" "XXX"
int PLIV_Through2ThroughMenuItem(int mode);    // "Edg" "Col" "Rad" "C&R" "XXX"
int PLIV_Font2FontMenuItem(int font);          // "8" "9" "T10" "H10" "H12" "H18" "T24" "XXX"
int PLIV_NodeRad2NodeRadMenuItem(int mode);    // "Cst" "Val" "XXX"
int PLIV_NodeCol2NodeColMenuItem(int mode);    // "Wht" ... "Grp", no hide item

// Words (compared whole, any case) to items; null or unknown words give the
// default after a message.
int PLIV_ShowModeStr2ShowModeMenuItem(const char *s);
int PLIV_NodeRadStr2NodeRadMenuItem(const char *s);
int PLIV_ThroughStr2ThroughMenuItem(const char *s);
int PLIV_NodeColStr2NodeColMenuItem(const char *s);
int PLIV_FontStr2FontMenuItem(const char *s);

// Red, green, blue and alpha of a node-colour code into rgba, or (null)
// into the next of ten static buffers; codes outside 2..7 give white.
float *PLIV_NodeCol2Col(int code, float *rgba);
