#pragma once
#include <QByteArray>
#include <QVector>
#include <QtGlobal>

namespace kx {

// Bytes as they came from the line, in the pieces the port handed over, each
// piece with the moment it came (microseconds on a steady clock). A piece
// tells less than it seems: its bytes came off the line one after the other,
// no faster than the line carries them, at the latest when the piece came.
class Arrivals {
public:
    // `byteUs`: the line time of one byte.
    explicit Arrivals(qint64 byteUs = 0) : m_byteUs(byteUs) {}

    void add(const QByteArray& bytes, qint64 atUs);
    void clear();

    const QByteArray& bytes() const { return m_bytes; }
    int size() const { return int(m_bytes.size()); }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    qint64 byteUs() const { return m_byteUs; }
    // When the last piece came (0 before the first).
    qint64 lastUs() const { return m_times.isEmpty() ? 0 : m_times.last(); }

    // The latest moment byte i can have come off the line: when its piece
    // came, less the line time of the bytes behind it in that piece.
    qint64 latestUs(int i) const;
    // The line time of the bytes behind byte i in its piece: what latestUs(i)
    // takes off the moment the piece came.
    qint64 lineTimeBehindUs(int i) const;
    // The silence on the line before byte i (i > 0) as far as the pieces
    // show it: none inside a piece; between pieces, the time between them
    // less the line time of the later piece's bytes up to byte i.
    qint64 silenceBeforeUs(int i) const;

private:
    int pieceOf(int i) const;

    qint64 m_byteUs = 0;
    QByteArray m_bytes;
    QVector<int> m_ends;      // one past the last byte of each piece
    QVector<qint64> m_times;  // when each piece came
};

} // namespace kx
