// Link settings of a program that sends its progress to a running viewer
// or to the volume viewer (filled from -talk_pliv, -ni_text, -ni_binary,
// -refresh_rate, -sh, -ah, -send_kth and -feed_ornu by the surface option
// parser).
//
// MERGE: this record is also defined by the link-stream code (settings,
// PLIV_Create_CommSrtuct and PLIV_Free_CommSrtuct); keep one definition,
// with these fields in this order, and include it here.
#pragma once

#define PLIV_COMM_N_KINDS 25  // kinds of data counted in ElemCount

struct PLIV_COMM_STRUCT {
  int Talk;                         // 1: talk to a running viewer
  int ZarlMode;                     // write mode: 1 binary, 0 text
  float RefreshRate;                // requested updates per second, -1 unset
  float ElemsPerSec;                // rate limit of the sender; <= 0 none
  int TrackId;                      // tracking number of the last element sent
  unsigned char GoneBad;            // the link to the viewer went bad
  unsigned char Send;               // sending to the viewer is on
  unsigned char OrnuGoneBad;        // the link to the volume viewer went bad
  unsigned char OrnuSend;           // sending to the volume viewer is on
  int ViewerStream;                 // link number of the viewer, -1 none
  int OrnuStream;                   // link number of the volume viewer, -1 none
  char *ViewerHost;                 // owned; null: the link's default host
  char *OrnuHost;                   // owned; null: the link's default host
  int ElemCount[PLIV_COMM_N_KINDS];  // updates offered, per kind
  int Kth;                          // send every Kth update of a kind (>= 1)
  int FeedOrnu;                     // also feed the volume viewer
};
typedef struct PLIV_COMM_STRUCT PLIV_COMM_STRUCT;
