#include "ui/mainform.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <limits>

#include "display/plot_area.h"
#include "display/trace_description.h"
#include "model/number_text.h"
#include "ui/about_kymora.h"
#include "ui/accessible_roles.h"
#include "ui/common_dialog.h"
#include "ui/trace_notice.h"

namespace kymora {
namespace {

// The form is laid out in pixels at 96 dots per inch; Qt scales them on
// denser screens.
constexpr int kClientWidth = 536;
constexpr int kClientHeight = 311;
constexpr QPoint kClientPosition(153, 135);
constexpr int kColumnPitch = 80;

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
    setWindowTitle(QStringLiteral("Kymora"));
    CreateControls();
    CreateMenus();
    // The form's place and size are those of its client area, below the menu bar.
    const int menuHeight = menuBar()->sizeHint().height();
    setGeometry(QRect(kClientPosition - QPoint(0, menuHeight), QSize(kClientWidth, kClientHeight + menuHeight)));
    Form_Load();
}

Mainform::~Mainform() = default;

void Mainform::CreateControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    Picture1 = new PlotArea(state_, client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(8, 16, 513, 193);
    Picture1->setAccessibleName(tr("Difference trace"));
    traceNotice_ = new TraceNotice(client);

    const QFont boxFont = FormFont(18, QFont::Normal);
    const QFont arrowFont = FormFont(13, QFont::Bold);
    for (int i = 0; i < 12; ++i) {
        const int wave = i % 6;
        QLineEdit* box = i < 6 ? new QLineEdit(QStringLiteral("0.0"), client)
                               : new SolutionBox(QStringLiteral("0.0"), client);
        box->setObjectName(QStringLiteral("period%1").arg(i));
        box->setGeometry(8 + kColumnPitch * wave, i < 6 ? 224 : 264, 49, 33);
        box->setFont(boxFont);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setMaxLength(std::numeric_limits<int>::max());  // no length limit
        box->setAccessibleName(i < 6 ? tr("Wave %1 period").arg(wave + 1) : tr("Wave %1 hidden period").arg(wave + 1));
        box->hide();
        // textChanged, unlike textEdited, also follows the program's own writes.
        connect(box, &QLineEdit::textChanged, this, [this, i] { period_Change(i); });
        period[At(i)] = box;
    }
    for (int i = 0; i < 6; ++i) {
        auto makeArrow = [&](const QString& caption, int top, const QString& name, const QString& accessible) {
            auto* button = new ArrowButton(caption, client);
            button->setObjectName(name.arg(i));
            button->setGeometry(56 + kColumnPitch * i, top, 17, 17);
            button->setFont(arrowFont);
            button->setAutoDefault(false);
            button->setAccessibleName(accessible.arg(i + 1));
            button->hide();
            return button;
        };
        Up[At(i)] = makeArrow(QStringLiteral(">"), 224, QStringLiteral("Up%1"), tr("Raise wave %1 period"));
        Down[At(i)] = makeArrow(QStringLiteral("<"), 240, QStringLiteral("Down%1"), tr("Lower wave %1 period"));
        connect(Up[At(i)], &QPushButton::clicked, this, [this, i] { Up_Click(i); });
        connect(Down[At(i)], &QPushButton::clicked, this, [this, i] { Down_Click(i); });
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
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &Mainform::Timer1_Timer);
    Timer1->start();

    CommonDialog1 = new CommonDialog(this);
}

void Mainform::CreateMenus()
{
    // Captions carry their mnemonics; no item has a shortcut key.
    GAmeMenu = menuBar()->addMenu(tr("&Game"));
    NewGameMenu = GAmeMenu->addAction(tr("&New Game"), this, &Mainform::NewGameMenu_Click);
    ShowSolutionMenu = GAmeMenu->addAction(tr("&Show Solution"), this, &Mainform::ShowSolutionMenu_Click);
    dash1 = GAmeMenu->addSeparator();
    ExitMenu = GAmeMenu->addAction(tr("E&xit"), this, &Mainform::ExitMenu_Click);

    OptionsMenu = menuBar()->addMenu(tr("&Options"));
    AddWaveMenu = OptionsMenu->addAction(tr("&Add Wave"), this, &Mainform::AddWaveMenu_Click);
    RemoveWaveMenu = OptionsMenu->addAction(tr("&Remove Wave"), this, &Mainform::RemoveWaveMenu_Click);
    dash2 = OptionsMenu->addSeparator();
    HighFidelityMenu = OptionsMenu->addAction(tr("&High Fidelity"), this, &Mainform::HighFidelityMenu_Click);
    HighFidelityMenu->setCheckable(true);

    HelpMenu = menuBar()->addMenu(tr("&Help"));
    StartHelpMenu = HelpMenu->addAction(tr("&Kymora Help"), this, &Mainform::StartHelpMenu_Click);
    dash3 = HelpMenu->addSeparator();
    AboutMenu = HelpMenu->addAction(tr("&About Kymora"), this, &Mainform::AboutMenu_Click);

    const QMenu* const menus[] = {GAmeMenu, OptionsMenu, HelpMenu};
    for (const QMenu* menu : menus) {
        for (QAction* item : menu->actions()) item->setMenuRole(QAction::NoRole);
    }
}

void Mainform::Form_Load()
{
    state_.waveCount = 3;
    SetPeriodLabels();
    state_.SeedGenerator();
    state_.highFidelity = false;
    HighFidelityMenu->setChecked(false);
    NewGameMenu_Click();
    for (int i = 6; i < 12; ++i) {
        period[At(i)]->hide();
        period[At(i)]->setEnabled(false);
    }
}

void Mainform::DrawGraph()
{
    // The plot computes and paints the whole trace from the state on its
    // next paint; it keeps nothing of the last one.  Because every paint of
    // the plot draws the trace, a window that is uncovered or repainted
    // shows the trace again without a call from here.
    Picture1->update();
    DescribeGraph();
    emit graphDrawn();
}

// The trace in words is the plot's description, read when the player moves
// to the plot, and whenever it changes it is announced, so that a player
// hears the new trace right after pressing an arrow or typing, wherever the
// focus is.
void Mainform::DescribeGraph()
{
    const QSize inside = Picture1->contentsRect().size();
    const QString text = QString::fromStdString(
        DescribeTrace(state_, static_cast<float>(inside.width()), static_cast<float>(inside.height())));
    if (text == Picture1->accessibleDescription()) return;
    Picture1->setAccessibleDescription(text);
    traceNotice_->Announce(text);
}

void Mainform::SetPeriodLabels()
{
    for (int i = 0; i < 6; ++i) {
        period[At(i)]->hide();
        Up[At(i)]->hide();
        Down[At(i)]->hide();
    }
    for (int i = 0; i < state_.waveCount; ++i) {
        period[At(i)]->show();
        Up[At(i)]->show();
        Down[At(i)]->show();
    }
}

void Mainform::Timer1_Timer()
{
    Timer1->stop();
    DrawGraph();
}

void Mainform::NewGameMenu_Click()
{
    state_.NewGame();
    for (int i = 0; i < state_.waveCount; ++i) WriteSetting(i);
    for (int i = 6; i < 12; ++i) period[At(i)]->hide();
    DrawGraph();
}

void Mainform::ShowSolutionMenu_Click()
{
    for (int i = 0; i < state_.waveCount; ++i) {
        period[At(i + 6)]->setText(QString::fromStdString(FormatNumber(state_.solution[At(i)])));
        period[At(i + 6)]->show();
    }
    DrawGraph();
}

void Mainform::ExitMenu_Click() { close(); }

void Mainform::AddWaveMenu_Click()
{
    state_.AddWave();
    if (state_.waveCount == kMaxWaves) AddWaveMenu->setEnabled(false);
    if (!RemoveWaveMenu->isEnabled()) RemoveWaveMenu->setEnabled(true);
    SetPeriodLabels();
    NewGameMenu_Click();
}

void Mainform::RemoveWaveMenu_Click()
{
    state_.RemoveWave();
    if (state_.waveCount == 1) RemoveWaveMenu->setEnabled(false);
    if (!AddWaveMenu->isEnabled()) AddWaveMenu->setEnabled(true);
    SetPeriodLabels();
    NewGameMenu_Click();
}

void Mainform::HighFidelityMenu_Click()
{
    // The action toggles its own check mark; set it from the state anyway,
    // so that the mark always says what the game does.
    HighFidelityMenu->setChecked(state_.ToggleFidelity());
    NewGameMenu_Click();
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

void Mainform::Up_Click(int index)
{
    state_.StepUp(index);
    WriteSetting(index);
    DrawGraph();
}

void Mainform::Down_Click(int index)
{
    state_.StepDown(index);
    WriteSetting(index);
    DrawGraph();
}

void Mainform::period_Change(int index)
{
    if (index >= 6) return;  // a hidden period, written only by the program
    const auto v = static_cast<float>(ParseNumber(period[At(index)]->text().toStdString()));
    if (state_.ApplyTypedSetting(index, v)) DrawGraph();
}

// Writing the box runs its change handler at once; it reads back the value
// just stored and normally does nothing.  A box raises no change when it is
// given the text it already shows, so the handler is called directly then:
// a stepped setting that seven digits cannot hold (1234566.75 written as
// " 1234567") must still become what the box says.
void Mainform::WriteSetting(int index)
{
    QLineEdit* box = period[At(index)];
    const QString text = QString::fromStdString(FormatNumber(state_.periodSetting[At(index)]));
    const bool unchanged = box->text() == text;
    box->setText(text);
    if (unchanged) period_Change(index);
}

}  // namespace kymora
