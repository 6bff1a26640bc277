// The game for the web page: one GameFlow per WebGame, and one call into
// the module for each event of the page.  Each call hands the event to the
// flow and answers with what the form now shows, as one JSON text (the
// form's value, FormUpdate): the page shows that and nothing else.
//
// The module's interface is a set of plain C functions (below); kymora.js
// turns them into the WebGame class the page calls.  Texts go in through
// one input buffer and come out as a pointer and a length.
//
// Every index that comes from the page is checked here: one out of range,
// not whole or not a number is an event that does nothing.
//
// The tests' build of the module (KYMORA_WEB_TEST_CALLS) adds the calls
// that only tests need: a load with a seeded draw, the state and its trace,
// and the number text on its own.

#include <emscripten/emscripten.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "display/plot_picture.h"
#include "display/trace.h"
#include "flow/about_text.h"
#include "flow/form_commands.h"
#include "flow/form_layout.h"
#include "flow/form_texts.h"
#include "flow/game_flow.h"
#include "model/number_text.h"
#include "model/puzzle_state.h"

namespace kymora {
namespace {

constexpr PlotSize kPlotInside{};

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
    Json& Number(std::uint64_t value)
    {
        text_ += std::to_string(value);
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

// What an event says the page now shows:
//   {"period": [{"text", "visible", "enabled", "value" (settings alone: a
//    number, or null when it is not finite)} × 12], "arrows": [6 × bool],
//    "items": [{"enabled", "checked"} per row of the command table],
//    "description", "announcement", "announcements", "timer", "closed",
//    "redraw", "open": "" | "help" | "about"}
std::string UpdateJson(const FormUpdate& update, const PuzzleState& state)
{
    const FormState& form = update.form;
    Json json;
    json.Open().Key("period").OpenArray();
    for (std::size_t i = 0; i < form.period.size(); ++i) {
        const BoxShown& box = form.period[i];
        json.Open().Key("text").Text(box.text).Key("visible").Bool(box.visible).Key("enabled").Bool(box.enabled);
        // A setting box's value is the period the game holds for it.
        if (i < static_cast<std::size_t>(kFirstSolutionBox)) json.Key("value").Real(state.periodSetting[i]);
        json.Close();
    }
    json.CloseArray().Key("arrows").OpenArray();
    for (const bool shown : form.arrowsVisible) json.Bool(shown);
    json.CloseArray().Key("items").OpenArray();
    for (const ItemShown& item : form.items) {
        json.Open().Key("enabled").Bool(item.enabled).Key("checked").Bool(item.checked).Close();
    }
    json.CloseArray();
    json.Key("description").Text(form.plotDescription);
    json.Key("announcement").Text(form.announcement);
    json.Key("announcements").Number(std::uint64_t{form.announcements});
    json.Key("timer").Bool(form.timerEnabled);
    json.Key("closed").Bool(form.closed);
    json.Key("redraw").Bool(update.redraw);
    json.Key("open").Text(OpensName(update.open));
    return json.Close().Take();
}

// A draw of [0, 1) values that depends on nothing but `seed`: a 64-bit
// linear congruential generator whose top 24 bits make k / 2^24.
class SeededDraw {
public:
    explicit SeededDraw(std::uint64_t seed) : state_(seed) {}
    float operator()()
    {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return static_cast<float>(state_ >> 40) / 16777216.0f;
    }

private:
    std::uint64_t state_;
};

// The page's game: the flow, and the plot's picture of its state.
class WebGame final {
public:
    // A load starts from the form as it is before its first load, as a page
    // loaded anew does.  The plot size is that of the desktop plot's inside;
    // any other size the page names is taken when it is a real one.
    FormUpdate Load(double plotWidth, double plotHeight)
    {
        const auto real = [](double v) { return std::isfinite(v) && v >= 1.0 && v <= 1e6; };
        flow_.emplace(real(plotWidth) && real(plotHeight)
                          ? PlotSize{static_cast<float>(plotWidth), static_cast<float>(plotHeight)}
                          : kPlotInside);
        return flow_->Load();
    }
    FormUpdate LoadSeeded(double seed)
    {
        const double whole = std::isfinite(seed) ? std::fabs(std::trunc(seed)) : 0.0;
        flow_.emplace(flow_->Plot());
        return flow_->Load(SeededDraw(static_cast<std::uint64_t>(std::fmod(whole, 18446744073709551616.0))));
    }

    GameFlow& Flow() { return *flow_; }
    const GameFlow& Flow() const { return *flow_; }

    // The plot's picture of the current state, `width` x `height` device
    // pixels at `ratio` device pixels to the form pixel; empty when a size
    // is not a real one.
    std::span<const std::uint8_t> Paint(double width, double height, double ratio)
    {
        const auto w = Index(width, kMaxPictureSide + 1);
        const auto h = Index(height, kMaxPictureSide + 1);
        if (!w || !h) return {};
        const PuzzleState& state = flow_->State();
        const PlotSize plot = flow_->Plot();
        const auto pixels = plot == kPlotInside
                                ? picture_.Paint(*w, *h, ratio, kPlotWidth, kPlotHeight, state)
                                : picture_.Paint(*w, *h, ratio, kPlotWidth, kPlotHeight,
                                                 ComputeTrace(state, plot.width, plot.height));
        if (!pixels.empty()) {
            painted_ = Painted{state, plot};
            ++paints_;
        }
        return {reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size_bytes()};
    }
    std::uint64_t Paints() const { return paints_; }

    // The trace the last paint showed, for the tests.
    std::optional<Trace> PaintedTrace() const
    {
        if (!painted_) return std::nullopt;
        return ComputeTrace(painted_->state, painted_->plot.width, painted_->plot.height);
    }

private:
    std::optional<GameFlow> flow_{kPlotInside};  // made anew by each load
    PlotPicture picture_{PixelOrder::Rgba};
    std::uint64_t paints_ = 0;
    struct Painted {
        PuzzleState state;
        PlotSize plot;
    };
    std::optional<Painted> painted_;
};

// --- Texts and arrays out, text in --------------------------------------------

std::string input;

std::string_view Input(std::size_t length) { return std::string_view(input).substr(0, length); }

std::string resultText;
std::size_t resultSize = 0;

const char* Answer(std::string text)
{
    resultText = std::move(text);
    resultSize = resultText.size();
    return resultText.data();
}

const char* Answer(const WebGame& game, const FormUpdate& update)
{
    return Answer(UpdateJson(update, game.Flow().State()));
}

template <typename T>
const T* Answer(std::span<const T> values)
{
    resultSize = values.size();
    return values.data();
}

// --- The contract -------------------------------------------------------------

// What the page must agree on with the module, as JSON: the form's words,
// its menus and their items (the command table), the tab order, the form's
// layout in form pixels, the timer's delay, the About box and the help.
std::string Contract()
{
    namespace layout = form_layout;
    using form_commands::ControlKind;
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
    for (const auto& control : form_commands::kTabOrder) {
        switch (control.kind) {
        case ControlKind::Plot: json.Text("plot"); break;
        case ControlKind::Box: json.Text("period" + std::to_string(control.index)); break;
        case ControlKind::Up: json.Text("up" + std::to_string(control.index)); break;
        case ControlKind::Down: json.Text("down" + std::to_string(control.index)); break;
        }
    }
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

EMSCRIPTEN_KEEPALIVE std::size_t kymora_result_size() { return kymora::resultSize; }

EMSCRIPTEN_KEEPALIVE const char* kymora_contract() { return kymora::Answer(kymora::Contract()); }

EMSCRIPTEN_KEEPALIVE WebGame* kymora_game_new() { return new WebGame(); }
EMSCRIPTEN_KEEPALIVE void kymora_game_delete(WebGame* game) { delete game; }

// --- One call for each event, answered with the form ---------------------------

EMSCRIPTEN_KEEPALIVE const char* kymora_game_load(WebGame* game, double plotWidth, double plotHeight)
{
    return kymora::Answer(*game, game->Load(plotWidth, plotHeight));
}

// The item in row `row` of the command table was chosen.
EMSCRIPTEN_KEEPALIVE const char* kymora_game_menu(WebGame* game, double row)
{
    const auto k = kymora::Index(row, static_cast<int>(kymora::form_commands::kItemCount));
    return kymora::Answer(*game, game->Flow().Menu(k ? static_cast<std::size_t>(*k) : kymora::form_commands::kItemCount));
}

EMSCRIPTEN_KEEPALIVE const char* kymora_game_up(WebGame* game, double wave)
{
    return kymora::Answer(*game, game->Flow().Up(kymora::Index(wave, kymora::kMaxWaves).value_or(-1)));
}

EMSCRIPTEN_KEEPALIVE const char* kymora_game_down(WebGame* game, double wave)
{
    return kymora::Answer(*game, game->Flow().Down(kymora::Index(wave, kymora::kMaxWaves).value_or(-1)));
}

// The player left setting box `box` holding the text in the input buffer.
EMSCRIPTEN_KEEPALIVE const char* kymora_game_typed(WebGame* game, double box, std::size_t length)
{
    return kymora::Answer(
        *game, game->Flow().Typed(kymora::Index(box, kymora::kPeriodBoxes).value_or(-1), std::string(kymora::Input(length))));
}

EMSCRIPTEN_KEEPALIVE const char* kymora_game_timer(WebGame* game) { return kymora::Answer(*game, game->Flow().Timer()); }

// --- The plot's picture ---------------------------------------------------------

EMSCRIPTEN_KEEPALIVE const std::uint8_t* kymora_game_paint(WebGame* game, double width, double height, double ratio)
{
    return kymora::Answer(game->Paint(width, height, ratio));
}

EMSCRIPTEN_KEEPALIVE double kymora_game_paints(const WebGame* game) { return static_cast<double>(game->Paints()); }

#ifdef KYMORA_WEB_TEST_CALLS
// --- For the tests alone ----------------------------------------------------------

// The form as it is, without an event.
EMSCRIPTEN_KEEPALIVE const char* kymora_test_form(const WebGame* game)
{
    return kymora::Answer(*game, kymora::FormUpdate{game->Flow().Form()});
}

EMSCRIPTEN_KEEPALIVE const char* kymora_test_load_seeded(WebGame* game, double seed)
{
    return kymora::Answer(*game, game->LoadSeeded(seed));
}

// Wave i's (0 to 5) hidden period, or its setting when `setting` is set.
EMSCRIPTEN_KEEPALIVE double kymora_test_wave(const WebGame* game, int setting, int i)
{
    if (i < 0 || i >= kymora::kMaxWaves) return 0.0;
    const kymora::PuzzleState& s = game->Flow().State();
    const auto at = static_cast<std::size_t>(i);
    return static_cast<double>(setting != 0 ? s.periodSetting[at] : s.solution[at]);
}
EMSCRIPTEN_KEEPALIVE int kymora_test_wave_count(const WebGame* game) { return game->Flow().State().waveCount; }
EMSCRIPTEN_KEEPALIVE int kymora_test_high_fidelity(const WebGame* game) { return game->Flow().State().highFidelity; }
EMSCRIPTEN_KEEPALIVE double kymora_test_plot_size(const WebGame* game, int height)
{
    const kymora::PlotSize plot = game->Flow().Plot();
    return static_cast<double>(height != 0 ? plot.height : plot.width);
}

namespace {
std::array<float, 2 + 2 * kymora::TraceSamples> traceNumbers;

const float* Numbers(const kymora::Trace& trace)
{
    traceNumbers[0] = trace.start.x;
    traceNumbers[1] = trace.start.y;
    for (std::size_t k = 0; k < trace.points.size(); ++k) {
        traceNumbers[2 + 2 * k] = trace.points[k].x;
        traceNumbers[3 + 2 * k] = trace.points[k].y;
    }
    return kymora::Answer(std::span<const float>(traceNumbers));
}
}  // namespace

// start.x, start.y, then x and y of each of the trace's points, as
// ComputeTrace gives them for the plot; the same for the trace the last
// paint showed (none before the first paint).
EMSCRIPTEN_KEEPALIVE const float* kymora_test_trace(const WebGame* game)
{
    const kymora::PlotSize plot = game->Flow().Plot();
    return Numbers(kymora::ComputeTrace(game->Flow().State(), plot.width, plot.height));
}
EMSCRIPTEN_KEEPALIVE const float* kymora_test_painted(const WebGame* game)
{
    const auto trace = game->PaintedTrace();
    if (!trace) return kymora::Answer(std::span<const float>());
    return Numbers(*trace);
}

EMSCRIPTEN_KEEPALIVE const char* kymora_test_format_number(float v) { return kymora::Answer(kymora::FormatNumber(v)); }
EMSCRIPTEN_KEEPALIVE double kymora_test_parse_number(std::size_t length)
{
    return kymora::ParseNumber(kymora::Input(length));
}
#endif

}  // extern "C"
