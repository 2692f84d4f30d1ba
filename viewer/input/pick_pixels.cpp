#include "viewer/input/pick_pixels.h"

#include <cstdlib>
#include <cstring>

#include "viewer/input/printed_errors.h"
#include "viewer/records/pick_result.h"

namespace {

// The neighbourhood searched around an empty pick pixel, in this fixed
// order (the rings mix).  Rows 2 and 4, and rows 7 and 11, hold the same
// offset: (-1, 1) and (-2, -1) are never searched.
constexpr int kNeighbours[24][2] = {
    {-1, 0},  {-1, -1}, {0, -1},  {-1, -1}, {1, 1},  {-2, 0}, {-2, 1}, {-2, -2}, {-1, -2}, {0, -2}, {-2, 1}, {1, -1},
    {0, 1},   {1, 0},   {-2, 2},  {1, -2}, {-1, 2}, {2, -2}, {2, -1}, {0, 2},   {2, 0},   {1, 2},  {2, 1},   {2, 2}};

bool has_id(const unsigned char *p) { return p[0] || p[1] || p[2] || p[3]; }

// The cross: below, left, above, right.
constexpr int kCross[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};

}  // namespace

bool PLIV_GetColidInPickBuffer4(const unsigned char *pickbuf, int width, int height, int *x, int *y, int layers,
                                unsigned char colid[4]) {
  static const char FuncName[] = "PLIV_GetColidInPickBuffer4";
  if (pickbuf == nullptr || x == nullptr || y == nullptr || colid == nullptr || *x < 0 || *x >= width || *y < 0 ||
      *y >= height) {
    PLIV_INPUT_PRINT_ERR("Bad input");
    return false;
  }
  if (layers < 0) layers = 0;
  if (layers > 2) {
    std::fprintf(stderr, "oo     Warning %s (%s:%d):\nNot ready for more than two layers\n", FuncName,
                 "pick_pixels.cpp", __LINE__);
    layers = 2;
  }
  const unsigned char *p = pickbuf + 4L * (static_cast<long>(*y) * width + *x);
  if (has_id(p)) {
    std::memcpy(colid, p, 4);
    return true;
  }
  if (layers == 0) return false;
  for (const auto &d : kNeighbours) {
    const int xx = *x + d[0], yy = *y + d[1];
    if (xx < 0 || xx >= width || yy < 0 || yy >= height) continue;
    const unsigned char *q = pickbuf + 4L * (static_cast<long>(yy) * width + xx);
    if (has_id(q)) {
      std::memcpy(colid, q, 4);
      *x = xx;
      *y = yy;
      return true;
    }
  }
  return false;
}

void PLIV_MarkPickPixels(unsigned char *pickbuf, int width, int height, int x, int y, PLIV_PickMark *mark) {
  mark->x = x;
  mark->y = y;
  for (int k = 0; k < 4; ++k) {
    const int xx = x + kCross[k][0], yy = y + kCross[k][1];
    mark->marked[k] = xx >= 0 && xx < width && yy >= 0 && yy < height;
    if (!mark->marked[k]) continue;
    unsigned char *p = pickbuf + 4L * (static_cast<long>(yy) * width + xx);
    std::memcpy(mark->saved[k], p, 4);
    std::memset(p, 255, 4);
  }
}

void PLIV_UnmarkPickPixels(unsigned char *pickbuf, int width, const PLIV_PickMark *mark) {
  for (int k = 0; k < 4; ++k) {
    if (!mark->marked[k]) continue;
    const int xx = mark->x + kCross[k][0], yy = mark->y + kCross[k][1];
    std::memcpy(pickbuf + 4L * (static_cast<long>(yy) * width + xx), mark->saved[k], 4);
  }
}

void PLIV_Show_Pick_Colid_List(DList *pick_colid_list, FILE *out) {
  char *s = PLIV_Pick_Colid_List_Info(pick_colid_list);
  std::fputs(s ? s : "", out ? out : stdout);
  std::free(s);
}
