#include "ui/mainform.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <limits>
#include <utility>
#include <string>

#include "display/plot_area.h"
#include "ui/about_kymora.h"
#include "ui/accessible_roles.h"
#include "ui/common_dialog.h"
#include "flow/form_layout.h"
#include "flow/form_texts.h"
#include "ui/trace_notice.h"

namespace kymora {
namespace {

// The form is laid out in pixels at 96 dots per inch; Qt scales them on
// denser screens.
using namespace form_layout;
constexpr QPoint kClientPosition(153, 135);

QFont FormFont(int pixelSize, QFont::Weight weight)
{
    // A free face of the same width as the one the form was drawn with.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

std::size_t At(int index) { return static_cast<std::size_t>(index); }

QString Text(const std::string& text) { return QString::fromStdString(text); }

// An arrow button that Return and keypad Enter press as Space does, so that
// a player at the keyboard steps a period with whichever key is at hand.
class ArrowButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Held down, Space presses once; so does Return.
            if (!event->isAutoRepeat()) click();
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// A box that shows a hidden period.  It is disabled, so it stays out of the
// tab order and out of reach of typing, but it draws its text in the
// palette's ordinary text colour rather than the faint disabled grey, so
// that a revealed period can be read.  It follows every change of palette.
class SolutionBox : public QLineEdit {
public:
    SolutionBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) { MakeReadable(); }

protected:
    void changeEvent(QEvent* event) override
    {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) MakeReadable();
    }

private:
    void MakeReadable()
    {
        QPalette readable = palette();
        const QColor text = readable.color(QPalette::Active, QPalette::Text);
        if (readable.color(QPalette::Disabled, QPalette::Text) == text) return;
        readable.setColor(QPalette::Disabled, QPalette::Text, text);
        setPalette(readable);
    }
};

}  // namespace

Mainform::Mainform(QWidget* parent) : QMainWindow(parent)
{
    InstallAccessibleRoles();
    setWindowTitle(Text(form_text::kTitle));
    CreateControls();
    CreateMenus();
    // The form's place and size are those of its client area, below the menu bar.
    const int menuHeight = menuBar()->sizeHint().height();
    setGeometry(QRect(kClientPosition - QPoint(0, menuHeight), QSize(kClientWidth, kClientHeight + menuHeight)));
    Run([this] { flow_.Form_Load(); });
}

Mainform::~Mainform() = default;

void Mainform::CreateControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    Picture1 = new PlotArea(flow_.State(), client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(kPlotLeft, kPlotTop, kPlotWidth, kPlotHeight);
    Picture1->setAccessibleName(Text(form_text::kPlotName));
    traceNotice_ = new TraceNotice(client);

    const QFont boxFont = FormFont(18, QFont::Normal);
    const QFont arrowFont = FormFont(13, QFont::Bold);
    for (int i = 0; i < 12; ++i) {
        const int wave = i % 6;
        QLineEdit* box = i < 6 ? new QLineEdit(QStringLiteral("0.0"), client)
                               : new SolutionBox(QStringLiteral("0.0"), client);
        box->setObjectName(QStringLiteral("period%1").arg(i));
        box->setGeometry(kBoxLeft + kColumnPitch * wave, i < 6 ? kSettingTop : kSolutionTop, kBoxWidth, kBoxHeight);
        box->setFont(boxFont);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setMaxLength(std::numeric_limits<int>::max());  // no length limit
        box->setAccessibleName(Text(form_text::PeriodName(i)));
        box->hide();
        // textChanged, unlike textEdited, also follows the program's own writes.
        connect(box, &QLineEdit::textChanged, this, [this, i] { Run([this, i] { flow_.period_Change(i); }); });
        period[At(i)] = box;
    }
    for (int i = 0; i < 6; ++i) {
        auto makeArrow = [&](const QString& caption, int top, const QString& name, const QString& accessible) {
            auto* button = new ArrowButton(caption, client);
            button->setObjectName(name.arg(i));
            button->setGeometry(kArrowLeft + kColumnPitch * i, top, kArrowSize, kArrowSize);
            button->setFont(arrowFont);
            button->setAutoDefault(false);
            button->setAccessibleName(accessible);
            button->hide();
            return button;
        };
        Up[At(i)] = makeArrow(Text(form_text::kUpCaption), kUpTop, QStringLiteral("Up%1"), Text(form_text::UpName(i)));
        Down[At(i)] = makeArrow(Text(form_text::kDownCaption), kDownTop, QStringLiteral("Down%1"), Text(form_text::DownName(i)));
        connect(Up[At(i)], &QPushButton::clicked, this, [this, i] { Run([this, i] { flow_.Up_Click(i); }); });
        connect(Down[At(i)], &QPushButton::clicked, this, [this, i] { Run([this, i] { flow_.Down_Click(i); }); });
    }

    // The tab order of the form, which is not quite left to right: waves 3
    // and 4 take their arrows before their box, and wave 5's arrows come
    // after the row of hidden periods.
    const QWidget* const order[] = {
        Picture1, period[0], Up[0], Down[0], period[1], Up[1], Down[1], period[2], Up[2], Down[2],
        Down[3], Up[3], period[3], Down[4], Up[4], period[4], period[5], period[6], period[7],
        period[8], period[9], period[10], period[11], Up[5], Down[5]};
    for (std::size_t k = 1; k < std::size(order); ++k) {
        setTabOrder(const_cast<QWidget*>(order[k - 1]), const_cast<QWidget*>(order[k]));
    }
    Picture1->setFocus();

    Timer1 = new QTimer(this);
    Timer1->setInterval(kTimer1IntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Run([this] { flow_.Timer1_Timer(); }); });
    Timer1->start();

    CommonDialog1 = new CommonDialog(this);
}

void Mainform::CreateMenus()
{
    // Captions carry their mnemonics; no item has a shortcut key.
    GAmeMenu = menuBar()->addMenu(Text(form_text::kGameMenu));
    NewGameMenu = GAmeMenu->addAction(Text(form_text::kNewGameMenu), this, [this] { Run([this] { flow_.NewGameMenu_Click(); }); });
    ShowSolutionMenu = GAmeMenu->addAction(Text(form_text::kShowSolutionMenu), this, [this] { Run([this] { flow_.ShowSolutionMenu_Click(); }); });
    dash1 = GAmeMenu->addSeparator();
    ExitMenu = GAmeMenu->addAction(Text(form_text::kExitMenu), this, [this] { Run([this] { flow_.ExitMenu_Click(); }); });

    OptionsMenu = menuBar()->addMenu(Text(form_text::kOptionsMenu));
    AddWaveMenu = OptionsMenu->addAction(Text(form_text::kAddWaveMenu), this, [this] { Run([this] { flow_.AddWaveMenu_Click(); }); });
    RemoveWaveMenu = OptionsMenu->addAction(Text(form_text::kRemoveWaveMenu), this, [this] { Run([this] { flow_.RemoveWaveMenu_Click(); }); });
    dash2 = OptionsMenu->addSeparator();
    HighFidelityMenu = OptionsMenu->addAction(Text(form_text::kHighFidelityMenu), this, [this] { Run([this] { flow_.HighFidelityMenu_Click(); }); });
    HighFidelityMenu->setCheckable(true);

    HelpMenu = menuBar()->addMenu(Text(form_text::kHelpMenu));
    StartHelpMenu = HelpMenu->addAction(Text(form_text::kStartHelpMenu), this, &Mainform::StartHelpMenu_Click);
    dash3 = HelpMenu->addSeparator();
    AboutMenu = HelpMenu->addAction(Text(form_text::kAboutMenu), this, &Mainform::AboutMenu_Click);

    const QMenu* const menus[] = {GAmeMenu, OptionsMenu, HelpMenu};
    for (const QMenu* menu : menus) {
        for (QAction* item : menu->actions()) item->setMenuRole(QAction::NoRole);
    }
}

void Mainform::StartHelpMenu_Click()
{
    CommonDialog1->HelpFile = QStringLiteral("Zedida.riz");
    CommonDialog1->HelpCommand = 3;
    CommonDialog1->ShowHelp();
}

void Mainform::AboutMenu_Click()
{
    AboutKymora about;
    about.exec();
}

// --- What the flow does to the controls ------------------------------------

std::string Mainform::BoxText(int i) const { return period[At(i)]->text().toStdString(); }

// setText raises textChanged, and with it period_Change, only when the text
// differs from what the box holds, as the flow expects.
void Mainform::SetBoxText(int i, const std::string& text) { period[At(i)]->setText(QString::fromStdString(text)); }

void Mainform::SetBoxVisible(int i, bool visible)
{
    if (running_ > 0) boxShown_[At(i)] = visible;
    else period[At(i)]->setVisible(visible);
}

void Mainform::SetBoxEnabled(int i, bool enabled) { period[At(i)]->setEnabled(enabled); }

void Mainform::SetArrowsVisible(int i, bool visible)
{
    if (running_ > 0) {
        arrowsShown_[At(i)] = visible;
        return;
    }
    Up[At(i)]->setVisible(visible);
    Down[At(i)]->setVisible(visible);
}

void Mainform::Run(const std::function<void()>& handler)
{
    // A box written inside a command runs its change handler inside it too.
    ++running_;
    handler();
    if (--running_ == 0) ShowPending();
}

void Mainform::ShowPending()
{
    for (int i = 0; i < kPeriodBoxes; ++i) {
        if (const auto shown = std::exchange(boxShown_[At(i)], std::nullopt)) period[At(i)]->setVisible(*shown);
    }
    for (int i = 0; i < kMaxWaves; ++i) {
        if (const auto shown = std::exchange(arrowsShown_[At(i)], std::nullopt)) {
            Up[At(i)]->setVisible(*shown);
            Down[At(i)]->setVisible(*shown);
        }
    }
    for (const std::string& text : std::exchange(announcements_, {})) traceNotice_->Announce(QString::fromStdString(text));
}

QAction* Mainform::Item(MenuItem item) const
{
    switch (item) {
    case MenuItem::AddWave: return AddWaveMenu;
    case MenuItem::RemoveWave: return RemoveWaveMenu;
    case MenuItem::HighFidelity: return HighFidelityMenu;
    }
    return nullptr;
}

bool Mainform::MenuEnabled(MenuItem item) const { return Item(item)->isEnabled(); }
void Mainform::SetMenuEnabled(MenuItem item, bool enabled) { Item(item)->setEnabled(enabled); }
void Mainform::SetMenuChecked(MenuItem item, bool checked) { Item(item)->setChecked(checked); }

PlotSize Mainform::PlotInside() const
{
    const QSize inside = Picture1->contentsRect().size();
    return {static_cast<float>(inside.width()), static_cast<float>(inside.height())};
}

// The trace in words is the plot's description, read when the player moves
// to the plot.
void Mainform::DescribePlot(const std::string& text)
{
    Picture1->setAccessibleDescription(QString::fromStdString(text));
}

// What a command did, the new trace included, is spoken right after it,
// wherever the focus is: the player keeps their place at the arrow.
void Mainform::Announce(const std::string& text)
{
    if (running_ > 0) announcements_.push_back(text);
    else traceNotice_->Announce(QString::fromStdString(text));
}

// The plot computes and paints the whole trace from the state on its next
// paint; it keeps nothing of the last one.  Because every paint of the plot
// draws the trace, a window that is uncovered or repainted shows the trace
// again without a call from here.
void Mainform::RepaintPlot()
{
    Picture1->update();
    emit graphDrawn();
}

void Mainform::DisableTimer() { Timer1->stop(); }
void Mainform::CloseForm() { close(); }

}  // namespace kymora
