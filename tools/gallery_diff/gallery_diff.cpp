// Compares two folders of gallery pictures (the PNGs the gallery test writes
// into build/<preset>/gallery) and lists every picture that is not the same
// in both: drawn differently, of another size, or present on one side only.
// A refactor that must not change what users see is checked by running the
// gallery before and after it and comparing the two folders.
//
//   vitrelle-gallery-diff BEFORE AFTER
//
// Exit status: 0 when every picture is pixel-identical, 1 when one differs,
// 2 for a usage error or a folder that cannot be read.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSet>
#include <QStringList>

#include <cstdio>

namespace {

// Why two pictures of one name differ, or empty when they do not.
QString difference(const QString& before, const QString& after)
{
    QImage a(before);
    QImage b(after);
    if (a.isNull() || b.isNull())
        return QStringLiteral("cannot be read");
    if (a.size() != b.size())
        return QStringLiteral("%1×%2 before, %3×%4 after").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    a = a.convertToFormat(QImage::Format_ARGB32);
    b = b.convertToFormat(QImage::Format_ARGB32);
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            differing += rowA[x] != rowB[x];
    }
    if (differing == 0)
        return {};
    return QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(qint64(a.width()) * a.height());
}

void print(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: vitrelle-gallery-diff BEFORE AFTER\n");
        return 2;
    }
    const QDir before(arguments[1]);
    const QDir after(arguments[2]);
    for (const QDir& dir : {before, after}) {
        if (!dir.exists()) {
            std::fprintf(stderr, "vitrelle-gallery-diff: no folder %s\n", dir.path().toLocal8Bit().constData());
            return 2;
        }
    }
    const QStringList filter{QStringLiteral("*.png")};
    const QStringList namesBefore = before.entryList(filter, QDir::Files, QDir::Name);
    const QStringList namesAfter = after.entryList(filter, QDir::Files, QDir::Name);
    QStringList all = namesBefore + namesAfter;
    all.sort();
    all.removeDuplicates();
    const QSet<QString> inBefore(namesBefore.begin(), namesBefore.end());
    const QSet<QString> inAfter(namesAfter.begin(), namesAfter.end());

    int differing = 0;
    for (const QString& name : all) {
        QString why;
        if (!inAfter.contains(name))
            why = QStringLiteral("only before");
        else if (!inBefore.contains(name))
            why = QStringLiteral("only after");
        else
            why = difference(before.filePath(name), after.filePath(name));
        if (why.isEmpty())
            continue;
        ++differing;
        print(name + QStringLiteral(": ") + why);
    }
    print(QStringLiteral("%1 of %2 pictures differ").arg(differing).arg(all.size()));
    return differing == 0 ? 0 : 1;
}
