// vitrelle-cli: the application's whole job without a window — photos in,
// printable STL files (or a preview picture) out — for batches, scripts and
// machines without a screen.
#include <QCoreApplication>
#include <QImage>

#include <cstdio>
#include <exception>
#include <iostream>

#include "app/log_filter.h"
#include "cli/commands.h"
#include "cli/options.h"

int main(int argc, char** argv)
{
    vt::quietImageReaderMessages();
    // Image format plugins and the standard folders need a Qt application object; no window is opened.
    QCoreApplication app(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);

    try {
        const vt::cli::ParseResult parsed = vt::cli::parseArguments(args);
        if (!parsed.error.empty()) {
            std::cerr << "vitrelle-cli: " << parsed.error << "\nTry 'vitrelle-cli --help'.\n";
            return vt::cli::kUsageError;
        }
        return vt::cli::run(parsed.options);
    } catch (const std::exception& failure) {
        // Whatever slipped through ends as a failure with its text, never as an abort.
        std::cerr << "vitrelle-cli: " << failure.what() << '\n';
        return vt::cli::kFailed;
    }
}
