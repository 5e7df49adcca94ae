#pragma once
// The one visual theme: the dark palette, the text styles of the single font
// family "VtSans", the Material icon font and what the standard Qt widgets
// (dialogs, text fields, scroll bars, tooltips) need to match them.
//
// Custom-painted controls read the colours below directly; standard widgets get
// them through the application palette and style sheet set by VtTheme::apply.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace vt {

// Colours that carry a role across screens.
namespace color {
inline constexpr QRgb background = 0xFF040C18; // behind every screen; dark text on light grounds
inline constexpr QRgb surface = 0xFF071A2E;    // dialogs, menus, sheets
inline constexpr QRgb panel = 0xFF0E2A47;      // cards, unselected chips, snack bars, the unlit switch
inline constexpr QRgb cyan = 0xFF6FD6F5;       // primary: icons, slider tracks, selected chips, outlines
inline constexpr QRgb lightCyan = 0xFFC4F1FF;  // slider thumb and values, section titles, chip border
inline constexpr QRgb orange = 0xFFFF8F3A;     // secondary: primary buttons, the lit switch
inline constexpr QRgb warning = 0xFFFF6B6B;    // error colour: warning lines
inline constexpr QRgb text = 0xFFE8F3FF;       // body text on dark grounds
inline constexpr QRgb hint = 0xFF9DB6CE;       // hints, information lines, subtitles
inline constexpr QRgb glowBlue = 0xFF16406A;   // the scaffold's radial glow
} // namespace color

// `rgb` with its alpha replaced by `opacity` (0 to 1).
QColor withAlpha(QRgb rgb, double opacity);

enum class TextStyle { hint, body, subtitle, sectionTitle, chipLabel, buttonLabel, glowTitle };

// Material icon code points (the Debian icon font's names), the one table of
// the icons the program draws.
namespace icon {
inline constexpr char16_t image = 0xe3f4;
inline constexpr char16_t lightbulb = 0xe0f0;
inline constexpr char16_t lightbulbOutline = 0xe90f;
inline constexpr char16_t standingPerson = 0xea1d; // emoji_people
inline constexpr char16_t classicalBuilding = 0xe84f; // account_balance
inline constexpr char16_t connector = 0xf102; // electrical_services
inline constexpr char16_t settings = 0xe8b8;
inline constexpr char16_t bin = 0xe872;
inline constexpr char16_t update = 0xe923; // a design made by a newer version
inline constexpr char16_t back = 0xe5c4;
inline constexpr char16_t chevronRight = 0xe5cc;
inline constexpr char16_t save = 0xe161;
inline constexpr char16_t undo = 0xe166;
inline constexpr char16_t redo = 0xe15a;
inline constexpr char16_t download = 0xf090;
inline constexpr char16_t magicWand = 0xe663;
inline constexpr char16_t fullscreen = 0xe5d0;
inline constexpr char16_t crop = 0xe3be;
inline constexpr char16_t check = 0xe5ca;
inline constexpr char16_t photo = 0xe410;
inline constexpr char16_t add = 0xe145;
inline constexpr char16_t edit = 0xe3c9;
inline constexpr char16_t arrowUp = 0xe5d8;
inline constexpr char16_t arrowDown = 0xe5db;
} // namespace icon

class VtTheme {
public:
    // The family name every text uses; an alias of the font compiled into the program.
    static QString family() { return QStringLiteral("VtSans"); }

    // Registers the compiled-in fonts (once; later calls do nothing). Returns
    // false when the text font could not be registered: texts then fall back to
    // the system's sans-serif face.
    static bool loadFonts();

    // The font of a text style; `pixelSize` overrides the style's size (the
    // glow title's size is given per use).
    static QFont font(TextStyle style, int pixelSize = 0);
    // The colour of a text style (the glow title is painted with a gradient;
    // its base colour is returned).
    static QColor textColor(TextStyle style);
    // The icon font at a pixel size, and the text that draws one icon.
    static QFont iconFont(int pixelSize);
    static QString iconText(char16_t codePoint) { return QString(QChar(codePoint)); }

    // The palette of the standard widgets.
    static QPalette palette();
    // Style rules for the standard widgets Qt draws itself.
    static QString styleSheet();

    // Fonts, palette, style sheet and the default font for the whole application.
    static void apply(QApplication& app);
};

} // namespace vt
