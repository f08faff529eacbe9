#pragma once

class QLineEdit;
class QPushButton;
class QWidget;

namespace kx {

// Frame12 "设备ID修改操作(子功能号0x0B )" on the settings page.
struct AddressUi {
    QLineEdit* txtCurrentAdd = nullptr;
    QPushButton* cmdReadAdd = nullptr;
};

AddressUi BuildAddressFrame(QWidget* page);

} // namespace kx
