/*
 * Finds request frames in a byte stream that has no markers, using the length implied by the first
 * bytes and the CRC. feed and silence both run split, which differs only in what it does with an
 * incomplete start: wait for more bytes, or give it up. Unfinished input and dropped bytes stay in
 * the object between calls, so a silence has to be reported to get leftovers out.
 */
#include "framing.h"

#include "crc.h"
#include "module.h"

namespace kxsim {

int requestLength(const QByteArray& head)
{
    if (head.size() < 2)
        return 0;
    if (quint8(head.at(1)) != kFnSerialMemory)
        return 8;
    if (head.size() < 3)
        return 0;
    // A write carries 8 serial bytes more than its 5 leading bytes and 2 CRC bytes, which makes
    // 15.
    return quint8(head.at(2)) == kSubWrite ? 15 : 8;
}

QList<FrameSplitter::Piece> FrameSplitter::feed(const QByteArray& bytes)
{
    m_buffer.append(bytes);
    return split(false);
}

QList<FrameSplitter::Piece> FrameSplitter::silence()
{
    return split(true);
}

QList<FrameSplitter::Piece> FrameSplitter::split(bool stale)
{
    QList<Piece> pieces;
    auto flushDropped = [&] {
        if (!m_dropped.isEmpty())
            pieces.append({m_dropped, false});
        m_dropped.clear();
    };
    while (!m_buffer.isEmpty()) {
        const int length = requestLength(m_buffer);
        // A length of 0 means it is not known yet, so it must not count as complete.
        const bool complete = length > 0 && m_buffer.size() >= length;
        if (complete && hasValidCrc(m_buffer.left(length))) {
            // Flushed before the frame is added, which keeps the pieces in the order of the line.
            // A stray 00 in front of a good 8-byte request gives first the dropped 00, then the
            // frame.
            flushDropped();
            pieces.append({m_buffer.left(length), true});
            m_buffer.remove(0, length);
            continue;
        }
        if (!complete && !stale)
            break; // wait for the rest
        // Drops a single byte, not the whole candidate, because the real frame may start inside
        // it. After a silence this also recovers an 8-byte request hidden in a false start that
        // seemed to need 15 bytes.
        m_dropped.append(m_buffer.at(0));
        m_buffer.remove(0, 1);
    }
    if (stale)
        flushDropped();
    return pieces;
}

} // namespace kxsim
