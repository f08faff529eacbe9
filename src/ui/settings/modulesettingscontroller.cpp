/*
 * Saves the module settings from four boxes as one line in the settings folder when cmdSaveSet is
 * clicked. CheckModuleSettings yields either the finished bytes or the reasons against them, and
 * the file is touched only in the first case.
 */
#include "ui/settings/modulesettingscontroller.h"

#include "core/common/atomicfile.h"
#include "core/settings/settingsfile.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/texts.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace kx {

ModuleSettingsController::ModuleSettingsController(Dialogs& dialogs, const QString& settingsFolder,
                                                   const SettingsUi& ui, QObject* parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_settingsFolder(settingsFolder)
    , m_ui(ui)
{
    connect(m_ui.cmdSaveSet, &QPushButton::clicked, this, &ModuleSettingsController::SaveModuleSettings);
}

void ModuleSettingsController::SaveModuleSettings()
{
    const Result<QByteArray> line = CheckModuleSettings(m_ui.txtDoADDress->text(), m_ui.txtChnnelNum->text(),
                                                        m_ui.txtMaxofSensor->text(), m_ui.txtModuleNum->text());
    if (!line) {
        // A refusal can carry several reasons, and each gets its own message: two reasons bring
        // two messages from one click.
        for (const QString& reason : line.reasons())
            m_dialogs.tell(reason);
        return;
    }
    const QString path = QDir(m_settingsFolder).filePath(QString::fromLatin1(ModuleSettingsFileName()));
    // A failed write ends here with its reason, so the success message stands for a file that was
    // written.
    if (const Status written = WriteFileReplacing(path, *line); !written)
        return m_dialogs.tell(written.refusal());
    m_dialogs.message(QStringLiteral("设备初始设置保存成功"), SystemNoticeTitle());
}

} // namespace kx
