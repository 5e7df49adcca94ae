// Draws the scalable icon at one pixel size as a PNG, for the icon theme's
// fixed-size folders. Qt's own SVG image plugin does the drawing, so the PNG
// looks as the window's icon does.
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool sizeOk = false;
    const int size = args.size() == 4 ? args[2].toInt(&sizeOk) : 0;
    if (!sizeOk || size < 1) {
        std::fprintf(stderr, "usage: vitrelle-render-icon ICON.svg SIZE OUT.png\n");
        return 2;
    }
    QImageReader reader(args[1], "svg");
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "vitrelle-render-icon: %s: %s\n", qPrintable(args[1]), qPrintable(reader.errorString()));
        return 1;
    }
    if (!image.save(args[3], "png")) {
        std::fprintf(stderr, "vitrelle-render-icon: cannot write %s\n", qPrintable(args[3]));
        return 1;
    }
    return 0;
}
