#pragma once
#include "core/serials/observationtext.h"

#include <QObject>

class QTextEdit;
class QPushButton;

namespace kx {

// Shows an ObservationText in the rich text box txtSn and its gutter
// txtShowID. Writers change the text; the boxes are redrawn once the handler
// that changed it returns, so a listing of many appends costs one redraw.
class ObservationWindow : public QObject {
    Q_OBJECT
public:
    ObservationWindow(QTextEdit* txtSn, QTextEdit* txtShowID, QPushButton* cmdClearSn,
                      QObject* parent = nullptr);

    ObservationText& text() { return m_text; }
    // Draws any pending change now (tests; the event loop does it otherwise).
    void render();

private:
    void scheduleRender();

    ObservationText m_text;
    QTextEdit* m_view;
    QTextEdit* m_gutter;
    bool m_renderPending = false;
};

} // namespace kx
