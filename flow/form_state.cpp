/*
 * Decides which controls can hold the focus and finds, part by part, how two forms differ.
 * GameFlow::Run passes Changes the form last shown and the new one, then asks the new form's
 * TakesFocus whether the focus must move on.
 */
#include "flow/form_state.h"

#include <cstddef>

namespace kymora {
namespace {

std::size_t At(int index) { return static_cast<std::size_t>(index); }

}  // namespace

bool FormState::TakesFocus(const form_commands::Control& control) const
{
    using form_commands::ControlKind;
    // Comes before the switch because the plot would otherwise accept the focus even on a closed
    // form.
    if (closed) return false;
    switch (control.kind) {
    case ControlKind::Plot: return true;
    case ControlKind::Box: {
        if (control.index < 0 || control.index >= kPeriodBoxes) return false;
        const BoxShown& box = period[At(control.index)];
        // GameFlow::View disables boxes 6 to 11, so a revealed hidden period still fails here.
        return box.visible && box.enabled;
    }
    case ControlKind::Up:
    case ControlKind::Down: return control.index >= 0 && control.index < kMaxWaves && arrowsVisible[At(control.index)];
    }
    return false;
}

FormChanges FormChanges::All()
{
    FormChanges all;
    all.boxText.set();
    all.boxVisible.set();
    all.boxEnabled.set();
    all.boxValue.set();
    all.arrows.set();
    // Also sets the bits past the command table's 11 rows, so index the form's items by their own
    // size.
    all.items.set();
    all.description = all.timer = all.closed = true;
    return all;
}

bool FormChanges::Any() const
{
    // A part added to FormChanges must also be added here, in All and in Changes.
    return boxText.any() || boxVisible.any() || boxEnabled.any() || boxValue.any() || arrows.any() || items.any() ||
           description || timer || closed;
}

FormChanges Changes(const FormState& before, const FormState& after)
{
    FormChanges changed;
    for (std::size_t i = 0; i < after.period.size(); ++i) {
        const BoxShown& was = before.period[i];
        const BoxShown& is = after.period[i];
        changed.boxText[i] = was.text != is.text;
        changed.boxVisible[i] = was.visible != is.visible;
        changed.boxEnabled[i] = was.enabled != is.enabled;
        // A value that is no number is the same as itself here.
        changed.boxValue[i] = !(was.value == is.value || (was.value != was.value && is.value != is.value));
    }
    for (std::size_t i = 0; i < after.arrowsVisible.size(); ++i) changed.arrows[i] = before.arrowsVisible[i] != after.arrowsVisible[i];
    for (std::size_t k = 0; k < after.items.size() && k < kMaxItems; ++k) {
        // A row that `before` lacks counts as changed, and its size is tested first so that the
        // read stays in range.
        changed.items[k] = k >= before.items.size() || before.items[k] != after.items[k];
    }
    changed.description = before.plotDescription != after.plotDescription;
    changed.timer = before.timerEnabled != after.timerEnabled;
    changed.closed = before.closed != after.closed;
    return changed;
}

}  // namespace kymora
