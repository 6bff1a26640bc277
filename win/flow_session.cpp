/*
 * Keeps the form as a plain value between the window and GameFlow. An event method checks that the
 * form allows the event, runs the flow's handler, which writes its results back through the
 * FormControls overrides, and returns through Done with a copy of the form. A refused event
 * returns the current form too, so the caller can treat all results alike.
 */
#include "win/flow_session.h"

#include <utility>

#include "flow/form_layout.h"
#include "win/menu_table.h"

namespace kymora::win {
namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }
bool IsBox(int i) { return i >= 0 && i < kPeriodBoxes; }

std::size_t RowOf(MenuItem item)
{
    switch (item) {
    case MenuItem::AddWave: return MenuRowOf("AddWaveMenu");
    case MenuItem::RemoveWave: return MenuRowOf("RemoveWaveMenu");
    case MenuItem::HighFidelity: return MenuRowOf("HighFidelityMenu");
    }
    return kMenuRowCount;
}

}  // namespace

FlowSession::FlowSession()
    : inside_{static_cast<float>(form_layout::kPlotInsideWidth), static_cast<float>(form_layout::kPlotInsideHeight)},
      flow_(*this)
{
    // The rows exist only after flow_ is built, so GameFlow's constructor must not touch the menu
    // items.
    form_.items.resize(kMenuRowCount);
}

FormUpdate FlowSession::Done(Opens open)
{
    // Copied before the flag is cleared, so a redraw is reported once: two RepaintPlot calls in
    // one event give one true, and the next update false.
    FormUpdate update{form_, redraw_, open};
    redraw_ = false;
    return update;
}

FormUpdate FlowSession::Load(std::function<float()> draw)
{
    if (draw) {
        flow_.Form_Load(std::move(draw));
    } else {
        flow_.Form_Load();
    }
    return Done();
}

FormUpdate FlowSession::Menu(std::size_t row)
{
    // The range test comes first because `row` indexes the items.
    if (row >= kMenuRowCount || !form_.items[row].enabled || form_.closed) return Done();
    const MenuRow& item = kMenuRows[row];
    switch (item.action) {
    case MenuAction::Command: (flow_.*item.handler)(); return Done();
    case MenuAction::Help: return Done(Opens::Help);
    case MenuAction::About: return Done(Opens::About);
    case MenuAction::Separator: break;
    }
    return Done();
}

FormUpdate FlowSession::Up(int wave)
{
    if (wave >= 0 && wave < kMaxWaves && form_.arrowsVisible[At(wave)]) flow_.Up_Click(wave);
    return Done();
}

FormUpdate FlowSession::Down(int wave)
{
    if (wave >= 0 && wave < kMaxWaves && form_.arrowsVisible[At(wave)]) flow_.Down_Click(wave);
    return Done();
}

FormUpdate FlowSession::Typed(int box, std::string text)
{
    // Text equal to the form's is no change. The new text is stored before period_Change, so that
    // the flow reads it through BoxText.
    if (IsBox(box) && form_.period[At(box)].text != text) {
        form_.period[At(box)].text = std::move(text);
        flow_.period_Change(box);
    }
    return Done();
}

FormUpdate FlowSession::Timer()
{
    // A tick still queued when the flow stopped the timer is dropped here.
    if (form_.timerEnabled) flow_.Timer1_Timer();
    return Done();
}

FormUpdate FlowSession::Repaint()
{
    redraw_ = true;
    return Done();
}

FormUpdate FlowSession::Resize(PlotSize inside)
{
    // Just stores the size for the flow's next PlotInside call; no redraw is asked for.
    inside_ = inside;
    return Done();
}

std::string FlowSession::BoxText(int i) const { return IsBox(i) ? form_.period[At(i)].text : std::string(); }

// A toolkit's box raises its change notification inside the write; the
// flow expects the same of its form.
void FlowSession::SetBoxText(int i, const std::string& text)
{
    // Stops a chain of nested changes as soon as a write leaves the text as it was.
    if (!IsBox(i) || form_.period[At(i)].text == text) return;
    form_.period[At(i)].text = text;
    flow_.period_Change(i);
}

void FlowSession::SetBoxVisible(int i, bool visible)
{
    if (IsBox(i)) form_.period[At(i)].visible = visible;
}

void FlowSession::SetBoxEnabled(int i, bool enabled)
{
    if (IsBox(i)) form_.period[At(i)].enabled = enabled;
}

void FlowSession::SetArrowsVisible(int i, bool visible)
{
    if (i >= 0 && i < kMaxWaves) form_.arrowsVisible[At(i)] = visible;
}

bool FlowSession::MenuEnabled(MenuItem item) const { return form_.items[RowOf(item)].enabled; }
void FlowSession::SetMenuEnabled(MenuItem item, bool enabled) { form_.items[RowOf(item)].enabled = enabled; }
void FlowSession::SetMenuChecked(MenuItem item, bool checked) { form_.items[RowOf(item)].checked = checked; }

void FlowSession::Announce(const std::string& text)
{
    // Two announcements within one event leave the later text and a count two higher.
    form_.announcement = text;
    ++form_.announcements;
}

}  // namespace kymora::win
