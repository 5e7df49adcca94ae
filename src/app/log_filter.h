#pragma once
// What the programs let Qt print. Qt's image readers report what the decoding
// libraries say about pictures that decode perfectly well ("libpng warning:
// iCCP: known incorrect sRGB profile" for many an ordinary photo); a user of
// Vitrelle sees only Vitrelle's own messages, and a photo that cannot be read
// is reported by Vitrelle as such.

namespace vt {

// Silences Qt's logging categories of image reading (qt.gui.imageio and its
// sub-categories) for the whole process. Call once at the start of a program,
// before any picture is read. QT_LOGGING_RULES still overrides it, so a
// developer can bring the messages back.
void quietImageReaderMessages();

} // namespace vt
