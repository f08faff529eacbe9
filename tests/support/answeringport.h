#pragma once
#include "memorycommport.h"

#include <QTimer>
#include <functional>

// A module on a memory line: every frame the tool writes is handed to
// `answer`, which may let bytes arrive a little later, as from the line.
class AnsweringPort : public MemoryCommPort {
public:
    std::function<void(const QByteArray& request)> answer;

    void injectLater(const QByteArray& bytes, int ms = 5)
    {
        QTimer::singleShot(ms, this, [this, bytes] { inject(bytes); });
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
