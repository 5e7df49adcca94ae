#pragma once
// What the benchmarks of the Qt layer share: the program's main on Qt's
// offscreen platform, and synthetic mouse events sent straight to a widget.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <vector>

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

// CPU time of the calling thread, ms: what the interface thread itself spent,
// whatever else the machine runs.
inline double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The 99th percentile of values sorted in ascending order (0 for none).
inline double p99(const std::vector<double>& sorted)
{
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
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
