// The grid of verdicts, laid out in blocks of as many columns as the width
// takes.
#include "verdict_table.h"

#include "platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The longest row name shown whole; a longer one is cut.
constexpr std::size_t most_name_width = 30;
constexpr std::size_t cell_width = 5;

// The width that the table fits: the terminal's, or COLUMNS, or 80.
std::size_t table_width()
{
    if (const std::size_t columns = terminal_columns())
        return columns;
    const char *const columns = std::getenv("COLUMNS");
    char *end = nullptr;
    const unsigned long value = columns == nullptr ? 0 : std::strtoul(columns, &end, 10);
    return value >= 20 && value <= 1000 && end != columns && *end == '\0' ? value : 80;
}

// A row's name, cut to `width` bytes with "..." where it is longer, and
// padded with spaces; a 0 follows it, which the next cell writes over.
void put_name(char *at, const char *name, std::size_t width)
{
    const int room = static_cast<int>(width);
    if (std::strlen(name) <= width)
        (void)std::snprintf(at, width + 1, "%-*s", room, name);
    else
        (void)std::snprintf(at, width + 1, "%.*s...", room - 3, name);
}

// Lists a line of the table without the spaces at its end.
void list_trimmed(Run &run, char *line, std::size_t length)
{
    while (length > 0 && line[length - 1] == ' ')
        --length;
    line[length] = '\0';
    list(run, "%s", {line});
}

// Lists one block: the columns from `first` to before `last`, each cell
// five columns wide, so that a line fits the width, at most 1000.
void list_block(Run &run, const VerdictTable &table, std::size_t name_width, std::size_t first,
                std::size_t last)
{
    char line[1024];
    std::memset(line, ' ', name_width);
    std::size_t length = name_width;
    for (std::size_t c = first; c < last; ++c)
        length += static_cast<std::size_t>(
            std::snprintf(line + length, sizeof line - length, " %-4s", table.headings[c]));
    list_trimmed(run, line, length);
    for (std::size_t r = 0; r < table.row_count; ++r) {
        put_name(line, table.rows[r], name_width);
        length = name_width;
        for (std::size_t c = first; c < last; ++c)
            length += static_cast<std::size_t>(
                std::snprintf(line + length, sizeof line - length, " %-4s",
                              table.cells[r * table.column_count + c].text));
        list_trimmed(run, line, length);
    }
}

} // namespace

void list_verdict_table(Run &run, const VerdictTable &table)
{
    std::size_t name_width = 4;
    for (std::size_t r = 0; r < table.row_count; ++r)
        name_width = std::max(name_width, std::min(most_name_width, std::strlen(table.rows[r])));
    const std::size_t width = std::min<std::size_t>(table_width(), 1000);
    const std::size_t per_block =
        std::max<std::size_t>(1, (width > name_width ? width - name_width : 0) / cell_width);
    for (std::size_t first = 0; first < table.column_count; first += per_block) {
        list(run, "");
        list_block(run, table, name_width, first, std::min(table.column_count, first + per_block));
    }
    list(run, "");
    for (std::size_t c = 0; c < table.column_count; ++c)
        list(run, "%s: %s", {table.headings[c], table.columns[c]});
    list(run, "OK right, WA a wrong answer, TLE past the time limit, MLE past the memory limit,");
    list(run, "RTE a crash or a status other than 0, OLE past the output bound, - no verdict");
}
