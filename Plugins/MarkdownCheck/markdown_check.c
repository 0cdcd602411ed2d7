/* The official Markdown check: reads a Markdown document (UTF-8) and reports
 * four kinds of problem as JSON, with ranges in UTF-16 units:
 *   MD001  a heading more than one level deeper than the heading before it
 *   MD042  an inline link whose destination is empty, "<>" or "#"
 *   MD045  an image whose alternative text is empty or white space
 *   MD052  a full or collapsed reference whose label has no definition
 *
 * Freestanding C11. Built for wasm32 it exports prepare_input, check and
 * report_offset over its memory; built natively (MDC_NATIVE) the same code
 * runs over a static arena for the tests. */

#include <stddef.h>
#include <stdint.h>

#include "markdown_check.h"

#define MDC_INPUT_LIMIT 1048576u
#define MDC_REPORT_LIMIT 262144u
#define MDC_DIAGNOSTIC_LIMIT 200u

/* Memory: one bump allocator. */

#ifdef MDC_NATIVE
#define MDC_ARENA_BYTES (64u * 1024u * 1024u)
static unsigned char mdc_arena[MDC_ARENA_BYTES];
static size_t mdc_used;
void mdc_reset(void) { mdc_used = 0; }
static void* mdc_alloc(size_t size) {
  size = (size + 7u) & ~(size_t)7u;
  if (size > MDC_ARENA_BYTES - mdc_used) return NULL;
  void* block = mdc_arena + mdc_used;
  mdc_used += size;
  return block;
}
#else
extern unsigned char __heap_base;
static uintptr_t mdc_top;
static void* mdc_alloc(size_t size) {
  if (mdc_top == 0) mdc_top = (uintptr_t)&__heap_base;
  size = (size + 7u) & ~(size_t)7u;
  uintptr_t start = (mdc_top + 7u) & ~(uintptr_t)7u;
  uintptr_t end = start + size;
  if (end < start) return NULL;
  uintptr_t have = (uintptr_t)__builtin_wasm_memory_size(0) * 65536u;
  if (end > have) {
    uintptr_t pages = (end - have + 65535u) / 65536u;
    if (__builtin_wasm_memory_grow(0, pages) == (size_t)-1) return NULL;
  }
  mdc_top = end;
  return (void*)start;
}
/* Built with bulk memory: both are one instruction. */
void* memcpy(void* to, const void* from, size_t count) {
  __builtin_memcpy(to, from, count);
  return to;
}
void* memset(void* to, int value, size_t count) {
  __builtin_memset(to, value, count);
  return to;
}
#endif

static void* mdc_zalloc(size_t size) {
  unsigned char* block = mdc_alloc(size);
  if (block) __builtin_memset(block, 0, size);
  return block;
}

/* The text. */

/* Where a byte offset is in UTF-16 units and lines, without walking the
 * text again: the UTF-8 check keeps, after each character of more than one
 * byte, how many bytes more than UTF-16 units the text has so far, and the
 * block scan keeps where each line starts. */
typedef struct {
  uint32_t* after; /* the offset after a multi-byte character */
  uint32_t* surplus;
  uint32_t count, capacity;
} Widths;

typedef struct {
  const unsigned char* bytes;
  uint32_t length;
  Widths widths;
  uint32_t* lineStarts;
  uint32_t lineCount, lineCapacity;
} Source;

static int mdc_is_ascii32(const unsigned char* s) {
  uint64_t a, b, c, d;
  __builtin_memcpy(&a, s, 8);
  __builtin_memcpy(&b, s + 8, 8);
  __builtin_memcpy(&c, s + 16, 8);
  __builtin_memcpy(&d, s + 24, 8);
  return ((a | b | c | d) & 0x8080808080808080ull) == 0;
}

/* Eight bytes at a time: the high bit of each byte of `word` that equals
 * `c` (times 0x0101010101010101), exact for the lowest one. */
#define MDC_ONES 0x0101010101010101ull
static uint64_t mdc_equal_bytes(uint64_t word, uint64_t c) {
  const uint64_t x = word ^ c;
  return (x - MDC_ONES) & ~x & 0x8080808080808080ull;
}

/* The high bit of each byte of `word` below `n` (times MDC_ONES), exact
 * for the lowest one; bytes of 0x80 and above are never marked. */
static uint64_t mdc_below_bytes(uint64_t word, uint64_t n) { return (word - n) & ~word & 0x8080808080808080ull; }

/* The first CR or LF in [at, end), or `end`. Sixteen bytes at a time, by
 * one test for any byte below 14: a tab or other control byte it also
 * stops at is stepped over. `*bracket` is set when the bytes read may hold
 * a "[" (never clear when the line holds one): a line without one needs no
 * inline scan. */
static uint32_t mdc_line_end(const unsigned char* s, uint32_t at, uint32_t end, uint32_t* bracket) {
  const uint64_t brackets = MDC_ONES * '[';
  uint64_t seen = 0;
  while (end - at >= 16) {
    uint64_t a, b;
    __builtin_memcpy(&a, s + at, 8);
    __builtin_memcpy(&b, s + at + 8, 8);
    /* Marks every "[", and bytes of 0x80 and above. */
    seen |= ((a ^ brackets) - MDC_ONES) | ((b ^ brackets) - MDC_ONES);
    const uint64_t low = mdc_below_bytes(a, MDC_ONES * 14);
    const uint64_t high = mdc_below_bytes(b, MDC_ONES * 14);
    if (!(low | high)) {
      at += 16;
      continue;
    }
    const uint32_t hit = at + (low ? (uint32_t)(__builtin_ctzll(low) >> 3) : 8u + (uint32_t)(__builtin_ctzll(high) >> 3));
    if (s[hit] == '\n' || s[hit] == '\r') {
      *bracket = (seen & 0x8080808080808080ull) != 0;
      return hit;
    }
    at = hit + 1;
  }
  uint32_t tail = 0;
  for (; at < end && s[at] != '\n' && s[at] != '\r'; ++at) tail |= s[at] == '[';
  *bracket = tail || (seen & 0x8080808080808080ull) != 0;
  return at;
}

/* The first `c` in [at, end), or `end`. Bytes up to `readable` (at least
 * `end`) may be read, so that a short range is read sixteen bytes at a time
 * too. */
static uint32_t mdc_find_byte(const unsigned char* s, uint32_t at, uint32_t end, uint32_t readable, unsigned char c) {
  const uint64_t repeated = MDC_ONES * c;
  while (at < end && readable - at >= 16) {
    uint64_t a, b;
    __builtin_memcpy(&a, s + at, 8);
    __builtin_memcpy(&b, s + at + 8, 8);
    const uint64_t low = mdc_equal_bytes(a, repeated);
    const uint64_t high = mdc_equal_bytes(b, repeated);
    if (low | high) {
      const uint32_t hit =
          at + (low ? (uint32_t)(__builtin_ctzll(low) >> 3) : 8u + (uint32_t)(__builtin_ctzll(high) >> 3));
      return hit < end ? hit : end;
    }
    at += 16;
  }
  while (at < end && s[at] != c) ++at;
  return at < end ? at : end;
}

/* The bytes the scans stop at, looked up two at a time: the table holds,
 * for every pair of bytes read as a little-endian 16-bit number, the flags
 * of either byte. A pair (c, 0) holds the flags of c alone. Sixteen bytes
 * cost eight look-ups, where a byte at a time would cost sixteen loops. */
#define MDC_INLINE_SPECIAL 1u
static unsigned char mdc_pairs[65536];
typedef uint16_t __attribute__((aligned(1))) mdc_unaligned16;

static void mdc_mark(unsigned char* table, const char* bytes, unsigned char flag) {
  for (; *bytes; ++bytes) {
    uint32_t b = (unsigned char)*bytes;
    for (uint32_t other = 0; other < 256; ++other) {
      table[b | other << 8] |= flag;
      table[other | b << 8] |= flag;
    }
  }
}

/* The bytes a link destination's scan stops at: white space and control
 * bytes, "\\", "(" and ")". */
static unsigned char mdc_destination_stops[256];

static void mdc_make_pairs(void) {
  if (mdc_pairs['[']) return;
  mdc_mark(mdc_pairs, "\\`<[!]", MDC_INLINE_SPECIAL);
  for (uint32_t c = 0; c <= ' '; ++c) mdc_destination_stops[c] = 1;
  mdc_destination_stops['\\'] = mdc_destination_stops['('] = mdc_destination_stops[')'] = 1;
}

/* The flags of the pair of bytes `index` pairs on from `p`. */
#define MDC_PAIR(p, index) mdc_pairs[((const mdc_unaligned16*)(p))[index]]

/* The first byte in [at, end) with `flag`, or `end`. */
static uint32_t mdc_find(const unsigned char* s, uint32_t at, uint32_t end, uint32_t flag) {
  while (end - at >= 16) {
    const unsigned char* p = s + at;
    uint32_t any = MDC_PAIR(p, 0) | MDC_PAIR(p, 1) | MDC_PAIR(p, 2) | MDC_PAIR(p, 3) | MDC_PAIR(p, 4) |
                   MDC_PAIR(p, 5) | MDC_PAIR(p, 6) | MDC_PAIR(p, 7);
    if (any & flag) {
      /* Which half, then which quarter. */
      if (!((MDC_PAIR(p, 0) | MDC_PAIR(p, 1) | MDC_PAIR(p, 2) | MDC_PAIR(p, 3)) & flag)) at += 8, p += 8;
      if (!((MDC_PAIR(p, 0) | MDC_PAIR(p, 1)) & flag)) at += 4;
      break;
    }
    at += 16;
  }
  while (end - at >= 2 && !(MDC_PAIR(s + at, 0) & flag)) at += 2;
  while (at < end && !(mdc_pairs[s[at]] & flag)) ++at;
  return at;
}

static int mdc_add_width(Widths* widths, uint32_t after, uint32_t surplus);

/* Strict UTF-8: no overlong forms, surrogates or values past U+10FFFF.
 * Answers 1, 0 (not UTF-8) or -1 (out of memory). */
static int mdc_is_utf8(const unsigned char* s, uint32_t n, Widths* widths) {
  uint32_t i = 0, surplus = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      /* Words are read only from an ASCII byte on: in text of other
       * scripts the next character is seldom ASCII. */
      while (n - i >= 32 && mdc_is_ascii32(s + i)) i += 32;
      if (n - i < 16) {
        if (s[i] < 0x80) ++i; /* else it is read as the next character */
        continue;
      }
      /* Straight to the first byte of 0x80 or above among sixteen. */
      uint64_t a, b;
      __builtin_memcpy(&a, s + i, 8);
      __builtin_memcpy(&b, s + i + 8, 8);
      const uint64_t low = a & 0x8080808080808080ull, high = b & 0x8080808080808080ull;
      if (!(low | high))
        i += 16;
      else
        i += low ? (uint32_t)(__builtin_ctzll(low) >> 3) : 8u + (uint32_t)(__builtin_ctzll(high) >> 3);
      continue;
    }
    if (c >= 0xE0 && c <= 0xEF && n - i > 2) {
      /* Three bytes, the most common form beyond ASCII, without a loop. */
      const uint32_t c1 = s[i + 1], c2 = s[i + 2];
      if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80) return 0;
      const uint32_t value = (c & 0x0Fu) << 12 | (c1 & 0x3Fu) << 6 | (c2 & 0x3Fu);
      if (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
      i += 3;
      surplus += 2;
      if (!mdc_add_width(widths, i, surplus)) return -1;
      continue;
    }
    uint32_t need;
    uint32_t value;
    uint32_t least;
    if (c >= 0xC2 && c <= 0xDF) {
      need = 1, value = c & 0x1F, least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need = 2, value = c & 0x0F, least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need = 3, value = c & 0x07, least = 0x10000;
    } else {
      return 0;
    }
    if (n - i <= need) return 0;
    for (uint32_t k = 1; k <= need; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return 0;
      value = (value << 6) | (s[i + k] & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    i += need + 1;
    surplus += need == 3 ? 2 : need;
    if (!mdc_add_width(widths, i, surplus)) return -1;
  }
  return 1;
}

/* Diagnostics. */

enum { MD001, MD042, MD045, MD052 };
static const char* const mdc_rule_names[] = {"MD001", "MD042", "MD045", "MD052"};

typedef struct {
  uint32_t start; /* byte offsets, half-open */
  uint32_t end;
  uint32_t rule;
} Diagnostic;

typedef struct {
  Diagnostic* items;
  uint32_t count;
  uint32_t capacity;
} Diagnostics;

static int mdc_add(Diagnostics* list, uint32_t rule, uint32_t start, uint32_t end) {
  if (start >= end) return 1;
  if (list->count == list->capacity) {
    uint32_t capacity = list->capacity ? list->capacity * 2 : 64;
    Diagnostic* items = mdc_alloc((size_t)capacity * sizeof(Diagnostic));
    if (!items) return 0;
    if (list->count) __builtin_memcpy(items, list->items, (size_t)list->count * sizeof(Diagnostic));
    list->items = items;
    list->capacity = capacity;
  }
  Diagnostic d = {start, end, rule};
  list->items[list->count++] = d;
  return 1;
}

static int mdc_before(const Diagnostic* a, const Diagnostic* b) {
  return a->start != b->start ? a->start < b->start : a->rule < b->rule;
}

/* Merge sort by start, then rule. */
static int mdc_sort(Diagnostics* list) {
  uint32_t n = list->count;
  if (n < 2) return 1;
  Diagnostic* other = mdc_alloc((size_t)n * sizeof(Diagnostic));
  if (!other) return 0;
  Diagnostic* from = list->items;
  Diagnostic* to = other;
  for (uint32_t width = 1; width < n; width *= 2) {
    for (uint32_t left = 0; left < n; left += 2 * width) {
      uint32_t middle = left + width < n ? left + width : n;
      uint32_t right = left + 2 * width < n ? left + 2 * width : n;
      uint32_t i = left, j = middle, k = left;
      while (i < middle && j < right) to[k++] = mdc_before(&from[j], &from[i]) ? from[j++] : from[i++];
      while (i < middle) to[k++] = from[i++];
      while (j < right) to[k++] = from[j++];
    }
    Diagnostic* swap = from;
    from = to;
    to = swap;
  }
  list->items = from;
  return 1;
}

/* Reference labels: ASCII letters folded, white space collapsed and trimmed. */

typedef struct {
  uint32_t* hashes;
  const unsigned char** labels;
  uint32_t* lengths;
  uint32_t capacity; /* a power of two */
  uint32_t count;
} Definitions;

static int mdc_is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
/* Folds `label` into `out` (room for `length` bytes): answers the length,
 * with the hash of the folded label in `*hash` (never 0, which marks an
 * empty slot). */
static uint32_t mdc_normalize(const unsigned char* label, uint32_t length, unsigned char* out, uint32_t* hash) {
  uint32_t n = 0, h = 2166136261u;
  int pendingSpace = 0;
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t c = label[i];
    if (c <= ' ' && mdc_is_space((unsigned char)c)) {
      pendingSpace = n > 0;
      continue;
    }
    if (pendingSpace) {
      out[n++] = ' ';
      h = (h ^ ' ') * 16777619u;
      pendingSpace = 0;
    }
    if (c - 'A' < 26u) c += 32;
    out[n++] = (unsigned char)c;
    h = (h ^ c) * 16777619u;
  }
  *hash = h | 1u;
  return n;
}

static int mdc_define(Definitions* table, const unsigned char* label, uint32_t length) {
  unsigned char* folded = mdc_alloc(length ? length : 1);
  if (!folded) return 0;
  uint32_t h;
  uint32_t n = mdc_normalize(label, length, folded, &h);
  if (n == 0) return 1;
  if ((table->count + 1) * 2 > table->capacity) {
    Definitions grown = {0, 0, 0, table->capacity ? table->capacity * 2 : 256, 0};
    grown.hashes = mdc_zalloc((size_t)grown.capacity * sizeof(uint32_t));
    grown.labels = mdc_alloc((size_t)grown.capacity * sizeof(*grown.labels));
    grown.lengths = mdc_alloc((size_t)grown.capacity * sizeof(uint32_t));
    if (!grown.hashes || !grown.labels || !grown.lengths) return 0;
    for (uint32_t i = 0; i < table->capacity; ++i) {
      if (!table->hashes[i]) continue;
      uint32_t at = table->hashes[i] & (grown.capacity - 1);
      while (grown.hashes[at]) at = (at + 1) & (grown.capacity - 1);
      grown.hashes[at] = table->hashes[i];
      grown.labels[at] = table->labels[i];
      grown.lengths[at] = table->lengths[i];
      ++grown.count;
    }
    *table = grown;
  }
  uint32_t at = h & (table->capacity - 1);
  while (table->hashes[at]) {
    if (table->hashes[at] == h && table->lengths[at] == n) {
      uint32_t k = 0;
      while (k < n && table->labels[at][k] == folded[k]) ++k;
      if (k == n) return 1;
    }
    at = (at + 1) & (table->capacity - 1);
  }
  table->hashes[at] = h;
  table->labels[at] = folded;
  table->lengths[at] = n;
  ++table->count;
  return 1;
}

/* Whether `label` (as written, in `scratch` folded) has a definition. */
static int mdc_is_defined(const Definitions* table, const unsigned char* label, uint32_t length,
                          unsigned char* scratch) {
  uint32_t h;
  uint32_t n = mdc_normalize(label, length, scratch, &h);
  if (n == 0 || table->capacity == 0) return 0;
  uint32_t at = h & (table->capacity - 1);
  while (table->hashes[at]) {
    if (table->hashes[at] == h && table->lengths[at] == n) {
      uint32_t k = 0;
      while (k < n && table->labels[at][k] == scratch[k]) ++k;
      if (k == n) return 1;
    }
    at = (at + 1) & (table->capacity - 1);
  }
  return 0;
}

/* Blocks. A region is the text of a paragraph or a heading: pieces of lines
 * with their quote markers taken off, joined by "\n" in a buffer that keeps
 * each byte's source offset. */

typedef struct {
  uint32_t start; /* source byte offsets of one piece */
  uint32_t end;
} Piece;

typedef struct {
  uint32_t firstPiece;
  uint32_t pieceCount;
  uint32_t bracket; /* whether its lines may hold a "[" */
} Region;

typedef struct {
  uint32_t level;
  uint32_t start;
  uint32_t end;
} Heading;

typedef struct {
  Piece* pieces;
  uint32_t pieceCount, pieceCapacity;
  Region* regions;
  uint32_t regionCount, regionCapacity;
  Heading* headings;
  uint32_t headingCount, headingCapacity;
  Definitions definitions;
  uint32_t longestRegion;
  uint32_t longestRegionPieces;
} Blocks;

#define MDC_GROW(array, count, capacity, type)                            \
  do {                                                                    \
    if ((count) == (capacity)) {                                          \
      uint32_t grown = (capacity) ? (capacity) * 2 : 64;                  \
      type* items = mdc_alloc((size_t)grown * sizeof(type));              \
      if (!items) return 0;                                               \
      if (count) __builtin_memcpy(items, (array), (size_t)(count) * sizeof(type));              \
      (array) = items;                                                    \
      (capacity) = grown;                                                 \
    }                                                                     \
  } while (0)

static int mdc_add_width(Widths* widths, uint32_t after, uint32_t surplus) {
  if (widths->count == widths->capacity) {
    uint32_t* afters = widths->after;
    uint32_t* surpluses = widths->surplus;
    uint32_t capacity = widths->capacity;
    MDC_GROW(afters, widths->count, capacity, uint32_t);
    capacity = widths->capacity;
    MDC_GROW(surpluses, widths->count, capacity, uint32_t);
    widths->after = afters;
    widths->surplus = surpluses;
    widths->capacity = capacity;
  }
  widths->after[widths->count] = after;
  widths->surplus[widths->count++] = surplus;
  return 1;
}

static int mdc_add_line(Source* source, uint32_t start) {
  MDC_GROW(source->lineStarts, source->lineCount, source->lineCapacity, uint32_t);
  source->lineStarts[source->lineCount++] = start;
  return 1;
}

static int mdc_add_piece(Blocks* blocks, uint32_t start, uint32_t end) {
  MDC_GROW(blocks->pieces, blocks->pieceCount, blocks->pieceCapacity, Piece);
  Piece piece = {start, end};
  blocks->pieces[blocks->pieceCount++] = piece;
  return 1;
}

static int mdc_add_region(Blocks* blocks, uint32_t firstPiece, uint32_t bracket) {
  if (blocks->pieceCount == firstPiece) return 1;
  MDC_GROW(blocks->regions, blocks->regionCount, blocks->regionCapacity, Region);
  Region region = {firstPiece, blocks->pieceCount - firstPiece, bracket};
  uint32_t length = 0;
  for (uint32_t i = firstPiece; i < blocks->pieceCount; ++i)
    length += blocks->pieces[i].end - blocks->pieces[i].start + 1;
  if (length > blocks->longestRegion) blocks->longestRegion = length;
  if (region.pieceCount > blocks->longestRegionPieces) blocks->longestRegionPieces = region.pieceCount;
  blocks->regions[blocks->regionCount++] = region;
  return 1;
}

static int mdc_add_heading(Blocks* blocks, uint32_t level, uint32_t start, uint32_t end) {
  MDC_GROW(blocks->headings, blocks->headingCount, blocks->headingCapacity, Heading);
  Heading heading = {level, start, end};
  blocks->headings[blocks->headingCount++] = heading;
  return 1;
}

/* Columns of leading white space from `at` (a tab to the next multiple of
 * 4), and where the first other character is. */
static uint32_t mdc_indent(const unsigned char* s, uint32_t at, uint32_t end, uint32_t* first) {
  uint32_t columns = 0;
  while (at < end && (s[at] == ' ' || s[at] == '\t')) {
    columns = s[at] == '\t' ? (columns + 4) & ~3u : columns + 1;
    ++at;
  }
  *first = at;
  return columns;
}

/* Where the first `needle` in [at, end) ends (the index of its last byte),
 * or `end`. Found by its last byte, which in the needles looked for ("-->",
 * "$$", "`", "<!--") is rarer than the first in the lines they are looked
 * for in. */
static uint32_t mdc_find_text(const unsigned char* s, uint32_t at, uint32_t end, uint32_t readable,
                              const char* needle) {
  uint32_t n = 0;
  while (needle[n]) ++n;
  if (end < n || end - at < n) return end;
  const unsigned char last = (unsigned char)needle[n - 1];
  for (uint32_t k = at + n - 1;; ++k) {
    k = mdc_find_byte(s, k, end, readable, last);
    if (k >= end) return end;
    uint32_t m = 0;
    while (m + 1 < n && s[k - 1 - m] == (unsigned char)needle[n - 2 - m]) ++m;
    if (m + 1 == n) return k;
  }
}

static int mdc_contains(const unsigned char* s, uint32_t at, uint32_t end, uint32_t readable, const char* needle) {
  return mdc_find_text(s, at, end, readable, needle) < end;
}

static int mdc_is_blank(const unsigned char* s, uint32_t at, uint32_t end) {
  for (; at < end; ++at)
    if (s[at] != ' ' && s[at] != '\t') return 0;
  return 1;
}

static int mdc_is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/* A line of only `c` (at least one), then white space. */
static int mdc_is_underline(const unsigned char* s, uint32_t at, uint32_t end, unsigned char c) {
  if (at >= end || s[at] != c) return 0;
  while (at < end && s[at] == c) ++at;
  return mdc_is_blank(s, at, end);
}

/* "[label]: destination" at `at`: defines the label and answers 1. */
static int mdc_definition(Blocks* blocks, const unsigned char* s, uint32_t at, uint32_t end, int* failed) {
  if (at >= end || s[at] != '[') return 0;
  uint32_t i = at + 1;
  while (i < end && s[i] != ']') {
    if (s[i] == '[') return 0;
    if (s[i] == '\\' && i + 1 < end) ++i;
    ++i;
  }
  if (i >= end || i + 1 >= end || s[i + 1] != ':') return 0;
  uint32_t labelStart = at + 1, labelEnd = i;
  if (labelEnd - labelStart > 999 || mdc_is_blank(s, labelStart, labelEnd)) return 0;
  i += 2;
  while (i < end && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i >= end) return 0; /* the destination on a later line is not followed */
  if (!mdc_define(&blocks->definitions, s + labelStart, labelEnd - labelStart)) *failed = 1;
  return 1;
}

static int mdc_scan_blocks(Source* source, Blocks* blocks) {
  const unsigned char* s = source->bytes;
  enum { none, frontMatter, fence, math, comment, html } state = none;
  unsigned char fenceChar = 0;
  uint32_t fenceLength = 0;
  /* The open paragraph: its first piece, and whether it has text yet. */
  int paragraphOpen = 0;
  uint32_t paragraphFirst = 0;
  uint32_t paragraphTextStart = 0;
  uint32_t paragraphLastEnd = 0;
  uint32_t paragraphBracket = 0;
  uint32_t commentClose = UINT32_MAX; /* where the open comment's "-->" ends */
  int failed = 0;

  uint32_t next = 0;
  for (uint32_t line = 0; next <= source->length; ++line) {
    /* Lines end at CR LF, CR or LF. */
    uint32_t lineStart = next;
    if (!mdc_add_line(source, lineStart)) return 0;
    uint32_t bracket = 0;
    uint32_t end = mdc_line_end(s, lineStart, source->length, &bracket);
    next = end + 1;
    if (end + 1 < source->length && s[end] == '\r' && s[end + 1] == '\n') ++next;

    if (line == 0 && end - lineStart >= 3 && s[0] == '-' && s[1] == '-' && s[2] == '-' && mdc_is_blank(s, 3, end)) {
      state = frontMatter;
      continue;
    }
    if (state == frontMatter) {
      if (end - lineStart >= 3 && mdc_is_blank(s, lineStart + 3, end) &&
          ((s[lineStart] == '-' && s[lineStart + 1] == '-' && s[lineStart + 2] == '-') ||
           (s[lineStart] == '.' && s[lineStart + 1] == '.' && s[lineStart + 2] == '.')))
        state = none;
      continue;
    }

    /* Quote markers come off. Most lines start with neither. */
    uint32_t at = lineStart;
    uint32_t first = lineStart;
    uint32_t indent = 0;
    if (lineStart < end && (s[lineStart] == ' ' || s[lineStart] == '\t' || s[lineStart] == '>')) {
      for (;;) {
        indent = mdc_indent(s, at, end, &first);
        if (indent > 3 || first >= end || s[first] != '>') break;
        at = first + 1;
        if (at < end && s[at] == ' ') ++at;
      }
    }

    if (state == fence) {
      if (indent <= 3 && first < end && s[first] == fenceChar) {
        uint32_t k = first;
        while (k < end && s[k] == fenceChar) ++k;
        if (k - first >= fenceLength && mdc_is_blank(s, k, end)) state = none;
      }
      continue;
    }
    if (state == math) {
      if (mdc_contains(s, at, end, source->length, "$$")) state = none;
      continue;
    }
    if (state == comment) {
      /* Found once for the lines of the comment ("-->" never spans a line
       * end, nor begins in the quote markers). */
      if (commentClose == UINT32_MAX)
        commentClose = mdc_find_text(s, lineStart, source->length, source->length, "-->");
      if (commentClose < end) state = none;
      continue;
    }
    if (state == html) {
      if (mdc_is_blank(s, at, end)) state = none;
      continue;
    }

#define MDC_CLOSE_PARAGRAPH()                                        \
  do {                                                               \
    if (paragraphOpen && !mdc_add_region(blocks, paragraphFirst, paragraphBracket)) return 0; \
    paragraphOpen = 0;                                               \
  } while (0)

    if (first >= end) {
      MDC_CLOSE_PARAGRAPH();
      continue;
    }
    int hasText = paragraphOpen && paragraphTextStart != UINT32_MAX;
    if (indent >= 4) {
      if (hasText && !mdc_add_piece(blocks, at, end)) return 0;
      if (hasText) paragraphLastEnd = end, paragraphBracket |= bracket;
      continue;
    }
    unsigned char c = s[first];
    if (c == '`' || c == '~') {
      uint32_t k = first;
      while (k < end && s[k] == c) ++k;
      int infoHasBacktick = c == '`' && mdc_find_byte(s, k, end, source->length, '`') < end;
      if (k - first >= 3 && !infoHasBacktick) {
        MDC_CLOSE_PARAGRAPH();
        state = fence;
        fenceChar = c;
        fenceLength = k - first;
        continue;
      }
    }
    if (c == '$' && first + 1 < end && s[first + 1] == '$') {
      MDC_CLOSE_PARAGRAPH();
      if (!mdc_contains(s, first + 2, end, source->length, "$$")) state = math;
      continue;
    }
    if (c == '<' && end - first >= 4 && s[first + 1] == '!' && s[first + 2] == '-' && s[first + 3] == '-') {
      MDC_CLOSE_PARAGRAPH();
      if (!mdc_contains(s, first + 4, end, source->length, "-->")) state = comment, commentClose = UINT32_MAX;
      continue;
    }
    if (c == '<' && first + 1 < end &&
        (mdc_is_letter(s[first + 1]) || s[first + 1] == '/' || s[first + 1] == '!' || s[first + 1] == '?')) {
      MDC_CLOSE_PARAGRAPH();
      state = html;
      continue;
    }
    if (c == '#') {
      uint32_t k = first;
      while (k < end && s[k] == '#') ++k;
      uint32_t level = k - first;
      if (level <= 6 && (k == end || s[k] == ' ' || s[k] == '\t')) {
        MDC_CLOSE_PARAGRAPH();
        if (!mdc_add_heading(blocks, level, first, end)) return 0;
        uint32_t textStart = k;
        while (textStart < end && (s[textStart] == ' ' || s[textStart] == '\t')) ++textStart;
        uint32_t before = blocks->pieceCount;
        if (textStart < end && (!mdc_add_piece(blocks, textStart, end) || !mdc_add_region(blocks, before, bracket)))
          return 0;
        continue;
      }
    }
    if (hasText && (mdc_is_underline(s, first, end, '=') || mdc_is_underline(s, first, end, '-'))) {
      if (!mdc_add_heading(blocks, c == '=' ? 1 : 2, paragraphTextStart, paragraphLastEnd)) return 0;
      MDC_CLOSE_PARAGRAPH();
      continue;
    }
    if (!hasText) {
      if (mdc_definition(blocks, s, first, end, &failed)) {
        if (failed) return 0;
        if (!paragraphOpen) {
          paragraphOpen = 1;
          paragraphBracket = 0;
          paragraphFirst = blocks->pieceCount;
          paragraphTextStart = UINT32_MAX;
        }
        continue;
      }
    }
    if (!paragraphOpen) {
      paragraphOpen = 1;
          paragraphBracket = 0;
      paragraphFirst = blocks->pieceCount;
      paragraphTextStart = UINT32_MAX;
    }
    if (paragraphTextStart == UINT32_MAX) paragraphTextStart = first;
    if (!mdc_add_piece(blocks, first, end)) return 0;
    paragraphLastEnd = end;
    paragraphBracket |= bracket;
  }
  MDC_CLOSE_PARAGRAPH();
#undef MDC_CLOSE_PARAGRAPH
  return 1;
}

/* Inline: links and images in a region's text. */

typedef struct {
  uint32_t at;  /* index in the region's text of "[" (or "!" of "![") */
  int image;
  int active;
} Opener;

static int mdc_is_punctuation(unsigned char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

/* An inline destination and title after "(" at `at`; answers the index of
 * ")" or 0 when there is none. `kind` says whether the destination is empty,
 * "<>" or "#" (1) or anything else (0). */
static uint32_t mdc_inline_tail(const unsigned char* t, uint32_t at, uint32_t n, int* empty) {
  uint32_t i = at;
  while (i < n && mdc_is_space(t[i])) ++i;
  uint32_t destStart = i;
  if (i < n && t[i] == '<') {
    ++i;
    while (i < n && t[i] != '>' && t[i] != '\n' && t[i] != '<') {
      if (t[i] == '\\' && i + 1 < n) ++i;
      ++i;
    }
    if (i >= n || t[i] != '>') return 0;
    *empty = i == destStart + 1;
    ++i;
  } else {
    int depth = 0;
    for (;;) {
      /* Most bytes of a destination are passed by one look-up each. */
      while (i < n && !mdc_destination_stops[t[i]]) ++i;
      if (i >= n || t[i] <= ' ') break; /* white space or a control byte */
      if (t[i] == '\\' && i + 1 < n && mdc_is_punctuation(t[i + 1])) {
        i += 2;
        continue;
      }
      if (t[i] == '(') ++depth;
      if (t[i] == ')') {
        if (depth == 0) break;
        --depth;
      }
      ++i;
    }
    if (depth != 0) return 0;
    *empty = i == destStart || (i == destStart + 1 && t[destStart] == '#');
  }
  uint32_t afterDestination = i;
  while (i < n && mdc_is_space(t[i])) ++i;
  if (i < n && i > afterDestination && (t[i] == '"' || t[i] == '\'' || t[i] == '(')) {
    unsigned char close = t[i] == '(' ? ')' : t[i];
    ++i;
    while (i < n && t[i] != close) {
      if (t[i] == '\\' && i + 1 < n) ++i;
      ++i;
    }
    if (i >= n) return 0;
    ++i;
    while (i < n && mdc_is_space(t[i])) ++i;
  }
  return i < n && t[i] == ')' ? i : 0;
}

typedef struct {
  unsigned char* text;     /* room for the longest region */
  uint32_t* pieceOffsets;  /* where each piece of a region starts in its text */
  Opener* openers;
  unsigned char* scratch;
} InlineBuffers;

/* The source offset of byte `index` of a region's text (never a line end
 * the region put between two pieces). */
static uint32_t mdc_origin(const Blocks* blocks, const Region* region, const uint32_t* offsets, uint32_t index) {
  uint32_t low = 0, high = region->pieceCount;
  while (high - low > 1) {
    uint32_t middle = low + (high - low) / 2;
    if (offsets[middle] <= index)
      low = middle;
    else
      high = middle;
  }
  return blocks->pieces[region->firstPiece + low].start + (index - offsets[low]);
}

static int mdc_scan_inline(const Source* source, const Blocks* blocks, const Region* region, InlineBuffers* buffers,
                           Diagnostics* out) {
  const unsigned char* t;
  uint32_t n = 0;
  uint32_t* offsets = buffers->pieceOffsets;
  const Piece* firstPiece = &blocks->pieces[region->firstPiece];
  /* Every rule here starts at a "[": a region without one is done. */
  if (!region->bracket) return 1;
  if (region->pieceCount == 1) {
    t = source->bytes + firstPiece->start;
    n = firstPiece->end - firstPiece->start;
    offsets[0] = 0;
  } else {
    unsigned char* joined = buffers->text;
    for (uint32_t p = 0; p < region->pieceCount; ++p) {
      const Piece* piece = &firstPiece[p];
      if (p > 0) joined[n++] = '\n';
      offsets[p] = n;
      __builtin_memcpy(joined + n, source->bytes + piece->start, piece->end - piece->start);
      n += piece->end - piece->start;
    }
    t = joined;
  }
#define MDC_AT(index) mdc_origin(blocks, region, offsets, (index))
#define MDC_AFTER(index) (mdc_origin(blocks, region, offsets, (index)) + 1)

  Opener* openers = buffers->openers;
  uint32_t depth = 0;
  uint32_t i = 0;
  for (;;) {
    i = mdc_find(t, i, n, MDC_INLINE_SPECIAL);
    if (i >= n) break;
    unsigned char c = t[i];
    if (c == '\\' && i + 1 < n && mdc_is_punctuation(t[i + 1])) {
      i += 2;
      continue;
    }
    if (c == '`') {
      uint32_t run = i;
      while (run < n && t[run] == '`') ++run;
      uint32_t length = run - i;
      uint32_t k = run;
      uint32_t closing = 0;
      while ((k = mdc_find_byte(t, k, n, n, '`')) < n) {
        uint32_t other = k;
        while (other < n && t[other] == '`') ++other;
        if (other - k == length) {
          closing = other;
          break;
        }
        k = other;
      }
      i = closing ? closing : run;
      continue;
    }
    if (c == '<') {
      uint32_t k = i + 1;
      if (k < n && (mdc_is_letter(t[k]) || t[k] == '/' || t[k] == '!' || t[k] == '?')) {
        while (k < n && t[k] != '>' && t[k] != '<') ++k;
        if (k < n && t[k] == '>') {
          i = k + 1;
          continue;
        }
      }
      ++i;
      continue;
    }
    if (c == '[' && i + 1 < n && t[i + 1] == '[') {
      /* A wiki link is left alone. */
      uint32_t k = i + 2;
      while (k + 1 < n && !(t[k] == ']' && t[k + 1] == ']') && t[k] != '\n') ++k;
      if (k + 1 < n && t[k] == ']' && t[k + 1] == ']') {
        i = k + 2;
        continue;
      }
    }
    if (c == '[' || (c == '!' && i + 1 < n && t[i + 1] == '[')) {
      Opener opener = {i, c == '!', 1};
      openers[depth++] = opener;
      i += c == '!' ? 2 : 1;
      continue;
    }
    if (c != ']' || depth == 0) {
      ++i;
      continue;
    }
    Opener opener = openers[--depth];
    if (!opener.active) {
      ++i;
      continue;
    }
    uint32_t textStart = opener.at + (opener.image ? 2 : 1);
    uint32_t close = i;
    int isLink = 0;
    if (close + 1 < n && t[close + 1] == '(') {
      int empty = 0;
      uint32_t paren = mdc_inline_tail(t, close + 2, n, &empty);
      if (paren) {
        isLink = 1;
        if (opener.image && mdc_is_blank(t, textStart, close) &&
            !mdc_add(out, MD045, MDC_AT(opener.at), MDC_AFTER(paren)))
          return 0;
        if (!opener.image && empty && !mdc_add(out, MD042, MDC_AT(opener.at), MDC_AFTER(paren))) return 0;
        i = paren + 1;
      }
    }
    if (!isLink && close + 1 < n && t[close + 1] == '[') {
      uint32_t k = close + 2;
      while (k < n && t[k] != ']' && t[k] != '[') {
        if (t[k] == '\\' && k + 1 < n) ++k;
        ++k;
      }
      if (k < n && t[k] == ']' && k - (close + 2) <= 999) {
        uint32_t labelStart = k == close + 2 ? textStart : close + 2;
        uint32_t labelEnd = k == close + 2 ? close : k;
        /* Labels may cross a line end: fold from the region's text. */
        int defined = mdc_is_defined(&blocks->definitions, t + labelStart, labelEnd - labelStart, buffers->scratch);
        if (!mdc_is_blank(t, labelStart, labelEnd)) {
          if (!defined && !mdc_add(out, MD052, MDC_AT(opener.at), MDC_AFTER(k))) return 0;
          if (defined && opener.image && mdc_is_blank(t, textStart, close) &&
              !mdc_add(out, MD045, MDC_AT(opener.at), MDC_AFTER(k)))
            return 0;
          isLink = defined;
          i = k + 1;
        } else {
          ++i;
        }
      } else {
        ++i;
      }
    } else if (!isLink) {
      /* A shortcut reference is never flagged. */
      ++i;
    }
    if (isLink && !opener.image)
      for (uint32_t k = 0; k < depth; ++k)
        if (!openers[k].image) openers[k].active = 0;
  }
#undef MDC_AT
#undef MDC_AFTER
  return 1;
}

/* The report. */

typedef struct {
  unsigned char* bytes;
  uint32_t length;
  uint32_t capacity;
} Writer;

static void mdc_put(Writer* w, const char* text) {
  while (*text) {
    if (w->length < w->capacity) w->bytes[w->length] = (unsigned char)*text;
    ++w->length;
    ++text;
  }
}

static void mdc_put_number(Writer* w, uint32_t value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = (char)('0' + value % 10);
    value /= 10;
  } while (value);
  char text[12];
  for (int k = 0; k < n; ++k) text[k] = digits[n - 1 - k];
  text[n] = 0;
  mdc_put(w, text);
}

/* The last of `count` ascending numbers at most `at`, or `count` when none is. */
static uint32_t mdc_last_at_most(const uint32_t* numbers, uint32_t count, uint32_t at) {
  uint32_t low = 0, high = count;
  while (low < high) {
    uint32_t middle = low + (high - low) / 2;
    if (numbers[middle] <= at)
      low = middle + 1;
    else
      high = middle;
  }
  return low ? low - 1 : count;
}

/* A byte offset (at the start of a character) in UTF-16 units. */
static uint32_t mdc_units(const Source* source, uint32_t at) {
  const Widths* widths = &source->widths;
  uint32_t k = mdc_last_at_most(widths->after, widths->count, at);
  return k == widths->count ? at : at - widths->surplus[k];
}

static int32_t mdc_write_report(const Source* source, Diagnostics* list, Writer* w) {
  uint32_t shown = list->count < MDC_DIAGNOSTIC_LIMIT ? list->count : MDC_DIAGNOSTIC_LIMIT;
  mdc_put(w, "{\"schema\":1,\"diagnostics\":[");
  for (uint32_t k = 0; k < shown; ++k) {
    const Diagnostic* d = &list->items[k];
    const uint32_t line = mdc_last_at_most(source->lineStarts, source->lineCount, d->start);
    const uint32_t units = mdc_units(source, d->start);
    mdc_put(w, k ? ",{\"rule\":\"" : "{\"rule\":\"");
    mdc_put(w, mdc_rule_names[d->rule]);
    mdc_put(w, "\",\"start\":");
    mdc_put_number(w, units);
    mdc_put(w, ",\"end\":");
    mdc_put_number(w, mdc_units(source, d->end));
    mdc_put(w, ",\"line\":");
    mdc_put_number(w, line + 1);
    mdc_put(w, ",\"column\":");
    mdc_put_number(w, units - mdc_units(source, source->lineStarts[line]) + 1);
    mdc_put(w, "}");
  }
  mdc_put(w, list->count > MDC_DIAGNOSTIC_LIMIT ? "],\"truncated\":true}" : "],\"truncated\":false}");
  return w->length > MDC_REPORT_LIMIT ? -4 : (int32_t)w->length;
}

int32_t mdc_run(const unsigned char* input, uint32_t length, const unsigned char** report) {
  *report = NULL;
  if (length > MDC_INPUT_LIMIT) return -2;
  Source source = {input, length, {NULL, NULL, 0, 0}, NULL, 0, 0};
  int utf8 = mdc_is_utf8(input, length, &source.widths);
  if (utf8 <= 0) return utf8 ? -3 : -1;
  mdc_make_pairs();

  Blocks blocks = {0};
  if (!mdc_scan_blocks(&source, &blocks)) return -3;

  Diagnostics list = {NULL, 0, 0};
  uint32_t previous = 0;
  for (uint32_t h = 0; h < blocks.headingCount; ++h) {
    const Heading* heading = &blocks.headings[h];
    if (previous && heading->level > previous + 1 && !mdc_add(&list, MD001, heading->start, heading->end)) return -3;
    previous = heading->level;
  }

  InlineBuffers buffers;
  uint32_t room = blocks.longestRegion + 1;
  buffers.text = mdc_alloc(room);
  buffers.pieceOffsets = mdc_alloc((size_t)(blocks.longestRegionPieces + 1) * sizeof(uint32_t));
  buffers.openers = mdc_alloc((size_t)room * sizeof(Opener));
  buffers.scratch = mdc_alloc(room);
  if (!buffers.text || !buffers.pieceOffsets || !buffers.openers || !buffers.scratch) return -3;
  for (uint32_t r = 0; r < blocks.regionCount; ++r)
    if (!mdc_scan_inline(&source, &blocks, &blocks.regions[r], &buffers, &list)) return -3;
  if (!mdc_sort(&list)) return -3;

  Writer w = {mdc_alloc(MDC_REPORT_LIMIT), 0, MDC_REPORT_LIMIT};
  if (!w.bytes) return -3;
  int32_t written = mdc_write_report(&source, &list, &w);
  if (written > 0) *report = w.bytes;
  return written;
}

#ifndef MDC_NATIVE

static unsigned char* mdc_input;
static uint32_t mdc_input_length;
static const unsigned char* mdc_report;

__attribute__((export_name("prepare_input"))) int32_t prepare_input(int32_t length) {
  if (length < 0) return 0;
  mdc_input = mdc_alloc(length > 0 ? (size_t)length : 1);
  mdc_input_length = (uint32_t)length;
  return (int32_t)(uintptr_t)mdc_input;
}

__attribute__((export_name("check"))) int32_t check(void) {
  if (!mdc_input) return -3;
  return mdc_run(mdc_input, mdc_input_length, &mdc_report);
}

__attribute__((export_name("report_offset"))) int32_t report_offset(void) { return (int32_t)(uintptr_t)mdc_report; }

#endif
