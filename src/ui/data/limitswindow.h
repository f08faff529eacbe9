#pragma once
#include "core/settings/alarmlimits.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace kx {

class Dialogs;

// frmLimits "报警限值", opened by cmdLimits "报警限值…" in frmData: the upper
// and lower alarm limit of the whole installation (txtUpperLimit(0),
// txtLowerLimit(0)) and of each shown channel that has its own
// (txtUpperLimit(c), txtLowerLimit(c)); an empty box is no limit, a
// channel's empty box takes the installation's. cmdSaveLimits "保存" checks
// every box and writes Limits.set in the settings folder; a box that is not
// a temperature from -55 to 125, or an upper limit below the lower one, is
// refused with a message and nothing is saved.
class LimitsWindow : public QWidget {
    Q_OBJECT
public:
    LimitsWindow(Dialogs& dialogs, const QString& settingsFolder, int shownChannels, QWidget* owner);

    // Shows the window in front with the boxes filled from `limits`.
    void open(const AlarmLimits& limits);
    // Checks the boxes and saves them; false when something was refused.
    bool save();

    QLineEdit* upperBox(int scope) const { return m_upper.value(scope); } // 0: the installation
    QLineEdit* lowerBox(int scope) const { return m_lower.value(scope); }

    // Limits.set in the folder.
    static QString filePath(const QString& settingsFolder);

signals:
    void saved(const kx::AlarmLimits& limits);

private:
    Dialogs& m_dialogs;
    QString m_folder;
    QList<QLineEdit*> m_upper; // [scope]: 0 the installation, c channel c
    QList<QLineEdit*> m_lower;
};

} // namespace kx
