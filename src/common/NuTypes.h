#pragma once

#include <cassert>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

// The real scalar: the x87 80-bit extended format (64-bit significand).
using TNuR = long double;
static_assert(std::numeric_limits<TNuR>::digits == 64, "TNuR must be the 80-bit extended real");

// A real vector; its length is its dimension. Vectors are values: operations
// build new vectors and never modify their inputs.
using TNuRArray = std::vector<TNuR>;
// A matrix as an array of rows; the column count is the length of the first row.
using TNuRMatrix = std::vector<TNuRArray>;

struct TNuC {
    TNuR Re = 0;
    TNuR Im = 0;
};
using TNuCArray = std::vector<TNuC>;
using TNuCMatrix = std::vector<TNuCArray>;

// A pixel matrix: Height rows of Width pixels, row 0 at the top; each pixel is
// the 32-bit value $00RRGGBB (bytes blue, green, red, 0 in memory).
struct TNuPM {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    bool empty() const { return Width <= 0 || Height <= 0; }
    std::uint32_t* row(int y) { return Pixels.data() + static_cast<std::size_t>(y) * Width; }
    const std::uint32_t* row(int y) const { return Pixels.data() + static_cast<std::size_t>(y) * Width; }
};

struct TNuSound {
    int SampleRate = 0;
    std::vector<TNuR> Samples;
};

// The list of vectors of a point set. A trajectory holds 100 000 points of four
// components, so the components live in one contiguous block (6.4 MB for a
// trajectory) instead of one heap vector per point; entry i is read as a span.
//
// During a fill the list is `size()` entries long and the entries from the
// number appended so far on are empty, as the fill protocol describes.
class TNuVectorList {
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    std::span<const TNuR> operator[](std::size_t index) const
    {
        assert(index < m_size);
        if (index >= m_ends.size())
            return {};
        const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
        return {m_components.data() + begin, m_ends[index] - begin};
    }
    std::span<const TNuR> front() const { return (*this)[0]; }

    // Makes the list `entries` empty entries long, reserving room for `entries`
    // vectors of `expectedDimension` components.
    void ResetEmpty(std::size_t entries, std::size_t expectedDimension = 4)
    {
        m_components.clear();
        m_ends.clear();
        m_components.reserve(entries * expectedDimension);
        m_ends.reserve(entries);
        m_size = entries;
    }
    // Stores `v` as entry `index`, which must be the first entry never stored.
    // Storing past the end grows the list rather than losing the vector.
    void StoreNext(std::size_t index, std::span<const TNuR> v)
    {
        assert(index == m_ends.size());
        (void)index;
        for (TNuR component : v)
            m_components.push_back(component);
        m_ends.push_back(static_cast<std::uint32_t>(m_components.size()));
        if (m_ends.size() > m_size)
            m_size = m_ends.size();
    }
    void Truncate(std::size_t entries)
    {
        if (entries >= m_size)
            return;
        m_size = entries;
        if (m_ends.size() > entries) {
            m_ends.resize(entries);
            m_components.resize(entries == 0 ? 0 : m_ends.back());
        }
    }
    void Clear() { ResetEmpty(0, 0); }

    // Bytes held by the list (capacity, not just use), for memory reports.
    std::size_t AllocatedBytes() const
    {
        return m_components.capacity() * sizeof(TNuR) + m_ends.capacity() * sizeof(std::uint32_t);
    }

    class const_iterator {
    public:
        using value_type = std::span<const TNuR>;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const TNuVectorList* list, std::size_t i) : m_list(list), m_i(i) {}
        value_type operator*() const { return (*m_list)[m_i]; }
        const_iterator& operator++() { ++m_i; return *this; }
        const_iterator operator++(int) { auto old = *this; ++m_i; return old; }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i; }
    private:
        const TNuVectorList* m_list = nullptr;
        std::size_t m_i = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

private:
    std::vector<TNuR> m_components;
    std::vector<std::uint32_t> m_ends;  // end offset of each stored entry (at most 4 G components)
    std::size_t m_size = 0;
};

// The general value set. This program uses its vector list as a coloured point
// set: one 4-vector (x, y, z, colour) per point, the colour a $00BBGGRR value
// held as a whole number.
struct TNuSet {
    std::string Name;
    std::vector<TNuR> Reals;
    std::vector<TNuC> Complexes;
    TNuVectorList Vectors;
    std::vector<TNuCArray> ComplexVectors;
    std::vector<TNuRMatrix> Matrices;
    std::vector<TNuCMatrix> ComplexMatrices;
    std::vector<std::string> Strings;
    std::vector<TNuPM> Pixmaps;
    std::vector<TNuSound> Sounds;
    std::int32_t Count = 0;
};
using PNuSet = TNuSet*;
