#pragma once
#include <QByteArray>
#include <QString>

namespace kx::cli {

// The tool's two streams: data on stdout, written through at once so that a
// pipe sees every line as it comes; messages on stderr, and there, only when
// stderr is a terminal, a progress bar on the last line.
class Console {
public:
    explicit Console(bool quiet = false);
    ~Console();

    void setQuiet(bool quiet) { m_quiet = quiet; }

    void data(const QByteArray& bytes);
    void data(const QString& line); // a line, '\n' added
    // A message; left out with --quiet.
    void note(const QString& text);
    // An error: always shown.
    void error(const QString& text);
    // The bar: "[#####.....]  12/40  通道3"; nothing unless stderr is a
    // terminal and the tool is not quiet.
    void progress(int done, int total, const QString& step);
    void endProgress();

    bool progressShown() const { return m_terminal && !m_quiet; }

private:
    void toStderr(const QString& text);

    bool m_quiet;
    bool m_terminal;
    bool m_barShown = false;
};

} // namespace kx::cli
