// SPDX-License-Identifier: GPL-3.0-or-later
/* The official Markdown check's entry for a native build (the tests): the
 * same checker the WebAssembly module runs, over a static arena. */
#ifndef NORVEL_MARKDOWN_CHECK_H
#define NORVEL_MARKDOWN_CHECK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Checks `length` bytes of UTF-8 Markdown. Answers the report's length with
 * `*report` pointing at it, or -1 (not UTF-8), -2 (over 1 MiB), -3 (out of
 * memory) or -4 (the report would pass 256 KiB). */
int32_t mdc_run(const unsigned char* input, uint32_t length, const unsigned char** report);

#ifdef MDC_NATIVE
/* Forgets every allocation of earlier runs. */
void mdc_reset(void);
#endif

#ifdef __cplusplus
}
#endif

#endif
