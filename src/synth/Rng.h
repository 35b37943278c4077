#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>

namespace tq::synth {

// xoshiro256** seeded through splitmix64: a fixed algorithm, so a seed gives
// the same data on every platform and library version.
class Rng {
public:
    explicit Rng(quint64 seed)
    {
        for (quint64 &s : m_s)
            s = splitmix(seed);
    }

    static quint64 splitmix(quint64 &x)
    {
        quint64 z = (x += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    quint64 next()
    {
        const quint64 result = rotl(m_s[1] * 5, 7) * 9;
        const quint64 t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }

    // Uniform in [lo, hi]; the modulo bias is far below anything a test sees.
    qint64 range(qint64 lo, qint64 hi)
    {
        if (hi <= lo)
            return lo;
        return lo + qint64(next() % (quint64(hi - lo) + 1));
    }
    double real() { return double(next() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return real() < p; }
    template <typename T, std::size_t N> const T &pick(const T (&items)[N]) { return items[range(0, N - 1)]; }

private:
    static quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }
    std::array<quint64, 4> m_s{};
};

} // namespace tq::synth
