#pragma once
// The document of the single-document frame. It holds no data: nothing is saved or loaded through
// it; only the modified flag exists. UI thread.
#include <QObject>

namespace orvix::gui {

class COrvixDoc : public QObject {
    Q_OBJECT
public:
    explicit COrvixDoc(QObject* parent = nullptr) : QObject(parent) {}
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }

private:
    bool modified_ = false;
};

}  // namespace orvix::gui
