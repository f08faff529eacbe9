#pragma once
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Cuts a fuzzer's input into the pieces a target needs: texts for the boxes
// (up to a separator byte) and the rest as bytes.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size)
        : m_bytes(reinterpret_cast<const char*>(data), static_cast<int>(size))
    {
    }

    // The text up to the next byte 0x1F (or the end), as Latin-1 characters.
    QString text()
    {
        const int end = m_bytes.indexOf('\x1F', m_pos);
        const int stop = end < 0 ? m_bytes.size() : end;
        const QString piece = QString::fromLatin1(m_bytes.mid(m_pos, stop - m_pos));
        m_pos = end < 0 ? m_bytes.size() : end + 1;
        return piece;
    }

    // One byte, or 0 at the end.
    quint8 byte() { return m_pos < m_bytes.size() ? static_cast<quint8>(m_bytes.at(m_pos++)) : 0; }

    bool atEnd() const { return m_pos >= m_bytes.size(); }

    // What is left.
    QByteArray rest()
    {
        const QByteArray tail = m_bytes.mid(m_pos);
        m_pos = m_bytes.size();
        return tail;
    }

private:
    QByteArray m_bytes;
    int m_pos = 0;
};
