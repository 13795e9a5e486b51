#pragma once
// The placement of a grid page's cells. Cells take `width` x `height` grid units (or the
// whole row when full-width) and are placed in order, each at the first free place at or
// after the one where the previous cell ended (rows fill left to right, a cell that does
// not fit the rest of a row starts a new one, and earlier holes are not back-filled, so
// the reading order is the authored order).
#include "core/Json.h"

#include <vector>

namespace veltra {

struct GridSpan {
    int width = 1;
    int height = 1;
    bool fullWidth = false;
};

// In grid units: columns across, rows down.
struct GridRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const GridRect&) const = default;
};

// A node's `size` record ({width, height, fullWidth}); missing or unreadable spans are 1.
GridSpan gridSpanFromSize(const json::object& size);

// Rectangles for `spans` in `columns` columns (at least 1). Widths wider than the grid
// are cut to it.
std::vector<GridRect> packGrid(int columns, const std::vector<GridSpan>& spans);
// The number of rows the rectangles take.
int gridRowCount(const std::vector<GridRect>& rects);

// The columns drawn for `columns` authored ones in a page `width` pixels wide: with
// responsive columns a grid whose cells would be narrower than `minCellWidth` loses
// columns and one whose cells would be wider than `maxCellWidth` gains them.
int responsiveColumns(int columns, double width, double minCellWidth, double maxCellWidth, bool responsive);

enum class GridMove { Left, Right, Up, Down, First, Last };
// The cell keyboard focus moves to from `from` (an index into rects; entries whose
// rectangle is empty are not drawn and are skipped), or `from` when there is none in
// that direction. Left/Right follow the reading order; Up/Down pick the nearest cell
// above/below that overlaps the current cell's columns (else the nearest by column).
int gridNeighbour(const std::vector<GridRect>& rects, int from, GridMove move);

}  // namespace veltra
