// The HTTP answer record (see http_response.h).
#include "net/http_response.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_url.h"

// With a null url the result is 0, but the record is still cleared and has its unknown length set.
int http_response_init(http_response *resp, const char *url) {
  if (resp == nullptr) return 0;
  std::memset(resp, 0, sizeof *resp);
  // A negative length means that none is known; http_body_complete then accepts the body once the
  // header is complete.
  resp->content_length = -1;
  if (url == nullptr) return 0;
  const size_t n = std::strlen(url);
  // Only the end of the URL decides this, and in lower case. At least one character must precede
  // the suffix, so ".gz" alone does not count.
  resp->compressed = n >= 4 && std::strcmp(url + n - 3, ".gz") == 0;
  return 1;
}

void http_response_clear(http_response *resp) {
  if (resp == nullptr) return;
  std::free(resp->data);
  std::free(resp->body);
  // Zeroing the pointers means that a second clear frees only nulls.
  std::memset(resp, 0, sizeof *resp);
}

int url_buffer_append(const char *bytes, size_t count, http_response *resp, int terminate) {
  if (resp == nullptr || (bytes == nullptr && count > 0)) return 0;
  if (resp->received + count > resp->allocated || resp->data == nullptr) {
    // Capacity grows in steps of 4096. A first append of 5000 bytes needs 5001; 4096 is too small,
    // so one more step gives 8192.
    const size_t need = resp->received + count + 1;
    size_t cap = resp->allocated + 4096;
    if (cap < need) cap += ((need - cap + 4095) / 4096) * 4096;
    // The byte beyond cap leaves room for the terminator when the data fills the capacity exactly.
    // If realloc fails, resp still owns the old block.
    char *d = static_cast<char *>(std::realloc(resp->data, cap + 1));
    if (d == nullptr) return 0;
    resp->data = d;
    resp->allocated = cap;
  }
  if (count > 0) std::memcpy(resp->data + resp->received, bytes, count);
  resp->received += count;
  // The terminator is not counted in received, so the next append overwrites it.
  if (terminate && (resp->received == 0 || resp->data[resp->received - 1] != '\0')) resp->data[resp->received] = '\0';
  resp->pieces++;
  return 1;
}

int http_parse_status_line(http_response *resp) {
  if (resp == nullptr) return 0;
  if (resp->status > 0) return 1;
  if (resp->data == nullptr || resp->received == 0) return 0;
  size_t eol = 0;
  while (eol < resp->received && resp->data[eol] != '\r' && resp->data[eol] != '\n') eol++;
  std::string first(resp->data, eol);
  for (char &c : first) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const size_t at = first.find("HTTP/");
  // Without "HTTP/" in the first line the answer is taken as a bare document with no header, with
  // status 200.
  if (at == std::string::npos) {
    resp->version = 0.9f;
    resp->status = 200;
    return 1;
  }
  resp->version = std::strtof(first.c_str() + at + 5, nullptr);
  const size_t blank = first.find_first_of(" \t", at + 5);
  // "HTTP/1.0 404 Not Found" gives version 1.0 and status 404. With no blank the status stays 0,
  // and a later call parses the line again.
  resp->status = blank == std::string::npos ? 0 : std::atoi(first.c_str() + blank + 1);
  return 1;
}

int http_status_failed(const http_response *resp) { return resp != nullptr && resp->status >= 400; }

int http_locate_header_end(http_response *resp) {
  if (resp == nullptr || resp->header_complete) return 1;
  // Steps back a few bytes because the blank line may be split between two pieces.
  size_t p = resp->header_length > 5 ? resp->header_length - 5 : 1;
  int crs = 0;
  bool found = false;
  for (; p < resp->received; p++) {
    const char c = resp->data[p];
    // Two CRs with nothing but LFs between them mark the blank line. In "A\r\n\r\nB" the second CR
    // is at index 3, so header_length becomes 5 and the body starts at B.
    if (c == '\r') {
      if (++crs == 2) {
        found = true;
        break;
      }
    } else if (c != '\n') {
      crs = 0;
    }
  }
  // The header ends after the LF that follows the second CR, and only once
  // that byte has arrived: further CR or LF bytes belong to the body (a
  // document may begin with a blank line).
  if (found && p + 1 < resp->received) {
    resp->header_complete = 1;
    resp->header_length = p + 1 + (resp->data[p + 1] == '\n' ? 1 : 0);
  } else {
    resp->header_length = resp->received;
  }
  // Changes the received data in place; bytes from header_length on keep their case.
  for (size_t i = 0; i < resp->header_length; i++)
    resp->data[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(resp->data[i])));
  return 1;
}

// The caller frees the copy, which is in the upper case left by http_locate_header_end.
char *http_copy_header(const http_response *resp) {
  if (resp == nullptr || !resp->header_complete) return nullptr;
  char *h = static_cast<char *>(std::malloc(resp->header_length + 1));
  if (h == nullptr) return nullptr;
  std::memcpy(h, resp->data, resp->header_length);
  h[resp->header_length] = '\0';
  return h;
}

const char *http_body_start(const http_response *resp) {
  if (resp == nullptr || resp->data == nullptr) return nullptr;
  // Below 1.1 the body starts at the first received byte; from 1.1 on it is null until the header
  // end is found.
  if (resp->version < 1.1f) return resp->data;
  return resp->header_complete ? resp->data + resp->header_length : nullptr;
}

int http_body_complete(const http_response *resp) {
  if (resp == nullptr || resp->version < 1.1f || !resp->header_complete) return 0;
  if (resp->content_length < 0) return 1;
  return resp->received >= resp->header_length + static_cast<size_t>(resp->content_length);
}

long long http_response_take_body(http_response *resp, size_t max_bytes) {
  if (resp == nullptr) return -1;
  // A repeated call returns 1, not the length; that stays in body_length.
  if (resp->body != nullptr) return 1;
  const char *start = http_body_start(resp);
  if (start == nullptr) return -1;
  const size_t n = resp->received - static_cast<size_t>(start - resp->data);
  if (resp->compressed != 1) {
    char *b = static_cast<char *>(std::malloc(n + 1));
    if (b == nullptr) return -1;
    if (n > 0) std::memcpy(b, start, n);
    b[n] = '\0';
    resp->body = b;
    resp->body_length = n;
    return static_cast<long long>(n);
  }
  // decompressed in memory under the caller's size limit: gzip of a temporary file would expand a hostile
  // document without limit on disk and then read it whole into one allocation
  if (n > static_cast<size_t>(INT_MAX)) return -1;
  char *plain = nullptr;
  const int m = NI_gunzip_limited(start, static_cast<int>(n), &plain, max_bytes > 0 ? max_bytes : SIZE_MAX);
  if (m < 0) {
    resp->compressed = -1;
    return m == -2 ? -2 : -1;
  }
  // Adds a byte for the terminator, which body_length leaves out. If this fails, plain is still
  // valid and must be freed here.
  char *b = static_cast<char *>(std::realloc(plain, static_cast<size_t>(m) + 1));
  if (b == nullptr) {
    std::free(plain);
    return -1;
  }
  b[m] = '\0';
  resp->body = b;
  resp->body_length = static_cast<size_t>(m);
  return m;
}

int http_response_dump(const http_response *resp, FILE *fp, const char *lead) {
  if (fp == nullptr) fp = stderr;
  if (lead != nullptr) std::fputs(lead, fp);
  if (resp == nullptr) return 1;
  const char *word = resp->header_complete ? "complete" : "incomplete";
  // The page is printed as a string, so the data must be terminated and output stops at its first
  // zero byte; the header is written by count instead.
  std::fprintf(fp, "<page:%zu>%s<\\page:%zu>\n", resp->received, resp->data ? resp->data : "NULL", resp->received);
  std::fprintf(fp, "<head:%zu-%s>", resp->header_length, word);
  if (resp->data)
    std::fwrite(resp->data, 1, resp->header_length, fp);
  else
    std::fputs("NULL", fp);
  std::fprintf(fp, "<\\head:%zu-%s>\n", resp->header_length, word);
  std::fprintf(fp,
               "<ver>%f<\\ver><status>%d<\\status>\n<n_chunks>%d<\\n_chunks>\n<cont_len>%zu<\\cont_len>\n"
               "<cflag>%d<\\cflag>\n<data>%s<\\data>\n",
               resp->version, resp->status, resp->pieces, static_cast<size_t>(resp->content_length), resp->compressed,
               resp->body ? resp->body : "NULL");
  return 1;
}
