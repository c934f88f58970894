#pragma once
/* The least a spreadsheet file of a class costs, in plain C: the same CSV written from entry
 * records (3373 bytes each, laid out as a class file of the first version stores them) and read
 * back into such records, with the same checks and conversions, in one pass and without
 * allocating. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the byte-order mark, the header row and one row for each of `count` records to `out`,
 * which holds at least csv_floor_room(count) bytes; returns the bytes written. */
size_t csv_floor_room(size_t count);
size_t csv_floor_write(const unsigned char* records, size_t count, char* out);

/* Reads a spreadsheet file into at most `max` records (blank-filled by the call); returns how
 * many rows were taken, and in *refused the rows that could not be. -1 when the file is not a
 * spreadsheet of entries (binary, no header naming a name column). `today` is the day number
 * two-digit years are placed by. */
long csv_floor_read(const char* text, size_t size, unsigned char* records, size_t max, int today,
                    long* refused);

#ifdef __cplusplus
}
#endif
