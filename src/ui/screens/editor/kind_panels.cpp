// The panels of the lamp, the figure, the monument and the fixture. Every
// range, unit and rounding comes from the kinds' parameter tables; what is
// decided here is the order, the labels that depend on the design's state and
// when a control shows.
#include "ui/screens/editor/editor_panels.h"

#include <algorithm>

#include "core/kinds/figure.h"
#include "core/kinds/fixture.h"
#include "core/kinds/lamp.h"
#include "core/kinds/monument.h"

namespace vt {

// The lamp's shape comes first, as preset chips, a hint and a free profile editor, followed by
// size, style, holes and base.
Panel lampControls(const PanelContext& context)
{
    PanelBuilder<LampParams> b(context);
    const Tr& tr = context.tr;
    const LampParams& p = b.record();

    b.section("sec_lamp_shape", true);
    PanelControl presets;
    presets.id = "preset";
    presets.type = PanelControl::Type::chips;
    // Each preset becomes one chip, whose id is the preset's name and whose label is looked up
    // under "preset_" plus that name.
    for (const ProfilePreset& preset : kProfilePresets)
        presets.chips.emplace_back(qs(preset.name), panelText(tr, "preset_" + std::string(preset.name)));
    // Selected only while the profile is exactly a preset's: a dragged point ends it.
    const auto* match = std::find_if(kProfilePresets.begin(), kProfilePresets.end(),
                                     [&p](const ProfilePreset& preset) { return preset.factors == p.profile; });
    // When no preset matches, current stays empty and no chip is shown as selected.
    if (match != kProfilePresets.end())
        presets.current = qs(match->name);
    // A name that profilePreset does not know returns no factors, and the profile is left
    // unchanged.
    presets.onChoose = b.set([](LampParams& r, const QString& name) {
        if (const std::optional<LampProfile> factors = profilePreset(u8(name)))
            r.profile = *factors;
    });
    b.add(std::move(presets));
    b.line("profile_hint", PanelControl::Type::hint, panelText(tr, "profile_hint"));
    PanelControl profile;
    profile.id = "profile";
    profile.type = PanelControl::Type::profile;
    profile.language = tr.language();
    profile.profile.assign(p.profile.begin(), p.profile.end());
    profile.onProfile = b.set([](LampParams& r, const std::vector<double>& values) {
        // Copies at most as many values as the profile holds. Five incoming values into a profile
        // of four drop the last one; three values change only the first three and keep the rest.
        std::copy_n(values.begin(), std::min(values.size(), r.profile.size()), r.profile.begin());
    });
    b.add(std::move(profile));

    b.section("sec_size");
    b.slider("height");
    b.slider("diameter");
    b.slider("wall");

    b.section("sec_style");
    b.slider("twist");
    b.slider("ribs");
    // The depth sliders show only while their count is above zero, so ribs set to 0 hides
    // ribDepth.
    if (p.ribs > 0)
        b.slider("ribDepth");
    b.slider("waves");
    if (p.waves > 0)
        b.slider("waveDepth");

    b.section("sec_holes");
    b.choice("pattern");
    // Hole size is hidden while the pattern is none.
    if (p.pattern != HolePattern::none)
        b.slider("holeSize");

    b.section("sec_base");
    b.choice("base");
    if (p.base == LampBase::custom)
        b.slider("customHole");
    // A base that does not fit is only told, never refused.
    if (lampBaseFits(p))
        b.line("base_line", PanelControl::Type::hint, panelText(tr, "base_hint_" + std::string(lampBaseName(p.base))));
    else
        b.line("base_line", PanelControl::Type::warning, panelText(tr, "base_too_big"));
    return b.take();
}

// The figure's panel holds mode, size, background removal (left out for medals) and the tone
// controls.
Panel figureControls(const PanelContext& context)
{
    PanelBuilder<FigureParams> b(context);
    const Tr& tr = context.tr;
    const FigureParams& p = b.record();
    const bool stand = p.mode == FigureMode::stand;
    const bool medal = p.mode == FigureMode::medal;

    b.section("sec_figure_type", true);
    // A new mode brings a size that suits it: keychains and medallions are
    // small, a standing figure is not.
    b.choice("mode", b.set([](FigureParams& r, int v) {
        r.mode = FigureMode(v);
        // For example, a stand of size 100 switched to another mode becomes 50, while one of 70
        // keeps 70. A size of 50 switched to stand becomes 100, while 60 stays.
        if (r.mode != FigureMode::stand && r.size > 80)
            r.size = 50;
        else if (r.mode == FigureMode::stand && r.size < 60)
            r.size = 100;
    }));
    b.line("mode_hint", PanelControl::Type::hint, panelText(tr, "fig_hint_" + std::string(figureModeName(p.mode))));

    b.section("sec_size");
    // The same size field is labelled as a height for a standing figure and as a size in the other
    // modes.
    b.slider("size", stand ? "height" : "size");
    b.slider("relief");
    b.slider("base");

    if (!medal) {
        b.section("sec_background");
        b.toggle("removeBg", "remove_bg", "remove_bg_hint");
        if (p.removeBg)
            b.slider("tolerance");
    }
    addToneControls(b);
    return b.take();
}

// The monument's footprint is worked out from the photos before any control is added, so the size
// line below shows the current measures.
Panel monumentControls(const PanelContext& context)
{
    PanelBuilder<MonumentParams> b(context);
    const Tr& tr = context.tr;
    const MonumentParams& p = b.record();
    const bool two = p.mode == MonumentMode::twoPhotos;
    const double frontAspect = photoAspect(context.pixels, 0.6);
    std::optional<double> sideAspect;
    // The side photo's aspect is used only in two-photo mode with second pixels present; otherwise
    // monumentSize receives no side aspect.
    if (two && context.pixels2)
        sideAspect = photoAspect(context.pixels2, 1);
    const MonumentSize size = monumentSize(p, sideAspect, frontAspect);

    b.section("sec_monument_mode", true);
    // Two photos without a side photo yet: ask for it straight away.
    const bool needsSide = context.design.image2.empty();
    b.choice("mode", [write = b.set([](MonumentParams& r, int v) { r.mode = MonumentMode(v); }), needsSide,
                      chooseSide = context.chooseSecondPhoto](int v) {
        // The mode is written first. The side photo is asked for only when switching to two
        // photos, with no second image and with a chooser supplied.
        write(v);
        if (MonumentMode(v) == MonumentMode::twoPhotos && needsSide && chooseSide)
            chooseSide();
    });
    b.line("mode_hint", PanelControl::Type::hint,
        panelText(tr, "mon_hint_" + std::string(monumentModeName(p.mode))));

    b.section("sec_size");
    b.slider("height");
    // Depth has no slider in two-photo mode.
    if (!two)
        b.slider("depth");
    b.line("size_info", PanelControl::Type::info,
        qs(tr("mon_size_info",
              {{"w", wholeNumber(size.width, tr)}, {"d", wholeNumber(size.depth, tr)}, {"h", wholeNumber(size.height, tr)}})));
    b.toggle("base", "mon_base", "mon_base_hint");
    if (p.base)
        b.slider("baseT");

    b.section("sec_background");
    // In two-photo mode the first tolerance is labelled for the front, and a second tolerance
    // follows it.
    b.slider("tolerance", two ? "mon_tol_front" : "tolerance");
    if (two)
        b.slider("tolerance2");
    b.line("bg_hint", PanelControl::Type::hint, panelText(tr, "mon_bg_hint"));

    b.section("sec_photo", false, two ? "mon_photo_front" : "sec_photo");
    // Photo rows appear only when the context supplies a row maker: false gives the front row,
    // true gives the side row.
    if (context.photoRow)
        b.add(context.photoRow(false));
    if (two) {
        b.section("sec_photo_side", false, "mon_photo_side");
        if (context.photoRow)
            b.add(context.photoRow(true));
    }
    return b.take();
}

Panel fixtureControls(const PanelContext& context)
{
    PanelBuilder<FixtureParams> b(context);
    const Tr& tr = context.tr;
    const FixtureParams& p = b.record();
    // The plan is computed once per build, and the canopy height, the piece text and the warnings
    // all read it.
    const FixturePlan plan = planFixture(p);
    const bool floor = p.type == FixtureType::floor;
    const std::string type(fixtureTypeName(p.type));

    b.section("sec_fixture_type", true);
    b.choice("type");
    b.line("type_hint", PanelControl::Type::hint, panelText(tr, "fx_hint_" + type));

    b.section("sec_size");
    if (floor) {
        b.slider("height");
        b.slider("poleD");
        b.slider("baseD");
        b.slider("baseH");
        b.slider("flutes");
        b.slider("channel");
        b.line("channel_hint", PanelControl::Type::hint, panelText(tr, "fx_channel_hint"));
    } else {
        b.slider("canopyD");
        // What will be built: the plan raises a canopy too low for its thread.
        b.slider("canopyH", plan.canopyHeight);
    }

    b.section("sec_printer");
    b.slider("printerZ");
    b.slider("bed");
    b.slider("clearance");
    b.line("clearance_hint", PanelControl::Type::hint, panelText(tr, "fx_clearance_hint"));

    b.section("sec_pieces");
    if (floor)
        b.line("pieces", PanelControl::Type::body,
            qs(tr("fx_pieces_floor", {{"d", wholeNumber(p.baseD, tr)},
                                      {"n", std::to_string(plan.sections)},
                                      {"l", wholeNumber(plan.sectionLength + kPoleThreadLength, tr)}})));
    else
        b.line("pieces", PanelControl::Type::body,
            qs(tr("fx_pieces_ceiling", {{"p", wholeNumber(2 * (plan.canopyThread.crestRadius - 1.5), tr)},
                                        {"d", wholeNumber(p.canopyD, tr)},
                                        {"h", wholeNumber(plan.canopyHeight, tr)}})));
    // Each plan message becomes a warning line whose id is "warning_" plus the message and whose
    // text is looked up under the message itself.
    for (const std::string& message : plan.messages)
        b.line("warning_" + message, PanelControl::Type::warning, panelText(tr, message));
    b.line("shop", PanelControl::Type::hint, panelText(tr, "fx_shop_" + type));
    return b.take();
}

} // namespace vt
