#pragma once
// Indexed triangle mesh under construction. Millimetres, right-handed, Z up;
// the printer bed is z = 0. Positions are stored as float32 and computed in
// double. Triangles wind counter-clockwise seen from outside. Every solid is
// one shell, closed by endShell(), which turns it outward by signed volume.
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

namespace vt {

// Memory for large flat arrays of plain numbers, released with FlatFree. Blocks
// of 2 MB and more are aligned to 2 MB and offered to the system for huge
// pages: first touch of fresh memory costs a page fault per 4 KB page, which
// on virtual machines costs far more than filling the page, and a huge page
// takes 512 of them at once. Throws std::bad_alloc when out of memory.
void* flatAllocate(std::size_t bytes);
void flatRelease(void* block) noexcept;
struct FlatFree {
    void operator()(void* block) const noexcept { flatRelease(block); }
};
template <typename T>
using FlatArray = std::unique_ptr<T[], FlatFree>;

template <typename T>
FlatArray<T> makeFlatArray(std::size_t count)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);
    return FlatArray<T>(static_cast<T*>(flatAllocate(count * sizeof(T))));
}

// Growable flat buffer: capacity starts at 1024 elements and doubles when full.
// The elements past `count` are never read, so growth leaves them uninitialised.
// A moved-from buffer is empty with no capacity and grows again from 1024.
template <typename T>
class GrowBuffer {
public:
    static constexpr std::size_t kInitialCapacity = 1024;

    GrowBuffer() : data_(makeFlatArray<T>(kInitialCapacity)), capacity_(kInitialCapacity) {}
    GrowBuffer(GrowBuffer&& other) noexcept
        : data_(std::move(other.data_)), capacity_(std::exchange(other.capacity_, 0)),
          count_(std::exchange(other.count_, 0))
    {
    }
    GrowBuffer& operator=(GrowBuffer&& other) noexcept
    {
        data_ = std::move(other.data_);
        capacity_ = std::exchange(other.capacity_, 0);
        count_ = std::exchange(other.count_, 0);
        return *this;
    }

    void add(T value)
    {
        if (count_ == capacity_)
            growTo(capacity_ == 0 ? kInitialCapacity : capacity_ * 2);
        data_[count_++] = value;
    }

    // Makes room for `extra` more elements in one step, by doubling, so a
    // builder that knows its final size pays for one allocation and no copies.
    void reserveMore(std::size_t extra)
    {
        std::size_t needed = count_ + extra;
        if (needed <= capacity_)
            return;
        std::size_t next = capacity_ == 0 ? kInitialCapacity : capacity_;
        while (next < needed)
            next *= 2;
        growTo(next);
    }

    std::span<const T> view() const { return {data_.get(), count_}; }
    std::span<T> mutableView() { return {data_.get(), count_}; }
    std::size_t count() const { return count_; }
    std::size_t capacity() const { return capacity_; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& operator[](std::size_t i) { return data_[i]; }

private:
    void growTo(std::size_t capacity)
    {
        auto next = makeFlatArray<T>(capacity);
        if (count_ > 0)
            std::memcpy(next.get(), data_.get(), count_ * sizeof(T));
        data_ = std::move(next);
        capacity_ = capacity;
    }

    FlatArray<T> data_;
    std::size_t capacity_ = 0;
    std::size_t count_ = 0;
};

using F32 = GrowBuffer<float>;
using I32 = GrowBuffer<std::int32_t>;

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

// minX, minY, minZ, maxX, maxY, maxZ.
using Bounds = std::array<float, 6>;

// The light value of a vertex that has none: an opaque part, drawn dark in the lit view.
inline constexpr float kNoLight = -1.0f;

class Mesh {
public:
    Mesh() = default;
    Mesh(Mesh&&) noexcept = default;
    Mesh& operator=(Mesh&&) noexcept = default;

    std::int32_t addVertex(double x, double y, double z, double light = kNoLight)
    {
        positionBuffer.add(static_cast<float>(x));
        positionBuffer.add(static_cast<float>(y));
        positionBuffer.add(static_cast<float>(z));
        lightBuffer.add(static_cast<float>(light));
        return static_cast<std::int32_t>(lightBuffer.count() - 1);
    }
    std::int32_t addVertex(const Vec3& p, double light = kNoLight) { return addVertex(p.x, p.y, p.z, light); }

    void tri(std::int32_t a, std::int32_t b, std::int32_t c)
    {
        assert(a >= 0 && b >= 0 && c >= 0 && a < vertexCount() && b < vertexCount() && c < vertexCount());
        triangleBuffer.add(a);
        triangleBuffer.add(b);
        triangleBuffer.add(c);
    }
    void quad(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
    {
        tri(a, b, c);
        tri(a, c, d);
    }

    // One closed axis-aligned box as its own shell; swapped corners are turned outward.
    void box(double x0, double y0, double z0, double x1, double y1, double z1);

    std::int32_t beginShell();
    // Reverses every triangle since beginShell() when their signed volume is negative.
    void endShell();

    // Copies another mesh in, raised by dz; flip turns it half about the X axis first
    // (y and z negated, winding kept). `other` may be this mesh itself.
    void append(const Mesh& other, double dz = 0, bool flip = false);

    // Six zeros for an empty mesh; unreferenced vertices count.
    Bounds bounds() const;
    // Centres the bounding box on the origin in X and Y and puts its lowest point on z = 0.
    void placeOnBed();
    // Moves the mesh as placeOnBed() would move one whose bounds were `as`:
    // a lighter mesh standing in for a fuller one lands where that one would.
    void placeOnBed(const Bounds& as);

    std::span<const float> positions() const { return positionBuffer.view(); }
    std::span<const std::int32_t> triangles() const { return triangleBuffer.view(); }
    std::span<const float> light() const { return lightBuffer.view(); }

    std::int32_t vertexCount() const { return static_cast<std::int32_t>(lightBuffer.count()); }
    std::int64_t triangleCount() const { return static_cast<std::int64_t>(triangleBuffer.count() / 3); }
    bool empty() const { return triangleBuffer.count() == 0; }

    // Room for a known number of vertices and triangles, so a builder grows its buffers once.
    void reserveMore(std::size_t vertices, std::size_t triangles)
    {
        positionBuffer.reserveMore(vertices * 3);
        lightBuffer.reserveMore(vertices);
        triangleBuffer.reserveMore(triangles * 3);
    }

    F32 positionBuffer;
    I32 triangleBuffer;
    F32 lightBuffer;
    std::int64_t shellStart = 0;
};

} // namespace vt
