#include "ui/mainform.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <cstddef>
#include <limits>
#include <string>

#include "flow/form_commands.h"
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
    Show(flow_.Load());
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
        box->hide();
        // textEdited, unlike textChanged, is the player's typing alone: the
        // game's own writes happen inside the flow.
        connect(box, &QLineEdit::textEdited, this,
                [this, i](const QString& text) { Show(flow_.Typed(i, text.toStdString())); });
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
            button->hide();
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
        QWidget* widget = nullptr;
        switch (control.kind) {
        case form_commands::ControlKind::Plot: widget = Picture1; break;
        case form_commands::ControlKind::Box: widget = period[At(control.index)]; break;
        case form_commands::ControlKind::Up: widget = Up[At(control.index)]; break;
        case form_commands::ControlKind::Down: widget = Down[At(control.index)]; break;
        }
        if (previous) setTabOrder(previous, widget);
        previous = widget;
    }
    Picture1->setFocus();

    Timer1 = new QTimer(this);
    Timer1->setInterval(kTimer1IntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Show(flow_.Timer()); });
    Timer1->start();

    CommonDialog1 = new CommonDialog(this);
}

// The menus and their items come from the command table.  Captions carry
// their mnemonics; no item has a shortcut key.
void Mainform::CreateMenus()
{
    for (const form_commands::MenuRow& row : form_commands::kMenus) {
        QMenu* menu = menuBar()->addMenu(Text(row.caption));
        menu->setObjectName(QString::fromLatin1(row.name));
        menus_.push_back(menu);
    }
    for (std::size_t k = 0; k < form_commands::kItemCount; ++k) {
        const form_commands::ItemRow& row = form_commands::kItems[k];
        QMenu* menu = menus_[static_cast<std::size_t>(row.menu)];
        QAction* item = row.IsSeparator()
                            ? menu->addSeparator()
                            : menu->addAction(Text(row.caption), this, [this, k] { Show(flow_.Menu(k)); });
        item->setObjectName(QString::fromLatin1(row.name));
        item->setCheckable(row.state == form_commands::ItemState::Checked);
        item->setMenuRole(QAction::NoRole);
        items_.push_back(item);
    }
}

QMenu* Mainform::Menu(std::string_view name) const
{
    for (std::size_t k = 0; k < menus_.size(); ++k) {
        if (name == form_commands::kMenus[k].name) return menus_[k];
    }
    return nullptr;
}

QAction* Mainform::Item(std::string_view name) const
{
    const std::size_t row = form_commands::RowOf(name);
    return row < items_.size() ? items_[row] : nullptr;
}

// --- Showing the form ---------------------------------------------------------
//
// Only what changed is touched: a box the player is typing in keeps its
// cursor, and a control that stays shown keeps the focus.  The boxes and
// arrows take their state before what the command did is announced, so a
// control that a command hides hands the focus on, as the toolkit does,
// before the player hears it.
void Mainform::Show(const FormUpdate& update)
{
    const FormState& form = update.form;
    for (std::size_t i = 0; i < form.period.size(); ++i) {
        const BoxShown& box = form.period[i];
        QLineEdit* edit = period[i];
        const QString text = Text(box.text);
        if (edit->text() != text) edit->setText(text);
        if (edit->isEnabled() != box.enabled) edit->setEnabled(box.enabled);
        if (edit->isVisibleTo(this) != box.visible) edit->setVisible(box.visible);
    }
    for (std::size_t i = 0; i < form.arrowsVisible.size(); ++i) {
        if (Up[i]->isVisibleTo(this) != form.arrowsVisible[i]) Up[i]->setVisible(form.arrowsVisible[i]);
        if (Down[i]->isVisibleTo(this) != form.arrowsVisible[i]) Down[i]->setVisible(form.arrowsVisible[i]);
    }
    for (std::size_t k = 0; k < items_.size(); ++k) {
        if (items_[k]->isEnabled() != form.items[k].enabled) items_[k]->setEnabled(form.items[k].enabled);
        if (items_[k]->isChecked() != form.items[k].checked) items_[k]->setChecked(form.items[k].checked);
    }
    // The trace in words is the plot's description, read when the player
    // moves to the plot.
    const QString description = Text(form.plotDescription);
    if (Picture1->accessibleDescription() != description) Picture1->setAccessibleDescription(description);
    // The plot paints the whole trace from the state at its next paint; it
    // keeps nothing of the last one, so a window that is uncovered shows
    // the trace again without a word from the flow.
    if (update.redraw) {
        Picture1->update();
        emit graphDrawn();
    }
    if (!form.timerEnabled) Timer1->stop();
    // What a command did, the new trace included, is spoken right after it,
    // wherever the focus is: the player keeps their place at the arrow.
    const bool announce = form.announcements != shown_.announcements;
    shown_ = form;
    if (announce) traceNotice_->Announce(Text(form.announcement));

    switch (update.open) {
    case Opens::Nothing: break;
    case Opens::Help: StartHelp(); break;
    case Opens::About: ShowAbout(); break;
    }
    if (form.closed) close();
}

void Mainform::StartHelp()
{
    CommonDialog1->HelpFile = QStringLiteral("Zedida.riz");
    CommonDialog1->HelpCommand = 3;
    CommonDialog1->ShowHelp();
}

void Mainform::ShowAbout()
{
    AboutKymora about;
    about.exec();
}

}  // namespace kymora
