#pragma once
#include "ui/settings/settingspage.h"

#include <QObject>
#include <QString>

namespace kx {

class Dialogs;

// The save of the frame "模块设置" (cmdSaveSet): checks the module settings
// and writes ModSet.set. The running window keeps its start-up values.
class ModuleSettingsController : public QObject {
    Q_OBJECT
public:
    ModuleSettingsController(Dialogs& dialogs, const QString& settingsFolder, const SettingsUi& ui,
                             QObject* parent = nullptr);

    void SaveModuleSettings();

private:
    Dialogs& m_dialogs;
    QString m_settingsFolder;
    SettingsUi m_ui;
};

} // namespace kx
