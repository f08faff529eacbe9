#include "core/protocol/arrivals.h"

#include <algorithm>

namespace kx {

void Arrivals::add(const QByteArray& bytes, qint64 atUs)
{
    if (bytes.isEmpty())
        return;
    m_bytes.append(bytes.constData(), bytes.size());
    m_ends.append(int(m_bytes.size()));
    m_times.append(atUs);
}

void Arrivals::clear()
{
    m_bytes.clear();
    m_ends.clear();
    m_times.clear();
}

int Arrivals::pieceOf(int i) const
{
    return int(std::upper_bound(m_ends.cbegin(), m_ends.cend(), i) - m_ends.cbegin());
}

qint64 Arrivals::latestUs(int i) const
{
    const int piece = pieceOf(i);
    if (piece >= m_ends.size())
        return m_times.isEmpty() ? 0 : m_times.last();
    return m_times.at(piece) - lineTimeBehindUs(i);
}

qint64 Arrivals::lineTimeBehindUs(int i) const
{
    const int piece = pieceOf(i);
    if (i < 0 || piece >= m_ends.size())
        return 0;
    return qint64(m_ends.at(piece) - 1 - i) * m_byteUs;
}

qint64 Arrivals::silenceBeforeUs(int i) const
{
    if (i <= 0 || i >= size())
        return 0;
    const int piece = pieceOf(i);
    const int start = piece == 0 ? 0 : m_ends.at(piece - 1);
    if (i != start)
        return 0;
    // Byte i - 1 came at the latest when its piece came; byte i at the
    // latest its own line time after the line was quiet.
    return std::max<qint64>(0, latestUs(i) - latestUs(i - 1) - m_byteUs);
}

} // namespace kx
