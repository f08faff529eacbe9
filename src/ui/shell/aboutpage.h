#pragma once

class QWidget;

namespace kx {

// The page "关于软件": what the tool is and does.
void BuildAboutPage(QWidget* page);

} // namespace kx
