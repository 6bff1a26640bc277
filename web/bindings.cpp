// The game for the web page: one GameFlow per WebGame, and one call into
// the module for each event of the page.  Each call hands the event to the
// flow and answers with its update as one JSON text: what changed on the
// form, what to say, what to open, where the focus goes, and when the plot
// is to be drawn again its picture.  The page does what it says and nothing
// else.
//
// The module's interface is a set of plain C functions (below); kymora.js
// turns them into the WebGame class the page calls.  Texts go in through
// one input buffer and come out after their length.
//
// Every index that comes from the page is checked here: one out of range,
// not whole or not a number is an event that does nothing.

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "flow/about_text.h"
#include "flow/form_commands.h"
#include "flow/form_layout.h"
#include "flow/form_texts.h"
#include "flow/game_flow.h"

namespace kymora {
namespace {

// `index` when it is a whole number from 0 to count - 1.
std::optional<int> Index(double index, int count)
{
    if (!(index >= 0.0 && index < static_cast<double>(count)) || std::trunc(index) != index) return std::nullopt;
    return static_cast<int>(index);
}

// JSON text, written straight into one string.
class Json {
public:
    Json& Open() { return Put('{'); }
    Json& Close() { return Put('}').Next(); }
    Json& OpenArray() { return Put('['); }
    Json& CloseArray() { return Put(']').Next(); }
    // The name of the next member of an object.
    Json& Key(std::string_view name)
    {
        Text(name);
        text_.back() = ':';
        return *this;
    }
    Json& Text(std::string_view value)
    {
        Put('"');
        for (const char c : value) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                Put('\\').Put(c);
            } else if (byte < 0x20) {
                constexpr char hex[] = "0123456789abcdef";
                text_ += "\\u00";
                Put(hex[byte >> 4]).Put(hex[byte & 15]);
            } else {
                Put(c);
            }
        }
        return Put('"').Next();
    }
    Json& Bool(bool value)
    {
        text_ += value ? "true" : "false";
        return Next();
    }
    // A float, exactly, as JavaScript reads numbers; null when not finite.
    Json& Real(float value)
    {
        if (!std::isfinite(value)) {
            text_ += "null";
        } else {
            char digits[32];
            std::snprintf(digits, sizeof digits, "%.17g", static_cast<double>(value));
            text_ += digits;
        }
        return Next();
    }
    Json& Number(int value)
    {
        text_ += std::to_string(value);
        return Next();
    }
    std::string Take()
    {
        if (!text_.empty() && text_.back() == ',') text_.pop_back();
        return std::move(text_);
    }

private:
    Json& Put(char c)
    {
        // A value closes with a comma, which the close of its object or
        // array takes back.
        if ((c == '}' || c == ']') && !text_.empty() && text_.back() == ',') text_.pop_back();
        text_ += c;
        return *this;
    }
    Json& Next() { return Put(','); }

    std::string text_;
};

const char* OpensName(Opens open)
{
    switch (open) {
    case Opens::Help: return "help";
    case Opens::About: return "about";
    case Opens::Nothing: break;
    }
    return "";
}

// A control's id on the page: "plot", "period3", "up0", "down5".
std::string ControlId(const form_commands::Control& control)
{
    using form_commands::ControlKind;
    switch (control.kind) {
    case ControlKind::Plot: return "plot";
    case ControlKind::Box: return "period" + std::to_string(control.index);
    case ControlKind::Up: return "up" + std::to_string(control.index);
    case ControlKind::Down: return "down" + std::to_string(control.index);
    }
    return "";
}

// What an event changed, and nothing else:
//   {"period": [{"i", and of "text", "visible", "enabled", "value" (a
//    setting box's number, null when it is not finite) those that changed}],
//    "arrows": [{"i", "visible"}], "items": [{"row", "enabled", "checked"}],
//    "description", "timer", "closed" (each when it changed),
//    "redraw", "announce", "open": "" | "help" | "about", "focus": a
//    control's id, when the focus is to move there, "picture": the address
//    of the plot's picture, when `picture` holds one}
std::string UpdateJson(const FormUpdate& update, std::span<const std::uint32_t> picture)
{
    const FormState& form = update.form;
    const FormChanges& changed = update.changed;
    Json json;
    json.Open().Key("period").OpenArray();
    for (std::size_t i = 0; i < form.period.size(); ++i) {
        const BoxShown& box = form.period[i];
        if (!(changed.boxText[i] || changed.boxVisible[i] || changed.boxEnabled[i] || changed.boxValue[i])) continue;
        json.Open().Key("i").Number(static_cast<int>(i));
        if (changed.boxText[i]) json.Key("text").Text(box.text);
        if (changed.boxVisible[i]) json.Key("visible").Bool(box.visible);
        if (changed.boxEnabled[i]) json.Key("enabled").Bool(box.enabled);
        if (changed.boxValue[i] && i < static_cast<std::size_t>(kFirstSolutionBox)) json.Key("value").Real(box.value);
        json.Close();
    }
    json.CloseArray().Key("arrows").OpenArray();
    for (std::size_t i = 0; i < form.arrowsVisible.size(); ++i) {
        if (changed.arrows[i]) json.Open().Key("i").Number(static_cast<int>(i)).Key("visible").Bool(form.arrowsVisible[i]).Close();
    }
    json.CloseArray().Key("items").OpenArray();
    for (std::size_t k = 0; k < form.items.size(); ++k) {
        if (!changed.items[k] || form_commands::kItems[k].IsSeparator()) continue;
        json.Open().Key("row").Number(static_cast<int>(k)).Key("enabled").Bool(form.items[k].enabled);
        json.Key("checked").Bool(form.items[k].checked).Close();
    }
    json.CloseArray();
    if (changed.description) json.Key("description").Text(form.plotDescription);
    if (changed.timer) json.Key("timer").Bool(form.timerEnabled);
    if (changed.closed) json.Key("closed").Bool(form.closed);
    json.Key("redraw").Bool(update.redraw);
    json.Key("announce").Text(update.announce);
    json.Key("open").Text(OpensName(update.open));
    if (update.focus) json.Key("focus").Text(ControlId(*update.focus));
    if (!picture.empty()) json.Key("picture").Number(static_cast<int>(reinterpret_cast<std::uintptr_t>(picture.data())));
    return json.Close().Take();
}

// The page's game: the flow, with its picture in a canvas's byte order.
// The size the page last asked the plot's picture for is kept: an event
// that redraws the plot paints it at once, so that the page has the update
// and the picture from one call.
class WebGame final {
public:
    GameFlow& Flow() { return flow_; }

    // The picture, `width` x `height` device pixels at `ratio` device pixels
    // to the form pixel; empty when a size is not a real one.
    std::span<const std::uint32_t> Paint(double width, double height, double ratio)
    {
        const auto w = Index(width, kMaxPictureSide + 1);
        const auto h = Index(height, kMaxPictureSide + 1);
        if (!w || !h) return {};
        size_ = {*w, *h, ratio};
        return Repaint();
    }
    // The picture at the size last asked for, for an update that redraws.
    std::span<const std::uint32_t> Repaint()
    {
        if (!size_) return {};
        return flow_.Picture(size_->width, size_->height, size_->ratio);
    }

private:
    GameFlow flow_{PlotSize{}, PixelOrder::Rgba};
    struct Size {
        int width, height;
        double ratio;
    };
    std::optional<Size> size_;
};

// --- Texts and pictures out, text in -----------------------------------------

std::string input;

std::string_view Input(std::size_t length) { return std::string_view(input).substr(0, length); }

// An answer is its length in bytes, four of them little-endian, then
// its bytes.
std::string resultText;

const char* Answer(std::string text)
{
    const auto size = static_cast<std::uint32_t>(text.size());
    resultText.assign({static_cast<char>(size & 0xff), static_cast<char>((size >> 8) & 0xff),
                       static_cast<char>((size >> 16) & 0xff), static_cast<char>(size >> 24)});
    resultText += text;
    return resultText.data();
}

// An event's update; with a redraw, the picture too, at the size last
// asked for.
const char* Answer(WebGame& game, const FormUpdate& update)
{
    return Answer(UpdateJson(update, update.redraw ? game.Repaint() : std::span<const std::uint32_t>()));
}

// --- The contract -------------------------------------------------------------

// What the page must agree on with the module, as JSON: the form's words,
// its menus and their items (the command table), the tab order, the form's
// layout in form pixels, the timer's delay, the About box and the help.
std::string Contract()
{
    namespace layout = form_layout;
    Json json;
    json.Open();
    json.Key("boxes").Number(kPeriodBoxes).Key("firstSolutionBox").Number(kFirstSolutionBox);
    json.Key("waves").Number(kMaxWaves);

    json.Key("texts").Open();
    for (const auto& t : form_text::kNamedTexts) json.Key(t.key).Text(t.text);
    json.Close();
    json.Key("names").Open();
    for (const auto& [key, name] : {std::pair{"period", &form_text::PeriodName}, std::pair{"up", &form_text::UpName},
                                    std::pair{"down", &form_text::DownName}}) {
        json.Key(key).OpenArray();
        for (int i = 0; i < (name == &form_text::PeriodName ? kPeriodBoxes : kMaxWaves); ++i) json.Text(name(i));
        json.CloseArray();
    }
    json.Close();

    json.Key("menus").OpenArray();
    for (const auto& menu : form_commands::kMenus) json.Open().Key("name").Text(menu.name).Key("caption").Text(menu.caption).Close();
    json.CloseArray();
    json.Key("items").OpenArray();
    for (const auto& item : form_commands::kItems) {
        json.Open().Key("menu").Number(static_cast<int>(item.menu)).Key("name").Text(item.name);
        if (!item.IsSeparator()) json.Key("caption").Text(item.caption);
        json.Key("separator").Bool(item.IsSeparator());
        json.Key("checkable").Bool(item.state == form_commands::ItemState::Checked);
        // Which of its states the game sets: "fixed", "enabled" or "checked".
        json.Key("state").Text(item.state == form_commands::ItemState::Fixed     ? "fixed"
                               : item.state == form_commands::ItemState::Enabled ? "enabled"
                                                                                 : "checked");
        json.Close();
    }
    json.CloseArray();

    json.Key("tabOrder").OpenArray();
    for (const auto& control : form_commands::kTabOrder) json.Text(ControlId(control));
    json.CloseArray();

    static constexpr struct {
        const char* name;
        int value;
    } kLayout[] = {
        {"clientWidth", layout::kClientWidth},
        {"clientHeight", layout::kClientHeight},
        {"plotLeft", layout::kPlotLeft},
        {"plotTop", layout::kPlotTop},
        {"plotWidth", layout::kPlotWidth},
        {"plotHeight", layout::kPlotHeight},
        {"plotBorder", layout::kPlotBorder},
        {"plotInsideWidth", layout::kPlotInsideWidth},
        {"plotInsideHeight", layout::kPlotInsideHeight},
        {"columnPitch", layout::kColumnPitch},
        {"boxLeft", layout::kBoxLeft},
        {"boxWidth", layout::kBoxWidth},
        {"boxHeight", layout::kBoxHeight},
        {"settingTop", layout::kSettingTop},
        {"solutionTop", layout::kSolutionTop},
        {"arrowLeft", layout::kArrowLeft},
        {"arrowSize", layout::kArrowSize},
        {"upTop", layout::kUpTop},
        {"downTop", layout::kDownTop},
    };
    json.Key("layout").Open();
    for (const auto& number : kLayout) json.Key(number.name).Number(number.value);
    json.Close();
    json.Key("timer1IntervalMs").Number(layout::kTimer1IntervalMs);

    json.Key("about").Open().Key("title").Text(about_text::kTitle).Key("lines").OpenArray();
    for (const char* line : about_text::kLines) json.Text(line);
    json.CloseArray().Close();
    // The help document, served beside the page.
    json.Key("helpFile").Text("help.html");
    return json.Close().Take();
}

}  // namespace
}  // namespace kymora

using kymora::WebGame;

extern "C" {

EMSCRIPTEN_KEEPALIVE char* kymora_input(std::size_t length)
{
    kymora::input.resize(length);
    return kymora::input.data();
}

EMSCRIPTEN_KEEPALIVE const char* kymora_contract() { return kymora::Answer(kymora::Contract()); }

EMSCRIPTEN_KEEPALIVE WebGame* kymora_game_new() { return new WebGame(); }
EMSCRIPTEN_KEEPALIVE void kymora_game_delete(WebGame* game) { delete game; }

// --- One call for each event, answered with the update ---------------------------

EMSCRIPTEN_KEEPALIVE const char* kymora_game_load(WebGame* game) { return kymora::Answer(*game, game->Flow().Load()); }

// The menu item named by the input buffer ("NewGameMenu") was chosen.
EMSCRIPTEN_KEEPALIVE const char* kymora_game_menu(WebGame* game, std::size_t length)
{
    return kymora::Answer(*game, game->Flow().Menu(kymora::Input(length)));
}

EMSCRIPTEN_KEEPALIVE const char* kymora_game_up(WebGame* game, double wave)
{
    return kymora::Answer(*game, game->Flow().Up(kymora::Index(wave, kymora::kMaxWaves).value_or(-1)));
}

EMSCRIPTEN_KEEPALIVE const char* kymora_game_down(WebGame* game, double wave)
{
    return kymora::Answer(*game, game->Flow().Down(kymora::Index(wave, kymora::kMaxWaves).value_or(-1)));
}

// Setting box `box` now holds the text in the input buffer, put there by the
// player.
EMSCRIPTEN_KEEPALIVE const char* kymora_game_typed(WebGame* game, double box, std::size_t length)
{
    return kymora::Answer(
        *game, game->Flow().Typed(kymora::Index(box, kymora::kPeriodBoxes).value_or(-1), std::string(kymora::Input(length))));
}

EMSCRIPTEN_KEEPALIVE const char* kymora_game_timer(WebGame* game) { return kymora::Answer(*game, game->Flow().Timer()); }

// A click or a tap on the plot, or Space or Return on it.
EMSCRIPTEN_KEEPALIVE const char* kymora_game_plot_pressed(WebGame* game)
{
    return kymora::Answer(*game, game->Flow().PlotPressed());
}

// The focus came to the control at `at` in the tab order.
EMSCRIPTEN_KEEPALIVE void kymora_game_focused(WebGame* game, double at)
{
    if (const auto k = kymora::Index(at, static_cast<int>(std::size(kymora::form_commands::kTabOrder)))) {
        game->Flow().Focused(kymora::form_commands::kTabOrder[static_cast<std::size_t>(*k)]);
    }
}

// The plot's picture, RGBA, `width` x `height` device pixels; a null
// address when a size is not a real one.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* kymora_game_paint(WebGame* game, double width, double height, double ratio)
{
    const auto pixels = game->Paint(width, height, ratio);
    return pixels.empty() ? nullptr : pixels.data();
}

}  // extern "C"
