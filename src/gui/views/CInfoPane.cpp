#include "gui/views/CInfoPane.h"

#include <QLabel>
#include <QUrl>

#include "gui/base/LangText.h"

#ifdef ORVIX_HAVE_WEBENGINE
#include <QWebEngineView>
#endif

namespace orvix::gui {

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
#ifdef ORVIX_HAVE_WEBENGINE
    auto* view = new QWebEngineView(this);
    view->setObjectName(QStringLiteral("1004"));
    if (!address_.isEmpty()) {
        view->load(QUrl(address_));
    }
    browser_ = view;
#else
    auto* link = new QLabel(this);
    link->setObjectName(QStringLiteral("1004"));
    link->setAlignment(Qt::AlignCenter);
    link->setTextFormat(Qt::RichText);
    link->setOpenExternalLinks(true);
    if (!address_.isEmpty()) {
        link->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                          .arg(address_.toHtmlEscaped(), address_.toHtmlEscaped()));
    }
    browser_ = link;
#endif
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
