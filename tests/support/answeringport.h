#pragma once
#include "core/protocol/linetiming.h"
#include "memorycommport.h"

#include <QTimer>
#include <functional>

// A module on a memory line: every frame the tool writes is handed to
// `answer`, which lets bytes arrive later, as from the line.
class AnsweringPort : public MemoryCommPort {
public:
    std::function<void(const QByteArray& request)> answer;

    // Bytes that arrive `ms` from now.
    void injectLater(const QByteArray& bytes, int ms)
    {
        QTimer::singleShot(ms, Qt::PreciseTimer, this, [this, bytes] { inject(bytes); });
    }
    // A reply to the request just written, as a module sends it: its last
    // byte off the line once the request and the reply have had their line
    // time, and a few milliseconds more.
    void reply(const QByteArray& bytes, int moreMs = 3)
    {
        const int both = int(written.value(written.size() - 1).size() + bytes.size());
        injectLater(bytes, int(kx::LineTimeMs(both, baudRate())) + moreMs);
    }

protected:
    bool writeDevice(const QByteArray& bytes) override
    {
        if (!MemoryCommPort::writeDevice(bytes))
            return false;
        if (answer)
            answer(bytes);
        return true;
    }
};
