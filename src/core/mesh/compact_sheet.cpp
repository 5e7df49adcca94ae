#include "core/mesh/compact_sheet.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace vt {
namespace {

struct Point {
    std::int32_t u = 0, v = 0;
};

// Twice the signed area of abc: positive when counter-clockwise. Exact for
// coordinates up to kMaxCompactSide.
std::int64_t orient(Point a, Point b, Point c)
{
    return std::int64_t(b.u - a.u) * (c.v - a.v) - std::int64_t(b.v - a.v) * (c.u - a.u);
}

// Positive when d lies inside the circle through the counter-clockwise a, b, c.
// Exact: every term stays below 2^62 for coordinates up to kMaxCompactSide.
bool inCircle(Point a, Point b, Point c, Point d)
{
    const std::int64_t adx = a.u - d.u, ady = a.v - d.v;
    const std::int64_t bdx = b.u - d.u, bdy = b.v - d.v;
    const std::int64_t cdx = c.u - d.u, cdy = c.v - d.v;
    const std::int64_t al = adx * adx + ady * ady;
    const std::int64_t bl = bdx * bdx + bdy * bdy;
    const std::int64_t cl = cdx * cdx + cdy * cdy;
    return al * (bdx * cdy - cdx * bdy) + bl * (cdx * ady - adx * cdy) + cl * (adx * bdy - bdx * ady) > 0;
}

// A constrained Delaunay triangulation of grid corners inside the grid's
// rectangle, held as flat triangle-adjacency arrays. Edge i of a triangle is
// the one opposite its vertex i, from vertex i + 1 to vertex i + 2.
class Triangulation {
public:
    // Over the rectangle [0, width] × [top, bottom].
    Triangulation(int width, int top, int bottom, std::size_t expectedPoints)
    {
        points.reserve(expectedPoints);
        const std::size_t triangles = 2 * expectedPoints + 8;
        corner.reserve(triangles);
        next.reserve(triangles);
        constrained.reserve(triangles);
        inside.reserve(triangles);
        version.reserve(triangles);
        addPoint({0, top});
        addPoint({width, top});
        addPoint({width, bottom});
        addPoint({0, bottom});
        addTriangle({0, 1, 2}, {-1, -1, -1}, 0, 0);
        addTriangle({0, 2, 3}, {-1, -1, -1}, 0, 0);
        link(0, 1, 1, 2);
        vertexTriangle = {0, 0, 0, 1};
    }

    std::vector<Point> points;
    std::vector<std::array<std::int32_t, 3>> corner;
    std::vector<std::array<std::int32_t, 3>> next; // neighbour across each edge, -1 on the rectangle's border
    std::vector<std::uint8_t> constrained;          // bit i: edge i is never flipped
    std::vector<std::uint8_t> inside;               // the triangle covers solid cells
    std::vector<std::uint32_t> version;             // bumped whenever the triangle changes
    std::vector<std::int32_t> vertexTriangle;       // one triangle of each vertex
    std::vector<std::int32_t> touched;              // triangles made or changed by the last insertion

    std::size_t triangleCount() const { return corner.size(); }
    Point at(std::int32_t t, int i) const { return points[static_cast<std::size_t>(corner[idx(t)][i])]; }

    // The triangle holding p, found by walking from `t`; `edge` is the edge p
    // lies on (-1 inside), or 3 when p is one of the triangle's vertices.
    std::int32_t locate(Point p, std::int32_t t, int& edge)
    {
        for (;;) {
            const int start = static_cast<int>(nextRandom() % 3);
            int leave = -1;
            for (int k = 0; k < 3 && leave < 0; ++k) {
                const int i = (start + k) % 3;
                if (orient(at(t, (i + 1) % 3), at(t, (i + 2) % 3), p) < 0)
                    leave = i;
            }
            if (leave < 0)
                break;
            t = next[idx(t)][leave];
            assert(t >= 0);
        }
        edge = -1;
        for (int i = 0; i < 3; ++i) {
            const Point a = at(t, (i + 1) % 3), b = at(t, (i + 2) % 3);
            if (orient(a, b, p) == 0) {
                if ((a.u == p.u && a.v == p.v) || (b.u == p.u && b.v == p.v)) {
                    edge = 3;
                    return t;
                }
                edge = i;
            }
        }
        return t;
    }

    // Inserts p, which lies in triangle t (on its edge `edge`, or inside when
    // -1), and restores the Delaunay property around it. Returns its index.
    std::int32_t insert(Point p, std::int32_t t, int edge)
    {
        touched.clear();
        const std::int32_t id = addPoint(p);
        FanEdge fan[4];
        int count = 0;
        bool closed = true;
        std::int32_t reuse[2] = {t, -1};
        if (edge < 0) {
            for (int i = 0; i < 3; ++i)
                fan[count++] = fanEdge(t, i, false);
        } else {
            // The split edge a-b: t holds a -> b, its neighbour b -> a.
            const std::int32_t other = next[idx(t)][edge];
            const bool split = (constrained[idx(t)] >> edge) & 1;
            fan[count++] = fanEdge(t, (edge + 1) % 3, false);     // b -> c
            fan[count++] = fanEdge(t, (edge + 2) % 3, split);     // c -> a, then the spoke to a
            if (other >= 0) {
                const int j = edgeTo(other, t);
                reuse[1] = other;
                fan[count++] = fanEdge(other, (j + 1) % 3, false); // a -> d
                fan[count++] = fanEdge(other, (j + 2) % 3, split); // d -> b, then the spoke to b
            } else {
                closed = false;
            }
        }
        makeFan(id, fan, count, closed, reuse);
        return id;
    }

    // The triangle and edge joining a and b, or -1.
    std::int32_t findEdge(std::int32_t a, std::int32_t b, int& edge) const
    {
        const std::int32_t start = vertexTriangle[idx(a)];
        for (const int turn : {1, 2}) {
            std::int32_t t = start;
            do {
                const int i = indexOf(t, a);
                if (corner[idx(t)][(i + 1) % 3] == b) {
                    edge = (i + 2) % 3;
                    return t;
                }
                if (corner[idx(t)][(i + 2) % 3] == b) {
                    edge = (i + 1) % 3;
                    return t;
                }
                t = next[idx(t)][(i + turn) % 3];
            } while (t >= 0 && t != start);
            if (t == start)
                break;
        }
        return -1;
    }

    void constrain(std::int32_t t, int edge)
    {
        constrained[idx(t)] |= static_cast<std::uint8_t>(1u << edge);
        const std::int32_t other = next[idx(t)][edge];
        if (other >= 0)
            constrained[idx(other)] |= static_cast<std::uint8_t>(1u << edgeTo(other, t));
    }

    int edgeTo(std::int32_t t, std::int32_t neighbour) const
    {
        for (int i = 0; i < 3; ++i)
            if (next[idx(t)][i] == neighbour)
                return i;
        assert(false);
        return 0;
    }

    // The ring of neighbours around vertex v, counter-clockwise, with the
    // triangle before each ring edge; false when v lies on the border or on a
    // constrained edge, or touches a triangle outside the solid.
    bool starOf(std::int32_t v, std::vector<std::int32_t>& ring, std::vector<std::int32_t>& fan) const
    {
        ring.clear();
        fan.clear();
        const std::int32_t start = vertexTriangle[idx(v)];
        std::int32_t t = start;
        do {
            const int i = indexOf(t, v);
            if (!inside[idx(t)] || (constrained[idx(t)] & ~(1u << i)) != 0)
                return false;
            ring.push_back(corner[idx(t)][(i + 1) % 3]);
            fan.push_back(t);
            t = next[idx(t)][(i + 1) % 3];
            if (t < 0 || fan.size() > 64)
                return false;
        } while (t != start);
        return true;
    }

    // Replaces the fan around a vertex (as starOf gave it) by the triangles
    // `fill` of its ring (indices into the ring, counter-clockwise): the
    // vertex is gone, the ring's edges keep their neighbours and constraints.
    void refill(const std::vector<std::int32_t>& ring, const std::vector<std::int32_t>& fan,
                const std::vector<std::array<int, 3>>& fill)
    {
        const std::size_t k = ring.size();
        // Ring edge x runs ring[x] -> ring[x + 1], opposite the vertex in fan[x].
        struct Outer {
            std::int32_t triangle;
            int edge;
            std::uint8_t constrained;
        };
        std::array<Outer, 65> outer{};
        for (std::size_t x = 0; x < k; ++x) {
            const std::int32_t t = fan[x];
            const int i = (indexOf(t, ring[x]) + 2) % 3; // the edge opposite the removed vertex
            const std::int32_t o = next[idx(t)][i];
            outer[x] = {o, o >= 0 ? edgeTo(o, t) : -1, static_cast<std::uint8_t>((constrained[idx(t)] >> i) & 1)};
        }
        for (std::size_t x = 0; x < fill.size(); ++x) {
            const std::int32_t t = fan[x];
            const auto& f = fill[x];
            corner[idx(t)] = {ring[idx(f[0])], ring[idx(f[1])], ring[idx(f[2])]};
            next[idx(t)] = {-1, -1, -1};
            constrained[idx(t)] = 0;
            ++version[idx(t)];
            for (int e = 0; e < 3; ++e) {
                // Edge e runs f[e + 1] -> f[e + 2]: a ring edge, or a diagonal shared with another new triangle.
                const int a = f[(e + 1) % 3], b = f[(e + 2) % 3];
                if (static_cast<std::size_t>(b) == (static_cast<std::size_t>(a) + 1) % k) {
                    const Outer& o = outer[idx(a)];
                    next[idx(t)][e] = o.triangle;
                    if (o.triangle >= 0)
                        next[idx(o.triangle)][o.edge] = t;
                    constrained[idx(t)] |= static_cast<std::uint8_t>(o.constrained << e);
                    continue;
                }
                for (std::size_t y = 0; y < x; ++y) {
                    const auto& g = fill[y];
                    for (int h = 0; h < 3; ++h)
                        if (g[(h + 1) % 3] == b && g[(h + 2) % 3] == a)
                            link(t, e, fan[y], h);
                }
            }
            for (const std::int32_t v : corner[idx(t)])
                vertexTriangle[idx(v)] = t;
        }
        for (std::size_t x = fill.size(); x < k; ++x) {
            inside[idx(fan[x])] = 0;
            next[idx(fan[x])] = {-1, -1, -1};
            ++version[idx(fan[x])];
        }
    }

private:
    struct FanEdge {
        std::int32_t a = 0, b = 0;   // the cavity's border edge a -> b, counter-clockwise
        std::int32_t outer = -1;     // the triangle beyond it
        std::uint8_t constrained = 0;
        std::uint8_t inside = 0;
        bool spokeConstrained = false; // the new edge from the point to b
    };

    static std::size_t idx(std::int32_t i) { return static_cast<std::size_t>(i); }

    int indexOf(std::int32_t t, std::int32_t vertex) const
    {
        const auto& c = corner[idx(t)];
        return c[0] == vertex ? 0 : c[1] == vertex ? 1 : 2;
    }

    FanEdge fanEdge(std::int32_t t, int i, bool spokeConstrained) const
    {
        FanEdge e;
        e.a = corner[idx(t)][(i + 1) % 3];
        e.b = corner[idx(t)][(i + 2) % 3];
        e.outer = next[idx(t)][i];
        e.constrained = static_cast<std::uint8_t>((constrained[idx(t)] >> i) & 1);
        e.inside = inside[idx(t)];
        e.spokeConstrained = spokeConstrained;
        return e;
    }

    std::uint32_t nextRandom()
    {
        seed_ = seed_ * 1664525u + 1013904223u;
        return seed_ >> 16;
    }

    std::int32_t addPoint(Point p)
    {
        points.push_back(p);
        vertexTriangle.push_back(-1);
        return static_cast<std::int32_t>(points.size() - 1);
    }

    std::int32_t addTriangle(std::array<std::int32_t, 3> c, std::array<std::int32_t, 3> n, std::uint8_t bits,
                             std::uint8_t in)
    {
        corner.push_back(c);
        next.push_back(n);
        constrained.push_back(bits);
        inside.push_back(in);
        version.push_back(0);
        return static_cast<std::int32_t>(corner.size() - 1);
    }

    void link(std::int32_t t, int i, std::int32_t u, int j)
    {
        next[idx(t)][i] = u;
        next[idx(u)][j] = t;
    }

    void setTriangle(std::int32_t t, std::array<std::int32_t, 3> c, std::uint8_t bits, std::uint8_t in)
    {
        corner[idx(t)] = c;
        next[idx(t)] = {-1, -1, -1};
        constrained[idx(t)] = bits;
        inside[idx(t)] = in;
        ++version[idx(t)];
        for (const std::int32_t v : c)
            vertexTriangle[idx(v)] = t;
        touched.push_back(t);
    }

    // Points the neighbour beyond edge a -> b (seen from the new triangle) at t.
    void relink(std::int32_t outer, std::int32_t t)
    {
        if (outer < 0)
            return;
        const auto& c = corner[idx(t)];
        // The new triangle's edge 0 runs c[1] -> c[2]; the outer one holds c[2] -> c[1].
        for (int j = 0; j < 3; ++j) {
            const auto& o = corner[idx(outer)];
            if (o[(j + 1) % 3] == c[2] && o[(j + 2) % 3] == c[1]) {
                link(t, 0, outer, j);
                return;
            }
        }
        assert(false);
    }

    // Replaces the cavity by a fan of triangles (p, a, b), one per border edge.
    void makeFan(std::int32_t p, const FanEdge* fan, int count, bool closed, const std::int32_t* reuse)
    {
        std::int32_t made[4];
        for (int k = 0; k < count; ++k) {
            const FanEdge& e = fan[k];
            const std::uint8_t bits = static_cast<std::uint8_t>(
                (e.constrained ? 1 : 0) | (e.spokeConstrained ? 2 : 0) |
                (fan[(k + count - 1) % count].spokeConstrained && (closed || k > 0) ? 4 : 0));
            std::int32_t t;
            if (k < 2 && reuse[k] >= 0) {
                t = reuse[k];
                setTriangle(t, {p, e.a, e.b}, bits, e.inside);
            } else {
                t = addTriangle({p, e.a, e.b}, {-1, -1, -1}, bits, e.inside);
                for (const std::int32_t v : {p, e.a, e.b})
                    vertexTriangle[idx(v)] = t;
                touched.push_back(t);
            }
            made[k] = t;
        }
        // Old triangles may still be named as outer neighbours: link after all are made.
        for (int k = 0; k < count; ++k)
            relink(fan[k].outer, made[k]);
        for (int k = 0; k + 1 < count || (closed && k < count); ++k)
            link(made[k], 1, made[(k + 1) % count], 2);
        for (int k = 0; k < count; ++k)
            legalize(made[k]);
    }

    // Flips edge 0 of t (opposite its vertex 0, the new point) while the
    // triangle beyond it has its far vertex inside t's circumcircle.
    void legalize(std::int32_t first)
    {
        stack_.clear();
        stack_.push_back(first);
        while (!stack_.empty()) {
            const std::int32_t t = stack_.back();
            stack_.pop_back();
            const std::int32_t n = next[idx(t)][0];
            if (n < 0 || (constrained[idx(t)] & 1))
                continue;
            const int j = edgeTo(n, t);
            const std::int32_t p = corner[idx(t)][0], x = corner[idx(t)][1], y = corner[idx(t)][2];
            const std::int32_t q = corner[idx(n)][j];
            if (!inCircle(points[idx(p)], points[idx(x)], points[idx(y)], points[idx(q)]))
                continue;
            const std::int32_t a = next[idx(n)][(j + 1) % 3], b = next[idx(n)][(j + 2) % 3];
            const std::uint8_t ca = (constrained[idx(n)] >> ((j + 1) % 3)) & 1;
            const std::uint8_t cb = (constrained[idx(n)] >> ((j + 2) % 3)) & 1;
            const std::int32_t c = next[idx(t)][1], d = next[idx(t)][2];
            const std::uint8_t cc = (constrained[idx(t)] >> 1) & 1, cd = (constrained[idx(t)] >> 2) & 1;
            const std::uint8_t in = inside[idx(t)];
            // t = (p, x, q) and n = (p, q, y), both keeping the new point first.
            setTriangle(t, {p, x, q}, static_cast<std::uint8_t>(ca | (cd << 2)), in);
            setTriangle(n, {p, q, y}, static_cast<std::uint8_t>(cb | (cc << 1)), in);
            vertexTriangle[idx(x)] = t;
            next[idx(t)][0] = a;
            if (a >= 0)
                next[idx(a)][edgeTo(a, n)] = t;
            next[idx(t)][2] = d;
            if (d >= 0)
                next[idx(d)][edgeTo(d, t)] = t;
            next[idx(n)][0] = b;
            if (b >= 0)
                next[idx(b)][edgeTo(b, n)] = n;
            next[idx(n)][1] = c;
            if (c >= 0)
                next[idx(c)][edgeTo(c, t)] = n;
            link(t, 1, n, 2);
            stack_.push_back(t);
            stack_.push_back(n);
        }
    }

    std::vector<std::int32_t> stack_;
    std::uint32_t seed_ = 12345;
};

// A straight stretch of grid edges: a wall of the outline (walked with the
// solid on its left, as face A's border runs), a seam edge of a wrapped
// sheet, or a forced column inside a bent one.
struct Run {
    enum Kind : std::uint8_t { wall, seam, column };
    std::int32_t u = 0, v = 0;      // first corner
    std::int8_t du = 0, dv = 0;     // step to the next corner
    std::int32_t length = 0;        // in edges
    Kind kind = wall;
};

class Planner {
public:
    Planner(const CellMask& mask, int nu, int nv, bool wrap, std::span<const float> depth,
            const CompactOptions& options)
        : mask_(mask), nu_(nu), nv_(nv), wrap_(wrap), depth_(depth), options_(options),
          perRow_(wrap ? nu : nu + 1), cornerRow_(nu + 1),
          corners_(static_cast<std::size_t>(nu + 1) * static_cast<std::size_t>(nv + 1))
    {
    }

    CompactPlan plan()
    {
        CompactPlan result;
        findRuns();
        if (runs_.empty())
            return result;
        frontPlan_.assign(static_cast<std::size_t>(perRow_) * static_cast<std::size_t>(nv_ + 1), -1);
        backPlan_ = frontPlan_;

        // The back: the outline's corners (and the forced columns) only.
        Layer back(nu_, 0, nv_, breaks_.size() + 8);
        for (const Point p : breaks_)
            insertCorner(back, p);
        recoverRuns(back);
        classify(back.cdt);

        // The relief, strip by strip: every point of the back, the seam's and
        // the cuts' fixed points, then the worst grid point again and again.
        // The strips share only their cut rows, whose points are fixed before.
        const std::size_t strips = cuts_.size() - 1;
        std::vector<std::vector<std::array<Point, 3>>> faces(strips);
        options_.progress.report(0.05);
        runOnThreads(strips, [&](std::size_t s) { faces[s] = planStrip(back, cuts_[s], cuts_[s + 1]); });
        inFront_.assign(corners_, 0);
        for (const auto& part : faces)
            for (const auto& t : part) {
                result.front.push_back({vertex(result, t[0], false), vertex(result, t[1], false),
                                        vertex(result, t[2], false)});
                for (const Point p : t)
                    inFront_[cornerIndex(p.u, p.v)] = 1;
            }
        for (std::size_t t = 0; t < back.cdt.triangleCount(); ++t) {
            if (!back.cdt.inside[t])
                continue;
            const auto& c = back.cdt.corner[t];
            result.back.push_back({vertex(result, back.cdt.points[idx(c[0])], true),
                                   vertex(result, back.cdt.points[idx(c[2])], true),
                                   vertex(result, back.cdt.points[idx(c[1])], true)});
        }
        backId_ = std::move(back.ids);
        buildWalls(result);
        options_.progress.report(1.0);
        return result;
    }

private:
    static std::size_t idx(std::int32_t i) { return static_cast<std::size_t>(i); }

    // A triangulation of the rows top … bottom with the vertex of each of
    // their corners.
    struct Layer {
        Layer(int nu, int top, int bottom, std::size_t expectedPoints)
            : cdt(nu, top, bottom, expectedPoints), top(top), bottom(bottom), row(nu + 1),
              ids(static_cast<std::size_t>(nu + 1) * static_cast<std::size_t>(bottom - top + 1), -1)
        {
            id({0, top}) = 0;
            id({nu, top}) = 1;
            id({nu, bottom}) = 2;
            id({0, bottom}) = 3;
        }
        std::int32_t& id(Point p) { return ids[static_cast<std::size_t>(p.u + row * (p.v - top))]; }
        bool holds(Point p) const { return p.v >= top && p.v <= bottom; }

        Triangulation cdt;
        int top, bottom, row;
        std::vector<std::int32_t> ids;
        std::int32_t last = 0; // where the next walk starts
    };

    std::vector<std::array<Point, 3>> planStrip(const Layer& back, int top, int bottom) const
    {
        Layer front(nu_, top, bottom, static_cast<std::size_t>(cornerRow_) * static_cast<std::size_t>(bottom - top + 1) + 8);
        for (std::size_t i = 4; i < back.cdt.points.size(); ++i)
            if (front.holds(back.cdt.points[i]))
                insertCorner(front, back.cdt.points[i]);
        for (const Point p : seamPoints_)
            if (front.holds(p))
                insertCorner(front, p);
        for (const Point p : cutPoints_)
            if (p.v == top || p.v == bottom)
                insertCorner(front, p);
        recoverRuns(front);
        classify(front.cdt);
        const std::size_t firstFree = front.cdt.points.size();
        // Each strip moves its own stretch of the bar, the rows it covers.
        const double share = 0.9 / nv_;
        refine(front.cdt, options_.progress.part(0.05 + share * top, 0.05 + share * bottom));
        thin(front.cdt, firstFree);
        std::vector<std::array<Point, 3>> faces;
        const Triangulation& cdt = front.cdt;
        for (std::size_t t = 0; t < cdt.triangleCount(); ++t)
            if (cdt.inside[t])
                faces.push_back({cdt.points[idx(cdt.corner[t][0])], cdt.points[idx(cdt.corner[t][1])],
                                 cdt.points[idx(cdt.corner[t][2])]});
        return faces;
    }

    // Calls work(i) for every i below count, spread over the threads asked
    // for; the first failure is thrown again here once all have stopped.
    template <typename Work>
    void runOnThreads(std::size_t count, Work&& work) const
    {
        std::atomic<std::size_t> nextItem{0};
        std::atomic<bool> failed{false};
        std::exception_ptr failure;
        std::mutex failureLock;
        auto loop = [&] {
            for (std::size_t i; !failed && (i = nextItem++) < count;) {
                try {
                    work(i);
                } catch (...) {
                    const std::lock_guard lock(failureLock);
                    if (!failure)
                        failure = std::current_exception();
                    failed = true;
                }
            }
        };
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t wanted =
            std::min<std::size_t>(options_.threads > 0 ? static_cast<std::size_t>(options_.threads) : cores, count);
        std::vector<std::thread> helpers;
        for (std::size_t i = 1; i < wanted; ++i) {
            try {
                helpers.emplace_back(loop);
            } catch (const std::system_error&) {
                break; // fewer threads to be had: the others take their share
            }
        }
        loop();
        for (std::thread& helper : helpers)
            helper.join();
        if (failure)
            std::rethrow_exception(failure);
    }

    bool solid(int u, int v) const { return mask_[static_cast<std::size_t>(u + nu_ * v)] != 0; }
    std::size_t cornerIndex(int u, int v) const { return static_cast<std::size_t>(u + cornerRow_ * v); }
    std::size_t depthIndex(int u, int v) const
    {
        return static_cast<std::size_t>((wrap_ && u == nu_ ? 0 : u) + perRow_ * v);
    }
    float depthAt(int u, int v) const { return depth_[depthIndex(u, v)]; }

    void addRun(Run run)
    {
        runs_.push_back(run);
        for (const std::int32_t k : {0, run.length}) {
            const Point p{run.u + run.du * k, run.v + run.dv * k};
            std::uint8_t& mark = isBreak_[cornerIndex(p.u, p.v)];
            if (!mark) {
                mark = 1;
                breaks_.push_back(p);
            }
        }
    }

    void findRuns()
    {
        isBreak_.assign(corners_, 0);
        chooseCuts();
        std::vector<std::uint8_t> forced(static_cast<std::size_t>(nu_ + 1), 0);
        // Around a tube no triangle may reach from the seam back to itself:
        // a third of the way round at most.
        int step = options_.columnStep;
        if (wrap_)
            step = std::min(step > 0 ? step : nu_, std::max(nu_ / 3, 1));
        if (step > 0) {
            const int strips = (nu_ + step - 1) / step;
            for (int i = 1; i < strips; ++i)
                forced[static_cast<std::size_t>(std::lround(double(i) * nu_ / strips))] = 1;
        }
        // Horizontal grid lines: 1 = solid below (walked towards +u), 2 = solid above (towards -u).
        for (int r = 0; r <= nv_; ++r) {
            auto state = [&](int u) {
                const bool above = r > 0 && solid(u, r - 1), below = r < nv_ && solid(u, r);
                return above == below ? 0 : below ? 1 : 2;
            };
            for (int u = 0; u < nu_;) {
                const int s = state(u);
                int end = u + 1;
                while (end < nu_ && state(end) == s)
                    ++end;
                if (s == 1)
                    addRun({u, r, 1, 0, end - u, Run::wall});
                else if (s == 2)
                    addRun({end, r, -1, 0, end - u, Run::wall});
                u = end;
            }
        }
        // Vertical grid lines: 1 = solid right (towards -v), 2 = solid left (towards +v), 3 = seam, 4 = column.
        for (int c = 0; c <= nu_; ++c) {
            const bool seamLine = wrap_ && (c == 0 || c == nu_);
            auto state = [&](int r) {
                const int leftCell = c > 0 ? c - 1 : wrap_ ? nu_ - 1 : -1;
                const int rightCell = c < nu_ ? c : wrap_ ? 0 : -1;
                const bool left = leftCell >= 0 && solid(leftCell, r);
                const bool right = rightCell >= 0 && solid(rightCell, r);
                if (left && right)
                    return seamLine ? 3 : forced[static_cast<std::size_t>(c)] ? 4 : 0;
                if (right && !(wrap_ && c == nu_))
                    return 1;
                if (left && !(wrap_ && c == 0))
                    return 2;
                return 0;
            };
            for (int r = 0; r < nv_;) {
                const int s = state(r);
                int end = r + 1;
                while (end < nv_ && state(end) == s && !isCut_[static_cast<std::size_t>(end)])
                    ++end;
                if (s == 1)
                    addRun({c, end, 0, -1, end - r, Run::wall});
                else if (s == 2)
                    addRun({c, r, 0, 1, end - r, Run::wall});
                else if (s == 3)
                    addRun({c, r, 0, 1, end - r, Run::seam});
                else if (s == 4)
                    addRun({c, r, 0, 1, end - r, Run::column});
                if (s == 3 && c == 0)
                    simplifySeam(r, end);
                r = end;
            }
        }
        fixed_.assign(wrap_ || cuts_.size() > 2 ? corners_ : 0, 0);
        for (const Run& run : runs_)
            if (run.kind == Run::seam)
                for (int k = 0; k <= run.length; ++k)
                    fixed_[cornerIndex(run.u, run.v + k)] = 1;
        for (std::size_t i = 1; i + 1 < cuts_.size(); ++i)
            fixCut(cuts_[i]);
    }

    // Cuts between strips along v: as many strips as the grid's cells fill,
    // at most a few, none of them thin. The rows depend on the grid alone.
    void chooseCuts()
    {
        constexpr double kStripCells = 40000;
        constexpr int kMaxStrips = 8, kMinStripRows = 32;
        int strips = options_.strips;
        if (strips <= 0)
            strips = std::clamp(static_cast<int>(double(nu_) * nv_ / kStripCells), 1,
                                std::clamp(nv_ / kMinStripRows, 1, kMaxStrips));
        strips = std::clamp(strips, 1, nv_);
        cuts_.clear();
        isCut_.assign(static_cast<std::size_t>(nv_ + 1), 0);
        for (int i = 0; i <= strips; ++i) {
            const int row = static_cast<int>(std::lround(double(i) * nv_ / strips));
            cuts_.push_back(row);
            if (i > 0 && i < strips)
                isCut_[static_cast<std::size_t>(row)] = 1;
        }
    }

    // A cut is planned once for both strips beside it, which must hold the
    // same points along it: each stretch with solid cells on both sides takes
    // its ends, the breaks on it (forced columns) and the fewest points
    // between that keep the depth along it within the tolerance. No other
    // point of the stretch is ever added.
    void fixCut(int r)
    {
        for (int u = 0; u < nu_;) {
            if (!(solid(u, r - 1) && solid(u, r))) {
                ++u;
                continue;
            }
            int end = u + 1;
            while (end < nu_ && solid(end, r - 1) && solid(end, r))
                ++end;
            int from = u;
            for (int k = u; k <= end; ++k) {
                fixed_[cornerIndex(k, r)] = 1;
                if (k == u || k == end || isBreak_[cornerIndex(k, r)]) {
                    cutPoints_.push_back({k, r});
                    if (k > from)
                        simplifyLine({0, r}, 1, 0, from, k, [&](Point p) { cutPoints_.push_back(p); });
                    from = k;
                }
            }
            u = end;
        }
    }

    // The seam is planned once for both of its sides, which must hold the same
    // points: the fewest that keep the depth along it within the tolerance.
    void simplifySeam(int r0, int r1)
    {
        simplifyLine({0, 0}, 0, 1, r0, r1, [&](Point p) {
            seamPoints_.push_back(p);
            seamPoints_.push_back({nu_, p.v});
        });
    }

    // The points between the corners `from` + i0·step and `from` + i1·step of
    // a grid line, each splitting a stretch where the depth strays farthest
    // from its chord, until every corner between is within the tolerance.
    template <typename Add>
    void simplifyLine(Point from, int du, int dv, int i0, int i1, Add&& add) const
    {
        auto depthOn = [&](int i) { return double(depthAt(from.u + du * i, from.v + dv * i)); };
        std::vector<std::pair<int, int>> stack{{i0, i1}};
        while (!stack.empty()) {
            const auto [a, b] = stack.back();
            stack.pop_back();
            const double da = depthOn(a), db = depthOn(b);
            double worst = options_.tolerance;
            int at = -1;
            for (int i = a + 1; i < b; ++i) {
                const double e = std::abs(depthOn(i) - (da + (db - da) * (i - a) / (b - a)));
                if (e > worst) {
                    worst = e;
                    at = i;
                }
            }
            if (at < 0)
                continue;
            add(Point{from.u + du * at, from.v + dv * at});
            stack.push_back({a, at});
            stack.push_back({at, b});
        }
    }

    std::int32_t insertCorner(Layer& layer, Point p, std::int32_t hint = -1) const
    {
        std::int32_t& id = layer.id(p);
        if (id >= 0)
            return id;
        Triangulation& cdt = layer.cdt;
        int edge = -1;
        const std::int32_t start =
            hint >= 0 ? hint : static_cast<std::size_t>(layer.last) < cdt.triangleCount() ? layer.last : 0;
        const std::int32_t t = cdt.locate(p, start, edge);
        assert(edge != 3);
        id = cdt.insert(p, t, edge);
        layer.last = cdt.vertexTriangle[idx(id)];
        return id;
    }

    // Makes every run's stretch between neighbouring points an edge that is
    // never flipped, splitting a stretch at its middle corner while some
    // other edge crosses it.
    void recoverRuns(Layer& layer) const
    {
        Triangulation& cdt = layer.cdt;
        layer.last = 0;
        std::vector<std::int32_t> along;
        std::vector<std::pair<std::int32_t, std::int32_t>> pending;
        for (const Run& run : runs_) {
            // Every run lies within one strip, or along a cut shared by two.
            if (!layer.holds({run.u, run.v}) || !layer.holds({run.u, run.v + run.dv * run.length}))
                continue;
            along.clear();
            for (int k = 0; k <= run.length; ++k) {
                const std::int32_t id = layer.id({run.u + run.du * k, run.v + run.dv * k});
                if (id >= 0)
                    along.push_back(id);
            }
            for (std::size_t i = 0; i + 1 < along.size(); ++i)
                pending.push_back({along[i], along[i + 1]});
            while (!pending.empty()) {
                const auto [a, b] = pending.back();
                pending.pop_back();
                int edge = -1;
                const std::int32_t t = cdt.findEdge(a, b, edge);
                if (t >= 0) {
                    cdt.constrain(t, edge);
                    continue;
                }
                const Point pa = cdt.points[idx(a)], pb = cdt.points[idx(b)];
                if (std::abs(pa.u - pb.u) + std::abs(pa.v - pb.v) < 2) {
                    assert(false); // a unit edge crossed by another edge cannot happen
                    continue;
                }
                const Point m{(pa.u + pb.u) / 2, (pa.v + pb.v) / 2};
                const std::int32_t id = insertCorner(layer, m, cdt.vertexTriangle[idx(a)]);
                pending.push_back({a, id});
                pending.push_back({id, b});
            }
        }
    }

    // Marks the triangles over solid cells: the constrained edges enclose
    // regions of one kind, judged by the cell under one triangle's centroid.
    void classify(Triangulation& cdt) const
    {
        const std::size_t n = cdt.triangleCount();
        std::vector<std::uint8_t> seen(n, 0);
        std::vector<std::int32_t> region, stack;
        for (std::size_t first = 0; first < n; ++first) {
            if (seen[first])
                continue;
            region.clear();
            stack.assign(1, static_cast<std::int32_t>(first));
            seen[first] = 1;
            while (!stack.empty()) {
                const std::int32_t t = stack.back();
                stack.pop_back();
                region.push_back(t);
                for (int i = 0; i < 3; ++i) {
                    const std::int32_t o = cdt.next[idx(t)][i];
                    if (o >= 0 && !seen[idx(o)] && !((cdt.constrained[idx(t)] >> i) & 1)) {
                        seen[idx(o)] = 1;
                        stack.push_back(o);
                    }
                }
            }
            const auto& c = cdt.corner[first];
            const Point a = cdt.points[idx(c[0])], b = cdt.points[idx(c[1])], d = cdt.points[idx(c[2])];
            const int cu = std::clamp(static_cast<int>(std::floor((a.u + b.u + d.u) / 3.0)), 0, nu_ - 1);
            const int cv = std::clamp(static_cast<int>(std::floor((a.v + b.v + d.v) / 3.0)), 0, nv_ - 1);
            const std::uint8_t in = solid(cu, cv) ? 1 : 0;
            for (const std::int32_t t : region)
                cdt.inside[idx(t)] = in;
        }
    }

    struct Worst {
        double error = 0;
        Point at;
    };

    // The grid point of triangle t farthest in depth from the triangle's
    // plane, among every `stride`-th row and column.
    Worst worstPoint(const Triangulation& cdt, std::int32_t t, int stride) const
    {
        const auto& c = cdt.corner[idx(t)];
        return worstPoint(cdt.points[idx(c[0])], cdt.points[idx(c[1])], cdt.points[idx(c[2])], stride);
    }

    // The same over the counter-clockwise triangle abd, stopping at the
    // first point farther than `enough`.
    Worst worstPoint(Point a, Point b, Point d, int stride, double enough = HUGE_VAL) const
    {
        const double za = depthAt(a.u, a.v), zb = depthAt(b.u, b.v), zd = depthAt(d.u, d.v);
        const double det = static_cast<double>(orient(a, b, d));
        const double gu = ((zb - za) * (d.v - a.v) - (zd - za) * (b.v - a.v)) / det;
        const double gv = ((zd - za) * (b.u - a.u) - (zb - za) * (d.u - a.u)) / det;
        // The rows from the lowest corner to the highest: left and right
        // bounds follow the long edge on one side and the two short ones on the other.
        Point lowP = a, midP = b, highP = d;
        if (lowP.v > midP.v)
            std::swap(lowP, midP);
        if (midP.v > highP.v)
            std::swap(midP, highP);
        if (lowP.v > midP.v)
            std::swap(lowP, midP);
        const double longSlope = highP.v > lowP.v ? double(highP.u - lowP.u) / (highP.v - lowP.v) : 0;
        const double firstSlope = midP.v > lowP.v ? double(midP.u - lowP.u) / (midP.v - lowP.v) : 0;
        const double secondSlope = highP.v > midP.v ? double(highP.u - midP.u) / (highP.v - midP.v) : 0;
        Worst worst;
        for (int v = lowP.v; v <= highP.v; v += stride) {
            const double x0 = lowP.u + longSlope * (v - lowP.v);
            double x1;
            if (v == lowP.v && midP.v == lowP.v)
                x1 = midP.u; // a flat bottom
            else if (v < midP.v || midP.v == highP.v)
                x1 = lowP.u + firstSlope * (v - lowP.v);
            else
                x1 = midP.u + secondSlope * (v - midP.v);
            const double lo = std::min(x0, x1), hi = std::max(x0, x1);
            const int u0 = static_cast<int>(std::ceil(lo - 1e-7)), u1 = static_cast<int>(std::floor(hi + 1e-7));
            const float* row = depth_.data() + static_cast<std::size_t>(perRow_) * static_cast<std::size_t>(v);
            const bool cutRow = isCut_[static_cast<std::size_t>(v)] != 0;
            double plane = za + gu * (u0 - a.u) + gv * (v - a.v);
            for (int u = u0; u <= u1; u += stride, plane += gu * stride) {
                double z;
                if (u == 0 || u == nu_ || cutRow) {
                    if (!fixed_.empty() && fixed_[cornerIndex(u, v)])
                        continue;
                    z = row[wrap_ && u == nu_ ? 0 : u];
                } else {
                    z = row[u];
                }
                const double e = std::abs(z - plane);
                if (e > worst.error) {
                    worst.error = e;
                    worst.at = {u, v};
                    if (e > enough)
                        return worst;
                }
            }
        }
        return worst;
    }

    // Greedy insertion: the grid point farthest from the surface goes in
    // first, until every grid point of the relief is within the tolerance.
    // Errors are sorted into buckets 1/16 of an octave wide (above the
    // tolerance), each a stack: pushing and taking are constant time and stay
    // in cache, where a heap of this size would miss on every level. A
    // triangle changed since its entry was made is skipped when it comes up.
    void refine(Triangulation& cdt, const Progress& progress) const
    {
        struct Entry {
            std::int32_t triangle;
            std::uint32_t version;
        };
        constexpr int kBuckets = 16 * 40;
        std::vector<std::vector<Entry>> buckets(kBuckets);
        int highest = -1;
        std::vector<Point> worstAt(cdt.triangleCount());
        worstAt.reserve(2 * corners_ + 16);
        const double tolerance = options_.tolerance;
        // How far the refinement got, for the progress: the share of the
        // solid's area already within the tolerance, or of its grid points
        // inserted, whichever is further (a smooth relief finishes by area,
        // a noisy one by points).
        std::vector<double> settledArea;
        double solidArea = 0, settled = 0, reached = 0;
        if (progress.watched()) {
            settledArea.assign(cdt.triangleCount(), 0.0);
            for (std::size_t t = 0; t < cdt.triangleCount(); ++t)
                if (cdt.inside[t])
                    solidArea += 0.5 * static_cast<double>(orient(cdt.at(static_cast<std::int32_t>(t), 0),
                                                                  cdt.at(static_cast<std::int32_t>(t), 1),
                                                                  cdt.at(static_cast<std::int32_t>(t), 2)));
        }
        auto settle = [&](std::int32_t t, double area) {
            if (settledArea.size() <= idx(t))
                settledArea.resize(std::max(settledArea.size() * 2, idx(t) + 1), 0.0);
            settled += area - std::exchange(settledArea[idx(t)], area);
        };
        // A large triangle is first searched on a coarser lattice: it will be
        // split soon, and any point well off its plane serves the greedy order
        // as well as the very worst. Only when the lattice finds nothing is
        // every grid point looked at.
        auto scan = [&](std::int32_t t) {
            if (!cdt.inside[idx(t)]) {
                if (progress.watched())
                    settle(t, 0);
                return;
            }
            const auto& c = cdt.corner[idx(t)];
            const double area = 0.5 * static_cast<double>(orient(cdt.points[idx(c[0])], cdt.points[idx(c[1])],
                                                                  cdt.points[idx(c[2])]));
            const int stride = area < 1024 ? 1 : std::min(static_cast<int>(std::sqrt(area / 256)), 16);
            Worst w = worstPoint(cdt, t, stride);
            if (!(w.error > tolerance) && stride > 1)
                w = worstPoint(cdt, t, 1);
            if (progress.watched())
                settle(t, w.error > tolerance ? 0.0 : area);
            if (!(w.error > tolerance))
                return;
            if (worstAt.size() <= idx(t))
                worstAt.resize(std::max(worstAt.size() * 2, idx(t) + 1));
            worstAt[idx(t)] = w.at;
            // 16 buckets per doubling of error / tolerance, read off the float's exponent and mantissa.
            const float ratio = static_cast<float>(w.error / tolerance);
            std::uint32_t bits;
            std::memcpy(&bits, &ratio, sizeof bits);
            const int bucket = std::min(static_cast<int>((bits - 0x3f800000u) >> 19), kBuckets - 1);
            buckets[static_cast<std::size_t>(bucket)].push_back({t, cdt.version[idx(t)]});
            highest = std::max(highest, bucket);
        };
        for (std::size_t t = 0; t < cdt.triangleCount(); ++t)
            scan(static_cast<std::int32_t>(t));
        std::vector<std::uint32_t> scanned;
        scanned.reserve(2 * corners_ + 16);
        std::uint32_t round = 0;
        while (highest >= 0) {
            std::vector<Entry>& bucket = buckets[static_cast<std::size_t>(highest)];
            if (bucket.empty()) {
                --highest;
                continue;
            }
            const Entry top = bucket.back();
            bucket.pop_back();
            if (cdt.version[idx(top.triangle)] != top.version)
                continue;
            const Point at = worstAt[idx(top.triangle)];
            int edge = -1;
            const std::int32_t t = cdt.locate(at, top.triangle, edge);
            if (edge == 3)
                continue;
            cdt.insert(at, t, edge);
            ++round;
            // An insertion takes about a microsecond: every 1024th is checked.
            if (progress.watched() && round % 1024 == 0) {
                // Settled area shrinks when an insertion flips a settled neighbour: never report less.
                reached = std::max({reached, settled / solidArea, static_cast<double>(round) / solidArea});
                progress.report(reached);
            }
            scanned.resize(cdt.triangleCount(), 0);
            for (const std::int32_t changed : cdt.touched) {
                if (scanned[idx(changed)] == round)
                    continue;
                scanned[idx(changed)] = round;
                scan(changed);
            }
        }
    }

    // Greedy insertion keeps points that later ones made needless. Each point
    // inserted inside the relief is taken out again when its ring of
    // neighbours, triangulated anew the Delaunay way (no slivers that would
    // stray between grid points), keeps every grid point within the
    // tolerance.
    void thin(Triangulation& cdt, std::size_t firstFree) const
    {
        constexpr std::size_t kMaxRing = 10;
        std::vector<std::int32_t> ring, fan;
        std::vector<std::array<int, 3>> fill;
        const double tolerance = options_.tolerance;
        for (std::size_t v = firstFree; v < cdt.points.size(); ++v) {
            const auto id = static_cast<std::int32_t>(v);
            if (!cdt.starOf(id, ring, fan) || ring.size() > kMaxRing)
                continue;
            const std::size_t k = ring.size();
            auto at = [&](std::size_t i) { return cdt.points[idx(ring[i])]; };
            // A diagonal i-j runs inside the ring when it turns left of the
            // edges at i and crosses no ring edge or vertex.
            auto diagonalInside = [&](std::size_t i, std::size_t j) {
                const Point a = at(i), b = at(j);
                for (std::size_t x = 0; x < k; ++x) {
                    const std::size_t y = (x + 1) % k;
                    if (x == i || x == j || y == i || y == j) {
                        continue;
                    }
                    const Point c = at(x), d = at(y);
                    const std::int64_t o1 = orient(a, b, c), o2 = orient(a, b, d);
                    const std::int64_t o3 = orient(c, d, a), o4 = orient(c, d, b);
                    if (((o1 >= 0 && o2 <= 0) || (o1 <= 0 && o2 >= 0)) && ((o3 >= 0 && o4 <= 0) || (o3 <= 0 && o4 >= 0)))
                        return false;
                }
                for (std::size_t x = 0; x < k; ++x)
                    if (x != i && x != j && orient(a, b, at(x)) == 0) {
                        const Point c = at(x);
                        if (std::min(a.u, b.u) <= c.u && c.u <= std::max(a.u, b.u) && std::min(a.v, b.v) <= c.v &&
                            c.v <= std::max(a.v, b.v))
                            return false;
                    }
                return true;
            };
            std::array<std::array<bool, kMaxRing>, kMaxRing> inside{};
            for (std::size_t i = 0; i < k; ++i)
                for (std::size_t j = i + 2; j < k; ++j)
                    inside[i][j] = (i == 0 && j == k - 1) || diagonalInside(i, j);
            // Top down, each chain i … j takes the Delaunay triangle over its
            // closing edge: the one whose circle holds no other point of the chain.
            fill.clear();
            std::array<std::pair<std::size_t, std::size_t>, kMaxRing> stack{};
            std::size_t depth = 0;
            stack[depth++] = {0, k - 1};
            bool whole = true;
            while (depth > 0 && whole) {
                const auto [i, j] = stack[--depth];
                if (j - i < 2)
                    continue;
                std::size_t chosen = 0;
                for (std::size_t m = i + 1; m < j && chosen == 0; ++m) {
                    if (orient(at(i), at(m), at(j)) <= 0 || (m > i + 1 && !inside[i][m]) || (j > m + 1 && !inside[m][j]))
                        continue;
                    bool empty = true;
                    for (std::size_t x = i + 1; x < j && empty; ++x)
                        empty = x == m || !inCircle(at(i), at(m), at(j), at(x));
                    if (empty)
                        chosen = m;
                }
                whole = chosen != 0;
                if (!whole)
                    break;
                fill.push_back({static_cast<int>(i), static_cast<int>(chosen), static_cast<int>(j)});
                stack[depth++] = {i, chosen};
                stack[depth++] = {chosen, j};
            }
            if (!whole)
                continue;
            // The triangle now over the point itself strays most often: it goes first.
            const Point self = cdt.points[v];
            for (std::size_t f = 1; f < fill.size(); ++f) {
                const auto& t = fill[f];
                if (orient(at(idx(t[0])), at(idx(t[1])), self) >= 0 && orient(at(idx(t[1])), at(idx(t[2])), self) >= 0 &&
                    orient(at(idx(t[2])), at(idx(t[0])), self) >= 0) {
                    std::swap(fill[0], fill[f]);
                    break;
                }
            }
            bool within = true;
            for (std::size_t f = 0; f < fill.size() && within; ++f)
                within = worstPoint(at(idx(fill[f][0])), at(idx(fill[f][1])), at(idx(fill[f][2])), 1, tolerance).error <=
                         tolerance;
            if (!within)
                continue;
            cdt.refill(ring, fan, fill);
        }
    }

    std::int32_t vertex(CompactPlan& plan, Point p, bool back)
    {
        const int u = wrap_ && p.u == nu_ ? 0 : p.u;
        std::int32_t& slot = (back ? backPlan_ : frontPlan_)[static_cast<std::size_t>(u + perRow_ * p.v)];
        if (slot < 0) {
            slot = static_cast<std::int32_t>(plan.vertices.size());
            plan.vertices.push_back({u, p.v, back});
        }
        return slot;
    }

    // Each wall is the polygon between two neighbouring points of the back
    // along a run: the relief's points above, the back's straight edge below.
    void buildWalls(CompactPlan& plan)
    {
        std::vector<Point> top;
        std::vector<double> s, d;
        for (const Run& run : runs_) {
            if (run.kind != Run::wall)
                continue;
            top.clear();
            s.clear();
            d.clear();
            for (int k = 0; k <= run.length; ++k) {
                const Point p{run.u + run.du * k, run.v + run.dv * k};
                const std::size_t c = cornerIndex(p.u, p.v);
                if (!inFront_[c])
                    continue;
                top.push_back(p);
                s.push_back(k);
                d.push_back(depthAt(p.u, p.v));
                if (backId_[c] >= 0 && top.size() > 1) {
                    wall(plan, top, s, d);
                    top.assign(1, p);
                    s.assign(1, k);
                    d.assign(1, depthAt(p.u, p.v));
                }
            }
        }
    }

    // Triangulates the region under the relief's edge T0 … Tk (heights d > 0
    // at positions s) and above the back's edge B0 – Bk: each step cuts off
    // the triangle over a base with the chain point lowest above it, which
    // leaves every other chain point strictly above both new bases, so no
    // triangle folds over.
    void wall(CompactPlan& plan, const std::vector<Point>& top, const std::vector<double>& s,
              const std::vector<double>& d)
    {
        const int k = static_cast<int>(top.size()) - 1;
        const int bottomFirst = -1, bottomLast = k + 1;
        auto id = [&](int i) {
            if (i == bottomFirst)
                return vertex(plan, top.front(), true);
            if (i == bottomLast)
                return vertex(plan, top.back(), true);
            return vertex(plan, top[static_cast<std::size_t>(i)], false);
        };
        auto pos = [&](int i, double& ps, double& pd) {
            const std::size_t j = static_cast<std::size_t>(i == bottomFirst ? 0 : i == bottomLast ? k : i);
            ps = s[j];
            pd = i == bottomFirst || i == bottomLast ? 0 : d[j];
        };
        struct Task {
            int p, q, lo, hi; // base p -> q, chain points lo … hi
        };
        std::vector<Task> tasks{{bottomFirst, bottomLast, 0, k}};
        while (!tasks.empty()) {
            const Task task = tasks.back();
            tasks.pop_back();
            if (task.lo > task.hi)
                continue;
            double ps, pd, qs, qd;
            pos(task.p, ps, pd);
            pos(task.q, qs, qd);
            int lowest = task.lo;
            double lowestGap = 1e300;
            for (int i = task.lo; i <= task.hi; ++i) {
                const double line = qs > ps ? pd + (qd - pd) * (s[idx(i)] - ps) / (qs - ps) : pd;
                const double gap = d[idx(i)] - line;
                if (gap < lowestGap) {
                    lowestGap = gap;
                    lowest = i;
                }
            }
            plan.walls.push_back({id(task.p), id(task.q), id(lowest)});
            tasks.push_back({task.p, lowest, task.lo, lowest - 1});
            tasks.push_back({lowest, task.q, lowest + 1, task.hi});
        }
    }

    const CellMask& mask_;
    int nu_, nv_;
    bool wrap_;
    std::span<const float> depth_;
    CompactOptions options_;
    int perRow_;     // depth entries per row
    int cornerRow_;  // corners per row, the seam's two sides apart
    std::size_t corners_;
    std::vector<Run> runs_;
    std::vector<std::uint8_t> isBreak_;
    std::vector<Point> breaks_;
    std::vector<Point> seamPoints_;
    std::vector<std::uint8_t> fixed_;
    std::vector<int> cuts_;             // the strips' first rows, then the last row
    std::vector<std::uint8_t> isCut_;   // per row: a cut between two strips
    std::vector<Point> cutPoints_;      // the cuts' fixed points
    std::vector<std::int32_t> backId_;  // back vertex of each corner
    std::vector<std::uint8_t> inFront_; // the corner is a vertex of the relief
    std::vector<std::int32_t> backPlan_, frontPlan_; // plan vertex of each (wrapped) corner
};

} // namespace

CompactPlan planCompactSheet(const CellMask& mask, int nu, int nv, bool wrap, std::span<const float> depth,
                             const CompactOptions& options)
{
    if (nu <= 0 || nv <= 0 || nu > kMaxCompactSide || nv > kMaxCompactSide)
        return {};
    return Planner(mask, nu, nv, wrap, depth, options).plan();
}

} // namespace vt
