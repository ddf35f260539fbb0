#include "gui/views/CInfoPane.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLibrary>

#include "core/settings/ProgramFiles.h"
#include "gui/base/LangText.h"
#include "gui/base/WebPageEntry.h"

namespace orvix::gui {

namespace {

#ifdef ORVIX_HAVE_WEBENGINE
QtMessageHandler gPreviousHandler = nullptr;

// Qt says so when the shared OpenGL context is made after the application object; that it is
// made late is the point, so these two notices are not passed on.
void DropLateContextNotices(QtMsgType type, const QMessageLogContext& context,
                            const QString& text) {
    if (text.contains(QLatin1String("AA_ShareOpenGLContexts must be set before")) ||
        text.contains(QLatin1String("initialize() called with QCoreApplication object already"))) {
        return;
    }
    if (gPreviousHandler != nullptr) {
        gPreviousHandler(type, context, text);
    }
}
#endif

// Loaded once and never unloaded: the browser's threads outlive any one page.
WebPageCreate WebPageEntry() {
#ifdef ORVIX_HAVE_WEBENGINE
    static const WebPageCreate entry = [] {
        gPreviousHandler = qInstallMessageHandler(DropLateContextNotices);
        // The browser looks for shared OpenGL contexts as it loads.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QLibrary module(QString::fromStdString(FindProgramLibrary("liborvix_webpage.so").string()));
        auto create = reinterpret_cast<WebPageCreate>(module.resolve(kWebPageEntry));
        qInstallMessageHandler(gPreviousHandler);
        return create;
    }();
    return entry;
#else
    return nullptr;
#endif
}

}  // namespace

QString CInfoPane::AddressFromSetting(const QString& web) {
    const qsizetype at = web.indexOf(QLatin1String("http://"));
    return at < 0 ? QString() : web.mid(at).trimmed();
}

CInfoPane::CInfoPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("infoPane"));
    address_ = AddressFromSetting(SettingText("Web"));
}

void CInfoPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (browser_ == nullptr) {
        MakeBrowser();
    }
}

void CInfoPane::MakeBrowser() {
    if (WebPageCreate create = WebPageEntry()) {
        browser_ = create(this, address_);
    } else {
        auto* link = new QLabel(this);
        link->setAlignment(Qt::AlignCenter);
        link->setTextFormat(Qt::RichText);
        link->setOpenExternalLinks(true);
        if (!address_.isEmpty()) {
            link->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                              .arg(address_.toHtmlEscaped(), address_.toHtmlEscaped()));
        }
        browser_ = link;
    }
    browser_->setObjectName(QStringLiteral("1004"));
    browser_->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, height() - 2));
    browser_->show();
}

void CInfoPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (browser_ == nullptr) {
        return;
    }
    browser_->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, height() - 2));
}

}  // namespace orvix::gui
