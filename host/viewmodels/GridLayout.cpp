/*
 * Stateless helpers for the grid page: reading a node's size record into spans, packing spans into
 * rectangles in reading order, counting rows, adapting the column count to the page width, and
 * choosing the cell that keyboard focus moves to. The only state is Occupancy, a grid of taken
 * units that packGrid fills one cell at a time.
 */
#include "host/viewmodels/GridLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace veltra {

namespace {

// Returns whole units from 1 to 1000. For example, 2.7 truncates to 2; 0.5, NaN, infinity or a
// non-number give 1; and 5000 is cut to 1000.
int spanValue(const json::object& size, std::string_view key) {
    const json::value* v = size.if_contains(key);
    if (!v || !v->is_number()) return 1;
    const double n = v->to_number<double>();
    return std::isfinite(n) && n >= 1 ? int(std::min(n, 1000.0)) : 1;
}

// Occupied units, row by row; rows are added as cells reach them.
class Occupancy {
public:
    explicit Occupancy(int columns) : m_columns(columns) {}
    // Rows not yet allocated count as free, so a place below everything already taken always fits.
    bool fits(int x, int y, int width, int height) const {
        if (x + width > m_columns) return false;
        for (int row = y; row < y + height && row < int(m_rows.size()); ++row)
            for (int col = x; col < x + width; ++col)
                if (m_rows[size_t(row)][size_t(col)]) return false;
        return true;
    }
    void take(int x, int y, int width, int height) {
        // Grows the grid to the cell's bottom edge; each new row is all free and as wide as the
        // columns.
        if (int(m_rows.size()) < y + height) m_rows.resize(size_t(y + height), std::vector<bool>(size_t(m_columns)));
        for (int row = y; row < y + height; ++row)
            for (int col = x; col < x + width; ++col) m_rows[size_t(row)][size_t(col)] = true;
    }

private:
    int m_columns;
    std::vector<std::vector<bool>> m_rows;
};

bool drawn(const GridRect& r) { return r.width > 0 && r.height > 0; }

}  // namespace

GridSpan gridSpanFromSize(const json::object& size) {
    GridSpan span;
    span.width = spanValue(size, "width");
    span.height = spanValue(size, "height");
    const json::value* full = size.if_contains("fullWidth");
    span.fullWidth = full && full->is_bool() && full->as_bool();
    return span;
}

std::vector<GridRect> packGrid(int columns, const std::vector<GridSpan>& spans) {
    columns = std::max(1, columns);
    std::vector<GridRect> rects;
    rects.reserve(spans.size());
    Occupancy taken(columns);
    int cursorX = 0;
    int cursorY = 0;
    for (const GridSpan& span : spans) {
        const int width = span.fullWidth ? columns : std::clamp(span.width, 1, columns);
        const int height = std::max(1, span.height);
        int x = cursorX;
        int y = cursorY;
        // Steps right one unit at a time and wraps to the next row at the edge. The loop ends
        // because width never exceeds columns and rows past the taken ones are free.
        while (!taken.fits(x, y, width, height)) {
            if (++x + width > columns) {
                x = 0;
                ++y;
            }
        }
        taken.take(x, y, width, height);
        rects.push_back({x, y, width, height});
        // The next cell starts after this one, so holes stay behind. In 4 columns, spans 2, 3 and
        // 1 land at (0,0), (0,1) and (3,1), and units 2 and 3 of row 0 stay empty.
        cursorX = x + width;
        cursorY = y;
        if (cursorX >= columns) {
            cursorX = 0;
            ++cursorY;
        }
    }
    return rects;
}

int gridRowCount(const std::vector<GridRect>& rects) {
    int rows = 0;
    for (const GridRect& r : rects)
        if (drawn(r)) rows = std::max(rows, r.y + r.height);
    return rows;
}

int responsiveColumns(int columns, double width, double minCellWidth, double maxCellWidth, bool responsive) {
    columns = std::max(1, columns);
    if (!responsive || width <= 0 || minCellWidth <= 0) return columns;
    // Too narrow: 600 px in 4 columns with a 200 px minimum gives int(600/200) = 3.
    if (width / columns < minCellWidth) return std::max(1, int(width / minCellWidth));
    if (maxCellWidth > minCellWidth && width / columns > maxCellWidth)
        return std::max(columns, int(std::ceil(width / maxCellWidth)));
    return columns;
}

int gridNeighbour(const std::vector<GridRect>& rects, int from, GridMove move) {
    const int count = int(rects.size());
    auto isDrawn = [&](int i) { return i >= 0 && i < count && drawn(rects[size_t(i)]); };
    switch (move) {
    case GridMove::First:
        for (int i = 0; i < count; ++i)
            if (isDrawn(i)) return i;
        return from;
    case GridMove::Last:
        for (int i = count - 1; i >= 0; --i)
            if (isDrawn(i)) return i;
        return from;
    case GridMove::Right:
        for (int i = from + 1; i < count; ++i)
            if (isDrawn(i)) return i;
        return from;
    case GridMove::Left:
        // Starting from min(from, count) lets a from past the end still reach the last drawn cell.
        for (int i = std::min(from, count) - 1; i >= 0; --i)
            if (isDrawn(i)) return i;
        return from;
    case GridMove::Up:
    case GridMove::Down: break;
    }
    if (!isDrawn(from)) return gridNeighbour(rects, from, GridMove::First);
    const GridRect& at = rects[size_t(from)];
    const bool down = move == GridMove::Down;
    int best = from;
    // Rows away first, then how far apart the columns are (0 when they overlap).
    std::pair<int, int> bestScore{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    for (int i = 0; i < count; ++i) {
        if (i == from || !isDrawn(i)) continue;
        const GridRect& r = rects[size_t(i)];
        // Rows between the facing edges: 0 means directly adjacent. A negative value means the
        // other direction or overlapping rows, and such cells are skipped.
        const int rows = down ? r.y - (at.y + at.height) : at.y - (r.y + r.height);
        if (rows < 0) continue;
        // Columns apart plus one when the cells are disjoint, so touching neighbours score 1 and
        // overlapping ones 0. With the current cell at x 2, a cell at x 0 of width 1 scores 2 - 1
        // + 1 = 2.
        const int gap = r.x + r.width <= at.x ? at.x - (r.x + r.width) + 1 : r.x >= at.x + at.width ? r.x - (at.x + at.width) + 1 : 0;
        const std::pair<int, int> score{rows, gap};
        // The strict comparison keeps the lowest index among equal scores.
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

}  // namespace veltra
