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
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/trace.h"
#include "model/number_text.h"
#include "model/puzzle_state.h"
#include "ui/about_text.h"
#include "flow/form_texts.h"
#include "flow/game_flow.h"
#include "web/plot_pixels.h"

namespace kymora {
namespace {

// The plot's inside in CSS pixels, as on the desktop (513 x 193 with a
// 2-pixel border); the page scales the drawing, never the trace.
constexpr PlotSize kPlotInside{static_cast<float>(web::kPlotInsideWidth), static_cast<float>(web::kPlotInsideHeight)};

// `index` when it is a whole number from 0 to count - 1.
std::optional<int> Index(double index, int count)
{
    if (!(index >= 0.0 && index < static_cast<double>(count)) || std::trunc(index) != index) return std::nullopt;
    return static_cast<int>(index);
}

std::size_t At(int index) { return static_cast<std::size_t>(index); }

std::optional<MenuItem> ItemNamed(const std::string& name)
{
    if (name == "AddWave") return MenuItem::AddWave;
    if (name == "RemoveWave") return MenuItem::RemoveWave;
    if (name == "HighFidelity") return MenuItem::HighFidelity;
    return std::nullopt;
}

std::size_t At(MenuItem item) { return static_cast<std::size_t>(item); }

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

class WebGame final : private FormControls {
public:
    WebGame() { flow_.emplace(static_cast<FormControls&>(*this)); }
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    // The load sequence, on a form as it is before its first load: loading
    // again starts afresh, as a page loaded anew does (only the counters go
    // on counting).  The plot size is that of the desktop plot's inside; any
    // other size the page names is taken when it is a real one.
    void load(double plotWidth, double plotHeight)
    {
        UsePlotSize(plotWidth, plotHeight);
        NewForm().Form_Load();
    }
    void loadSeeded(double seed)
    {
        const double whole = std::isfinite(seed) ? std::fabs(std::trunc(seed)) : 0.0;
        NewForm().Form_Load(SeededDraw(static_cast<std::uint64_t>(std::fmod(whole, 18446744073709551616.0))));
    }

    void Timer1_Timer() { flow_->Timer1_Timer(); }
    void NewGameMenu_Click() { flow_->NewGameMenu_Click(); }
    void ShowSolutionMenu_Click() { flow_->ShowSolutionMenu_Click(); }
    void ExitMenu_Click() { flow_->ExitMenu_Click(); }
    void AddWaveMenu_Click() { flow_->AddWaveMenu_Click(); }
    void RemoveWaveMenu_Click() { flow_->RemoveWaveMenu_Click(); }
    void HighFidelityMenu_Click() { flow_->HighFidelityMenu_Click(); }
    void Up_Click(double index)
    {
        if (const auto i = Index(index, kMaxWaves)) flow_->Up_Click(*i);
    }
    void Down_Click(double index)
    {
        if (const auto i = Index(index, kMaxWaves)) flow_->Down_Click(*i);
    }

    // The player typed into setting box `index`, which now holds `text`:
    // like a toolkit's box, a change of text raises its change handler.
    void type(double index, const std::string& text)
    {
        if (const auto i = Index(index, kFirstSolutionBox)) SetBoxText(*i, text);
    }

    // --- What the page shows -------------------------------------------------
    std::string boxText(double index) const
    {
        const auto i = Index(index, kPeriodBoxes);
        return i ? boxes_[At(*i)].text : std::string();
    }
    bool boxVisible(double index) const
    {
        const auto i = Index(index, kPeriodBoxes);
        return i && boxes_[At(*i)].visible;
    }
    bool boxEnabled(double index) const
    {
        const auto i = Index(index, kPeriodBoxes);
        return i && boxes_[At(*i)].enabled;
    }
    bool arrowsVisible(double index) const
    {
        const auto i = Index(index, kMaxWaves);
        return i && arrowsVisible_[At(*i)];
    }
    bool menuEnabled(const std::string& name) const
    {
        const auto item = ItemNamed(name);
        return item && menuEnabled_[At(*item)];
    }
    bool menuChecked(const std::string& name) const
    {
        const auto item = ItemNamed(name);
        return item && menuChecked_[At(*item)];
    }
    // Every flag above in one number, so that the page reads them with one
    // call after each event: bit i (0-11) box i visible, bit 12 + i box i
    // enabled, bit 24 + i arrows i (0-5) visible, bits 30, 31 and 32 Add
    // Wave, Remove Wave and High Fidelity enabled, bit 33 High Fidelity
    // checked, bit 34 the form closed.  A double holds all 35 bits exactly.
    double shown() const
    {
        static_assert(kPeriodBoxes == 12 && kMaxWaves == 6);
        std::uint64_t bits = 0;
        const auto put = [&bits](int bit, bool on) {
            if (on) bits |= std::uint64_t{1} << bit;
        };
        for (int i = 0; i < kPeriodBoxes; ++i) {
            put(i, boxes_[At(i)].visible);
            put(12 + i, boxes_[At(i)].enabled);
        }
        for (int i = 0; i < kMaxWaves; ++i) put(24 + i, arrowsVisible_[At(i)]);
        put(30, menuEnabled_[At(MenuItem::AddWave)]);
        put(31, menuEnabled_[At(MenuItem::RemoveWave)]);
        put(32, menuEnabled_[At(MenuItem::HighFidelity)]);
        put(33, menuChecked_[At(MenuItem::HighFidelity)]);
        put(34, closed_);
        return static_cast<double>(bits);
    }
    std::string description() const { return flow_->Description(); }
    bool closed() const { return closed_; }
    bool timerEnabled() const { return timerEnabled_; }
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
        const auto w = Index(width, web::kMaxCanvasSide + 1);
        const auto h = Index(height, web::kMaxCanvasSide + 1);
        if (!w || !h) return {};
        const TraceNumbers numbers = CurrentTrace();
        const auto pixels = plotPixels_.Paint(*w, *h, ratio, numbers);
        if (!pixels.empty()) painted_.assign(numbers.begin(), numbers.end());
        return {reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size_bytes()};
    }
    // The trace points the plot was last painted from, as tracePoints gives
    // them; empty before the first paint.
    std::span<const float> paintedPoints() const { return painted_; }

    // The puzzle: the waves in play, the fidelity, and the hidden periods and
    // settings of all six waves.
    const PuzzleState& state() const { return flow_->State(); }

private:
    using TraceNumbers = std::array<float, 2 + 2 * TraceSamples>;

    TraceNumbers CurrentTrace() const
    {
        const Trace trace = ComputeTrace(flow_->State(), plot_.width, plot_.height);
        TraceNumbers numbers{};
        numbers[0] = trace.start.x;
        numbers[1] = trace.start.y;
        for (std::size_t k = 0; k < trace.points.size(); ++k) {
            numbers[2 + 2 * k] = trace.points[k].x;
            numbers[3 + 2 * k] = trace.points[k].y;
        }
        return numbers;
    }

    struct Box {
        std::string text = "0.0";  // what a box holds before the load sequence writes it
        bool visible = false;
        bool enabled = true;
    };

    GameFlow& NewForm()
    {
        boxes_ = {};
        arrowsVisible_ = {};
        menuEnabled_ = {true, true, true};
        menuChecked_ = {};
        timerEnabled_ = true;
        closed_ = false;
        return flow_.emplace(static_cast<FormControls&>(*this));
    }

    void UsePlotSize(double width, double height)
    {
        const auto real = [](double v) { return std::isfinite(v) && v >= 1.0 && v <= 1e6; };
        plot_ = real(width) && real(height) ? PlotSize{static_cast<float>(width), static_cast<float>(height)}
                                            : kPlotInside;
    }

    // FormControls: what the flow does to the page.  Its indices come from
    // the flow, which keeps them in range; checked all the same.
    std::string BoxText(int i) const override { return i >= 0 && i < kPeriodBoxes ? boxes_[At(i)].text : ""; }
    void SetBoxText(int i, const std::string& text) override
    {
        if (i < 0 || i >= kPeriodBoxes || boxes_[At(i)].text == text) return;
        boxes_[At(i)].text = text;
        flow_->period_Change(i);
    }
    void SetBoxVisible(int i, bool visible) override
    {
        if (i >= 0 && i < kPeriodBoxes) boxes_[At(i)].visible = visible;
    }
    void SetBoxEnabled(int i, bool enabled) override
    {
        if (i >= 0 && i < kPeriodBoxes) boxes_[At(i)].enabled = enabled;
    }
    void SetArrowsVisible(int i, bool visible) override
    {
        if (i >= 0 && i < kMaxWaves) arrowsVisible_[At(i)] = visible;
    }
    bool MenuEnabled(MenuItem item) const override { return menuEnabled_[At(item)]; }
    void SetMenuEnabled(MenuItem item, bool enabled) override { menuEnabled_[At(item)] = enabled; }
    void SetMenuChecked(MenuItem item, bool checked) override { menuChecked_[At(item)] = checked; }
    PlotSize PlotInside() const override { return plot_; }
    void DescribePlot(const std::string&) override { ++descriptions_; }
    void Announce(const std::string& text) override
    {
        announcement_ = text;
        ++announcements_;
    }
    void RepaintPlot() override { ++redraws_; }
    void DisableTimer() override { timerEnabled_ = false; }
    void CloseForm() override { closed_ = true; }

    std::array<Box, kPeriodBoxes> boxes_{};
    std::array<bool, kMaxWaves> arrowsVisible_{};
    std::array<bool, 3> menuEnabled_{true, true, true};
    std::array<bool, 3> menuChecked_{};
    PlotSize plot_ = kPlotInside;
    bool timerEnabled_ = true;
    bool closed_ = false;
    std::uint64_t redraws_ = 0;
    std::uint64_t descriptions_ = 0;
    // The last announcement and how many there have been: the page speaks
    // each one, the same words again included.
    std::string announcement_;
    std::uint64_t announcements_ = 0;
    std::optional<GameFlow> flow_;  // made anew by each load
    web::PlotPixels plotPixels_;
    std::vector<float> painted_;
    TraceNumbers trace_{};
};

// --- The form's words and number text, for the page ----------------------------

std::string FormText(const std::string& key)
{
    static const struct {
        const char* key;
        const char* text;
    } texts[] = {
        {"title", form_text::kTitle},
        {"GAmeMenu", form_text::kGameMenu},
        {"NewGameMenu", form_text::kNewGameMenu},
        {"ShowSolutionMenu", form_text::kShowSolutionMenu},
        {"ExitMenu", form_text::kExitMenu},
        {"OptionsMenu", form_text::kOptionsMenu},
        {"AddWaveMenu", form_text::kAddWaveMenu},
        {"RemoveWaveMenu", form_text::kRemoveWaveMenu},
        {"HighFidelityMenu", form_text::kHighFidelityMenu},
        {"HelpMenu", form_text::kHelpMenu},
        {"StartHelpMenu", form_text::kStartHelpMenu},
        {"AboutMenu", form_text::kAboutMenu},
        {"upCaption", form_text::kUpCaption},
        {"downCaption", form_text::kDownCaption},
        {"plotName", form_text::kPlotName},
    };
    for (const auto& t : texts) {
        if (key == t.key) return t.text;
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

// The commands of the page's form, in the order kymora.js names them.
enum class Event { Timer1, NewGame, ShowSolution, Exit, AddWave, RemoveWave, HighFidelity, Up, Down };

// The flags of one control, and the game's counters and sizes.
enum class Flag { BoxVisible, BoxEnabled, ArrowsVisible };
enum class Number {
    Closed, TimerEnabled, Redraws, Descriptions, PlotWidth, PlotHeight, WaveCount, HighFidelity, Announcements
};

// The names of the controls, by kind.
enum class Name { Period, Up, Down };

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

EMSCRIPTEN_KEEPALIVE void kymora_game_event(WebGame* game, int event, double index)
{
    using kymora::Event;
    switch (static_cast<Event>(event)) {
    case Event::Timer1: game->Timer1_Timer(); break;
    case Event::NewGame: game->NewGameMenu_Click(); break;
    case Event::ShowSolution: game->ShowSolutionMenu_Click(); break;
    case Event::Exit: game->ExitMenu_Click(); break;
    case Event::AddWave: game->AddWaveMenu_Click(); break;
    case Event::RemoveWave: game->RemoveWaveMenu_Click(); break;
    case Event::HighFidelity: game->HighFidelityMenu_Click(); break;
    case Event::Up: game->Up_Click(index); break;
    case Event::Down: game->Down_Click(index); break;
    }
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
    using kymora::Flag;
    switch (static_cast<Flag>(flag)) {
    case Flag::BoxVisible: return game->boxVisible(index);
    case Flag::BoxEnabled: return game->boxEnabled(index);
    case Flag::ArrowsVisible: return game->arrowsVisible(index);
    }
    return 0;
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
    using kymora::Number;
    switch (static_cast<Number>(number)) {
    case Number::Closed: return game->closed();
    case Number::TimerEnabled: return game->timerEnabled();
    case Number::Redraws: return game->redraws();
    case Number::Descriptions: return game->descriptions();
    case Number::PlotWidth: return game->plotWidth();
    case Number::PlotHeight: return game->plotHeight();
    case Number::WaveCount: return static_cast<double>(game->state().waveCount);
    case Number::HighFidelity: return game->state().highFidelity;
    case Number::Announcements: return game->announcements();
    }
    return 0.0;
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
EMSCRIPTEN_KEEPALIVE const float* kymora_game_painted(const WebGame* game)
{
    return kymora::Answer(game->paintedPoints());
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kymora_game_paint(WebGame* game, double width, double height, double ratio)
{
    return kymora::Answer(game->paintPlot(width, height, ratio));
}

EMSCRIPTEN_KEEPALIVE const char* kymora_form_text(std::size_t keyLength)
{
    return kymora::Answer(kymora::FormText(std::string(kymora::Input(keyLength))));
}

EMSCRIPTEN_KEEPALIVE const char* kymora_control_name(int kind, double index)
{
    using kymora::Name;
    switch (static_cast<Name>(kind)) {
    case Name::Period: return kymora::Answer(kymora::PeriodName(index));
    case Name::Up: return kymora::Answer(kymora::UpName(index));
    case Name::Down: return kymora::Answer(kymora::DownName(index));
    }
    return kymora::Answer(std::string());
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
