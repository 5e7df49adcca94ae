#pragma once
// Roles, names, states and actions of the custom-painted controls for the
// platform's accessibility bus (AT-SPI on Linux), so that a screen reader or
// an automation client can find, read and use them by name:
// - a card (GlassCard and the cards built on it) is a button named by its
//   title first; "Press" taps it and "ShowMenu" long-presses it;
// - a chip is a checkable button named by its label, checked when selected;
// - a switch row is a check box named by its title, its subtitle as description;
// - a labelled slider is one slider node named by its label, whose value is
//   the number in the units shown and whose description is the shown text;
// - the lamp's profile editor is a slider over its selected point;
// - the crop area and the 3D view are pictures; the crop frame's position is
//   the crop area's value;
// - section titles and glow titles are static texts.
// Plain buttons (icon buttons included, named by their tooltips) use Qt's own.
class QWidget;

namespace vt {

// Installs the factory for the controls above (once per process).
void installAccessibility();

// Tells the bus that a slider's value changed.
void notifyAccessibleValue(QWidget* slider);

} // namespace vt
