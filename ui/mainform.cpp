#include "ui/mainform.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#include "flow/form_layout.h"
#include "flow/form_texts.h"
#include "ui/about_kymora.h"
#include "ui/accessible_roles.h"
#include "ui/common_dialog.h"
#include "ui/plot_area.h"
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
    // The flow hears of every move of the focus among the form's controls.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (const form_commands::Control& control : form_commands::kTabOrder) {
            if (Widget(control) == now) flow_.Focused(control);
        }
    });
    // The load's update shows every part of the form.  Its words wait for
    // the window to be shown and active: a screen reader follows the window
    // the player is in.
    FormUpdate loaded = flow_.Load();
    unsaid_ = Text(std::exchange(loaded.announce, std::string()));
    Show(loaded);
}

Mainform::~Mainform()
{
    // The flow goes before the controls: it hears nothing of the focus
    // changes their end brings.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void Mainform::CreateControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    Picture1 = new PlotArea([this](int width, int height, double ratio, int plotWidth, int plotHeight) {
        return flow_.Picture(width, height, ratio, plotWidth, plotHeight);
    }, client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(kPlotLeft, kPlotTop, kPlotWidth, kPlotHeight);
    Picture1->setAccessibleName(Text(form_text::kPlotName));
    connect(Picture1, &PlotArea::pressed, this, [this] { Show(flow_.PlotPressed()); });
    traceNotice_ = new TraceNotice(client);

    const QFont boxFont = FormFont(18, QFont::Normal);
    const QFont arrowFont = FormFont(13, QFont::Bold);
    for (int i = 0; i < kPeriodBoxes; ++i) {
        const int wave = i % kMaxWaves;
        QLineEdit* box = i < kFirstSolutionBox ? new QLineEdit(client) : new SolutionBox(QString(), client);
        box->setObjectName(QStringLiteral("period%1").arg(i));
        box->setGeometry(kBoxLeft + kColumnPitch * wave, i < kFirstSolutionBox ? kSettingTop : kSolutionTop, kBoxWidth,
                         kBoxHeight);
        box->setFont(boxFont);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setMaxLength(std::numeric_limits<int>::max());  // no length limit
        box->setAccessibleName(Text(form_text::PeriodName(i)));
        // Every change of the text but the game's own write is the player's:
        // typing, a paste, undo, or assistive technology's editing.
        connect(box, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            if (!writing_) Show(flow_.Typed(i, text.toStdString()));
        });
        period[At(i)] = box;
    }
    for (int i = 0; i < kMaxWaves; ++i) {
        auto makeArrow = [&](const QString& caption, int top, const QString& name, const QString& accessible) {
            auto* button = new ArrowButton(caption, client);
            button->setObjectName(name.arg(i));
            button->setGeometry(kArrowLeft + kColumnPitch * i, top, kArrowSize, kArrowSize);
            button->setFont(arrowFont);
            button->setAutoDefault(false);
            button->setAccessibleName(accessible);
            return button;
        };
        Up[At(i)] = makeArrow(Text(form_text::kUpCaption), kUpTop, QStringLiteral("Up%1"), Text(form_text::UpName(i)));
        Down[At(i)] = makeArrow(Text(form_text::kDownCaption), kDownTop, QStringLiteral("Down%1"), Text(form_text::DownName(i)));
        connect(Up[At(i)], &QPushButton::clicked, this, [this, i] { Show(flow_.Up(i)); });
        connect(Down[At(i)], &QPushButton::clicked, this, [this, i] { Show(flow_.Down(i)); });
    }

    // The tab order of the form, from the command table.
    QWidget* previous = nullptr;
    for (const form_commands::Control& control : form_commands::kTabOrder) {
        if (previous) setTabOrder(previous, Widget(control));
        previous = Widget(control);
    }

    Timer1 = new QTimer(this);
    Timer1->setInterval(kTimer1IntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Show(flow_.Timer()); });

    CommonDialog1 = new CommonDialog(this);
}

// The menus and their items come from the command table.  Captions carry
// their mnemonics; no item has a shortcut key.
void Mainform::CreateMenus()
{
    std::vector<QMenu*> menus;  // in the order of the table's menus
    for (const form_commands::MenuRow& row : form_commands::kMenus) {
        menus.push_back(menuBar()->addMenu(Text(row.caption)));
        menus.back()->setObjectName(QString::fromLatin1(row.name));
    }
    for (std::size_t k = 0; k < form_commands::kItemCount; ++k) {
        const form_commands::ItemRow& row = form_commands::kItems[k];
        QMenu* menu = menus[static_cast<std::size_t>(row.menu)];
        QAction* item = row.IsSeparator()
                            ? menu->addSeparator()
                            : menu->addAction(Text(row.caption), this, [this, k] { Show(flow_.Menu(k)); });
        item->setObjectName(QString::fromLatin1(row.name));
        item->setCheckable(row.state == form_commands::ItemState::Checked);
        item->setMenuRole(QAction::NoRole);
        items_.push_back(item);
    }
}

QWidget* Mainform::Widget(form_commands::Control control) const
{
    switch (control.kind) {
    case form_commands::ControlKind::Plot: return Picture1;
    case form_commands::ControlKind::Box: return period[At(control.index)];
    case form_commands::ControlKind::Up: return Up[At(control.index)];
    case form_commands::ControlKind::Down: return Down[At(control.index)];
    }
    return nullptr;
}

// --- Showing the form ---------------------------------------------------------
//
// Only what the update says changed is touched: a box the player is typing
// in keeps its cursor.  The controls take their state, and the focus goes
// where the flow says, before what the command did is said.
void Mainform::Show(const FormUpdate& update)
{
    const FormState& form = update.form;
    const FormChanges& changed = update.changed;
    for (std::size_t i = 0; i < period.size(); ++i) {
        const BoxShown& box = form.period[i];
        if (changed.boxText[i]) {
            writing_ = true;
            period[i]->setText(Text(box.text));
            writing_ = false;
        }
        if (changed.boxEnabled[i]) period[i]->setEnabled(box.enabled);
        if (changed.boxVisible[i]) period[i]->setVisible(box.visible);
    }
    for (std::size_t i = 0; i < Up.size(); ++i) {
        if (!changed.arrows[i]) continue;
        Up[i]->setVisible(form.arrowsVisible[i]);
        Down[i]->setVisible(form.arrowsVisible[i]);
    }
    for (std::size_t k = 0; k < items_.size(); ++k) {
        if (!changed.items[k]) continue;
        items_[k]->setEnabled(form.items[k].enabled);
        items_[k]->setChecked(form.items[k].checked);
    }
    // The trace in words is the plot's description, read when the player
    // moves to the plot.
    if (changed.description) Picture1->setAccessibleDescription(Text(form.plotDescription));
    // The plot asks for its picture at its next paint; it keeps nothing of
    // the last one, so a window that is uncovered shows the trace again
    // without a word from the flow.
    if (update.redraw) {
        Picture1->update();
        emit graphDrawn();
    }
    if (changed.timer) form.timerEnabled ? Timer1->start() : Timer1->stop();
    if (update.focus) Widget(*update.focus)->setFocus();
    // What a command did, the new trace included, is spoken right after it,
    // wherever the focus is: the player keeps their place at the arrow.
    if (!update.announce.empty()) traceNotice_->Announce(Text(update.announce));

    switch (update.open) {
    case Opens::Nothing: break;
    case Opens::Help:
        CommonDialog1->HelpFile = QStringLiteral("Zedida.riz");
        CommonDialog1->HelpCommand = CommonDialog::HelpContents;
        CommonDialog1->ShowHelp();
        break;
    case Opens::About: AboutKymora::ShowModal(); break;
    }
    if (changed.closed && form.closed) close();
}

void Mainform::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !unsaid_.isEmpty()) {
        traceNotice_->Announce(std::exchange(unsaid_, QString()));
    }
}

}  // namespace kymora
