#pragma once

class QString;
class QWidget;

namespace kx {

// The page "关于软件": what the tool is and does, and the folder that holds
// its settings and files.
void BuildAboutPage(QWidget* page, const QString& settingsFolder);

} // namespace kx
