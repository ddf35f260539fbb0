#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <QUrl>
#include <QWebEngineView>

#include "gui/base/WebPageEntry.h"

namespace {

// The browser's drawing shares OpenGL resources through one context; it is made as this module
// loads, on first use, rather than by the application object at every start of the program.
void MakeSharedContext() {
    QtWebEngineQuick::initialize();
}

}  // namespace

Q_CONSTRUCTOR_FUNCTION(MakeSharedContext)

extern "C" Q_DECL_EXPORT QWidget* OrvixWebPage_Create(QWidget* parent, const QString& address) {
    auto* view = new QWebEngineView(parent);
    if (!address.isEmpty()) {
        view->load(QUrl(address));
    }
    return view;
}
