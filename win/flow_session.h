#pragma once

// The game's flow with the form as a value.  Each event of the window is
// passed in and returns what the form shows afterwards; the rules are all
// GameFlow's.  This is a thin bridge over GameFlow's FormControls: it keeps
// the form's value, which the flow updates, and hands it back.

#include <cstddef>
#include <functional>
#include <string>

#include "flow/game_flow.h"
#include "win/form_value.h"

namespace kymora::win {

class FlowSession final : private FormControls {
public:
    FlowSession();
    FlowSession(const FlowSession&) = delete;
    FlowSession& operator=(const FlowSession&) = delete;

    // The load sequence; `draw`, when given, stands in for the clock-seeded
    // generator (tests).
    FormUpdate Load(std::function<float()> draw = nullptr);
    FormUpdate Menu(std::size_t row);
    FormUpdate Up(int wave);
    FormUpdate Down(int wave);
    // Box `box` holds `text` as the player left it.
    FormUpdate Typed(int box, std::string text);
    FormUpdate Timer();
    FormUpdate Repaint();
    FormUpdate Resize(PlotSize inside);

    const PuzzleState& State() const { return flow_.State(); }
    const FormState& Form() const { return form_; }

private:
    FormUpdate Done(Opens open = Opens::Nothing);

    std::string BoxText(int i) const override;
    void SetBoxText(int i, const std::string& text) override;
    void SetBoxVisible(int i, bool visible) override;
    void SetBoxEnabled(int i, bool enabled) override;
    void SetArrowsVisible(int i, bool visible) override;
    bool MenuEnabled(MenuItem item) const override;
    void SetMenuEnabled(MenuItem item, bool enabled) override;
    void SetMenuChecked(MenuItem item, bool checked) override;
    PlotSize PlotInside() const override { return inside_; }
    void DescribePlot(const std::string& text) override { form_.plotDescription = text; }
    void Announce(const std::string& text) override;
    void RepaintPlot() override { redraw_ = true; }
    void DisableTimer() override { form_.timerEnabled = false; }
    void CloseForm() override { form_.closed = true; }

    FormState form_;
    PlotSize inside_;
    bool redraw_ = false;
    GameFlow flow_;
};

}  // namespace kymora::win
