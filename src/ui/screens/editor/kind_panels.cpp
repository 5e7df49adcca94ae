// The panels of the lamp, the figure, the monument and the fixture. Every
// range, unit and rounding comes from the kinds' parameter tables; what is
// decided here is the order, the labels that depend on the design's state and
// when a control shows.
#include "ui/screens/editor/editor_panels.h"

#include <algorithm>

#include "core/figure.h"
#include "core/fixture.h"
#include "core/lamp.h"
#include "core/monument.h"

namespace vt {

Panel lampControls(const PanelContext& context)
{
    const Tr& tr = context.tr;
    const LampParams p = LampParams::fromJson(context.design.params);
    const auto set = setter<LampParams>(context);

    Panel panel;
    panel.push_back(sectionControl("sec_lamp_shape", panelText(tr, "sec_lamp_shape"), true));
    PanelControl presets;
    presets.id = "preset";
    presets.type = PanelControl::Type::chips;
    for (const ProfilePreset& preset : kProfilePresets)
        presets.chips.emplace_back(qs(preset.name), panelText(tr, "preset_" + std::string(preset.name)));
    // Selected only while the profile is exactly a preset's: a dragged point ends it.
    const auto* match = std::find_if(kProfilePresets.begin(), kProfilePresets.end(),
                                     [&p](const ProfilePreset& preset) { return preset.factors == p.profile; });
    if (match != kProfilePresets.end())
        presets.current = qs(match->name);
    presets.onChoose = set([](LampParams& r, const QString& name) {
        if (const std::optional<LampProfile> factors = profilePreset(u8(name)))
            r.profile = *factors;
    });
    panel.push_back(std::move(presets));
    panel.push_back(lineControl("profile_hint", PanelControl::Type::hint, panelText(tr, "profile_hint")));
    PanelControl profile;
    profile.id = "profile";
    profile.type = PanelControl::Type::profile;
    profile.language = tr.language();
    profile.profile.assign(p.profile.begin(), p.profile.end());
    profile.onProfile = set([](LampParams& r, const std::vector<double>& values) {
        std::copy_n(values.begin(), std::min(values.size(), r.profile.size()), r.profile.begin());
    });
    panel.push_back(std::move(profile));

    panel.push_back(sectionControl("sec_size", panelText(tr, "sec_size")));
    panel.push_back(sliderControl<LampParams>(tr, "height", p.height, set([](LampParams& r, double v) { r.height = v; })));
    panel.push_back(sliderControl<LampParams>(tr, "diameter", p.diameter,
        set([](LampParams& r, double v) { r.diameter = v; })));
    panel.push_back(sliderControl<LampParams>(tr, "wall", p.wall, set([](LampParams& r, double v) { r.wall = v; })));

    panel.push_back(sectionControl("sec_style", panelText(tr, "sec_style")));
    panel.push_back(sliderControl<LampParams>(tr, "twist", p.twist, set([](LampParams& r, double v) { r.twist = v; })));
    panel.push_back(sliderControl<LampParams>(tr, "ribs", p.ribs,
        set([](LampParams& r, double v) { r.ribs = int(v); })));
    if (p.ribs > 0)
        panel.push_back(sliderControl<LampParams>(tr, "ribDepth", p.ribDepth,
            set([](LampParams& r, double v) { r.ribDepth = v; })));
    panel.push_back(sliderControl<LampParams>(tr, "waves", p.waves,
        set([](LampParams& r, double v) { r.waves = int(v); })));
    if (p.waves > 0)
        panel.push_back(sliderControl<LampParams>(tr, "waveDepth", p.waveDepth,
            set([](LampParams& r, double v) { r.waveDepth = v; })));

    panel.push_back(sectionControl("sec_holes", panelText(tr, "sec_holes")));
    panel.push_back(choiceControl(tr, "pattern", p, set([](LampParams& r, int v) { r.pattern = HolePattern(v); })));
    if (p.pattern != HolePattern::none)
        panel.push_back(sliderControl<LampParams>(tr, "holeSize", p.holeSize,
            set([](LampParams& r, double v) { r.holeSize = v; })));

    panel.push_back(sectionControl("sec_base", panelText(tr, "sec_base")));
    panel.push_back(choiceControl(tr, "base", p, set([](LampParams& r, int v) { r.base = LampBase(v); })));
    if (p.base == LampBase::custom)
        panel.push_back(sliderControl<LampParams>(tr, "customHole", p.customHole,
            set([](LampParams& r, double v) { r.customHole = v; })));
    // A base that does not fit is only told, never refused.
    if (lampBaseFits(p))
        panel.push_back(lineControl("base_line", PanelControl::Type::hint,
            panelText(tr, "base_hint_" + std::string(lampBaseName(p.base)))));
    else
        panel.push_back(lineControl("base_line", PanelControl::Type::warning, panelText(tr, "base_too_big")));
    return panel;
}

Panel figureControls(const PanelContext& context)
{
    const Tr& tr = context.tr;
    const FigureParams p = FigureParams::fromJson(context.design.params);
    const auto set = setter<FigureParams>(context);
    const bool stand = p.mode == FigureMode::stand;
    const bool medal = p.mode == FigureMode::medal;

    Panel panel;
    panel.push_back(sectionControl("sec_figure_type", panelText(tr, "sec_figure_type"), true));
    // A new mode brings a size that suits it: keychains and medallions are
    // small, a standing figure is not.
    panel.push_back(choiceControl(tr, "mode", p, set([](FigureParams& r, int v) {
        r.mode = FigureMode(v);
        if (r.mode != FigureMode::stand && r.size > 80)
            r.size = 50;
        else if (r.mode == FigureMode::stand && r.size < 60)
            r.size = 100;
    })));
    panel.push_back(lineControl("mode_hint", PanelControl::Type::hint,
        panelText(tr, "fig_hint_" + std::string(figureModeName(p.mode)))));

    panel.push_back(sectionControl("sec_size", panelText(tr, "sec_size")));
    panel.push_back(sliderControl<FigureParams>(tr, "size", p.size, set([](FigureParams& r, double v) { r.size = v; }),
                                                stand ? "height" : "size"));
    panel.push_back(sliderControl<FigureParams>(tr, "relief", p.relief,
        set([](FigureParams& r, double v) { r.relief = v; })));
    panel.push_back(sliderControl<FigureParams>(tr, "base", p.base, set([](FigureParams& r, double v) { r.base = v; })));

    if (!medal) {
        panel.push_back(sectionControl("sec_background", panelText(tr, "sec_background")));
        panel.push_back(toggleControl("removeBg", panelText(tr, "remove_bg"), panelText(tr, "remove_bg_hint"), p.removeBg,
            set([](FigureParams& r, bool v) { r.removeBg = v; })));
        if (p.removeBg)
            panel.push_back(sliderControl<FigureParams>(tr, "tolerance", p.tolerance,
                set([](FigureParams& r, double v) { r.tolerance = v; })));
    }
    appendPanel(panel, toneControls(context, p.tone(), set(&editTone<FigureParams>)));
    return panel;
}

Panel monumentControls(const PanelContext& context)
{
    const Tr& tr = context.tr;
    const MonumentParams p = MonumentParams::fromJson(context.design.params);
    const auto set = setter<MonumentParams>(context);
    const bool two = p.mode == MonumentMode::twoPhotos;
    const double frontAspect = photoAspect(context.pixels, 0.6);
    std::optional<double> sideAspect;
    if (two && context.pixels2)
        sideAspect = photoAspect(context.pixels2, 1);
    const MonumentSize size = monumentSize(p, sideAspect, frontAspect);

    Panel panel;
    panel.push_back(sectionControl("sec_monument_mode", panelText(tr, "sec_monument_mode"), true));
    // Two photos without a side photo yet: ask for it straight away.
    const bool needsSide = context.design.image2.empty();
    panel.push_back(choiceControl(tr, "mode", p,
        [write = set([](MonumentParams& r, int v) { r.mode = MonumentMode(v); }), needsSide,
         chooseSide = context.chooseSecondPhoto](int v) {
            write(v);
            if (MonumentMode(v) == MonumentMode::twoPhotos && needsSide && chooseSide)
                chooseSide();
        }));
    panel.push_back(lineControl("mode_hint", PanelControl::Type::hint,
        panelText(tr, "mon_hint_" + std::string(monumentModeName(p.mode)))));

    panel.push_back(sectionControl("sec_size", panelText(tr, "sec_size")));
    panel.push_back(sliderControl<MonumentParams>(tr, "height", p.height,
        set([](MonumentParams& r, double v) { r.height = v; })));
    if (!two)
        panel.push_back(sliderControl<MonumentParams>(tr, "depth", p.depth,
            set([](MonumentParams& r, double v) { r.depth = v; })));
    panel.push_back(lineControl("size_info", PanelControl::Type::info,
        qs(tr("mon_size_info",
              {{"w", wholeNumber(size.width, tr)}, {"d", wholeNumber(size.depth, tr)}, {"h", wholeNumber(size.height, tr)}}))));
    panel.push_back(toggleControl("base", panelText(tr, "mon_base"), panelText(tr, "mon_base_hint"), p.base,
        set([](MonumentParams& r, bool v) { r.base = v; })));
    if (p.base)
        panel.push_back(sliderControl<MonumentParams>(tr, "baseT", p.baseT,
            set([](MonumentParams& r, double v) { r.baseT = v; })));

    panel.push_back(sectionControl("sec_background", panelText(tr, "sec_background")));
    panel.push_back(sliderControl<MonumentParams>(tr, "tolerance", p.tolerance,
        set([](MonumentParams& r, double v) { r.tolerance = v; }), two ? "mon_tol_front" : "tolerance"));
    if (two)
        panel.push_back(sliderControl<MonumentParams>(tr, "tolerance2", p.tolerance2,
            set([](MonumentParams& r, double v) { r.tolerance2 = v; })));
    panel.push_back(lineControl("bg_hint", PanelControl::Type::hint, panelText(tr, "mon_bg_hint")));

    panel.push_back(sectionControl("sec_photo", panelText(tr, two ? "mon_photo_front" : "sec_photo")));
    if (context.photoRow)
        panel.push_back(context.photoRow(false));
    if (two) {
        panel.push_back(sectionControl("sec_photo_side", panelText(tr, "mon_photo_side")));
        if (context.photoRow)
            panel.push_back(context.photoRow(true));
    }
    return panel;
}

Panel fixtureControls(const PanelContext& context)
{
    const Tr& tr = context.tr;
    const FixtureParams p = FixtureParams::fromJson(context.design.params);
    const FixturePlan plan = planFixture(p);
    const auto set = setter<FixtureParams>(context);
    const bool floor = p.type == FixtureType::floor;
    const std::string type(fixtureTypeName(p.type));

    Panel panel;
    panel.push_back(sectionControl("sec_fixture_type", panelText(tr, "sec_fixture_type"), true));
    panel.push_back(choiceControl(tr, "type", p, set([](FixtureParams& r, int v) { r.type = FixtureType(v); })));
    panel.push_back(lineControl("type_hint", PanelControl::Type::hint, panelText(tr, "fx_hint_" + type)));

    panel.push_back(sectionControl("sec_size", panelText(tr, "sec_size")));
    if (floor) {
        panel.push_back(sliderControl<FixtureParams>(tr, "height", p.height,
            set([](FixtureParams& r, double v) { r.height = v; })));
        panel.push_back(sliderControl<FixtureParams>(tr, "poleD", p.poleD,
            set([](FixtureParams& r, double v) { r.poleD = v; })));
        panel.push_back(sliderControl<FixtureParams>(tr, "baseD", p.baseD,
            set([](FixtureParams& r, double v) { r.baseD = v; })));
        panel.push_back(sliderControl<FixtureParams>(tr, "baseH", p.baseH,
            set([](FixtureParams& r, double v) { r.baseH = v; })));
        panel.push_back(sliderControl<FixtureParams>(tr, "flutes", p.flutes,
            set([](FixtureParams& r, double v) { r.flutes = int(v); })));
        panel.push_back(sliderControl<FixtureParams>(tr, "channel", p.channel,
            set([](FixtureParams& r, double v) { r.channel = v; })));
        panel.push_back(lineControl("channel_hint", PanelControl::Type::hint, panelText(tr, "fx_channel_hint")));
    } else {
        panel.push_back(sliderControl<FixtureParams>(tr, "canopyD", p.canopyD,
            set([](FixtureParams& r, double v) { r.canopyD = v; })));
        // What will be built: the plan raises a canopy too low for its thread.
        panel.push_back(sliderControl<FixtureParams>(tr, "canopyH", plan.canopyHeight,
            set([](FixtureParams& r, double v) { r.canopyH = v; })));
    }

    panel.push_back(sectionControl("sec_printer", panelText(tr, "sec_printer")));
    panel.push_back(sliderControl<FixtureParams>(tr, "printerZ", p.printerZ,
        set([](FixtureParams& r, double v) { r.printerZ = v; })));
    panel.push_back(sliderControl<FixtureParams>(tr, "bed", p.bed, set([](FixtureParams& r, double v) { r.bed = v; })));
    panel.push_back(sliderControl<FixtureParams>(tr, "clearance", p.clearance,
        set([](FixtureParams& r, double v) { r.clearance = v; })));
    panel.push_back(lineControl("clearance_hint", PanelControl::Type::hint, panelText(tr, "fx_clearance_hint")));

    panel.push_back(sectionControl("sec_pieces", panelText(tr, "sec_pieces")));
    if (floor)
        panel.push_back(lineControl("pieces", PanelControl::Type::body,
            qs(tr("fx_pieces_floor", {{"d", wholeNumber(p.baseD, tr)},
                                      {"n", std::to_string(plan.sections)},
                                      {"l", wholeNumber(plan.sectionLength + kPoleThreadLength, tr)}}))));
    else
        panel.push_back(lineControl("pieces", PanelControl::Type::body,
            qs(tr("fx_pieces_ceiling", {{"p", wholeNumber(2 * (plan.canopyThread.crestRadius - 1.5), tr)},
                                        {"d", wholeNumber(p.canopyD, tr)},
                                        {"h", wholeNumber(plan.canopyHeight, tr)}}))));
    for (const std::string& message : plan.messages)
        panel.push_back(lineControl("warning_" + message, PanelControl::Type::warning, panelText(tr, message)));
    panel.push_back(lineControl("shop", PanelControl::Type::hint, panelText(tr, "fx_shop_" + type)));
    return panel;
}

} // namespace vt
