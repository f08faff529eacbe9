#pragma once

#include <QByteArray>
#include <QList>

namespace kxsim {

// Length of the request that starts `head`, known from its function code
// (and, for 0x22, its sub-function): 15 bytes for a serial-number write,
// 8 for every other request. 0 while too few bytes are there to tell.
int requestLength(const QByteArray& head);

// Cuts the byte stream coming from the master into request frames. A frame
// is taken when its known length has arrived and its CRC holds; otherwise the
// first byte is dropped and the search goes on from the next one. After a
// silence, bytes that never made a frame are dropped. Dropped bytes are
// reported in one piece, in front of the next frame or at the silence.
class FrameSplitter {
public:
    struct Piece {
        QByteArray bytes;
        bool frame = false; // true: a request with a valid CRC; false: dropped bytes
    };

    QList<Piece> feed(const QByteArray& bytes);
    QList<Piece> silence();
    // True when no bytes wait for more to come or for a silence.
    bool isEmpty() const { return m_buffer.isEmpty() && m_dropped.isEmpty(); }

private:
    QList<Piece> split(bool stale);

    QByteArray m_buffer;
    QByteArray m_dropped; // reported with the next frame or at the silence
};

} // namespace kxsim
