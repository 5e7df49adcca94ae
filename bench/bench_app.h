#pragma once
// What the benchmarks of the Qt layer share: the program's main on Qt's
// offscreen platform, and synthetic mouse events sent straight to a widget.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "ui/theme/vt_theme.h"

namespace vt::bench {

// A mouse event at `at` (widget units). A press or a release is of the left
// button; a move holds it down unless `held` says otherwise.
inline void sendMouse(QWidget& w, QEvent::Type type, QPointF at,
                      Qt::MouseButtons held = Qt::LeftButton)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    if (type == QEvent::MouseButtonRelease)
        held = Qt::NoButton;
    QMouseEvent event(type, at, w.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

enum class Theme { plain, program };

// Runs the benchmarks named on the command line inside a QApplication on the
// offscreen platform (unless QT_QPA_PLATFORM names another), with the
// program's fonts and palette when `theme` says so.
inline int runBenchmarks(int argc, char** argv, Theme theme = Theme::plain)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (theme == Theme::program)
        VtTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vt::bench
