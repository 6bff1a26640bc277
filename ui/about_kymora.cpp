#include "ui/about_kymora.h"

#include <QFont>
#include <QLabel>
#include <QString>

#include "flow/about_text.h"

namespace kymora {

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

// A static, word-wrapping, left-aligned line of text at a fixed place.  What
// does not fit inside the label's rectangle is cut off.
QLabel* MakeLabel(QWidget* parent, int left, int top, int width, int height, const QString& text)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::NoFocus);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setGeometry(left, top, width, height);
    return label;
}

}  // namespace

AboutKymora::AboutKymora()
    : QDialog(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutKymora"));
    setWindowTitle(Text(about_text::kTitle));
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::NoFocus);
    setSizeGripEnabled(false);
    resize(293, 174);
    // The box was laid out for a small system font; Linux desktop fonts are
    // wider and would push the addresses out of their one-line labels.  The
    // face that stands in for the game's form font, at a small size, keeps
    // every line whole.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(10);
    setFont(font);

    // Top to bottom; the gap between the three pairs of lines is 15 pixels.
    Label2 = MakeLabel(this, 64, 16, 177, 17, Text(about_text::kVersionLine));
    Label1 = MakeLabel(this, 40, 32, 217, 17, Text(about_text::kAuthorLine));
    Label4 = MakeLabel(this, 32, 64, 201, 17, Text(about_text::kCommentsLine));
    Label3 = MakeLabel(this, 64, 80, 145, 17, Text(about_text::kEmailLine));
    Label6 = MakeLabel(this, 40, 112, 169, 17, Text(about_text::kWebsiteLine));
    Label5 = MakeLabel(this, 24, 128, 233, 25, Text(about_text::kGamesLine));

    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5->setObjectName(QStringLiteral("Label5"));
    Label6->setObjectName(QStringLiteral("Label6"));
}

AboutKymora::~AboutKymora() = default;

void AboutKymora::ShowModal()
{
    AboutKymora about;
    about.exec();
}

}  // namespace kymora
