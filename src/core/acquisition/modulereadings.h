#pragma once
#include "core/acquisition/readings.h"

#include <QHash>
#include <QObject>
#include <map>
#include <memory>

namespace kx {

// The latest readings of every module, one Readings each, and whether each
// module answered its last pass of a round of every module. Every decoded
// reply goes to the store of its address; blanks and passes come from the
// rounds.
class ModuleReadings : public QObject {
    Q_OBJECT
public:
    // How a module came through its last pass.
    enum class Answer {
        Unknown,  // no pass of it ended yet
        Answered, // at least one reply passed the check
        Silent,   // none did: "无应答"
    };

    explicit ModuleReadings(int sensorsPerChannel, QObject* parent = nullptr);
    ~ModuleReadings() override;

    int sensors() const { return m_sensors; }

    // The store of a module; an empty one for a module never read.
    const Readings& of(int address) const;
    Answer answer(int address) const { return m_answers.value(address, Answer::Unknown); }

    void blank(int address, int channel);
    void record(const ChannelReading& reading);
    void passStarted(int address);
    // `complete`: every channel was asked; `answered`: at least one reply
    // passed the check.
    void passFinished(int address, bool complete, bool answered);
    // The cycle was stopped: the values of every module held now are stale.
    void cycleStopped();

signals:
    // Cells, the summary or the answer of the module's channel changed.
    void channelChanged(int address, int channel);
    // Every channel of the module may have changed (its pass ended).
    void moduleChanged(int address);

private:
    Readings& store(int address) const;

    int m_sensors;
    mutable std::map<int, std::unique_ptr<Readings>> m_stores;
    QHash<int, Answer> m_answers;
};

} // namespace kx
