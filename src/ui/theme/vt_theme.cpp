/*
 * Implements the theme. loadFonts registers the embedded text and icon fonts once and points the
 * fixed family name at whichever text face loaded. font and textColor map each text style to a
 * size, weight, spacing and colour, while palette and styleSheet carry the colours to the standard
 * widgets. apply runs these in order, loading fonts before the body font becomes the application
 * default, so the alias is already in place.
 */
#include "ui/theme/vt_theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

namespace vt {
namespace {

// Resource paths of the fonts compiled into the program from the installed
// Debian font packages (see src/ui/CMakeLists.txt).
constexpr const char* kTextFonts[] = {":/vitrelle/fonts/VtSans-Regular.otf", ":/vitrelle/fonts/VtSans-Bold.otf"};
constexpr char kIconFont[] = ":/vitrelle/fonts/MaterialIcons-Regular.ttf";

QString& iconFamily()
{
    // The default icon family name, kept when the embedded icon font yields no family; otherwise
    // it is replaced by the family the registered font reports.
    static QString family = QStringLiteral("Material Icons");
    return family;
}

} // namespace

QColor withAlpha(QRgb rgb, double opacity)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(float(opacity));
    return c;
}

bool VtTheme::loadFonts()
{
    // A function-local static runs the lambda only on the first call, with thread-safe
    // initialisation; every later call returns the same result.
    static const bool loaded = [] {
        QString textFamily;
        for (const char* path : kTextFonts) {
            // addApplicationFont returns -1 on failure, and the family list for that id is then
            // empty.
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            // The last path that registers with a family sets textFamily.
            if (id >= 0 && !families.isEmpty())
                textFamily = families.front();
        }
        const int iconId = QFontDatabase::addApplicationFont(QString::fromLatin1(kIconFont));
        if (const QStringList families = QFontDatabase::applicationFontFamilies(iconId); !families.isEmpty())
            iconFamily() = families.front();
        // Screens ask for "VtSans"; the substitution points it at the compiled-in face.
        QFont::insertSubstitutions(family(), textFamily.isEmpty() ? QStringList{QStringLiteral("sans-serif")}
                                                                  : QStringList{textFamily});
        // Success depends only on the text font; a missing icon font still returns true.
        return !textFamily.isEmpty();
    }();
    return loaded;
}

QFont VtTheme::font(TextStyle style, int pixelSize)
{
    // Asks for the alias family, so the substitution installed by loadFonts decides the actual
    // face; the style hint guides the choice when no substitute resolves.
    QFont f(family());
    f.setStyleHint(QFont::SansSerif);
    // These defaults stand for a style not listed below. TextStyle::glowTitle, for example, gives
    // 21 px bold with 0.8 px extra spacing unless a positive pixelSize is passed.
    int size = 15;
    bool bold = false;
    double spacing = 0;
    switch (style) {
    case TextStyle::hint: size = 12; spacing = 0.4; break;
    case TextStyle::body: size = 15; break;
    case TextStyle::subtitle: size = 13; break;
    case TextStyle::sectionTitle: size = 16; bold = true; break;
    case TextStyle::chipLabel: size = 13; bold = true; break;
    case TextStyle::buttonLabel: size = 14; bold = true; break;
    case TextStyle::glowTitle: size = 21; bold = true; spacing = 0.8; break;
    }
    f.setPixelSize(pixelSize > 0 ? pixelSize : size);
    f.setBold(bold);
    // Zero spacing leaves the font's spacing untouched, so only hint and glowTitle get absolute
    // letter spacing.
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

QColor VtTheme::textColor(TextStyle style)
{
    // Body, chip labels and the glow title fall through to the plain text colour after the switch.
    switch (style) {
    case TextStyle::hint:
    case TextStyle::subtitle: return QColor::fromRgba(color::hint);
    case TextStyle::sectionTitle: return QColor::fromRgba(color::lightCyan);
    case TextStyle::buttonLabel: return QColor::fromRgba(color::cyan);
    case TextStyle::body:
    case TextStyle::chipLabel:
    case TextStyle::glowTitle: break;
    }
    return QColor::fromRgba(color::text);
}

QFont VtTheme::iconFont(int pixelSize)
{
    QFont f(iconFamily());
    f.setPixelSize(pixelSize);
    // NoFontMerging stops Qt from taking a missing glyph from another font, so an icon absent from
    // the icon font is not drawn from some other face.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QPalette VtTheme::palette()
{
    QPalette p;
    const QColor bg = QColor::fromRgba(color::background);
    const QColor surface = QColor::fromRgba(color::surface);
    const QColor text = QColor::fromRgba(color::text);
    const QColor cyan = QColor::fromRgba(color::cyan);
    // All three colour groups get the same roles. Only the foreground texts differ, dimmed to 38 %
    // opacity in the disabled group.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor fg = disabled ? withAlpha(color::text, 0.38) : text;
        p.setColor(group, QPalette::Window, bg);
        p.setColor(group, QPalette::WindowText, fg);
        p.setColor(group, QPalette::Base, surface);
        p.setColor(group, QPalette::AlternateBase, QColor::fromRgba(color::panel));
        p.setColor(group, QPalette::Text, fg);
        p.setColor(group, QPalette::PlaceholderText, QColor::fromRgba(color::hint));
        p.setColor(group, QPalette::Button, QColor::fromRgba(color::panel));
        p.setColor(group, QPalette::ButtonText, fg);
        p.setColor(group, QPalette::BrightText, QColor::fromRgba(color::orange));
        // Highlight is translucent cyan, while HighlightedText keeps the full text colour in every
        // group, the disabled one included.
        p.setColor(group, QPalette::Highlight, withAlpha(color::cyan, 0.35));
        p.setColor(group, QPalette::HighlightedText, text);
        p.setColor(group, QPalette::Link, cyan);
        p.setColor(group, QPalette::ToolTipBase, surface);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::Light, withAlpha(color::cyan, 0.35));
        p.setColor(group, QPalette::Midlight, withAlpha(color::cyan, 0.2));
        p.setColor(group, QPalette::Mid, withAlpha(color::cyan, 0.2));
        p.setColor(group, QPalette::Dark, bg);
        p.setColor(group, QPalette::Shadow, Qt::black);
    }
    return p;
}

// The rules write theme colours as literals instead of reading the color constants, so a colour
// changed there must be changed here too. The focused field's border grows from 1 to 2 pixels, so
// its padding shrinks by one pixel (8/10 to 7/9) and the text does not move.
QString VtTheme::styleSheet()
{
    // Only what the palette cannot say: the text cursor colour, rounded fields,
    // thin scroll bars and dividers in cyan at 20 %.
    return QStringLiteral(
        "QDialog { background: #071A2E; }"
        "QLineEdit { background: #0E2A47; color: #E8F3FF; border: 1px solid rgba(111,214,245,0.35);"
        "  border-radius: 8px; padding: 8px 10px; selection-background-color: rgba(111,214,245,0.35); }"
        "QLineEdit:focus { border: 2px solid #6FD6F5; padding: 7px 9px; }"
        "QToolTip { background: #071A2E; color: #E8F3FF; border: 1px solid rgba(111,214,245,0.35); padding: 4px; }"
        "QScrollArea { background: transparent; border: none; }"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(111,214,245,0.30); border-radius: 3px; min-height: 40px; }"
        "QScrollBar::handle:vertical:hover { background: rgba(111,214,245,0.55); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"
        "QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] { color: rgba(111,214,245,0.2); }");
}

void VtTheme::apply(QApplication& app)
{
    // Fonts come first, because font(TextStyle::body) asks for the alias that loadFonts installs.
    loadFonts();
    app.setPalette(palette());
    QFont base = font(TextStyle::body);
    app.setFont(base);
    // The style sheet is applied last; its rules override the palette for the widgets they name.
    app.setStyleSheet(styleSheet());
}

} // namespace vt
