// gradegen --strength --table: the verdicts as a grid, one row for each
// test of the set and one column for each solution, fitted to the width of
// standard output or wrapped into blocks, with a key below.
#pragma once

#include "run.h"

#include <cstddef>

// Room for a cell's short verdict: "OK", "WA", "TLE", "RTE", "OLE".
struct Cell {
    char text[4];
};

struct VerdictTable {
    // The rows' names, and the columns' names for the key.
    const char *const *rows;
    std::size_t row_count;
    const char *const *columns;
    std::size_t column_count;
    // Each column's heading: "c" for the catalogue's, "p" for a program's,
    // then its number from 1.
    char (*headings)[24];
    // Row by row.
    const Cell *cells;
};

// Lists the table and its key.
void list_verdict_table(Run &run, const VerdictTable &table);
