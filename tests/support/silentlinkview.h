#pragma once
#include "link/transaction.h"

// A status frame that shows nothing: for code that needs a LinkView but
// whose test looks elsewhere.
class SilentLinkView : public kx::LinkView {
public:
    void setCommandText(const QString&) override {}
    void setStateText(const QString&) override {}
    void showWaiting() override {}
    void showLight(kx::Light) override {}
};
