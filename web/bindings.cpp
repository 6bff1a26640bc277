// The game for the web page: WebGame is the page's form.  It holds what the
// page shows (the boxes' texts, which controls are shown, enabled and
// checked, the trace in words) and hands every event of the page to the
// game's flow, which decides everything.  The page draws from a snapshot of
// it and never decides a rule of its own.
//
// The module's interface is a set of plain C functions (below); the
// JavaScript in kymora.js turns them into the WebGame class and the
// functions the page calls.  Texts go in through one input buffer and come
// out as a pointer and a length (they may hold NUL characters).
//
// Every index and name that comes from the page is checked here: one out of
// range, not whole or not a number is ignored by a command and gives an
// empty or false answer from a getter.

#include <emscripten/emscripten.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "display/plot_picture.h"
#include "display/trace.h"
#include "model/number_text.h"
#include "model/puzzle_state.h"
#include "flow/about_text.h"
#include "flow/form_commands.h"
#include "flow/form_layout.h"
#include "flow/form_texts.h"
#include "flow/game_flow.h"

namespace kymora {
namespace {

// The plot's inside in form pixels, as on the desktop; the page scales the
// drawing, never the trace.
constexpr PlotSize kPlotInside{static_cast<float>(form_layout::kPlotInsideWidth),
                               static_cast<float>(form_layout::kPlotInsideHeight)};

// Where each flag of WebGame::shown() lies: bit kBoxVisible + i for box i
// (0-11) shown, kBoxEnabled + i for it enabled, kArrowsVisible + i for wave
// i's (0-5) arrows shown, kMenuEnabled + item for a menu item enabled (in
// MenuItem's order), then High Fidelity checked and the form closed.  A
// double holds all 35 bits exactly.
namespace shown_bit {
constexpr int kBoxVisible = 0;
constexpr int kBoxEnabled = kBoxVisible + kPeriodBoxes;
constexpr int kArrowsVisible = kBoxEnabled + kPeriodBoxes;
constexpr int kMenuEnabled = kArrowsVisible + kMaxWaves;
constexpr int kHighFidelityChecked = kMenuEnabled + 3;
constexpr int kClosed = kHighFidelityChecked + 1;
static_assert(kClosed < 53, "every flag fits in a double's mantissa");
}  // namespace shown_bit

// `index` when it is a whole number from 0 to count - 1.
std::optional<int> Index(double index, int count)
{
    if (!(index >= 0.0 && index < static_cast<double>(count)) || std::trunc(index) != index) return std::nullopt;
    return static_cast<int>(index);
}

std::size_t At(int index) { return static_cast<std::size_t>(index); }

// The menu items whose state the game sets, by their short names
// ("AddWave" for AddWaveMenu), in the command table's order.
struct StatefulItem {
    std::string_view name;
    std::size_t row;
};
constexpr auto kStatefulItems = [] {
    constexpr std::size_t count = [] {
        std::size_t n = 0;
        for (const auto& row : form_commands::kItems) n += row.state != form_commands::ItemState::Fixed;
        return n;
    }();
    std::array<StatefulItem, count> items{};
    std::size_t k = 0;
    for (std::size_t row = 0; row < form_commands::kItemCount; ++row) {
        const std::string_view name = form_commands::kItems[row].name;
        if (form_commands::kItems[row].state != form_commands::ItemState::Fixed) {
            items[k++] = {name.substr(0, name.size() - std::string_view("Menu").size()), row};
        }
    }
    return items;
}();

static_assert(kStatefulItems.size() == 3, "WebGame::shown() has room for three stateful items");

std::optional<std::size_t> ItemNamed(std::string_view name)
{
    for (const auto& item : kStatefulItems) {
        if (name == item.name) return item.row;
    }
    return std::nullopt;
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

class WebGame final {
public:
    WebGame() { flow_.emplace(kPlotInside); }
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    // The load sequence, on a form as it is before its first load: loading
    // again starts afresh, as a page loaded anew does (only the counters go
    // on counting).  The plot size is that of the desktop plot's inside; any
    // other size the page names is taken when it is a real one.
    void load(double plotWidth, double plotHeight)
    {
        UsePlotSize(plotWidth, plotHeight);
        lastAnnouncements_ = 0;
        Show(flow_.emplace(plot_).Load());
    }
    void loadSeeded(double seed)
    {
        const double whole = std::isfinite(seed) ? std::fabs(std::trunc(seed)) : 0.0;
        lastAnnouncements_ = 0;
        Show(flow_.emplace(plot_).Load(SeededDraw(static_cast<std::uint64_t>(std::fmod(whole, 18446744073709551616.0)))));
    }

    void Timer1_Timer() { Show(flow_->Timer()); }
    // The menu item of row `row` of the command table.
    void MenuCommand(std::size_t row) { Show(flow_->Menu(row)); }
    void Up_Click(double index)
    {
        if (const auto i = Index(index, kMaxWaves)) Show(flow_->Up(*i));
    }
    void Down_Click(double index)
    {
        if (const auto i = Index(index, kMaxWaves)) Show(flow_->Down(*i));
    }

    // The player typed into setting box `index`, which now holds `text`.
    void type(double index, const std::string& text)
    {
        if (const auto i = Index(index, kFirstSolutionBox)) Show(flow_->Typed(*i, text));
    }

// --- What the page shows -------------------------------------------------
    std::string boxText(double index) const
    {
        const auto i = Index(index, kPeriodBoxes);
        return i ? Form().period[At(*i)].text : std::string();
    }
    bool boxVisible(double index) const
    {
        const auto i = Index(index, kPeriodBoxes);
        return i && Form().period[At(*i)].visible;
    }
    bool boxEnabled(double index) const
    {
        const auto i = Index(index, kPeriodBoxes);
        return i && Form().period[At(*i)].enabled;
    }
    bool arrowsVisible(double index) const
    {
        const auto i = Index(index, kMaxWaves);
        return i && Form().arrowsVisible[At(*i)];
    }
    bool menuEnabled(const std::string& name) const
    {
        const auto item = ItemNamed(name);
        return item && Form().items[*item].enabled;
    }
    bool menuChecked(const std::string& name) const
    {
        const auto item = ItemNamed(name);
        return item && Form().items[*item].checked;
    }
    // Every flag above in one number, so that the page reads them with one
    // call after each event; shown_bit says where each one lies.
    double shown() const
    {
        std::uint64_t bits = 0;
        const auto put = [&bits](int bit, bool on) {
            if (on) bits |= std::uint64_t{1} << bit;
        };
        const FormState& form = Form();
        for (int i = 0; i < kPeriodBoxes; ++i) {
            put(shown_bit::kBoxVisible + i, form.period[At(i)].visible);
            put(shown_bit::kBoxEnabled + i, form.period[At(i)].enabled);
        }
        for (int i = 0; i < kMaxWaves; ++i) put(shown_bit::kArrowsVisible + i, form.arrowsVisible[At(i)]);
        int bit = shown_bit::kMenuEnabled;
        for (const auto& item : kStatefulItems) put(bit++, form.items[item.row].enabled);
        put(shown_bit::kHighFidelityChecked, form.items[form_commands::Row("HighFidelityMenu")].checked);
        put(shown_bit::kClosed, form.closed);
        return static_cast<double>(bits);
    }
    std::string description() const { return Form().plotDescription; }
    bool closed() const { return Form().closed; }
    bool timerEnabled() const { return Form().timerEnabled; }
    // What the last event asked the page to open: 0 nothing, 1 the help, 2 the About box.
    double opened() const { return static_cast<double>(opened_); }
    double redraws() const { return static_cast<double>(redraws_); }
    double descriptions() const { return static_cast<double>(descriptions_); }
    const std::string& announcement() const { return announcement_; }
    double announcements() const { return static_cast<double>(announcements_); }
    double plotWidth() const { return static_cast<double>(plot_.width); }
    double plotHeight() const { return static_cast<double>(plot_.height); }

    // start.x, start.y, then x and y of each of the trace's points, as
    // ComputeTrace gives them for the plot.
    std::span<const float> tracePoints()
    {
        trace_ = CurrentTrace();
        return trace_;
    }

    // The plot with the game's trace, painted for a canvas of `width` x
    // `height` device pixels at `ratio` device pixels to the form pixel: its
    // pixels as RGBA bytes, kept until the next paint; empty when the size
    // is not whole and real.
    std::span<const std::uint8_t> paintPlot(double width, double height, double ratio)
    {
        const auto w = Index(width, kMaxPictureSide + 1);
        const auto h = Index(height, kMaxPictureSide + 1);
        if (!w || !h) return {};
        const PuzzleState& state = flow_->State();
        // The trace for the plot's own inside, computed only as far as it
        // shows; one for another size the page named, whole.
        const bool inside = plot_.width == kPlotInside.width && plot_.height == kPlotInside.height;
        const auto pixels =
            inside ? picture_.Paint(*w, *h, ratio, kPlotWidth, kPlotHeight, state)
                   : picture_.Paint(*w, *h, ratio, kPlotWidth, kPlotHeight, ComputeTrace(state, plot_.width, plot_.height));
        if (!pixels.empty()) {
            painted_ = Painted{state, plot_};
            ++paints_;
        }
        return {reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size_bytes()};
    }
    // Where the last paint that gave pixels changed those of the paint
    // before it: x, y, width and height of each rectangle, in device
    // pixels; the whole picture after a paint of a new size or ratio.
    std::span<const std::int32_t> paintedChanges() const
    {
        static_assert(sizeof(PixelRect) == 4 * sizeof(std::int32_t) && sizeof(int) == sizeof(std::int32_t));
        const auto rects = picture_.Changed();
        return {reinterpret_cast<const std::int32_t*>(rects.data()), 4 * rects.size()};
    }
    // How many paints have given pixels: the page's canvas shows the last
    // one it put, and the changes it is told are those from the paint
    // before.
    double paints() const { return static_cast<double>(paints_); }
    // The trace points the plot was last painted from, as tracePoints gives
    // them; empty before the first paint.
    std::span<const float> paintedPoints()
    {
        if (!painted_) return {};
        paintedTrace_ = Numbers(ComputeTrace(painted_->state, painted_->plot.width, painted_->plot.height));
        return paintedTrace_;
    }

    // The puzzle: the waves in play, the fidelity, and the hidden periods and
    // settings of all six waves.
    const PuzzleState& state() const { return flow_->State(); }

private:
    using TraceNumbers = std::array<float, 2 + 2 * TraceSamples>;

    TraceNumbers CurrentTrace() const { return Numbers(ComputeTrace(flow_->State(), plot_.width, plot_.height)); }

    static TraceNumbers Numbers(const Trace& trace)
    {
        TraceNumbers numbers{};
        numbers[0] = trace.start.x;
        numbers[1] = trace.start.y;
        for (std::size_t k = 0; k < trace.points.size(); ++k) {
            numbers[2 + 2 * k] = trace.points[k].x;
            numbers[3 + 2 * k] = trace.points[k].y;
        }
        return numbers;
    }

    const FormState& Form() const { return flow_->Form(); }

    // Takes what an event says the page now shows, counting the redraws,
    // descriptions and announcements it asks for.
    void Show(const FormUpdate& update)
    {
        if (update.redraw) ++redraws_;
        if (update.form.plotDescription != description_) {
            description_ = update.form.plotDescription;
            ++descriptions_;
        }
        if (update.form.announcements != lastAnnouncements_) {
            lastAnnouncements_ = update.form.announcements;
            announcement_ = update.form.announcement;
            ++announcements_;
        }
        opened_ = static_cast<int>(update.open);
    }

    void UsePlotSize(double width, double height)
    {
        const auto real = [](double v) { return std::isfinite(v) && v >= 1.0 && v <= 1e6; };
        plot_ = real(width) && real(height) ? PlotSize{static_cast<float>(width), static_cast<float>(height)}
                                            : kPlotInside;
    }

    PlotSize plot_ = kPlotInside;
    std::uint64_t redraws_ = 0;
    std::uint64_t descriptions_ = 0;
    std::uint64_t paints_ = 0;
    std::string description_;
    std::string announcement_;
    std::uint64_t announcements_ = 0;
    unsigned lastAnnouncements_ = 0;  // the count of the flow in hand
    int opened_ = 0;
    std::optional<GameFlow> flow_;  // made anew by each load
    PlotPicture picture_{PixelOrder::Rgba};
    // The game and the plot size of the last paint.
    struct Painted {
        PuzzleState state;
        PlotSize plot;
    };
    std::optional<Painted> painted_;
    TraceNumbers paintedTrace_{};
    TraceNumbers trace_{};
};

// --- The form's words and number text, for the page ----------------------------

std::string FormText(const std::string& key)
{
    for (const auto& t : form_text::kNamedTexts) {
        if (key == t.key) return t.text;
    }
    // The menus' captions, by the names of their controls.
    for (const auto& menu : form_commands::kMenus) {
        if (key == menu.name) return menu.caption;
    }
    for (const auto& item : form_commands::kItems) {
        if (key == item.name && item.caption) return item.caption;
    }
    return {};
}

std::string PeriodName(double index)
{
    const auto i = Index(index, kPeriodBoxes);
    return i ? form_text::PeriodName(*i) : std::string();
}
std::string UpName(double index)
{
    const auto i = Index(index, kMaxWaves);
    return i ? form_text::UpName(*i) : std::string();
}
std::string DownName(double index)
{
    const auto i = Index(index, kMaxWaves);
    return i ? form_text::DownName(*i) : std::string();
}

// --- The module's interface -----------------------------------------------------

// Texts from the page: written into this buffer, then read by the call that
// names their length.
std::string input;

std::string_view Input(std::size_t length) { return std::string_view(input).substr(0, length); }

// The last text or array given to the page: its bytes stay here until the
// next answer, and the page reads them through a pointer and resultSize.
std::string resultText;
std::size_t resultSize = 0;

const char* Answer(std::string text)
{
    resultText = std::move(text);
    resultSize = resultText.size();
    return resultText.data();
}

template <typename T>
const T* Answer(std::span<const T> values)
{
    resultSize = values.size();
    return values.data();
}

// --- The contract with the page -------------------------------------------------
// The page calls the module with codes: of an event, a flag, a number and a
// kind of name.  Each code is a place in one of the tables below, and the
// page learns them by name from kymora_contract(), with everything else it
// must agree on: the bit layout of shown(), the counts of boxes and waves,
// the form's layout and the timer's delay.  Nothing is numbered twice.

// The events of the page's form, by the name of their handler: the timer,
// each menu command, and the arrows.
enum class EventKind { Timer, MenuCommand, Up, Down };
struct EventEntry {
    const char* name;
    const char* suffix;  // after the name
    EventKind kind;
    std::size_t command;  // a menu command's row in the command table
};

constexpr auto kEvents = [] {
    constexpr std::size_t commands = [] {
        std::size_t n = 0;
        for (const auto& row : form_commands::kItems) n += !row.IsSeparator();
        return n;
    }();
    std::array<EventEntry, commands + 3> all{};
    all[0] = {"Timer1_Timer", "", EventKind::Timer, 0};
    std::size_t k = 1;
    for (std::size_t row = 0; row < form_commands::kItemCount; ++row) {
        if (!form_commands::kItems[row].IsSeparator()) {
            all[k++] = {form_commands::kItems[row].name, "_Click", EventKind::MenuCommand, row};
        }
    }
    all[commands + 1] = {"Up_Click", "", EventKind::Up, 0};
    all[commands + 2] = {"Down_Click", "", EventKind::Down, 0};
    return all;
}();

void Call(WebGame& game, const EventEntry& event, double index)
{
    switch (event.kind) {
    case EventKind::Timer: game.Timer1_Timer(); break;
    case EventKind::MenuCommand: game.MenuCommand(event.command); break;
    case EventKind::Up: game.Up_Click(index); break;
    case EventKind::Down: game.Down_Click(index); break;
    }
}

// The flags of one control.
struct FlagEntry {
    const char* name;
    bool (WebGame::*get)(double) const;
};
constexpr FlagEntry kFlags[] = {
    {"boxVisible", &WebGame::boxVisible},
    {"boxEnabled", &WebGame::boxEnabled},
    {"arrowsVisible", &WebGame::arrowsVisible},
};

// The game's counters, sizes and state.
struct NumberEntry {
    const char* name;
    double (*get)(const WebGame&);
};
constexpr NumberEntry kNumbers[] = {
    {"closed", [](const WebGame& g) { return g.closed() ? 1.0 : 0.0; }},
    {"timerEnabled", [](const WebGame& g) { return g.timerEnabled() ? 1.0 : 0.0; }},
    {"redraws", [](const WebGame& g) { return g.redraws(); }},
    {"descriptions", [](const WebGame& g) { return g.descriptions(); }},
    {"plotWidth", [](const WebGame& g) { return g.plotWidth(); }},
    {"plotHeight", [](const WebGame& g) { return g.plotHeight(); }},
    {"waveCount", [](const WebGame& g) { return static_cast<double>(g.state().waveCount); }},
    {"highFidelity", [](const WebGame& g) { return g.state().highFidelity ? 1.0 : 0.0; }},
    {"announcements", [](const WebGame& g) { return g.announcements(); }},
    {"paints", [](const WebGame& g) { return g.paints(); }},
    {"opened", [](const WebGame& g) { return g.opened(); }},
};

// The names assistive technology gives the controls, by kind.
struct NameEntry {
    const char* name;
    std::string (*get)(double index);
};
constexpr NameEntry kNames[] = {
    {"periodName", &PeriodName},
    {"upName", &UpName},
    {"downName", &DownName},
};

// The contract as JSON, written in one pass.  Names and texts here are
// plain ASCII words that need no escapes.
class JsonWriter {
public:
    // Starts the member `name` (an object member) or the whole object.
    void Open(std::string_view name = {})
    {
        if (!name.empty()) Key(name);
        Put("{");
        first_ = true;
    }
    void Close()
    {
        Put("}");
        first_ = false;
    }
    // A whole number from 0 up, the only ones the contract holds.
    void Number(std::string_view name, int value, std::string_view suffix = {})
    {
        Key(name, suffix);
        char digits[12];
        char* at = std::end(digits);
        unsigned v = value > 0 ? static_cast<unsigned>(value) : 0u;
        do {
            *--at = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        Put(std::string_view(at, static_cast<std::size_t>(std::end(digits) - at)));
    }
    void Text(std::string_view name, std::string_view value)
    {
        Key(name);
        Put("\"");
        Put(value);
        Put("\"");
    }
    // Each entry of `table` by its name, with its place as its code.
    template <typename Table>
    void Codes(std::string_view name, const Table& table)
    {
        Open(name);
        int code = 0;
        for (const auto& entry : table) {
            if constexpr (requires { entry.suffix; }) {
                Number(entry.name, code++, entry.suffix);
            } else {
                Number(entry.name, code++);
            }
        }
        Close();
    }
    std::string Take() { return std::move(text_); }

private:
    void Key(std::string_view name, std::string_view suffix = {})
    {
        if (!first_) Put(",");
        first_ = false;
        Put("\"");
        Put(name);
        Put(suffix);
        Put("\":");
    }
    void Put(std::string_view text) { text_.append(text.data(), text.size()); }

    std::string text_;
    bool first_ = true;
};

std::string Contract()
{
    namespace layout = form_layout;
    JsonWriter json;
    json.Open();
    json.Codes("events", kEvents);
    json.Open("commands");
    int code = 0;
    for (const auto& event : kEvents) {
        if (event.kind == EventKind::MenuCommand) json.Number(event.name, code);
        ++code;
    }
    json.Close();
    json.Codes("flags", kFlags);
    json.Codes("numbers", kNumbers);
    json.Codes("names", kNames);
    json.Open("menuItems");
    for (const auto& stateful : kStatefulItems) json.Text(stateful.name, form_commands::kItems[stateful.row].name);
    json.Close();

    json.Open("shown");
    json.Number("boxVisible", shown_bit::kBoxVisible);
    json.Number("boxEnabled", shown_bit::kBoxEnabled);
    json.Number("arrowsVisible", shown_bit::kArrowsVisible);
    json.Open("menuEnabled");
    int item = 0;
    for (const auto& stateful : kStatefulItems) {
        json.Number(stateful.name, shown_bit::kMenuEnabled + item++);
    }
    json.Close();
    json.Open("menuChecked");
    json.Number("HighFidelity", shown_bit::kHighFidelityChecked);
    json.Close();
    json.Number("closed", shown_bit::kClosed);
    json.Close();

    json.Number("boxes", kPeriodBoxes);
    json.Number("firstSolutionBox", kFirstSolutionBox);
    json.Number("waves", kMaxWaves);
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
    json.Open("layout");
    for (const auto& number : kLayout) json.Number(number.name, number.value);
    json.Close();
    json.Number("timer1IntervalMs", layout::kTimer1IntervalMs);
    json.Close();
    return json.Take();
}

template <typename Table>
const auto* Entry(const Table& table, int code)
{
    return code >= 0 && static_cast<std::size_t>(code) < std::size(table) ? &table[static_cast<std::size_t>(code)]
                                                                           : nullptr;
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

EMSCRIPTEN_KEEPALIVE WebGame* kymora_game_new() { return new WebGame(); }
EMSCRIPTEN_KEEPALIVE void kymora_game_delete(WebGame* game) { delete game; }

EMSCRIPTEN_KEEPALIVE void kymora_game_load(WebGame* game, double plotWidth, double plotHeight)
{
    game->load(plotWidth, plotHeight);
}
EMSCRIPTEN_KEEPALIVE void kymora_game_load_seeded(WebGame* game, double seed) { game->loadSeeded(seed); }

// The page's contract with the module, as JSON: see Contract().
EMSCRIPTEN_KEEPALIVE const char* kymora_contract() { return kymora::Answer(kymora::Contract()); }

EMSCRIPTEN_KEEPALIVE void kymora_game_event(WebGame* game, int event, double index)
{
    if (const auto* entry = kymora::Entry(kymora::kEvents, event)) kymora::Call(*game, *entry, index);
}

EMSCRIPTEN_KEEPALIVE void kymora_game_type(WebGame* game, double index, std::size_t length)
{
    game->type(index, std::string(kymora::Input(length)));
}

EMSCRIPTEN_KEEPALIVE const char* kymora_game_box_text(const WebGame* game, double index)
{
    return kymora::Answer(game->boxText(index));
}

EMSCRIPTEN_KEEPALIVE int kymora_game_flag(const WebGame* game, int flag, double index)
{
    const auto* entry = kymora::Entry(kymora::kFlags, flag);
    return entry && (game->*entry->get)(index);
}

EMSCRIPTEN_KEEPALIVE int kymora_game_menu_flag(const WebGame* game, int checked, std::size_t nameLength)
{
    const std::string name(kymora::Input(nameLength));
    return checked != 0 ? game->menuChecked(name) : game->menuEnabled(name);
}

EMSCRIPTEN_KEEPALIVE double kymora_game_shown(const WebGame* game) { return game->shown(); }

EMSCRIPTEN_KEEPALIVE const char* kymora_game_description(const WebGame* game)
{
    return kymora::Answer(game->description());
}

// What the game last announced, to be spoken to the player.
EMSCRIPTEN_KEEPALIVE const char* kymora_game_announcement(const WebGame* game)
{
    return kymora::Answer(game->announcement());
}

EMSCRIPTEN_KEEPALIVE double kymora_game_number(const WebGame* game, int number)
{
    const auto* entry = kymora::Entry(kymora::kNumbers, number);
    return entry ? entry->get(*game) : 0.0;
}

// Wave i's (0 to 5) hidden period, or its setting when `setting` is set.
EMSCRIPTEN_KEEPALIVE double kymora_game_wave(const WebGame* game, int setting, int i)
{
    if (i < 0 || i >= kymora::kMaxWaves) return 0.0;
    const kymora::PuzzleState& s = game->state();
    const auto at = static_cast<std::size_t>(i);
    return static_cast<double>(setting != 0 ? s.periodSetting[at] : s.solution[at]);
}

EMSCRIPTEN_KEEPALIVE const float* kymora_game_trace(WebGame* game) { return kymora::Answer(game->tracePoints()); }
EMSCRIPTEN_KEEPALIVE const float* kymora_game_painted(WebGame* game)
{
    return kymora::Answer(game->paintedPoints());
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kymora_game_paint(WebGame* game, double width, double height, double ratio)
{
    return kymora::Answer(game->paintPlot(width, height, ratio));
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* kymora_game_paint_changes(const WebGame* game)
{
    return kymora::Answer(game->paintedChanges());
}

EMSCRIPTEN_KEEPALIVE const char* kymora_form_text(std::size_t keyLength)
{
    return kymora::Answer(kymora::FormText(std::string(kymora::Input(keyLength))));
}

EMSCRIPTEN_KEEPALIVE const char* kymora_control_name(int kind, double index)
{
    const auto* entry = kymora::Entry(kymora::kNames, kind);
    return kymora::Answer(entry ? entry->get(index) : std::string());
}

// The About box's title, then its lines; empty past the last.
EMSCRIPTEN_KEEPALIVE const char* kymora_about_line(int i)
{
    namespace about = kymora::about_text;
    const std::span<const char* const> lines(about::kLines);
    if (i == 0) return kymora::Answer(about::kTitle);
    if (i < 0 || static_cast<std::size_t>(i) > lines.size()) return kymora::Answer(std::string());
    return kymora::Answer(lines[static_cast<std::size_t>(i - 1)]);
}

// The help document, served beside the page.
EMSCRIPTEN_KEEPALIVE const char* kymora_help_file() { return kymora::Answer("help.html"); }

EMSCRIPTEN_KEEPALIVE const char* kymora_format_number(float v) { return kymora::Answer(kymora::FormatNumber(v)); }
EMSCRIPTEN_KEEPALIVE double kymora_parse_number(std::size_t length)
{
    return kymora::ParseNumber(kymora::Input(length));
}

}  // extern "C"
