#include "ui/help_viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMargins>
#include <QScreen>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "ui/window_placement.h"

// Where the installed data folder lies relative to the installed executable,
// for example "../share/games/kymora"; set by the build from the install layout.
#ifndef KYMORA_DATA_DIR_FROM_BIN
#error "KYMORA_DATA_DIR_FROM_BIN must be defined by the build"
#endif

namespace kymora {

QStringList HelpSearchDirs(const QString& appDir)
{
    if (appDir.isEmpty() || QDir::isRelativePath(appDir)) {
        return {};
    }
    const QDir bin(appDir);
    return {QDir::cleanPath(bin.absoluteFilePath(QStringLiteral(KYMORA_DATA_DIR_FROM_BIN))),
            QDir::cleanPath(bin.absolutePath())};
}

QString FindHelpFile(const QString& name, const QString& appDir)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        return {};
    }
    for (const QString& dir : HelpSearchDirs(appDir)) {
        const QFileInfo file(QDir(dir).filePath(name));
        if (file.isFile() && file.isReadable()) {
            return file.absoluteFilePath();
        }
    }
    return {};
}

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::HtmlResource || allowedFile_.isEmpty() || !name.isLocalFile() ||
        QDir::cleanPath(name.toLocalFile()) != QDir::cleanPath(allowedFile_)) {
        return {};
    }
    return QTextBrowser::loadResource(type, name);
}

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    // The help window never keeps the program alive once the game's window
    // has closed, and closing it frees it; the next help command opens a
    // new one.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, true);

    contentsButton_ = new QToolButton(this);
    contentsButton_->setText(tr("&Contents"));
    backButton_ = new QToolButton(this);
    backButton_->setText(tr("&Back"));
    backButton_->setEnabled(false);
    forwardButton_ = new QToolButton(this);
    forwardButton_->setText(tr("&Forward"));
    forwardButton_->setEnabled(false);

    browser_ = new HelpBrowser(this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contentsButton_);
    buttons->addWidget(backButton_);
    buttons->addWidget(forwardButton_);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);

    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::FollowLink);
    connect(browser_, &QTextBrowser::backwardAvailable, backButton_, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forwardButton_, &QWidget::setEnabled);
    connect(backButton_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forwardButton_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(contentsButton_, &QToolButton::clicked, this, [this] {
        if (!filePath_.isEmpty()) {
            FollowLink(QUrl(QStringLiteral("#") + QLatin1String(kContentsAnchor)));
        }
    });
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpViewer::UpdateTitle);

    resize(560, 480);
    UpdateTitle();
}

HelpViewer::~HelpViewer() = default;

void HelpViewer::ShowContents(const QString& name, const QString& appDir)
{
    const QString path = FindHelpFile(name, appDir);
    if (path.isEmpty()) {
        ShowMissing(name, appDir);
    } else {
        if (path != filePath_) {
            // A different file: its history has nothing to do with the last.
            browser_->clearHistory();
        }
        filePath_ = path;
        browser_->AllowFile(path);
        QUrl url = QUrl::fromLocalFile(path);
        url.setFragment(QLatin1String(kContentsAnchor));
        browser_->setSource(url, QTextDocument::HtmlResource);
        // Opening the contents again scrolls back to them even when the
        // document is already shown there.
        browser_->scrollToAnchor(QLatin1String(kContentsAnchor));
    }
    contentsButton_->setEnabled(!filePath_.isEmpty());
    UpdateTitle();
    BringUp();
}

void HelpViewer::BringUp()
{
    if (isMinimized()) {
        // show() leaves a minimised window where it is; clearing the state
        // restores it, to maximised if the player had maximised it.
        setWindowState(windowState() & ~Qt::WindowMinimized);
    } else if (isVisible() && windowHandle() != nullptr && !windowHandle()->isExposed()) {
        // Shown as far as the program knows, yet not on the screen: taken
        // off it from outside without a word that it was minimised, as a
        // tool can do with no window manager running.  Only showing it
        // anew puts it back.
        hide();
    }
    show();
    raise();
    activateWindow();
}

void HelpViewer::StandBeside(const QWidget& owner)
{
    // Where the compositor places windows, the owner's place is unknown and
    // a place asked for is ignored: the window goes where the compositor
    // puts it, and nothing is asked.
    if (!CanPlaceWindows(QGuiApplication::platformName())) {
        return;
    }
    // The window's own frame is known only once it has been shown, and
    // this is meant for before then; the owner's frame, decorated by the
    // same window manager, is the best guess at it.
    const QScreen* screen = owner.screen();
    if (screen == nullptr) {
        return;
    }
    const QRect ownerFrame = owner.frameGeometry();
    const QRect ownerClient = owner.geometry();
    const QMargins decoration(ownerClient.left() - ownerFrame.left(), ownerClient.top() - ownerFrame.top(),
                              ownerFrame.right() - ownerClient.right(), ownerFrame.bottom() - ownerClient.bottom());
    // move() places a window by its frame.
    move(PlaceBeside(ownerFrame, size().grownBy(decoration), screen->availableGeometry()));
}

void HelpViewer::ShowMissing(const QString& name, const QString& appDir)
{
    filePath_.clear();
    browser_->AllowFile(QString());
    browser_->clearHistory();

    QString places;
    for (const QString& dir : HelpSearchDirs(appDir)) {
        places += QStringLiteral("<li>") + QDir::toNativeSeparators(dir).toHtmlEscaped() +
                  QStringLiteral("</li>");
    }
    const QString shownName = name.isEmpty() ? tr("(no name given)") : name;
    QString html = QStringLiteral("<h2>") + tr("Help is not available") + QStringLiteral("</h2><p>") +
                   tr("The help file \"%1\" could not be found.").arg(shownName.toHtmlEscaped()) +
                   QStringLiteral("</p>");
    if (!places.isEmpty()) {
        html += QStringLiteral("<p>") + tr("It was looked for in these folders:") + QStringLiteral("</p><ul>") +
                places + QStringLiteral("</ul>");
    }
    html += QStringLiteral("<p>") +
            tr("Reinstalling the game should restore it. The game itself is not affected.") +
            QStringLiteral("</p>");
    browser_->setHtml(html);
}

void HelpViewer::FollowLink(const QUrl& link)
{
    if (filePath_.isEmpty()) {
        return;
    }
    // Only links to topics of the document shown are followed; links that
    // lead anywhere else, on this machine or outside it, are not.
    const QUrl document = QUrl::fromLocalFile(filePath_);
    const QUrl target = document.resolved(link);
    if (target.adjusted(QUrl::RemoveFragment) != document) {
        return;
    }
    browser_->setSource(target, QTextDocument::HtmlResource);
    if (target.hasFragment()) {
        browser_->scrollToAnchor(target.fragment());
    }
}

void HelpViewer::UpdateTitle()
{
    const QString title = filePath_.isEmpty() ? QString() : browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? tr("Kymora Help") : title);
}

}  // namespace kymora
