#include "cli/progress_bar.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <unistd.h>

namespace vt::cli {

ProgressBar::ProgressBar(const Tr& tr, int fd) : tr_(tr), fd_(fd), drawing_(::isatty(fd) == 1) {}

ProgressBar::~ProgressBar()
{
    clear();
}

std::string ProgressBar::line(const Tr& tr, double fraction, int width)
{
    const double f = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    // Whole percents rounded down: 100 % only once everything is written.
    const std::string percent = formatNumber(std::floor(f * 100), 0, tr.language(), "%");
    const int full = static_cast<int>(std::floor(f * width));
    std::string bar = "[";
    for (int i = 0; i < width; ++i)
        bar += i < full ? "#" : "-";
    bar += "]";
    return tr("export_progress", {{"p", percent}}) + " " + bar;
}

void ProgressBar::show(double fraction)
{
    if (!drawing_)
        return;
    // Back to the line's start, the new text, then the rest of the old line wiped.
    put("\r" + line(tr_, fraction) + "\x1b[K");
    shown_ = true;
}

void ProgressBar::clear()
{
    if (shown_)
        put("\r\x1b[K");
    shown_ = false;
}

void ProgressBar::put(const std::string& text) const
{
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a terminal that went away: the bar is only a courtesy
        at += n;
        left -= static_cast<std::size_t>(n);
    }
}

} // namespace vt::cli
