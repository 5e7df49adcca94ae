#pragma once
// The export's one-line progress bar on standard error, drawn only when that
// is a terminal: a pipe or a file gets nothing, so scripts reading the
// messages see the same text as before. The line is redrawn in place and
// wiped once the export ends, before anything else is printed.
#include <functional>
#include <string>

#include "l10n/strings.h"

namespace vt::cli {

class ProgressBar {
public:
    // Draws on `fd` (standard error) when it is a terminal.
    explicit ProgressBar(const Tr& tr, int fd = 2);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    bool drawing() const { return drawing_; }
    // Redraws the line for `fraction` (0 … 1); nothing when not drawing.
    void show(double fraction);
    // Wipes the line, once.
    void clear();

    // The line for `fraction`: the translated label with its percentage, then
    // a bar of `width` cells.
    static std::string line(const Tr& tr, double fraction, int width = 30);

private:
    void put(const std::string& text) const;

    Tr tr_;
    int fd_;
    bool drawing_;
    bool shown_ = false;
};

} // namespace vt::cli
